// The settings store on Wine's real registry: HKEY_CURRENT_USER of the tree's own prefix.
#include "settings_store.h"
#include "texts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The key that put and stored_type address directly, going around the store to plant raw values or
// to inspect what it wrote.
const char* kKey = "SOFTWARE\\Brindlecote\\Corvelle\\Setting";

class SettingsStore : public ::testing::Test {
protected:
    // The whole tree is removed before and after each test. Several tests rely on the key being
    // absent at the start.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote"); }

    // Stores a value as it stands, whatever its type and ending.
    static void put(const char* name, DWORD type, const void* bytes, DWORD size) {
        HKEY key;
        // RegCreateKeyExA creates the key when it is missing, so put works even before
        // ensure_settings_key has run.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is used as given, so callers can store a string without its zero or a value of
        // the wrong length.
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static bool key_exists(const char* path) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // With a null data pointer, RegGetValueA reports only the type and the byte size. RRF_RT_ANY
    // accepts every type, and RRF_NOEXPAND leaves an expandable string as stored.
    static DWORD stored_type(const char* name, DWORD& size) {
        DWORD type = 0;
        size = 0;
        EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size),
                  ERROR_SUCCESS);
        return type;
    }
};

TEST_F(SettingsStore, WritesNeedTheKeyWhichEnsureCreates) {
    const std::int32_t one = 1;
    EXPECT_FALSE(write_setting(Setting::kLanguage, &one, sizeof one));
    EXPECT_FALSE(write_setting_string(Setting::kPlaces00, "C:\\x", 4));
    // The key is still absent, so the failed writes did not create it.
    EXPECT_FALSE(key_exists(kKey));

    ASSERT_TRUE(ensure_settings_key());
    EXPECT_TRUE(ensure_settings_key());  // opening what exists is fine
    ASSERT_TRUE(write_setting(Setting::kLanguage, &one, sizeof one));
    std::int32_t language = 0;
    ASSERT_TRUE(read_setting(Setting::kLanguage, &language, sizeof language));
    EXPECT_EQ(language, 1);
    DWORD size = 0;
    EXPECT_EQ(stored_type("Language", size), static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 4u);

    ASSERT_TRUE(write_setting_string(Setting::kPlaces00, "C:\\Corvelle\\town_en", 19));
    EXPECT_EQ(stored_type("places00", size), static_cast<DWORD>(REG_SZ));
    // The length passed was 19, but 20 bytes are stored: the store writes the string's terminating
    // zero along with it.
    EXPECT_EQ(size, 20u);
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // The store is given three characters, but the byte after them is 'd', not a zero, so the
    // write is refused.
    EXPECT_FALSE(write_setting_string(Setting::kPlaces01, unterminated, 3));
}

TEST_F(SettingsStore, WritesHoldToTheShapeAndCanBeRefused) {
    ASSERT_TRUE(ensure_settings_key());
    const float half = 55.0f;
    const double latitude = 55.0;
    // A setting accepts only its own size and kind: four bytes for an eight-byte double, a double
    // for a path, or a string for an integer setting are all refused.
    EXPECT_FALSE(write_setting(Setting::kLatitude, &half, sizeof half));  // never half a double
    EXPECT_FALSE(write_setting(Setting::kPlaces00, &latitude, sizeof latitude));
    EXPECT_FALSE(write_setting_string(Setting::kLanguage, "1", 1));

    // Refusing one setting makes only its writes fail. Longitude is still written, and turning the
    // refusal off restores Latitude.
    refuse_setting_write(Setting::kLatitude, true);
    EXPECT_FALSE(write_setting(Setting::kLatitude, &latitude, sizeof latitude));
    EXPECT_TRUE(write_setting(Setting::kLongitude, &latitude, sizeof latitude));
    refuse_setting_write(Setting::kLatitude, false);
    ASSERT_TRUE(write_setting(Setting::kLatitude, &latitude, sizeof latitude));
    double stored = 0.0;
    ASSERT_TRUE(read_setting(Setting::kLatitude, &stored, sizeof stored));
    EXPECT_EQ(stored, 55.0);
}

TEST_F(SettingsStore, MissingKeyOrValueLeavesTheDefault) {
    double latitude = 40.0;
    EXPECT_FALSE(read_setting(Setting::kLatitude, &latitude, sizeof latitude));
    EXPECT_EQ(latitude, 40.0);
    ASSERT_TRUE(ensure_settings_key());
    EXPECT_FALSE(read_setting(Setting::kLatitude, &latitude, sizeof latitude));
    // A string read of a missing value also fails and leaves the caller's buffer as it was.
    EXPECT_FALSE(read_setting_string(Setting::kTextures00, &latitude, sizeof latitude));
    EXPECT_EQ(latitude, 40.0);
}

TEST_F(SettingsStore, ValuesOfTheWrongShapeLeaveTheDefault) {
    const unsigned char sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float four = 55.0f;
    put("Latitude", REG_BINARY, &four, sizeof four);  // half a double
    put("Language", REG_BINARY, sixteen, 8);
    // ShowStar is a one-byte setting, as the read further down shows.
    put("ShowStar", REG_BINARY, sixteen, 4);

    double latitude = 40.0;
    EXPECT_FALSE(read_setting(Setting::kLatitude, &latitude, sizeof latitude));
    EXPECT_EQ(latitude, 40.0);
    std::int32_t language = 0;
    EXPECT_FALSE(read_setting(Setting::kLanguage, &language, sizeof language));
    EXPECT_EQ(language, 0);
    unsigned char star[4] = {1, 1, 1, 1};
    // Four bytes were stored and the caller's buffer is four bytes, yet the read is refused. The
    // size compared is the setting's own one byte, not the caller's.
    EXPECT_FALSE(read_setting(Setting::kShowStar, star, sizeof star));
    EXPECT_EQ(star[0], 1);

    // Six bytes of text where eight are expected, so the read is refused and the default stays.
    put("Longitude", REG_SZ, "37.62", 6);  // a text where a double belongs
    double longitude = 15.0;
    EXPECT_FALSE(read_setting(Setting::kLongitude, &longitude, sizeof longitude));
    EXPECT_EQ(longitude, 15.0);

    const unsigned char zero = 0;
    // A value of the right size is taken even when it is zero: show goes from 1 to 0.
    put("ShowStar", REG_BINARY, &zero, 1);
    unsigned char show = 1;
    ASSERT_TRUE(read_setting(Setting::kShowStar, &show, 1));
    EXPECT_EQ(show, 0);
}

TEST_F(SettingsStore, TypesAreCheckedOnlyByTheStringRead) {
    const char path[] = "C:\\Corvelle\\moon_2048x1024.bmp";
    // The same path is stored as a binary value under one name and as a string under another.
    put("textures00", REG_BINARY, path, sizeof path);
    put("places00", REG_SZ, path, sizeof path);

    char buffer[kSettingPathSize] = "null";
    // The string reader checks the stored type, so a binary value is refused and the buffer keeps
    // "null".
    EXPECT_FALSE(read_setting_string(Setting::kTextures00, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "null");
    ASSERT_TRUE(read_setting(Setting::kTextures00, buffer, sizeof buffer));  // no type check
    EXPECT_STREQ(buffer, path);
    // The buffer is reset before each read, so a matching result proves that this read filled it.
    std::strcpy(buffer, "null");
    ASSERT_TRUE(read_setting_string(Setting::kPlaces00, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, path);
    std::strcpy(buffer, "");
    ASSERT_TRUE(read_setting(Setting::kPlaces00, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, path);
}

TEST_F(SettingsStore, PathsUpTo300BytesWithTheirZero) {
    // Three characters of "C:\" plus kSettingPathSize - 4 letters make kSettingPathSize - 1
    // characters, so with the zero the path fills the room exactly.
    const std::string exact = "C:\\" + std::string(kSettingPathSize - 4, 'd');  // 299 + zero
    // One byte longer than the room allows.
    const std::string over = exact + "e";
    put("places00", REG_SZ, exact.c_str(), static_cast<DWORD>(exact.size() + 1));
    put("places01", REG_SZ, over.c_str(), static_cast<DWORD>(over.size() + 1));
    // A deep folder's texture path fits the same room.
    put("textures00", REG_SZ, exact.c_str(), static_cast<DWORD>(exact.size() + 1));

    // The buffer is longer than the size given to the reads, and it is filled with '#' so that any
    // byte a read writes can be seen.
    char buffer[kSettingPathSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(read_setting(Setting::kPlaces00, buffer, kSettingPathSize));
    EXPECT_EQ(std::string(buffer), exact);
    std::memset(buffer, '#', sizeof buffer);
    buffer[0] = 0;
    EXPECT_FALSE(read_setting(Setting::kPlaces01, buffer, kSettingPathSize));
    // The refused read wrote nothing at all: the first byte is still the zero set before the read,
    // and the next is still '#'.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
    ASSERT_TRUE(read_setting_string(Setting::kTextures00, buffer, kSettingPathSize));
    EXPECT_EQ(std::string(buffer), exact);
}

TEST_F(SettingsStore, PathsWithoutTheirZeroAreTerminatedOrRefused) {
    const std::string almost(kSettingPathSize - 1, 'p');
    const std::string full(kSettingPathSize, 'q');
    // Binary values with no zero: one of kSettingPathSize - 1 bytes and one of kSettingPathSize
    // bytes.
    put("places00", REG_BINARY, almost.data(), static_cast<DWORD>(almost.size()));
    put("places01", REG_BINARY, full.data(), static_cast<DWORD>(full.size()));
    put("textures01", REG_SZ, "C:\\m.bmp", 8);  // stored without its zero

    char buffer[kSettingPathSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(read_setting(Setting::kPlaces00, buffer, kSettingPathSize));
    // The buffer was all '#', so the string stops after the 299 letters only because the read
    // added a zero after them.
    EXPECT_EQ(std::string(buffer), almost);
    std::strcpy(buffer, "kept");
    // With kSettingPathSize bytes and no zero there is no room left to terminate the path, so the
    // read is refused and the buffer keeps "kept".
    EXPECT_FALSE(read_setting(Setting::kPlaces01, buffer, kSettingPathSize));
    EXPECT_STREQ(buffer, "kept");
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(read_setting_string(Setting::kTextures01, buffer, kSettingPathSize));
    // An eight-byte string stored without its zero comes back terminated from the string reader.
    EXPECT_STREQ(buffer, "C:\\m.bmp");
}

TEST_F(SettingsStore, LanguageIsWrittenBackWhenMissing) {
    ASSERT_TRUE(ensure_settings_key());
    // With the key present but no value, read_language_setting returns 0 and writes that 0 back as
    // a four-byte binary value.
    EXPECT_EQ(read_language_setting(), 0);
    DWORD size = 0;
    EXPECT_EQ(stored_type("Language", size), static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 4u);
    const std::int32_t two = 2;
    put("Language", REG_BINARY, &two, sizeof two);
    EXPECT_EQ(read_language_setting(), 2);
    EXPECT_EQ(text_block_for_language(2, kRussianBlock), kRussianBlock);  // any other value: Russian
}

TEST_F(SettingsStore, SceneLongitudeFollowsTheSystemZone) {
    TIME_ZONE_INFORMATION zone = {};
    GetTimeZoneInformation(&zone);
    // The zone's Bias is in minutes, where UTC equals local time plus Bias. default_longitude must
    // match what longitude_from_bias derives from it.
    EXPECT_EQ(default_longitude(), longitude_from_bias(zone.Bias));
}

}  // namespace
