// The installer's own interface texts in English and Russian: a table like the saver's,
// with a fixed 400-byte shared buffer, English until the welcome dialog chooses, and
// rebuilt every time the welcome dialog opens.
#pragma once

#include "settings.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace installer {

constexpr std::size_t kSharedTextSize = 400;  // every installer text is shorter

extern int text_block;  // 100 English (the start), 0 Russian
extern TextTable gTexts;

// Releases the previous table and builds it anew; no once-only guard.
void build_texts();
bool set_text(int number, int block, const char* text, std::size_t size);
char* get_text(char* destination, std::size_t size, int number);
char* text_buffer();

#if defined(_WIN32)
int set_item_text(HWND dialog, int id, int number);
#endif

}  // namespace installer
