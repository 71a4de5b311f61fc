// The city databases: file format, loading, adding and deleting places, the default city
// of a time zone and angles.
#include "city_file.h"

#include "ephemeris.h"
#include "file_io.h"
#include "text_table.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// ---------------------------------------------------------------- records

struct RecordView {
    std::size_t offset;  // first byte of the record
    std::size_t end;     // one past its name's zero byte
    // Signed 16 bits at the record's first two bytes, little-endian.
    std::int16_t zone;
    // The three floats follow at bytes 2, 6 and 10 of the record, each four bytes, little-endian.
    float latitude;
    float longitude;
    float reserved;
    // Points into the scanned bytes, so it is valid only while they live unchanged.
    const char* name;
};

// Two bytes, lowest first, read as signed: the bytes 0xFF 0xFF give -1.
std::int16_t get_i16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// The bits are put together lowest byte first and copied into a float with memcpy, which
// reinterprets them without breaking aliasing rules.
float get_f32(const unsigned char* p) {
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Overwrites two bytes that already exist, whereas put_f32 appends four.
void put_i16(unsigned char* p, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    p[0] = static_cast<unsigned char>(bits & 0xFF);
    p[1] = static_cast<unsigned char>(bits >> 8);
}

void put_f32(std::vector<unsigned char>& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((bits >> (8 * i)) & 0xFF));
}

// The record at pos, or false when it is cut off or its name has no zero byte within
// kCityNameLimit bytes (damage: nothing after it can be trusted).
bool read_record(const unsigned char* data, std::size_t size, std::size_t pos, RecordView& r) {
    // pos is compared with size before the subtraction, so a position past the end cannot wrap.
    if (pos > size || size - pos < kCityFixedBytes) return false;
    const unsigned char* p = data + pos;
    const std::size_t room = size - pos - kCityFixedBytes;
    // The zero byte is sought within the smaller of the bytes left and kCityNameLimit. A name can
    // therefore hold at most kCityNameLimit - 1 characters and is never read past the buffer.
    const std::size_t limit = room < kCityNameLimit ? room : kCityNameLimit;
    const void* zero = std::memchr(p + kCityFixedBytes, 0, limit);
    if (zero == nullptr) return false;
    r.offset = pos;
    // One past the zero byte, counted from the start of data, which is where the next record
    // begins.
    r.end = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data) + 1;
    r.zone = get_i16(p);
    r.latitude = get_f32(p + 2);
    r.longitude = get_f32(p + 6);
    r.reserved = get_f32(p + 10);
    r.name = reinterpret_cast<const char*>(p + kCityFixedBytes);
    return true;
}

bool place_in_range(double latitude, double longitude) {
    return latitude_in_range(latitude) && longitude_in_range(longitude);
}

// A record loading keeps (the others are skipped as damaged).
bool usable(const RecordView& r) { return place_in_range(r.latitude, r.longitude); }

// Every record of bytes that are exactly a count in 0..kCityCapacity and that many whole
// records; false for anything else.
bool scan_clean(const std::vector<unsigned char>& bytes, std::vector<RecordView>& records) {
    // Unlike parse_city_bytes, nothing is skipped or capped here. Out-of-range records are kept
    // and counted, and any flaw fails the whole scan, so an edit only rewrites a list it has read
    // completely.
    records.clear();
    // Fewer than two bytes hold no count. An empty file fails here, which is why adding turns
    // empty bytes into a count of 0 first.
    if (bytes.size() < 2) return false;
    const int count = get_i16(bytes.data());
    if (count < 0 || count > kCityCapacity) return false;
    std::size_t pos = 2;
    for (int i = 0; i < count; ++i) {
        RecordView r;
        if (!read_record(bytes.data(), bytes.size(), pos, r)) return false;
        records.push_back(r);
        pos = r.end;
    }
    // Bytes after the last counted record fail the scan.
    return pos == bytes.size();
}

// ---------------------------------------------------------------- names

constexpr char32_t lower_case(char32_t c) {
    // Upper-case letters move to lower case by a fixed offset: +0x20 for ASCII, the Latin-1
    // capitals other than the multiplication sign, and the main Cyrillic capitals. A few single
    // letters are mapped one by one, and everything else stays.
    if ((c >= 'A' && c <= 'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) || (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ
    if (c == 0x0160 || c == 0x0152 || c == 0x017D || c == 0x0490) return c + 1;
    if (c == 0x0178) return 0x00FF;
    return c;
}

// Each byte is decoded in the page, its code point lowered, then encoded back. A byte that decodes
// to 0, or whose lower-case form the page cannot encode, folds to itself.
constexpr std::array<unsigned char, 256> fold_table(CodePage page) {
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b) {
        const char32_t c = code_point_of(static_cast<unsigned char>(b), page);
        const int lower = c == 0 ? -1 : byte_of(lower_case(c), page);
        fold[b] = static_cast<unsigned char>(lower < 0 ? b : lower);
    }
    return fold;
}

// Both tables are built at compile time, one per code page.
constexpr auto kFold1251 = fold_table(kCp1251);
constexpr auto kFold1252 = fold_table(kCp1252);

// ---------------------------------------------------------------- files

// Reads a whole city file (bounded: anything longer cannot parse cleanly anyway).
CityFileResult read_file(const char* path, std::vector<unsigned char>& bytes, bool& missing) {
    bytes.clear();
    // missing becomes true only when opening fails with ENOENT, so callers can tell an absent file
    // from one that cannot be opened.
    missing = false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        missing = errno == ENOENT;
        return kCityNoFile;
    }
    unsigned char chunk[4096];
    std::size_t got = 0;
    // The loop stops once the bytes exceed kCityFileMaxBytes, so an over-long file is held up to
    // one chunk past that bound.
    while (bytes.size() <= kCityFileMaxBytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // ferror tells a read error from the end of the file. An error gives kCityNoFile with missing
    // still false.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? kCityNoFile : kCityOk;
}

// Writes the new contents beside the file and puts them in its place, so that the old
// list stays whole until the new one is complete on disk.
bool rewrite_file(const char* path, const std::vector<unsigned char>& bytes) {
    const std::string temporary = std::string(path) + kCityTempSuffix;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // commit_file and fclose run even after a short write, so the handle is always closed. The
    // replace runs only when every earlier step succeeded.
    ok = commit_file(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && replace_file(temporary.c_str(), path);
    // On any failure the temporary copy is removed.
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// Default city of each zone from -12 to +12 hours; "" where none is named.
struct ZoneCity {
    const char* english;
    const char* russian;
};
// Indexed by hours + 12. Each language names its own city, so a zone can name different places
// (+2) or have a name in one language only (-7).
constexpr ZoneCity kZoneCities[25] = {
    {"", ""},                                   // -12
    {"", ""},                                   // -11
    {"Honolulu", "Гонолулу"},                   // -10
    {"Barrow (s)", "Барроу"},                   // -9
    {"Los Angeles Ap (s)", "Лос Анжелес"},      // -8
    {"Williston", ""},                          // -7
    {"Chicago Co", "Чикаго"},                   // -6
    {"New York", "Нью-Йорк"},                   // -5
    {"Caracas", "Каракас"},                     // -4
    {"Buenos Aires", "Буэнос Айрес"},           // -3
    {"", ""},                                   // -2
    {"", ""},                                   // -1
    {"London", "Лондон"},                       // 0
    {"Paris", "Париж"},                         // 1
    {"Athens", "Киев"},                         // 2
    {"Moscow", "Москва"},                       // 3
    {"Samara", "Самара"},                       // 4
    {"Ekaterinburg", "Екатеринбург"},           // 5
    {"Novosibirsk", "Новосибирск"},             // 6
    {"Bangkok", "Красноярск"},                  // 7
    {"Hong Kong", "Иркутск"},                   // 8
    {"Tokyo", "Якутск"},                        // 9
    {"Canberra", "Владивосток"},                // 10
    {"Magadan", "Магадан"},                     // 11
    {"Auckland", "Оклэнд"},                     // 12
};

// Picks one column of kZoneCities at compile time so that each language can be encoded on its own.
constexpr std::array<const char*, 25> zone_names(bool english) {
    std::array<const char*, 25> out{};
    for (std::size_t i = 0; i < 25; ++i) out[i] = english ? kZoneCities[i].english : kZoneCities[i].russian;
    return out;
}
constexpr auto kZoneEnglish = zone_names(true);
constexpr auto kZoneRussian = zone_names(false);
// At compile time, the English names are encoded in code page 1252 and the Russian ones in 1251,
// each into a block sized by encoded_size.
constexpr auto kZoneEnglishEncoded =
    encode_texts<encoded_size(kZoneEnglish.data(), 25, kCp1252)>(kZoneEnglish.data(), 25, kCp1252);
constexpr auto kZoneRussianEncoded =
    encode_texts<encoded_size(kZoneRussian.data(), 25, kCp1251)>(kZoneRussian.data(), 25, kCp1251);

}  // namespace

// ---------------------------------------------------------------- table and loading

void clear_city_table(CityTable& table) {
    table.nCities = 0;
    // Every slot up to kCityCapacity is reset, not only the used ones, so no old name or place is
    // left behind.
    for (int i = 0; i < kCityCapacity; ++i) {
        table.aiZone[i] = 0;
        table.afLatitude[i] = 0;
        table.afLongitude[i] = 0;
        table.afReserved[i] = 0;
        table.asName[i].clear();
    }
}

bool append_city(CityTable& table, const char* name, float latitude, float longitude) {
    // Returns false and changes nothing when the table is full or its count is negative. Otherwise
    // the place gets zone 0 and reserved 0, and the name is copied.
    if (table.nCities < 0 || table.nCities >= kCityCapacity) return false;
    const int i = table.nCities++;
    table.aiZone[i] = 0;
    table.afLatitude[i] = latitude;
    table.afLongitude[i] = longitude;
    table.afReserved[i] = 0;
    table.asName[i] = name;
    return true;
}

// Lenient, for showing the list: out-of-range records are skipped and a count above kCityCapacity
// loads only the first kCityCapacity records. A cut-off record ends the load. A cut-off record,
// too high a count or trailing bytes return kCityDamaged, while the records loaded so far stay in
// the table.
CityFileResult parse_city_bytes(const unsigned char* data, std::size_t size, CityTable& table) {
    clear_city_table(table);
    if (size < 2) return kCityDamaged;
    const int count = get_i16(data);
    if (count < 0) return kCityDamaged;  // an empty, damaged list
    const int wanted = count < kCityCapacity ? count : kCityCapacity;
    std::size_t pos = 2;
    for (int i = 0; i < wanted; ++i) {
        RecordView r;
        if (!read_record(data, size, pos, r)) return kCityDamaged;
        pos = r.end;
        // A skipped record takes no slot, so nCities can end below the stored count.
        if (!usable(r)) continue;
        const int slot = table.nCities++;
        table.aiZone[slot] = r.zone;
        table.afLatitude[slot] = r.latitude;
        table.afLongitude[slot] = r.longitude;
        table.afReserved[slot] = r.reserved;
        table.asName[slot] = r.name;
    }
    return count <= kCityCapacity && pos == size ? kCityOk : kCityDamaged;
}

CityFileResult load_city_file(const char* path, CityTable& table) {
    clear_city_table(table);
    // An empty path clears the table and reports kCityEmptyPath without touching any file.
    if (path == nullptr || path[0] == 0) return kCityEmptyPath;
    // A rewrite killed half-way: the list itself is the old one, still whole.
    discard_file((std::string(path) + kCityTempSuffix).c_str());
    std::vector<unsigned char> bytes;
    bool missing = false;
    const CityFileResult read = read_file(path, bytes, missing);
    // A missing file reports kCityNoFile here; unlike adding, loading does not create one.
    if (read != kCityOk) return read;
    return parse_city_bytes(bytes.data(), bytes.size(), table);
}

// ---------------------------------------------------------------- adding and deleting

namespace {

void put_record(std::vector<unsigned char>& out, std::int16_t zone, float latitude, float longitude,
                float reserved, const char* name) {
    // Two placeholder bytes are appended and then filled with the zone, since put_i16 writes in
    // place. The floats and the name with its zero byte follow, in the order read_record reads
    // them.
    out.push_back(0);
    out.push_back(0);
    put_i16(&out[out.size() - 2], zone);
    put_f32(out, latitude);
    put_f32(out, longitude);
    put_f32(out, reserved);
    out.insert(out.end(), name, name + std::strlen(name) + 1);
}

}  // namespace

void put_city_record(std::vector<unsigned char>& out, std::int16_t zone, float latitude, float longitude,
                     const char* name) {
    // Every record made here gets a reserved value of 0.
    put_record(out, zone, latitude, longitude, 0.0f, name);
}

CityFileResult write_city_table(const char* path, const CityTable& table) {
    if (path == nullptr || path[0] == 0) return kCityEmptyPath;
    // The count stays 0 until every record is in, then it is written at the front.
    std::vector<unsigned char> bytes = {0, 0};
    for (int i = 0; i < table.nCities; ++i)
        put_record(bytes, static_cast<std::int16_t>(table.aiZone[i]), table.afLatitude[i], table.afLongitude[i],
                   table.afReserved[i], table.asName[i].c_str());
    put_i16(bytes.data(), table.nCities);
    return rewrite_file(path, bytes) ? kCityOk : kCityWriteFailed;
}

CityFileResult city_bytes_with_place(std::vector<unsigned char>& bytes, const char* name, double latitude,
                                     double longitude) {
    // Works on a copy and swaps it in only on success, so any refusal leaves bytes as they were.
    // Empty bytes, as from a file not yet there, start as an empty list.
    std::vector<unsigned char> out = bytes.empty() ? std::vector<unsigned char>{0, 0} : bytes;
    std::vector<RecordView> records;
    if (!scan_clean(out, records)) return kCityDamaged;
    // The checks run in this order: damage, full list, name, place. The first one that fails is
    // the result.
    if (records.size() >= static_cast<std::size_t>(kCityCapacity)) return kCityListFull;
    const std::size_t length = name ? std::strlen(name) : 0;
    // A name needs 1 to kCityNameLimit - 1 characters, so its zero byte falls within the span
    // read_record searches.
    if (length == 0 || length + 1 > kCityNameLimit) return kCityBadName;
    const float lat = static_cast<float>(latitude);
    const float lon = static_cast<float>(longitude);
    // Both the double and its float are checked, since the float is what gets stored and rounding
    // could carry it across a bound.
    if (!place_in_range(latitude, longitude) || !place_in_range(lat, lon)) return kCityBadPlace;

    put_city_record(out, 0, lat, lon, name);  // places added here carry no time zone
    // scan_clean and the full-list test keep records.size() below kCityCapacity, so the new count
    // is at most kCityCapacity.
    put_i16(out.data(), static_cast<std::int16_t>(records.size() + 1));
    bytes.swap(out);
    return kCityOk;
}

CityFileResult city_bytes_without_place(std::vector<unsigned char>& bytes, const char* name, CodePage page) {
    std::vector<RecordView> records;
    // A damaged list is reported even when name is null.
    if (!scan_clean(bytes, records)) return kCityDamaged;
    if (name == nullptr) return kCityNotFound;
    // Only the first usable match is removed, so a duplicate name needs a second delete.
    // Out-of-range records, which loading never shows, never match.
    for (const RecordView& r : records) {
        if (!usable(r) || !city_names_equal(r.name, name, page)) continue;
        // offset..end spans exactly one record, from the zone through the name's zero byte, and
        // the count at the front drops by one.
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(r.offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(r.end));
        put_i16(bytes.data(), static_cast<std::int16_t>(records.size() - 1));
        return kCityOk;
    }
    return kCityNotFound;
}

CityFileResult add_city_to_file(const char* path, const char* name, double latitude, double longitude) {
    if (path == nullptr || path[0] == 0) return kCityEmptyPath;
    // A rewrite killed half-way: the list itself is the old one, still whole.
    discard_file((std::string(path) + kCityTempSuffix).c_str());
    std::vector<unsigned char> bytes;
    bool missing = false;
    const CityFileResult read = read_file(path, bytes, missing);
    // missing is set only by a failed open with ENOENT. In that case bytes is empty and
    // city_bytes_with_place starts a new list.
    if (read != kCityOk && !missing) return read;  // a missing file is created
    const CityFileResult added = city_bytes_with_place(bytes, name, latitude, longitude);
    if (added != kCityOk) return added;
    return rewrite_file(path, bytes) ? kCityOk : kCityWriteFailed;
}

CityFileResult delete_city_from_file(const char* path, const char* name, CodePage page) {
    if (path == nullptr || path[0] == 0) return kCityEmptyPath;
    // A rewrite killed half-way: the list itself is the old one, still whole.
    discard_file((std::string(path) + kCityTempSuffix).c_str());
    std::vector<unsigned char> bytes;
    bool missing = false;
    const CityFileResult read = read_file(path, bytes, missing);
    // Unlike adding, deleting from a missing file reports kCityNoFile.
    if (read != kCityOk) return read;
    const CityFileResult deleted = city_bytes_without_place(bytes, name, page);
    if (deleted != kCityOk) return deleted;
    return rewrite_file(path, bytes) ? kCityOk : kCityWriteFailed;
}

bool city_names_equal(const char* a, const char* b, CodePage page) {
    // Any page other than kCp1251 uses the 1252 table.
    const auto& fold = page == kCp1251 ? kFold1251 : kFold1252;
    // Bytes are compared after folding, and the walk ends at the first difference or when both
    // sides fold to 0. In 1252, "Paris" and "PARIS" are equal.
    for (;; ++a, ++b) {
        const unsigned char ca = fold[static_cast<unsigned char>(*a)];
        const unsigned char cb = fold[static_cast<unsigned char>(*b)];
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Selects the entry before the deleted one, clamped to 0..remaining - 1, or -1 when nothing is
// left. Deleting position 0 with 5 left gives 0, position 5 with 5 left gives 4, and position 3
// with 2 left gives 1.
int position_after_delete(int position, int remaining) {
    if (remaining <= 0) return -1;
    int next = position - 1;
    if (next < 0) next = 0;
    if (next > remaining - 1) next = remaining - 1;
    return next;
}

// Every block other than kEnglishBlock uses code page 1251.
CodePage city_code_page(int block) { return block == kEnglishBlock ? kCp1252 : kCp1251; }

// ---------------------------------------------------------------- places and angles

Dms split_dms(double value) {
    // Non-finite values and magnitudes above 1e6 give 0, 0, 0, and the bound keeps the int
    // conversions in range. The sign is dropped, so -37.5 splits like 37.5, into 37, 30, 0.
    if (!std::isfinite(value) || std::fabs(value) > 1e6) return {0, 0, 0};
    const double a = std::fabs(value);
    Dms d;
    d.degrees = static_cast<int>(a);
    const double m = (a - d.degrees) * 60.0;
    d.minutes = static_cast<int>(m);
    d.seconds = static_cast<int>(round_half_up((m - d.minutes) * 60.0));
    // Rounded seconds can reach 60 and carry. For 55.999999, minutes are trunc(59.99994) = 59 and
    // seconds 59.9964 round to 60, so the carries make it 56, 0, 0.
    if (d.seconds == 60) {
        d.seconds = 0;
        ++d.minutes;
    }
    if (d.minutes == 60) {
        d.minutes = 0;
        ++d.degrees;
    }
    return d;
}

const char* default_city_name(int hours, int block) {
    // Hours outside -12..12 give an empty name. +3 takes index 15: Moscow for the English block,
    // Москва for any other, each taken from its compile-time block in that block's code page.
    if (hours < -12 || hours > 12) return "";
    const std::size_t index = static_cast<std::size_t>(hours + 12);
    return block == kEnglishBlock ? encoded_text(kZoneEnglishEncoded.bytes, index)
                                  : encoded_text(kZoneRussianEncoded.bytes, index);
}
