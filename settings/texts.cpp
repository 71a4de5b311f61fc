// The saver's interface texts in English and Russian. Written here as UTF-8 and converted
// to code page 1251 when the program is compiled. "\n\r" is the line break of message
// boxes as the saver writes it (line feed, then carriage return).
#include "settings.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

constexpr TextRow kRows[] = {
    {2, " Corvelle", " Параметры заставки \"Corvelle\""},
    {4, "Show stars", "Показывать звезды"},
    {5, "Show text information", "Показывать текстовую информацию"},
    {6, "Observer place", "Место наблюдателя"},
    {7, "Latitude", "Широта"},
    {8, "Longitude", "Долгота"},
    {9, "Northern", "Северная"},
    {10, "Southern", "Южная"},
    {11, "Eastern", "Восточная"},
    {12, "Western", "Западная"},
    {13, "Language", "Язык"},
    {15, "List of the Cities", "Список городов"},
    {16, "Add place in the list", "Добавить в список"},
    {17, "Delete place from the list", "Удалить из списка"},
    {18, "Name", "Название"},
    {25, "degrees   minutes   seconds", "градусы  минуты секунды"},
    {27, "It is impossible to add the new location!\n\rAt first delete from the list unused cities, then try again.",
     "Нельзя добавить новое местоположение!\n\rСначала удалите из списка неиспользуемые города,\n\rпотом попробуйте снова."},
    {28, "Addition to the list", "Добавление в список"},
    {29, "The name: %s already is in the list,\n\r the location will not be added!",
     "Имя: %s уже есть в списке,\n\rместоположение не будет добавлено!"},
    {30, "In the list the new location will be added:\n\r", "В список будет добавлено новое местоположение:\n\r"},
    // The English text has always begun with a Cyrillic Es; kept as users have seen it.
    {32, "Сan not create file! the City will not be added!",
     "Невозможно создать файл на диске!\n\r     Город добавлен не будет!"},
    {33, "The city is not selected from the list!", "В списке не выбран город!"},
    {34, "The Name '%s' is absent in the list!", "Имени '%s' нет в списке!"},
    {35, "Deleting from the list", "Удаление из списка"},
    {36, "Are you sure, that you want to delete the location", "Вы уверены, что хотите удалить местоположение"},
    {37, "The file with the cities database is not found!", "Не найден файл с базой по городам!"},
    {39, "Longitude is out of range [0-180°]", "Долгота вне диапазона [0-180°]"},
    {40, "Latitude is out of range [0-90°]", "Широта вне диапазона [0-90°]"},
    {50, "About \"Corvelle\"", "О заставке \"Corvelle\""},
    {51, "© Brindlecote. All rights reserved.", "© Brindlecote. Все права защищены."},
    {52, "About", "О программе"},
    {55, "Moon", "Луна"},
    {56, "Sun", "Солнце"},
    {57, "rise", "восход"},
    {58, "set", "закат"},
    {59, "day length", "долгота дня"},
    {60, "height", "высота"},
    {61, "azimuth", "азимут"},
    {62, "Lunar day", "Лунный день"},
    {63, "Your coordinates:", "Ваши координаты:"},
    {64, "Set up your own location!", "Задайте свое местоположение!"},
    {65, "In zodiac sign", "В знаке зодиака:"},
    {68, "Aries", "Овен"},
    {69, "Taurus", "Телец"},
    {70, "Gemini", "Близнецы"},
    {71, "Cancer", "Рак"},
    {72, "Leo", "Лев"},
    {73, "Virgo", "Дева"},
    {74, "Libra", "Весы"},
    {75, "Scorpio", "Скорпион"},
    {76, "Sagittarius", "Стрелец"},
    {77, "Capricorn", "Козерог"},
    {78, "Aquarius", "Водолей"},
    {79, "Pisces", "Рыбы"},
    {80, "Phase", "Фаза"},
    {81, "New Moon", "Новолуние"},
    {82, "First Quarter", "Первая четверть"},
    {83, "Full Moon", "Полнолуние"},
    {84, "Last Quarter", "Последняя четверть"},
    {85, "Waxing crescent", "Растущий серп"},
    {86, "Waxing gibbous", "Растущая луна"},
    {87, "Waning gibbous", "Убывающая луна"},
    {88, "Waning crescent", "Убывающий серп"},
};
constexpr auto kFlat = row_texts(kRows);
constexpr auto kEncoded =
    encode_texts<encoded_size(kFlat.data(), kFlat.size(), kCp1251)>(kFlat.data(), kFlat.size(), kCp1251);

bool bTextsBuilt = false;

}  // namespace

int text_block = kRussianBlock;
TextTable gTexts = {};

bool init_texts() {
    if (bTextsBuilt) return false;
    bTextsBuilt = true;
    reset_text_table(gTexts, 10, false);
    store_text_rows(gTexts, kRows, std::size(kRows), kEncoded.bytes);
    return true;
}

bool set_text(int number, int block, const char* text, std::size_t size) {
    return table_set_text(gTexts, number, block, text, size);
}

char* get_text(char* destination, std::size_t size, int number) {
    return table_get_text(gTexts, text_block, destination, size, number);
}

char* text_buffer() { return gTexts.pszShared; }
std::size_t text_buffer_size() { return gTexts.nSharedSize; }
