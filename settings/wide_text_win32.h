// Texts reach controls through the wide calls, converted from their own code page, so
// that Cyrillic and accented Latin read right whatever the system's ANSI code page is
// (Windows tree only).
#pragma once

#include "codepage.h"

#include <windows.h>

#include <cstddef>
#include <string>

std::wstring widen(const char* text, CodePage page);
// The same for any code page of the system (CP_ACP, CP_UTF8, ...).
std::wstring widen(const std::string& text, UINT code_page);
// The text in the code page (any of the system's: kCp1251, CP_ACP, ...); false (out
// untouched) when a character has no place there.
bool narrow(const wchar_t* text, UINT code_page, std::string& out);
void set_window_text(HWND window, const char* text, CodePage page);
// At most limit characters of a window's text.
std::wstring window_text(HWND window, std::size_t limit);
