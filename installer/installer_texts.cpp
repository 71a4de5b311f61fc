// The installer's texts, written as UTF-8 and converted to code page 1251 at compile time.
#include "installer_texts.h"

#include "codepage.h"
#include "corvelle_version.h"

#include <array>
#include <cstring>
#include <iterator>

namespace installer {
namespace {

// Each row pairs a text number with its English and its Russian wording. The version line joins
// CORVELLE_VERSION into both wordings by literal concatenation, so the number is fixed at compile
// time. The Russian strings here are UTF-8 and become code page 1251 bytes only in kEncoded.
constexpr TextRow kRows[] = {
    {kCancelButton, "Cancel", "Отмена"},
    {kVersionLine, "version " CORVELLE_VERSION "     FreeWare", "Версия " CORVELLE_VERSION "   Распространяется свободно"},
    {kBrowseButton, "Browse", "Сменить"},
    {kInstallButton, "Install", "Установить"},
    {kLanguageLabel, "Language", "Язык"},
    {kSetupTitle, "Setup - Corvelle 3D Screensaver", "Установка заставки Corvelle 3D"},
    {kWelcomeText, "Welcome to Corvelle 3D Setup program.", "Добро пожаловать в программу\n\rустановки Corvelle 3D"},
    {kFolderLabel, "Setup will install Corvelle 3D in the following folder:", "Заставка будет установлена в следующий каталог:"},
    {kAskExitSetup, "Setup is not complete.\n\rYou really want to exit Setup?", "Вы действительно хотите прервать установку программы?"},
    {kRightsNotice, "© Brindlecote. All rights reserved.", "© Brindlecote. Все права защищены."},
    {kCopyingFiles, "Copying of files", "Копирование файлов"},
    {kUnpackingPictures, "Unpacking of pictures...", "Распаковка изображений..."},
    {kBrowseTitle, "Select a folder in the list below, then click OK", "Выберите каталог для установки"},
    {kCannotWriteFile, "Can't write file", "Невозможно записать файл"},
    {kFolderTooLong, "The folder path is too long. Please choose a shorter one.",
     "Слишком длинный путь к каталогу. Выберите более короткий."},
    {kFolderNotInCodePage, "The folder name has characters that this system cannot use in file names. Please choose another folder.",
     "В имени каталога есть символы, которые эта система не может использовать в именах файлов. Выберите другой каталог."},
    {kSetupNotComplete, "Setup is not complete", "Установка программы не была завершена"},
    {kSetupInterrupted, "Setup is interrupted", "Установка программы была прервана"},
    {kSetupComplete, "Setup is complete", "Установка программы завершена"},
    // The uninstaller's question and its final message.
    {kAskRemove, "Remove Corvelle 3D Screensaver and its files from this computer?",
     "Удалить заставку Corvelle 3D и её файлы с этого компьютера?"},
    {kRemoved, "Corvelle 3D Screensaver was removed.", "Заставка Corvelle 3D удалена."},
    {kRemovedIncompletely, "Corvelle 3D Screensaver could not be removed completely.",
     "Заставку Corvelle 3D не удалось удалить полностью."},
    {kKeptFiles, "Files kept in the folder (not written by Setup, or changed since):",
     "Оставлены в каталоге (их записала не программа установки, или они изменены):"},
    {kRemovedAtRestart, "Removed when Windows restarts:", "Будут удалены при перезапуске Windows:"},
    {kNotRemoved, "Could not be removed:", "Не удалось удалить:"},
    // Registry defaults that could not be written, named after the end message.
    {kSettingsNotWritten, "Settings not written:", "Не записаны параметры:"},
    {kDesktopSettingsNotWritten, "Settings not written for the desktop's user:",
     "Не записаны параметры для пользователя рабочего стола:"},
    // A drive too small for what Setup writes there, named after the end message.
    {kDriveFull, "Not enough space on drive %1.", "Недостаточно места на диске %1."},
    {kSpaceNeeded, "Setup needs %1 MB there, %2 MB is free.", "Программе установки нужно там %1 МБ, свободно %2 МБ."},
};
// Gathers every row's wordings into one constant sequence, so they can be measured and encoded in
// a single pass over kFlat.data() and kFlat.size().
constexpr auto kFlat = row_texts(kRows);
// encoded_size is evaluated first as a constant expression and becomes the template argument,
// which fixes the size of the encoded byte array at compile time. encode_texts then fills that
// array with the same texts converted to code page 1251.
constexpr auto kEncoded =
    encode_texts<encoded_size(kFlat.data(), kFlat.size(), kCp1251)>(kFlat.data(), kFlat.size(), kCp1251);

}  // namespace

// Read on every installer_text call, so switching the language takes effect on the next lookup
// without rebuilding the table.
int text_block = kEnglishBlock;
// Empty until build_texts runs; lookups need build_texts to have run first.
TextTable gTexts = {};

// The table gets the shared buffer size and the rows. The stored texts come from kEncoded.bytes,
// the compile-time 1251 bytes, not from the UTF-8 literals.
void build_texts() {
    reset_text_table(gTexts, kSharedTextSize, true);
    store_text_rows(gTexts, kRows, std::size(kRows), kEncoded.bytes);
}

// Picks the wording from the block selected by text_block; the same text number serves both
// languages.
const char* installer_text(InstallerText text) { return table_text(gTexts, text_block, text); }

}  // namespace installer
