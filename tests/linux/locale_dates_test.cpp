// The panel's date and time lines through glibc's locales, in both languages and their code
// pages, and without the locale.
#include "locale_dates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the calendar fields are filled, and nothing normalises them, so tm_wday must match the
// date: 2024-03-14 is passed 4, giving "Thursday" in the English date.
std::tm local_time(int year, int month, int day, int hour, int minute, int second, int weekday) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

// Converts the expected UTF-8 text into the page the formatter writes, so the comparisons below
// are byte for byte in 1251 or 1252.
std::string in_page(const char* utf8, CodePage page) {
    char bytes[200];
    EXPECT_GE(utf8_to_codepage(utf8, bytes, sizeof bytes, page), 0) << utf8;
    return bytes;
}

TEST(PanelDates, BothLanguagesForFixedInstants) {
    const std::tm afternoon = local_time(2024, 3, 14, 14, 30, 5, 4);
    const std::tm morning = local_time(2025, 1, 5, 9, 5, 0, 0);
    const struct {
        int language;
        std::tm when;
        const char* date;
        const char* time;
    } cases[] = {
        {0, afternoon, "Thursday, March 14, 2024", "2:30:05 PM"},
        {0, morning, "Sunday, January 5, 2025", "9:05:00 AM"},
        {1, afternoon, "14 марта 2024 г.", "14:30:05"},
        {1, morning, "5 января 2025 г.", "9:05:00"},
    };
    for (const auto& c : cases) {
        PanelDates dates(c.language);
        // A missing locale stops this test here rather than letting the C-locale fallback produce
        // English text for both languages.
        ASSERT_TRUE(dates.has_locale()) << locale_name_for_language(c.language)
                                        << " is missing: scripts/bootstrap generates it";
        char date[100], time[100];
        dates.format(c.when, date, sizeof date, time, sizeof time);
        EXPECT_EQ(date, in_page(c.date, dates.code_page())) << c.date;
        EXPECT_EQ(time, in_page(c.time, dates.code_page())) << c.time;
    }
    EXPECT_EQ(PanelDates(1).code_page(), kCp1251);
    EXPECT_EQ(PanelDates(0).code_page(), kCp1252);
}

TEST(PanelDates, MissingLocaleGivesEnglishFromTheCLocale) {
    for (int language : {0, 1}) {
        // A locale name that cannot be loaded leaves has_locale false; both languages then format
        // in English, as the C locale does.
        PanelDates dates(language, "xx_NOWHERE.UTF-8");
        EXPECT_FALSE(dates.has_locale());
        char date[100], time[100];
        dates.format(local_time(2024, 3, 14, 14, 30, 5, 4), date, sizeof date, time, sizeof time);
        EXPECT_STREQ(date, "Thursday, March 14, 2024");
        EXPECT_STREQ(time, "2:30:05 PM");
    }
}

TEST(PanelDates, LinesThatDoNotFitAreEmpty) {
    PanelDates dates(1);
    // Eight and four bytes cannot hold "14 марта 2024 г." or "14:30:05". The "x" shows that format
    // writes an empty line instead of leaving the buffer untouched or cutting the text short.
    char date[8] = "x", time[4] = "x";
    dates.format(local_time(2024, 3, 14, 14, 30, 5, 4), date, sizeof date, time, sizeof time);
    EXPECT_STREQ(date, "");
    EXPECT_STREQ(time, "");
}

TEST(PanelDates, LenientConversionIntoTheCodePage) {
    const struct {
        const char* utf8;
        CodePage page;
        const char* bytes;
    } cases[] = {
        {"2:30:05\u202FPM", kCp1252, "2:30:05 PM"},
        {"€", kCp1252, "\x80"},
        {"€", kCp1251, "\x88"},
        {"Ёж", kCp1251, "\xA8\xE6"},
        {"Ёж", kCp1252, "??"},
        {"日本", kCp1251, "??"},
        {"a\xC3", kCp1252, "a?"},
        {"\xFF" "b", kCp1252, "?b"},
    };
    // A narrow no-break space becomes a plain space. A character the page lacks becomes one "?"
    // per character. A cut or invalid UTF-8 byte ("a\xC3", "\xFF") also gives one "?".
    for (const auto& c : cases) {
        char out[32];
        EXPECT_TRUE(utf8_to_page_lenient(c.utf8, out, sizeof out, c.page)) << c.utf8;
        EXPECT_STREQ(out, c.bytes) << c.utf8;
    }
    // Three bytes cannot hold "abc" and its terminator, so the conversion reports false and leaves
    // an empty string.
    char small[3];
    EXPECT_FALSE(utf8_to_page_lenient("abc", small, sizeof small, kCp1252));
    EXPECT_STREQ(small, "");
}

}  // namespace
