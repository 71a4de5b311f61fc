// The saver's interface texts in English and Russian. Written here as UTF-8 and converted
// to code page 1251 when the program is compiled. "\n\r" is the line break of message
// boxes as the saver writes it (line feed, then carriage return).
#include "texts.h"

#include "codepage.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// Every number here, from 2 up to kTextFirstEclipseKind + 2 = 93, must stay below kTextsPerBlock,
// or store_text_rows drops both its texts; ranges such as the signs (68..79) and phases (81..88)
// must not overlap, since a repeated number keeps only the later row.
constexpr TextRow kRows[] = {
    {kTextDialogTitle, " Corvelle", " Параметры заставки \"Corvelle\""},
    {kTextShowStars, "Show stars", "Показывать звезды"},
    {kTextShowText, "Show text information", "Показывать текстовую информацию"},
    {kTextObserverPlace, "Observer place", "Место наблюдателя"},
    {kTextLatitude, "Latitude", "Широта"},
    {kTextLongitude, "Longitude", "Долгота"},
    {kTextNorthern, "Northern", "Северная"},
    {kTextSouthern, "Southern", "Южная"},
    {kTextEastern, "Eastern", "Восточная"},
    {kTextWestern, "Western", "Западная"},
    {kTextLanguage, "Language", "Язык"},
    {kTextCityList, "List of the Cities", "Список городов"},
    {kTextAddPlace, "Add place in the list", "Добавить в список"},
    {kTextDeletePlace, "Delete place from the list", "Удалить из списка"},
    {kTextName, "Name", "Название"},
    {kTextDmsUnits, "degrees   minutes   seconds", "градусы  минуты секунды"},
    {kTextListFull, "It is impossible to add the new location!\n\rAt first delete from the list unused cities, then try again.",
     "Нельзя добавить новое местоположение!\n\rСначала удалите из списка неиспользуемые города,\n\rпотом попробуйте снова."},
    {kTextAddCaption, "Addition to the list", "Добавление в список"},
    {kTextNameInList, "The name: %s already is in the list,\n\r the location will not be added!",
     "Имя: %s уже есть в списке,\n\rместоположение не будет добавлено!"},
    {kTextAddIntro, "In the list the new location will be added:\n\r", "В список будет добавлено новое местоположение:\n\r"},
    // The English text has always begun with a Cyrillic Es; kept as users have seen it.
    {kTextCannotCreateFile, "Сan not create file! the City will not be added!",
     "Невозможно создать файл на диске!\n\r     Город добавлен не будет!"},
    {kTextNoCitySelected, "The city is not selected from the list!", "В списке не выбран город!"},
    {kTextNameAbsent, "The Name '%s' is absent in the list!", "Имени '%s' нет в списке!"},
    {kTextDeleteCaption, "Deleting from the list", "Удаление из списка"},
    {kTextDeleteQuestion, "Are you sure, that you want to delete the location", "Вы уверены, что хотите удалить местоположение"},
    {kTextNoCityFile, "The file with the cities database is not found!", "Не найден файл с базой по городам!"},
    {kTextLongitudeRange, "Longitude is out of range [0-180°]", "Долгота вне диапазона [0-180°]"},
    {kTextLatitudeRange, "Latitude is out of range [0-90°]", "Широта вне диапазона [0-90°]"},
    {kTextNameNotStorable, "The name: %s cannot be kept in the list,\n\r the location will not be added!",
     "Имя: %s не может быть записано в список,\n\rместоположение не будет добавлено!"},
    {kTextListDamaged, "The file of the cities list is damaged:\n\ronly the places that could be read are shown.",
     "Файл списка городов повреждён:\n\rпоказаны только те места, которые удалось прочитать."},
    {kTextRewriteDamagedList, "The file of the cities list is damaged.\n\rWrite it anew from the places shown in the list?",
     "Файл списка городов повреждён.\n\rЗаписать его заново из мест, показанных в списке?"},
    {kTextCannotWriteList, "The file of the cities list cannot be written!\n\rThe list stays as it was.",
     "Невозможно записать файл списка городов!\n\rСписок останется прежним."},
    {kTextSettingsNotSaved, "The settings could not be saved!", "Не удалось сохранить настройки!"},
    {kTextAboutTitle, "About \"Corvelle\"", "О заставке \"Corvelle\""},
    {kTextRights, "© Brindlecote. All rights reserved.", "© Brindlecote. Все права защищены."},
    {kTextAbout, "About", "О программе"},
    {kTextMoon, "Moon", "Луна"},
    {kTextSun, "Sun", "Солнце"},
    {kTextRise, "rise", "восход"},
    {kTextSet, "set", "закат"},
    {kTextDayLength, "day length", "долгота дня"},
    {kTextHeight, "height", "высота"},
    {kTextAzimuth, "azimuth", "азимут"},
    {kTextLunarDay, "Lunar day", "Лунный день"},
    {kTextYourCoordinates, "Your coordinates:", "Ваши координаты:"},
    {kTextSetUpPlace, "Set up your own location!", "Задайте свое местоположение!"},
    {kTextInZodiacSign, "In zodiac sign", "В знаке зодиака:"},
    {kTextFirstSign + 0, "Aries", "Овен"},
    {kTextFirstSign + 1, "Taurus", "Телец"},
    {kTextFirstSign + 2, "Gemini", "Близнецы"},
    {kTextFirstSign + 3, "Cancer", "Рак"},
    {kTextFirstSign + 4, "Leo", "Лев"},
    {kTextFirstSign + 5, "Virgo", "Дева"},
    {kTextFirstSign + 6, "Libra", "Весы"},
    {kTextFirstSign + 7, "Scorpio", "Скорпион"},
    {kTextFirstSign + 8, "Sagittarius", "Стрелец"},
    {kTextFirstSign + 9, "Capricorn", "Козерог"},
    {kTextFirstSign + 10, "Aquarius", "Водолей"},
    {kTextFirstSign + 11, "Pisces", "Рыбы"},
    {kTextPhase, "Phase", "Фаза"},
    {kTextFirstPhase + 0, "New Moon", "Новолуние"},
    {kTextFirstPhase + 1, "First Quarter", "Первая четверть"},
    {kTextFirstPhase + 2, "Full Moon", "Полнолуние"},
    {kTextFirstPhase + 3, "Last Quarter", "Последняя четверть"},
    {kTextFirstPhase + 4, "Waxing crescent", "Растущий серп"},
    {kTextFirstPhase + 5, "Waxing gibbous", "Растущая луна"},
    {kTextFirstPhase + 6, "Waning gibbous", "Убывающая луна"},
    {kTextFirstPhase + 7, "Waning crescent", "Убывающий серп"},
    {kTextLunarEclipse, "Lunar eclipse", "Лунное затмение"},
    {kTextFirstEclipseKind + 0, "penumbral", "полутеневое"},
    {kTextFirstEclipseKind + 1, "partial", "частное"},
    {kTextFirstEclipseKind + 2, "total", "полное"},
};
// Interleaved per row: English at 2i, Russian at 2i + 1, the order store_text_rows reads back.
constexpr auto kFlat = row_texts(kRows);
// Converted at compile time into one buffer of zero-terminated code page 1251 texts; encoded_size
// first computes the buffer's size from the same list and page, as the template argument.
constexpr auto kEncoded =
    encode_texts<encoded_size(kFlat.data(), kFlat.size(), kCp1251)>(kFlat.data(), kFlat.size(), kCp1251);

// Guards init_texts so the table is built at most once per process.
bool bTextsBuilt = false;

}  // namespace

// Every lookup in the saver uses this block; a value other than 0 or 100 makes slot_of refuse, and
// texts come out empty.
int text_block = kRussianBlock;
// Zero-initialized, so the first reset_text_table frees only null pointers.
TextTable gTexts = {};

bool init_texts() {
    if (bTextsBuilt) return false;
    // The flag is set before building, so a second call returns false without touching the table.
    bTextsBuilt = true;
    // A 10-byte shared buffer that is not fixed: each stored text grows it to the longest text
    // plus its zero.
    reset_text_table(gTexts, 10, false);
    // kEncoded holds the texts in kRows' order, which lets store_text_rows pair each text with its
    // row.
    store_text_rows(gTexts, kRows, std::size(kRows), kEncoded.bytes);
    return true;
}

int text_block_for_language(std::int32_t language, int current) {
    // A stored value such as 2 or -1 leaves the shown language as it was.
    if (language == 0) return kEnglishBlock;
    if (language == 1) return kRussianBlock;
    return current;
}
