// The city databases "town_en" and "town_ru": their file format, loading, adding and
// deleting places, the default city of a time zone, and angles in degrees, minutes and
// seconds. Portable: files are read and written through the C library.
#pragma once

#include "codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File: signed 16-bit count, then records of time zone (int16, whole hours east, unused),
// latitude, longitude, reserved (float32 each) and the name with its zero byte; all
// little-endian, no padding.
constexpr int kCityCapacity = 1350;          // no list of the system holds more places
constexpr std::size_t kCityFixedBytes = 14;  // a record's numbers
constexpr std::size_t kCityNameLimit = 512;  // longest name read back, zero included
constexpr std::size_t kCityNameInput = 298;  // longest name a user can type
constexpr std::size_t kCityFileMaxBytes = 2 + kCityCapacity * (kCityFixedBytes + kCityNameLimit);

// A rewrite goes to the file's name plus this suffix and takes the name only when whole; one
// that a write cut off left behind is neither a list nor kept: the next load removes it.
constexpr const char* kCityTempSuffix = ".part";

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
    kCityBadPlace,     // coordinates out of range (ephemeris.h: latitude_in_range, ...)
    kCityNotFound,     // no place of that name
    kCityWriteFailed,  // the new file could not be written; the old one stands
};

void clear_city_table(CityTable& table);
// Parses file bytes into the table (cleared first). Reading stops at the first record
// that is cut off or whose name has no zero within kCityNameLimit bytes; records whose
// coordinates are out of range are skipped; at most kCityCapacity are read.
// kCityOk when the bytes are exactly a non-negative count and that many whole records.
CityFileResult parse_city_bytes(const unsigned char* data, std::size_t size, CityTable& table);
// Loads a city file (the table is cleared first; an empty path leaves it empty) and removes
// a temporary file that a cut-off rewrite left beside it.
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
CityFileResult add_city_to_file(const char* path, const char* name, double latitude,
                                double longitude);
CityFileResult delete_city_from_file(const char* path, const char* name, CodePage page);
// The file written anew from a table, in the same safe way: how a damaged file is made
// whole again from the places that loaded. kCityWriteFailed leaves the old file.
CityFileResult write_city_table(const char* path, const CityTable& table);

// Appends one record to a city file's bytes (after the count, which the caller keeps).
void put_city_record(std::vector<unsigned char>& out, std::int16_t zone, float latitude,
                     float longitude, const char* name);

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
