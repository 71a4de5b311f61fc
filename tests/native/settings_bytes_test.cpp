// The settings store's values from the bytes the registry returns: the checks each value
// passes, and the record read at start with its defaults, built from stored bytes alone.
#include "settings_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// Values stored with this type are refused where the read asks for text, as the "a path as binary,
// text wanted" case shows, and accepted for numbers and city paths.
constexpr std::uint32_t kBinary = 3;  // REG_BINARY

// Copies the object representation of the value, so bytes_of(55.0) gives eight bytes and
// bytes_of(55.0f) four, which is what lets the cases test the size checks.
template <typename T>
Bytes bytes_of(T value) {
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}
// With zero false the trailing zero is left off, so text(deep, false) yields 299 bytes instead of
// 300.
Bytes text(const std::string& s, bool zero = true) {
    Bytes b(s.begin(), s.end());
    if (zero) b.push_back(0);
    return b;
}

// Each case sends stored bytes through setting_from_bytes into a buffer filled with '#': refused
// values must leave it as it was, numbers must be copied byte for byte and stop at their size, and
// paths are compared as text.
TEST(SettingBytes, OnlyValuesOfTheirShapeReachTheBuffer) {
    // "C:\\" adds 3 characters to kSettingPathSize - 4 d's; with a capacity of 300 the text and
    // its zero fill the room exactly, and one more "e" makes it refused.
    const std::string deep = "C:\\" + std::string(kSettingPathSize - 4, 'd');  // 299 characters
    const struct {
        const char* what;
        Setting value;
        std::uint32_t type;
        Bytes stored;
        std::size_t capacity;
        bool text_only;
        const char* read;  // the buffer's bytes afterwards as text (paths), null when refused
    } cases[] = {
        {"a double", Setting::kLatitude, kBinary, bytes_of(55.0), 8, false, ""},
        {"half a double", Setting::kLatitude, kBinary, bytes_of(55.0f), 8, false, nullptr},
        {"eight bytes for a 4-byte number", Setting::kLanguage, kBinary, bytes_of(1.0), 8, false, nullptr},
        {"four bytes for a switch", Setting::kShowStar, kBinary, bytes_of(std::int32_t{1}), 4, false, nullptr},
        {"larger than the room asked for", Setting::kLanguage, kBinary, bytes_of(std::int32_t{1}), 2, false, nullptr},
        {"no room at all", Setting::kShowStar, kBinary, Bytes{1}, 0, false, nullptr},
        {"a path", Setting::kPlaces00, kRegistryText, text("C:\\Corvelle\\town_en"), 300, true, "C:\\Corvelle\\town_en"},
        {"a path as binary", Setting::kPlaces00, kBinary, text("C:\\p"), 300, false, "C:\\p"},
        {"a path as binary, text wanted", Setting::kTextures00, kBinary, text("C:\\m.bmp"), 300, true, nullptr},
        {"299 characters and the zero", Setting::kPlaces01, kRegistryText, text(deep), 300, false, deep.c_str()},
        {"300 characters and the zero", Setting::kPlaces01, kRegistryText, text(deep + "e"), 300, false, nullptr},
        {"299 characters without the zero", Setting::kTextures01, kRegistryText, text(deep, false), 300, true,
         deep.c_str()},
        {"300 characters without the zero", Setting::kTextures01, kRegistryText, text(deep + "e", false), 300, true,
         nullptr},
        {"an empty value", Setting::kPlaces00, kBinary, Bytes{}, 300, false, ""},
        {"text after the zero", Setting::kPlaces00, kRegistryText, Bytes{'a', 0, 'b', 0}, 300, false, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra eight bytes past the largest capacity leave room to check the byte right after
        // a number's bytes.
        unsigned char buffer[kSettingPathSize + 8];
        // The '#' marks every byte the call did not write.
        std::memset(buffer, '#', sizeof buffer);
        const bool accepted = setting_from_bytes(c.value, c.type, c.stored.data(), c.stored.size(), buffer, c.capacity,
                                                 c.text_only);
        EXPECT_EQ(accepted, c.read != nullptr);
        if (!accepted) {
            EXPECT_EQ(buffer[0], '#') << "a refused value leaves the buffer";
        } else if (setting_shape(c.value).type == SettingType::kNumber) {
            EXPECT_EQ(0, std::memcmp(buffer, c.stored.data(), c.stored.size()));
            EXPECT_EQ(buffer[c.stored.size()], '#');
        } else {
            // Read as a C string: for "text after the zero" only "a" shows, and for the cases
            // stored without a zero the check passes only if a terminating zero ends up in the
            // buffer.
            EXPECT_STREQ(reinterpret_cast<const char*>(buffer), c.read);
        }
    }
}

// The registry as a map of stored values, read through the same checks as the real one.
struct Store {
    struct Value {
        std::uint32_t type;
        Bytes bytes;
    };
    // A setting missing from the map counts as not stored.
    std::map<Setting, Value> values;

    // The lambda returns false for an absent value as well as for one refused by the checks, so in
    // both cases the record keeps that field's default.
    SaverSettings record() const {
        return saver_settings_from([this](Setting value, void* buffer, std::size_t capacity, bool text_only) {
            const auto found = values.find(value);
            return found != values.end() && setting_from_bytes(value, found->second.type, found->second.bytes.data(),
                                                               found->second.bytes.size(), buffer, capacity, text_only);
        });
    }
};

// The record in one line: stored places as numbers, missing ones as "-".
std::string describe(const SaverSettings& s) {
    char line[1536];
    // std::to_string prints six decimals, so -90.0 appears as "-90.000000" in the expected record.
    auto place = [](bool stored, double degrees) { return stored ? std::to_string(degrees) : std::string("-"); };
    // snprintf cuts any line longer than the buffer rather than writing past it.
    std::snprintf(line, sizeof line, "language %d, star %d, text %d, other %d, place %s %s, cities %d %d, "
                  "places '%s' '%s', textures '%s' '%s'",
                  s.iLanguage, s.bShowStar, s.bShowText, s.bPlaceOther, place(s.bLatitudeStored, s.dLatitude).c_str(),
                  place(s.bLongitudeStored, s.dLongitude).c_str(), s.iCityCurrentEn, s.iCityCurrentRu, s.szPlaces[0],
                  s.szPlaces[1], s.szTextures[0], s.szTextures[1]);
    return line;
}

// Cases: an empty store, one where every value is misshaped or off the globe (a two-byte language,
// latitude 91, a NaN longitude, a double for a city, 300-character paths), and one where every
// value is well formed. Switches take one byte, so Bytes{0xFE} reads as 254 while four bytes for a
// switch fall back to 1.
TEST(SettingsRecord, StoredValuesOrTheDefaults) {
    // Stored places start empty and textures read 'null' when nothing valid is stored.
    const std::string defaults =
        "language 0, star 1, text 1, other 0, place - -, cities -1 -1, places '' '', textures 'null' 'null'";
    const struct {
        const char* what;
        Store store;
        std::string record;
    } cases[] = {
        {"nothing stored", {}, defaults},
        {"every value misshaped or off the globe",
         {{
             {Setting::kLanguage, {kBinary, bytes_of(std::int16_t{1})}},
             {Setting::kShowStar, {kBinary, bytes_of(std::int32_t{0})}},
             {Setting::kShowText, {kBinary, Bytes{}}},
             {Setting::kPlaceOther, {kBinary, Bytes{1, 1}}},
             {Setting::kLatitude, {kBinary, bytes_of(91.0)}},
             {Setting::kLongitude, {kBinary, bytes_of(std::nan(""))}},
             {Setting::kCityCurrentEn, {kBinary, bytes_of(5.0)}},
             {Setting::kPlaces00, {kBinary, text(std::string(kSettingPathSize, 'p'), false)}},
             {Setting::kTextures00, {kBinary, text("C:\\moon.bmp")}},  // a texture path must be text
             {Setting::kTextures01, {kRegistryText, text(std::string(kSettingPathSize, 't'))}},
         }},
         defaults},
        {"every value stored",
         {{
             {Setting::kLanguage, {kBinary, bytes_of(std::int32_t{7})}},
             {Setting::kShowStar, {kBinary, Bytes{0}}},
             {Setting::kShowText, {kBinary, Bytes{0xFE}}},
             {Setting::kPlaceOther, {kBinary, Bytes{1}}},
             {Setting::kLatitude, {kBinary, bytes_of(-90.0)}},
             {Setting::kLongitude, {kBinary, bytes_of(180.0)}},
             {Setting::kCityCurrentEn, {kBinary, bytes_of(std::int32_t{12})}},
             {Setting::kCityCurrentRu, {kBinary, bytes_of(std::int32_t{-5})}},
             {Setting::kPlaces00, {kBinary, text("C:\\town_en", false)}},  // a city path of any type
             {Setting::kPlaces01, {kRegistryText, text("C:\\town_ru")}},
             {Setting::kTextures00, {kRegistryText, text("C:\\moon_2048x1024.bmp")}},
             {Setting::kTextures01, {kRegistryText, text("C:\\moon_256x128.bmp", false)}},
         }},
         "language 7, star 0, text 254, other 1, place -90.000000 180.000000, cities 12 -5, "
         "places 'C:\\town_en' 'C:\\town_ru', textures 'C:\\moon_2048x1024.bmp' 'C:\\moon_256x128.bmp'"},
    };
    // The whole record is compared as one line, so any field that drifts from its expected value
    // or default shows in the message.
    for (const auto& c : cases) EXPECT_EQ(describe(c.store.record()), c.record) << c.what;
}

}  // namespace
