// The panel's date and time lines on Linux, in the words of the chosen language through
// glibc's locales (a locale object of our own: the process's locale is never changed), as
// single-byte text in the panel's code page.
#pragma once

#include "codepage.h"

#include <cstddef>
#include <ctime>

// "en_US.UTF-8" for 0 (English), "ru_RU.UTF-8" for 1 (Russian); other numbers as English.
const char* locale_name_for_language(int iLanguage);
// The code page of that language's date and time lines: 1252 English, 1251 Russian.
CodePage date_code_page(int iLanguage);

class PanelDates {
public:
    // Opens locale_name (null: the language's own). When glibc has no such locale the lines
    // are formatted in the C locale, in English, whatever the language.
    explicit PanelDates(int iLanguage, const char* locale_name = nullptr);
    ~PanelDates();
    PanelDates(const PanelDates&) = delete;
    PanelDates& operator=(const PanelDates&) = delete;

    bool has_locale() const { return bHasLocale; }
    CodePage code_page() const { return page; }

    // The date line ("Thursday, March 14, 2024" / "14 марта 2024 г.") and the time line
    // ("2:30:05 PM" / "14:30:05") of a local time, zero-terminated in code_page(); a
    // character the code page lacks becomes '?'. Each is "" when it does not fit.
    void format(const std::tm& local, char* date, std::size_t date_size, char* time, std::size_t time_size) const;

private:
    void* hLocale;  // locale_t
    bool bHasLocale;
    bool bRussian;
    CodePage page;
};

// UTF-8 into a single-byte code page, lenient: a character the page lacks becomes '?', the
// narrow and thin spaces some locales put before "PM" become plain spaces, malformed bytes
// become '?'. False (and out "") when the result does not fit out_size with its zero.
bool utf8_to_page_lenient(const char* utf8, char* out, std::size_t out_size, CodePage page);
