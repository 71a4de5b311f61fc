// Corvelle's settings and places: the settings store under the user's registry key, the
// table of interface texts in English and Russian, and the city databases "town_en" and
// "town_ru" with their file format.
//
// Portable: no platform header. The registry store (settings_store_win32.cpp) and the
// parts that touch dialogs (settings_win32.h) exist only in the Windows tree; the text
// table and the city file format build and are tested natively as well.
#pragma once

#include "codepage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- settings store

// Every value lives under HKEY_CURRENT_USER\SOFTWARE\Brindlecote\Corvelle\<subkey>, and
// every caller passes kSettingsSubkey.
constexpr const char* kSettingsKeyPrefix = "SOFTWARE\\Brindlecote\\Corvelle\\";
constexpr const char* kSettingsSubkey = "Setting";

// Capacity of a path value ("places00", "places01", "textures00", "textures01") with its
// terminating zero. Texture paths get the same room as city paths: a deep installation
// folder must not lose the Moon texture.
constexpr std::size_t kSettingPathSize = 300;

// Creates (or opens) ...\Brindlecote\Corvelle and its "Setting" subkey; false as soon as a
// step fails.
bool ensure_settings_key();

// Reads a value into buffer; true only when it was found and fits. On false the buffer
// is untouched (a value too large is fetched into scratch space), so callers fill it with
// the default first. The stored type is not checked, but the values of the store are held
// to their shape: a number ("Language", "ShowStar", "Latitude", ...) must have exactly its
// size, and a path must leave room for its terminating zero, which is added when the
// stored text lacks it. A value shorter than capacity fills only the first bytes.
bool read_setting(const char* subkey, const char* name, void* buffer, std::size_t capacity);
// As read_setting, and the value must be stored as REG_SZ.
bool read_setting_string(const char* subkey, const char* name, void* buffer, std::size_t capacity);
// Stores size bytes as REG_BINARY into the existing key (it is never created here).
bool write_setting(const char* subkey, const char* name, const void* bytes, std::size_t size);
// Stores text as REG_SZ with length + 1 bytes; text[length] must be its terminating zero.
bool write_setting_string(const char* subkey, const char* name, const char* text, std::size_t length);

// The fixed size of a numeric value of the store, or 0 for a name that is not one.
std::size_t setting_value_size(const char* name);
// Whether name is one of the path values.
bool is_path_setting(const char* name);

// "Language" as stored (0 English, 1 Russian; default 0, written back when missing).
std::int32_t read_language_setting();
// text_block for a stored language: 0 gives 100, 1 gives 0, anything else keeps current.
int text_block_for_language(std::int32_t language, int current);

// The scene's longitude when "Longitude" is missing: 15 degrees per hour of the zone.
double default_longitude();  // from the system's time zone (Windows only)
// bias: minutes, UTC = local + bias. Hours east rounded half up, clamped to -12..12, x15.
double longitude_from_bias(long bias_minutes);

// Whole hours east of UTC from a signed hour count, rounded half up (floor, plus one when
// the fraction is at least 0.5): 5.5 gives 6, -3.5 gives -3.
int round_hours_half_up(double hours);

// ---------------------------------------------------------------- text table

// text_block values: the base of a language's block of slots.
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
// returns destination. Fetching into the shared buffer first clears all of it.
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

// The saver's table. text_block is 0 (Russian) until a language has been read.
extern int text_block;
extern TextTable gTexts;

// Builds the saver's table once per process: true the first time, false afterwards.
bool init_texts();
bool set_text(int number, int block, const char* text, std::size_t size);
char* get_text(char* destination, std::size_t size, int number);
// The shared buffer; a text fetched into it must be used before the next fetch.
char* text_buffer();
std::size_t text_buffer_size();

// Buffer sizes callers use: captions, message texts (with room for a user's place name).
constexpr std::size_t kCaptionSize = 50;
constexpr std::size_t kMessageSize = 300;
constexpr std::size_t kCityMessageSize = 1024;

// ---------------------------------------------------------------- city database

// File: signed 16-bit count, then records of time zone (int16, whole hours east, unused),
// latitude, longitude, reserved (float32 each) and the name with its zero byte; all
// little-endian, no padding.
constexpr int kCityCapacity = 1350;           // no list of the system holds more places
constexpr std::size_t kCityFixedBytes = 14;   // a record's numbers
constexpr std::size_t kCityNameLimit = 512;   // longest name read back, zero included
constexpr std::size_t kCityNameInput = 298;   // longest name a user can type
constexpr std::size_t kCityFileMaxBytes = 2 + kCityCapacity * (kCityFixedBytes + kCityNameLimit);

// The list of the language shown, in file order. Unused slots hold 0 and "".
struct CityTable {
    std::int16_t nCities;
    std::int32_t aiZone[kCityCapacity];
    float afLatitude[kCityCapacity];
    float afLongitude[kCityCapacity];
    float afReserved[kCityCapacity];
    std::string asName[kCityCapacity];
};

enum CityFileResult {
    kCityOk,
    kCityEmptyPath,    // no path: an empty list
    kCityNoFile,       // the file cannot be opened (or created)
    kCityDamaged,      // the bytes do not parse cleanly; loading keeps the whole records before
    kCityListFull,     // the file already holds kCityCapacity places
    kCityBadName,      // empty, or too long to be read back
    kCityBadPlace,     // coordinates not finite or out of range
    kCityNotFound,     // no place of that name
    kCityWriteFailed,  // the new file could not be written; the old one stands
};

void clear_city_table(CityTable& table);
// Parses file bytes into the table (cleared first). Reading stops at the first record
// that is cut off or whose name has no zero within kCityNameLimit bytes; records whose
// coordinates are not finite or out of range are skipped; at most kCityCapacity are read.
// kCityOk when the bytes are exactly a non-negative count and that many whole records.
CityFileResult parse_city_bytes(const unsigned char* data, std::size_t size, CityTable& table);
// Loads a city file (the table is cleared first; an empty path leaves it empty).
CityFileResult load_city_file(const char* path, CityTable& table);

// The file's bytes with one place appended and the count raised; no bytes gives a new
// file. Refused (bytes unchanged) for a file that does not parse cleanly, at
// kCityCapacity places whatever the count says, for an empty or too long name and for
// coordinates the loader would skip.
CityFileResult city_bytes_with_place(std::vector<unsigned char>& bytes, const char* name,
                                     double latitude, double longitude);
// The file's bytes without the first place (in file order, among those loading keeps)
// named name, compared without regard to case in the file's code page, and the count
// lowered. Nothing changes when the bytes do not parse cleanly or no place matches.
CityFileResult city_bytes_without_place(std::vector<unsigned char>& bytes, const char* name,
                                        CodePage page);
// The same on a file. The new contents are written beside it and then replace it, so a
// write cut off half way leaves the old list whole. Adding to a missing file creates it.
CityFileResult add_city_to_file(const char* path, const char* name, double latitude, double longitude);
CityFileResult delete_city_from_file(const char* path, const char* name, CodePage page);

// Appends one record to a city file's bytes (after the count, which the caller keeps).
void put_city_record(std::vector<unsigned char>& out, std::int16_t zone, float latitude, float longitude,
                     const char* name);

// Appends a place to the in-memory table (as add_place does after the file); false when full.
bool append_city(CityTable& table, const char* name, float latitude, float longitude);

// The list-box position to select after the place at position was deleted and remaining
// places are left: the one before it, the first when it was the first, none (-1) when the
// list is now empty.
int position_after_delete(int position, int remaining);

// Case-insensitive equality of two names in a city file's code page.
bool city_names_equal(const char* a, const char* b, CodePage page);
// The code page of the city list of a text_block: 1252 for English, 1251 for Russian.
CodePage city_code_page(int block);

// Replaces target by source (same folder); false when it could not.
bool replace_file(const char* source, const char* target);

// ---------------------------------------------------------------- places and angles

struct Dms {
    int degrees;
    int minutes;
    int seconds;
};
// Display form of an angle without its sign, seconds rounded half up (59.99999 gives
// 60 0 0). A value that is not finite or beyond a million degrees gives 0 0 0.
Dms split_dms(double value);

// Default city of a time zone: hours east from the C library's standard offset in seconds
// west (daylight saving plays no part), and the name of those hours in the list of a
// text_block, in that list's code page; "" where the table has none.
int zone_hours_from_seconds_west(long seconds_west);
const char* default_city_name(int hours, int block);

// Message texts that carry a user's place name, in the current language. They are cut to
// size, never overflow; kCityMessageSize holds any of them with a kCityNameInput name.
// Texts 29 ("... %s already is in the list ...") and 34 ("The Name '%s' is absent ...").
char* format_name_message(char* out, std::size_t size, int number, const char* name);
// "<text 36> - <name>", the question before a place is deleted.
char* format_delete_question(char* out, std::size_t size, const char* name);
// The confirmation before a place is added: text 30, the name, and both coordinates in
// degrees, minutes and seconds with N/S and E/W (0 counts as S and W).
char* format_add_confirmation(char* out, std::size_t size, const char* name, double latitude,
                              double longitude);
