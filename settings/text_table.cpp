// Slots, copies and the shared buffer of a text table (the saver's and the installer's).
#include "text_table.h"

#include <cstdlib>
#include <cstring>

namespace {

// The slot is block base plus number: English (100) text 7 is slot 107, Russian (0) text 7 is slot
// 7.
bool slot_of(int number, int block, int& slot) {
    if (number < 0 || number >= kTextsPerBlock) return false;
    if (block != kEnglishBlock && block != kRussianBlock) return false;
    slot = block + number;
    return true;
}

}  // namespace

void reset_text_table(TextTable& table, std::size_t shared_size, bool fixed) {
    for (char*& text : table.apszText) {
        std::free(text);
        text = nullptr;
    }
    std::free(table.pszShared);
    // A failed calloc leaves pszShared null and nSharedSize 0, the same as shared_size 0.
    table.pszShared = shared_size ? static_cast<char*>(std::calloc(shared_size, 1)) : nullptr;
    table.nSharedSize = table.pszShared ? shared_size : 0;
    table.bSharedFixed = fixed;
}

bool table_set_text(TextTable& table, int number, int block, const char* text, std::size_t size) {
    int slot = 0;
    if (!slot_of(number, block, slot) || text == nullptr) return false;
    const void* end = std::memchr(text, 0, size);
    // Without a zero in the first size bytes the whole size is taken; the copy gets its own
    // terminator. Size 5 holding "abc" and its zero gives length 3.
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    // The old copy is freed only after the new one exists, so a failed malloc leaves the slot as
    // it was.
    std::free(table.apszText[slot]);
    table.apszText[slot] = copy;
    if (!table.bSharedFixed && length + 1 > table.nSharedSize) {
        // A failed realloc keeps the old buffer and size while the text is still stored; on
        // success the added bytes are zeroed.
        if (char* grown = static_cast<char*>(std::realloc(table.pszShared, length + 1))) {
            std::memset(grown + table.nSharedSize, 0, length + 1 - table.nSharedSize);
            table.pszShared = grown;
            table.nSharedSize = length + 1;
        }
    }
    return true;
}

const char* table_text(const TextTable& table, int block, int number) {
    int slot = 0;
    if (!slot_of(number, block, slot) || table.apszText[slot] == nullptr) return "";
    return table.apszText[slot];
}

char* table_get_text(TextTable& table, int block, char* destination, std::size_t size, int number) {
    if (destination == nullptr || size == 0) return destination;
    // Clearing the whole shared buffer and capping size at its length keeps the fetch within it.
    if (destination == table.pszShared) {
        std::memset(table.pszShared, 0, table.nSharedSize);
        if (size > table.nSharedSize) size = table.nSharedSize;
        if (size == 0) return destination;
    }
    const char* text = table_text(table, block, number);
    std::size_t length = std::strlen(text);
    // A longer text is cut to size - 1 bytes: size 10 with a 15-character text copies 9 and the
    // zero.
    if (length >= size) length = size - 1;
    std::memcpy(destination, text, length);
    destination[length] = 0;
    return destination;
}

void store_text_rows(TextTable& table, const TextRow* rows, std::size_t count, const char* encoded) {
    for (std::size_t i = 0; i < count; ++i) {
        // Each size includes the zero, so encoded steps past it to the next text; a row whose
        // number is out of range is dropped by table_set_text while encoded still advances.
        const std::size_t english = std::strlen(encoded) + 1;
        table_set_text(table, rows[i].number, kEnglishBlock, encoded, english);
        encoded += english;
        const std::size_t russian = std::strlen(encoded) + 1;
        table_set_text(table, rows[i].number, kRussianBlock, encoded, russian);
        encoded += russian;
    }
}
