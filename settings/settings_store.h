// The settings store: Corvelle's values under the current user's registry key, their
// shapes, and the defaults derived from the system's time zone.
//
// Portable declarations; the registry itself is reached only in the Windows tree
// (settings_store_win32.cpp), the value rules (settings_common.cpp) build everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Every value lives under HKEY_CURRENT_USER\SOFTWARE\Brindlecote\Corvelle\Setting.
constexpr const char* kSettingsKeyPrefix = "SOFTWARE\\Brindlecote\\Corvelle\\";
constexpr const char* kSettingsSubkey = "Setting";

// Capacity of a path value ("places00", "places01", "textures00", "textures01") with its
// terminating zero. Texture paths get the same room as city paths: a deep installation
// folder must not lose the Moon texture.
constexpr std::size_t kSettingPathSize = 300;

// The values of the store. Their names, types and sizes have one home, setting_shape, and
// every read and write goes through it, so a misspelt name cannot compile.
enum class Setting {
    kLanguage,       // int32: 0 English, 1 Russian
    kShowStar,       // byte, bit 0
    kShowText,       // byte, bit 0
    kPlaceOther,     // byte: 1 when the place was typed rather than chosen from the list
    kLatitude,       // double, degrees north
    kLongitude,      // double, degrees east
    kCityCurrentEn,  // int32: position in the English city list, -1 for none
    kCityCurrentRu,  // int32: the same in the Russian list
    kPlaces00,       // path of the English city file
    kPlaces01,       // path of the Russian city file
    kTextures00,     // path of the large Moon texture
    kTextures01,     // path of the small Moon texture
};
constexpr int kSettingCount = 12;

enum class SettingType { kNumber, kPath };  // REG_BINARY of a fixed size; REG_SZ
struct SettingShape {
    const char* szName;
    SettingType type;
    std::size_t size;  // a number's exact size; a path's capacity with its zero
};
const SettingShape& setting_shape(Setting value);
// The value of that registry name (case as stored), or false for a name not in the store.
bool setting_named(const char* name, Setting& value);

// Creates (or opens) ...\Brindlecote\Corvelle and its "Setting" subkey; false as soon as a
// step fails.
bool ensure_settings_key();

// Reads a value into buffer; true only when it was found and has its shape. On false the
// buffer is untouched (a value too large is fetched into scratch space), so callers fill
// it with the default first. A number must have exactly its size (capacity must be that
// size); a path must fit capacity with its terminating zero, which is added when the
// stored text lacks it. The stored type is not checked here.
bool read_setting(Setting value, void* buffer, std::size_t capacity);
// As read_setting, and the value must be stored as REG_SZ.
bool read_setting_string(Setting value, void* buffer, std::size_t capacity);
// The registry's type number of a text value (REG_SZ).
constexpr std::uint32_t kRegistryText = 1;
// read_setting's checks on a value as the registry returned it: its type and its size in
// bytes (the bytes themselves are read only when size is within capacity; a larger value
// is refused). On true the value is copied into buffer, a path with the terminating zero
// it lacked; on false buffer is untouched. text_only: the type must be kRegistryText, as
// read_setting_string wants it.
bool setting_from_bytes(Setting value, std::uint32_t type, const unsigned char* bytes, std::size_t size,
                        void* buffer, std::size_t capacity, bool text_only);

// Stores a number (size must be its size) as REG_BINARY into the existing key, which is
// never created here. False when the key is missing or the registry refuses the write.
bool write_setting(Setting value, const void* bytes, std::size_t size);
// Stores a path as REG_SZ with length + 1 bytes; text[length] must be its terminating zero.
bool write_setting_string(Setting value, const char* text, std::size_t length);

// Test seam: while refused, writes of this value fail as a full or locked registry makes
// them fail. Only tests call this.
void refuse_setting_write(Setting value, bool refused);

// Everything the saver and the dialog read at their start, each with its default.
struct SaverSettings {
    std::int32_t iLanguage;       // as stored; 0 when missing, and then written back
    std::uint8_t bShowStar;       // as stored; 1 when missing
    std::uint8_t bShowText;       // as stored; 1 when missing
    std::uint8_t bPlaceOther;     // as stored; 0 when missing
    bool bLatitudeStored;         // false when missing, misshaped or off the globe
    bool bLongitudeStored;
    double dLatitude;             // the stored value, or 0 when not stored
    double dLongitude;
    std::int32_t iCityCurrentEn;  // -1 when missing
    std::int32_t iCityCurrentRu;
    char szPlaces[2][kSettingPathSize];    // English, Russian; "" when missing
    char szTextures[2][kSettingPathSize];  // large, small; "null" unless stored as REG_SZ
};
// Reads the record from the registry, writing "Language" back when it is missing.
SaverSettings read_saver_settings();
// The record from a reader of values with read_setting's contract (text_only as
// read_setting_string): read_saver_settings passes the registry's, tests and the fuzz
// target their own bytes. Nothing is written back here.
using SettingReader = std::function<bool(Setting value, void* buffer, std::size_t capacity, bool text_only)>;
SaverSettings saver_settings_from(const SettingReader& read);

// Where no place is stored the two programs start from different places, on purpose.
// The saver shows a sky near the user's own: kDefaultLatitude (40 N; 55 N in Russian,
// where most users live further north) on the meridian of the time zone
// (default_longitude), and asks on screen for a place to be set. The dialog fills its
// fields with a real city to edit or replace, 55°08' N 60°08' E.
constexpr double kSaverRussianLatitude = 55.0;
constexpr double kDialogStartLatitude = 55.13333333333333;
constexpr double kDialogStartLongitude = 60.13333333333333;

// "Language" as stored (0 English, 1 Russian; default 0, written back when missing).
// text_block_for_language (texts.h) turns it into the texts' block.
std::int32_t read_language_setting();

// The scene's longitude when "Longitude" is missing: 15 degrees per hour of the zone.
double default_longitude();  // from the system's time zone (Windows only)
// bias: minutes, UTC = local + bias. Hours east rounded half up, clamped to -12..12, x15.
double longitude_from_bias(long bias_minutes);

// Whole hours east of UTC from a signed hour count, rounded half up (floor, plus one when
// the fraction is at least 0.5): 5.5 gives 6, -3.5 gives -3.
int round_hours_half_up(double hours);
