// The shipped city databases: they load whole, hold every default city, and survive
// adding and deleting with every other record unchanged.
#include "city_file.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each entry gives a shipped resource, the text block whose code page its names use, and the
// number of records it must hold.
struct Shipped {
    const char* file;
    int block;
    int places;
};
const Shipped kShipped[] = {{"town_en", kEnglishBlock, 1293}, {"town_ru", kRussianBlock, 624}};

// CORVELLE_RESOURCES is a macro supplied to the build; it names the folder of the shipped files.
std::string resource(const char* name) { return std::string(CORVELLE_RESOURCES) + "/" + name; }

// The whole file is read as raw bytes; a file that cannot be opened gives an empty vector.
Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// All tests share one table, and each load refills it.
CityTable& table() {
    static CityTable t;
    return t;
}

// This returns the index of the first record whose name equals the given one without regard to
// case in the code page, or -1 if there is none. Since the first match wins, a lookup of record i
// that returns a smaller index reveals a duplicate.
int find(const CityTable& t, const char* name, CodePage page) {
    for (int i = 0; i < t.nCities; ++i)
        if (city_names_equal(t.asName[i].c_str(), name, page)) return i;
    return -1;
}

TEST(ShippedCities, LoadWholeWithShortUniqueNames) {
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.file);
        const Bytes bytes = read_bytes(resource(s.file));
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(load_city_file(resource(s.file).c_str(), table()), kCityOk);
        EXPECT_EQ(table().nCities, s.places);
        // The first two bytes hold the record count, low byte first. Matching it against the
        // loaded count shows that the loader dropped no record as out of range.
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), s.places);  // no record skipped
        const CodePage page = city_code_page(s.block);
        for (int i = 0; i < table().nCities; ++i) {
            const std::string& name = table().asName[i];
            EXPECT_FALSE(name.empty()) << i;
            // The shipped names stay within the 36-byte limit that the builder enforces.
            EXPECT_LE(name.size(), 36u) << name;
            EXPECT_EQ(find(table(), name.c_str(), page), i) << name << " occurs twice";
            EXPECT_GE(table().aiZone[i], -12) << name;
            EXPECT_LE(table().aiZone[i], 14) << name;
            EXPECT_EQ(table().afReserved[i], 0.0f) << name;
            // Each byte of every name must map to a real code point in its page, so every name can
            // be converted and shown.
            for (char c : name) EXPECT_NE(code_point_of(static_cast<unsigned char>(c), page), 0u) << name;
        }
    }
}

TEST(ShippedCities, EveryDefaultCityIsListed) {
    for (const Shipped& s : kShipped) {
        ASSERT_EQ(load_city_file(resource(s.file).c_str(), table()), kCityOk);
        int named = 0;
        // Only zones -12 to +12 are asked for. An empty name means the zone has no default city;
        // English names 21 of these zones and Russian 20.
        for (int hours = -12; hours <= 12; ++hours) {
            const char* name = default_city_name(hours, s.block);
            if (name[0] == 0) continue;
            ++named;
            EXPECT_GE(find(table(), name, city_code_page(s.block)), 0) << s.file << " lacks the city of " << hours;
        }
        EXPECT_EQ(named, s.block == kEnglishBlock ? 21 : 20) << s.file;
    }
}

TEST(ShippedCities, PlacesAreWhereTheyBelong) {
    const struct {
        const char* file;
        int block;
        const char* name;  // UTF-8
        double latitude, longitude;
        int zone;
    } cases[] = {
        {"town_en", kEnglishBlock, "Moscow", 55.75, 37.62, 3},
        {"town_en", kEnglishBlock, "Barrow (s)", 71.29, -156.79, -9},
        {"town_en", kEnglishBlock, "São Paulo", -23.55, -46.64, -3},
        {"town_en", kEnglishBlock, "Kolkata", 22.56, 88.36, 6},  // +5:30 rounds up
        {"town_en", kEnglishBlock, "Auckland", -36.87, 174.77, 12},
        {"town_ru", kRussianBlock, "Москва", 55.75, 37.62, 3},
        {"town_ru", kRussianBlock, "Лос Анжелес", 34.05, -118.24, -8},
        {"town_ru", kRussianBlock, "Петропавловск-Камчатский", 53.04, 158.65, 12},
        {"town_ru", kRussianBlock, "Оклэнд", -36.87, 174.77, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load_city_file(resource(c.file).c_str(), table()), kCityOk);
        const CodePage page = city_code_page(c.block);
        char name[64];
        // The UTF-8 test name is first converted to the file's code page, since stored names are
        // compared in that page. Coordinates may differ from the cases by up to 0.02 degrees.
        ASSERT_GE(utf8_to_codepage(c.name, name, sizeof name, page), 0);
        const int i = find(table(), name, page);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(table().afLatitude[i], c.latitude, 0.02);
        EXPECT_NEAR(table().afLongitude[i], c.longitude, 0.02);
        EXPECT_EQ(table().aiZone[i], c.zone);
    }
}

TEST(ShippedCities, AddAndDeleteRoundTrips) {
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.file);
        const Bytes original = read_bytes(resource(s.file));
        const CodePage page = city_code_page(s.block);

        Bytes b = original;
        ASSERT_EQ(city_bytes_with_place(b, "My place", 12.5, -45.25), kCityOk);
        // A record is a 14-byte header (zone 2, latitude, longitude and reserved 4 each) plus the
        // name and its zero. "My place" has 8 bytes, so the file grows by 14 + 9.
        ASSERT_EQ(b.size(), original.size() + 14 + 9);
        // The new record is appended, so only the two count bytes at the front differ from the
        // original.
        EXPECT_TRUE(std::equal(original.begin() + 2, original.end(), b.begin() + 2));
        // The name is given in another case, yet deleting it restores the original file byte for
        // byte.
        ASSERT_EQ(city_bytes_without_place(b, "MY PLACE", page), kCityOk);
        EXPECT_EQ(b, original);

        // Deleting a place from the middle keeps the records before and after it as they were.
        ASSERT_EQ(load_city_file(resource(s.file).c_str(), table()), kCityOk);
        const int middle = table().nCities / 2;
        const std::string name = table().asName[middle];
        b = original;
        ASSERT_EQ(city_bytes_without_place(b, name.c_str(), page), kCityOk);
        std::size_t start = 2;
        // The middle record starts after the 2 count bytes and the records before it, each 14 +
        // its name's length + 1 bytes long.
        for (int i = 0; i < middle; ++i) start += 14 + table().asName[i].size() + 1;
        const std::size_t length = 14 + name.size() + 1;
        ASSERT_EQ(b.size(), original.size() - length);
        EXPECT_TRUE(std::equal(original.begin() + 2, original.begin() + start, b.begin() + 2));
        EXPECT_TRUE(std::equal(original.begin() + start + length, original.end(), b.begin() + start));
        ASSERT_EQ(parse_city_bytes(b.data(), b.size(), table()), kCityOk);
        EXPECT_EQ(table().nCities, s.places - 1);
        EXPECT_EQ(find(table(), name.c_str(), page), -1);
    }
}

}  // namespace
