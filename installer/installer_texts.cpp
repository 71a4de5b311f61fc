// The installer's texts, written as UTF-8 and converted to code page 1251 at compile time.
#include "installer_texts.h"

#include "codepage.h"
#include "corvelle_version.h"

#include <array>
#include <cstring>
#include <iterator>

namespace installer {
namespace {

constexpr TextRow kRows[] = {
    {1, "Cancel", "Отмена"},
    {5, "version " CORVELLE_VERSION "     FreeWare", "Версия " CORVELLE_VERSION "   Распространяется свободно"},
    {6, "Browse", "Сменить"},
    {7, "Install", "Установить"},
    {8, "Language", "Язык"},
    {9, "Setup - Corvelle 3D Screensaver", "Установка заставки Corvelle 3D"},
    {10, "Welcome to Corvelle 3D Setup program.", "Добро пожаловать в программу\n\rустановки Corvelle 3D"},
    {11, "Setup will install Corvelle 3D in the following folder:", "Заставка будет установлена в следующий каталог:"},
    {12, "Setup is not complete.\n\rYou really want to exit Setup?", "Вы действительно хотите прервать установку программы?"},
    {13, "© Brindlecote. All rights reserved.", "© Brindlecote. Все права защищены."},
    {14, "Copying of files", "Копирование файлов"},
    {15, "Unpacking of pictures...", "Распаковка изображений..."},
    {16, "Select a folder in the list below, then click OK", "Выберите каталог для установки"},
    {17, "Can't write file", "Невозможно записать файл"},
    {18, "The folder path is too long. Please choose a shorter one.",
     "Слишком длинный путь к каталогу. Выберите более короткий."},
    {19, "The folder name has characters that this system cannot use in file names. Please choose another folder.",
     "В имени каталога есть символы, которые эта система не может использовать в именах файлов. Выберите другой каталог."},
    {20, "Setup is not complete", "Установка программы не была завершена"},
    {21, "Setup is interrupted", "Установка программы была прервана"},
    {22, "Setup is complete", "Установка программы завершена"},
    // The uninstaller's question and its final message.
    {23, "Remove Corvelle 3D Screensaver and its files from this computer?",
     "Удалить заставку Corvelle 3D и её файлы с этого компьютера?"},
    {24, "Corvelle 3D Screensaver was removed.", "Заставка Corvelle 3D удалена."},
    {25, "Corvelle 3D Screensaver could not be removed completely.",
     "Заставку Corvelle 3D не удалось удалить полностью."},
    {26, "Files kept in the folder (not written by Setup, or changed since):",
     "Оставлены в каталоге (их записала не программа установки, или они изменены):"},
    {27, "Removed when Windows restarts:", "Будут удалены при перезапуске Windows:"},
    {28, "Could not be removed:", "Не удалось удалить:"},
};
constexpr auto kFlat = row_texts(kRows);
constexpr auto kEncoded =
    encode_texts<encoded_size(kFlat.data(), kFlat.size(), kCp1251)>(kFlat.data(), kFlat.size(), kCp1251);

}  // namespace

int text_block = kEnglishBlock;
TextTable gTexts = {};

void build_texts() {
    reset_text_table(gTexts, kSharedTextSize, true);
    store_text_rows(gTexts, kRows, std::size(kRows), kEncoded.bytes);
}

}  // namespace installer
