// The dialog's messages that name a place: a text of the table with the name, or with
// the name and its coordinates.
#include "city_messages.h"

#include "city_file.h"
#include "texts.h"

#include <cstdio>
#include <cstring>

namespace {

// A bounded writer: appends what fits, always keeps the zero.
struct TextOut {
    char* out;
    std::size_t size;
    std::size_t length;

    // Copies at most size - 1 - length bytes, so a long text is cut and later adds append nothing;
    // with size 8 and length 5, room is 2, and a 4-byte text adds only its first 2 bytes.
    void add(const char* text, std::size_t n) {
        // With no byte for the zero, nothing can be written at all.
        if (size == 0) return;
        const std::size_t room = size - 1 - length;
        if (n > room) n = room;
        std::memcpy(out + length, text, n);
        length += n;
        out[length] = 0;
    }
    void add(const char* text) { add(text, std::strlen(text)); }
};

// Writes the zero first, so out is an empty string even when nothing is added; size 0 leaves out
// untouched.
TextOut begin_text(char* out, std::size_t size) {
    if (size > 0) out[0] = 0;
    return TextOut{out, size, 0};
}

// Splits value with split_dms, which drops the sign, so only the hemisphere letter shows the
// direction; its numbers stay within a million degrees, so 64 bytes hold the text.
void add_dms(TextOut& t, const char* label, double value, char hemisphere, const char* tail) {
    const Dms dms = split_dms(value);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ": %d\xB0%d'%d\" %c", dms.degrees, dms.minutes,
                  dms.seconds, hemisphere);
    t.add(label);
    t.add(numbers);
    t.add(tail);
}

}  // namespace

char* format_name_message(const TextTable& table, int block, char* out, std::size_t size,
                          int number, const char* name) {
    TextOut t = begin_text(out, size);
    const char* pattern = table_text(table, block, number);
    // The name goes in verbatim: it is never read as a format.
    if (const char* mark = std::strstr(pattern, "%s")) {
        t.add(pattern, static_cast<std::size_t>(mark - pattern));
        t.add(name ? name : "");
        t.add(mark + 2);
    } else {
        t.add(pattern);
    }
    return out;
}

char* format_delete_question(const TextTable& table, int block, char* out, std::size_t size,
                             const char* name) {
    TextOut t = begin_text(out, size);
    t.add(table_text(table, block, kTextDeleteQuestion));
    t.add(" - ");
    t.add(name ? name : "");
    return out;
}

// Builds the intro, a name line, then one line each for latitude and longitude, all cut at size.
char* format_add_confirmation(const TextTable& table, int block, char* out, std::size_t size,
                              const char* name, double latitude, double longitude) {
    TextOut t = begin_text(out, size);
    t.add(table_text(table, block, kTextAddIntro));
    t.add(table_text(table, block, kTextName));
    t.add(": ");
    t.add(name ? name : "");
    t.add("\n\r");
    add_dms(t, table_text(table, block, kTextLatitude), latitude, latitude > 0 ? 'N' : 'S', "  ");
    add_dms(t, table_text(table, block, kTextLongitude), longitude, longitude > 0 ? 'E' : 'W',
            " \n\r");
    return out;
}
