// The configuration dialog's messages that carry a user's place name, built from a text
// table in the language of block. They are cut to size and never overflow;
// kCityMessageSize holds any of them with a kCityNameInput name.
#pragma once

#include "text_table.h"

#include <cstddef>

constexpr std::size_t kCityMessageSize = 1024;

// A text with one %s (kTextNameInList, kTextNameAbsent) with name in its place; the name
// goes in verbatim, never read as a format.
char* format_name_message(const TextTable& table, int block, char* out, std::size_t size,
                          int number, const char* name);
// "<kTextDeleteQuestion> - <name>", the question before a place is deleted.
char* format_delete_question(const TextTable& table, int block, char* out, std::size_t size,
                             const char* name);
// The confirmation before a place is added: kTextAddIntro, the name, and both coordinates
// in degrees, minutes and seconds with N/S and E/W (0 counts as S and W).
char* format_add_confirmation(const TextTable& table, int block, char* out, std::size_t size,
                              const char* name, double latitude, double longitude);
