// A table of interface texts in English and Russian, addressed by text number and the
// base of a language's block. The saver (texts.h) and the installer each keep one; both
// look texts up only through the operations here. Portable: the Windows step that puts a
// text on a dialog's control is in text_table_win32.h.
#pragma once

#include <array>
#include <cstddef>

// Block bases (a program's text_block holds one of them).
constexpr int kEnglishBlock = 100;
constexpr int kRussianBlock = 0;
constexpr int kTextsPerBlock = 100;
constexpr int kTextSlots = 200;

// Two blocks of 100 slots (Russian 0..99, English 100..199), each a private zero-terminated
// copy in code page 1251 or null, and the shared buffer for texts needed only briefly.
struct TextTable {
    char* apszText[kTextSlots];
    char* pszShared;
    std::size_t nSharedSize;
    bool bSharedFixed;  // the installer's buffer keeps its size; the saver's grows
};

// Frees every slot and the old shared buffer, and allocates a zero-filled shared buffer
// of shared_size bytes (none for 0, which leaves nothing allocated).
void reset_text_table(TextTable& table, std::size_t shared_size, bool fixed);
// Stores a copy of text (read up to its zero or size bytes) in slot block + number;
// false for a number outside 0..99 or a block other than 0 or 100. A growing shared
// buffer follows the longest text stored plus its zero.
bool table_set_text(TextTable& table, int number, int block, const char* text, std::size_t size);
// The stored text of block + number, or "" when the slot is empty or out of range.
const char* table_text(const TextTable& table, int block, int number);
// Copies that text into destination (size bytes, cut to fit, always terminated) and
// returns destination. Fetching into the shared buffer (pszShared) first clears all of
// it; a text fetched there must be used before the next fetch.
char* table_get_text(TextTable& table, int block, char* destination, std::size_t size, int number);

// A numbered text in both languages, as the source writes it (UTF-8).
struct TextRow {
    int number;
    const char* english;
    const char* russian;
};

// English and Russian of each row, in row order, for the compile-time converter.
template <std::size_t N>
constexpr std::array<const char*, 2 * N> row_texts(const TextRow (&rows)[N]) {
    std::array<const char*, 2 * N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[2 * i] = rows[i].english;
        out[2 * i + 1] = rows[i].russian;
    }
    return out;
}

// Stores each row's English and Russian, taken from encoded (row_texts' order, each
// zero-terminated), into the row's slot of both blocks.
void store_text_rows(TextTable& table, const TextRow* rows, std::size_t count, const char* encoded);
