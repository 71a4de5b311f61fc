// The installer's own interface texts in English and Russian: a text table like the
// saver's, with a fixed 400-byte shared buffer, English until the welcome dialog chooses,
// and rebuilt every time the welcome dialog opens. Looked up with the table's operations
// (text_table.h; set_item_text in text_table_win32.h) on gTexts and text_block.
#pragma once

#include "text_table.h"

#include <cstddef>

namespace installer {

constexpr std::size_t kSharedTextSize = 400;  // every installer text is shorter

extern int text_block;  // 100 English (the start), 0 Russian
extern TextTable gTexts;

// Releases the previous table and builds it anew; no once-only guard.
void build_texts();

}  // namespace installer
