// Dates and times through newlocale and strftime_l.
//
// The Windows saver asks its C library for the locale's long date ("%#x") and time ("%X").
// glibc has no long date in its locales ("%x" is "03/14/2024" or "14.03.2024"), so the lines
// are built from patterns that give the same shape as the Windows long date and time of each
// language, with the month and day names of the locale:
//   English  "Thursday, March 14, 2024"  "2:30:05 PM"   (glibc's "%X" would be "02:30:05 PM")
//   Russian  "14 марта 2024 г."          "9:05:00"      (glibc's "%X" would be "09:05:00")
// ru_RU's "%B" is the genitive month name ("марта"), as Windows writes it in a date.
#include "locale_dates.h"

#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

const char* const kEnglishDate = "%A, %B %-d, %Y";
const char* const kEnglishTime = "%-I:%M:%S %p";
const char* const kRussianDate = "%-d %B %Y г.";
const char* const kRussianTime = "%-H:%M:%S";

// One UTF-8 character at p (advancing it); U+FFFD for malformed bytes.
char32_t next_char(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;  // also stops at the zero
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

}  // namespace

const char* locale_name_for_language(int iLanguage) { return iLanguage == 1 ? "ru_RU.UTF-8" : "en_US.UTF-8"; }

CodePage date_code_page(int iLanguage) { return iLanguage == 1 ? kCp1251 : kCp1252; }

bool utf8_to_page_lenient(const char* utf8, char* out, std::size_t out_size, CodePage page) {
    if (out == nullptr || out_size == 0) return false;
    std::size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
        char32_t c = next_char(p);
        if (c == 0x202F || c == 0x2009 || c == 0x2007) c = ' ';
        const int byte = byte_of(c, page);
        if (n + 1 >= out_size) {
            out[0] = 0;
            return false;
        }
        out[n++] = static_cast<char>(byte > 0 ? byte : '?');
    }
    out[n] = 0;
    return true;
}

PanelDates::PanelDates(int iLanguage, const char* locale_name)
    : hLocale(nullptr), bHasLocale(false), bRussian(iLanguage == 1), page(date_code_page(iLanguage)) {
    const char* name = locale_name != nullptr ? locale_name : locale_name_for_language(iLanguage);
    locale_t named = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    bHasLocale = named != static_cast<locale_t>(0);
    if (!bHasLocale) {
        // Without the language's words a Russian pattern would mix in English names.
        bRussian = false;
        named = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    }
    hLocale = named;
}

PanelDates::~PanelDates() {
    if (hLocale != nullptr) freelocale(static_cast<locale_t>(hLocale));
}

void PanelDates::format(const std::tm& local, char* date, std::size_t date_size, char* time,
                        std::size_t time_size) const {
    const struct {
        const char* pattern;
        char* out;
        std::size_t size;
    } lines[] = {{bRussian ? kRussianDate : kEnglishDate, date, date_size},
                 {bRussian ? kRussianTime : kEnglishTime, time, time_size}};
    for (const auto& line : lines) {
        if (line.out == nullptr || line.size == 0) continue;
        char utf8[256];
        // Without a locale object (newlocale of "C" failed too: out of memory) strftime's
        // C locale gives the same English words.
        const std::size_t n = hLocale != nullptr
                                  ? strftime_l(utf8, sizeof utf8, line.pattern, &local, static_cast<locale_t>(hLocale))
                                  : std::strftime(utf8, sizeof utf8, line.pattern, &local);
        if (n == 0) {
            line.out[0] = 0;
            continue;
        }
        utf8_to_page_lenient(utf8, line.out, line.size, page);
    }
}
