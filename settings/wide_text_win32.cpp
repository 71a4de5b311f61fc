// Code-page texts onto and off the wide window calls.
#include "wide_text_win32.h"

#include <vector>

// Both passes get the exact byte count, so no terminator is converted or counted: the first pass
// sizes the result and the second fills it. A conversion the system refuses gives an empty text,
// the same as empty input.
std::wstring widen(const std::string& text, UINT code_page) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), size, &out[0], n);
    return out;
}

// A null text widens to an empty one.
std::wstring widen(const char* text, CodePage page) {
    return text == nullptr ? std::wstring() : widen(std::string(text), static_cast<UINT>(page));
}

bool narrow(const wchar_t* text, UINT code_page, std::string& out) {
    // A null or empty text always succeeds with out cleared, so the rule that out stays untouched
    // on failure holds only for a nonempty text.
    if (text == nullptr || text[0] == 0) {
        out.clear();
        return true;
    }
    // UTF-8 holds every character, and the system refuses these flags for it.
    const bool utf8 = code_page == CP_UTF8 || (code_page == CP_ACP && GetACP() == CP_UTF8);
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL bUsedDefault = FALSE;
    BOOL* pbUsedDefault = utf8 ? nullptr : &bUsedDefault;
    // With -1 as the length, n counts the terminating zero, which the resize after the second pass
    // drops. bUsedDefault set means a character was given the default byte because it has none in
    // the code page.
    const int n = WideCharToMultiByte(code_page, flags, text, -1, nullptr, 0, nullptr, pbUsedDefault);
    if (n <= 0 || bUsedDefault) return false;
    std::string converted(static_cast<std::size_t>(n), '\0');
    // The second pass repeats the flags and the default check, so a default byte used here is
    // still caught by the test below.
    WideCharToMultiByte(code_page, flags, text, -1, &converted[0], n, nullptr, pbUsedDefault);
    converted.resize(static_cast<std::size_t>(n - 1));
    // A best fit slipping through would store a different text than the one typed.
    if (bUsedDefault || widen(converted, code_page) != text) return false;
    out.swap(converted);
    return true;
}

void set_window_text(HWND window, const char* text, CodePage page) {
    SetWindowTextW(window, widen(text, page).c_str());
}

std::wstring window_text(HWND window, std::size_t limit) {
    std::vector<wchar_t> buffer(limit + 1, L'\0');
    GetWindowTextW(window, buffer.data(), static_cast<int>(limit + 1));
    return std::wstring(buffer.data());
}
