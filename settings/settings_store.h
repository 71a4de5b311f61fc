// The settings store: Corvelle's values under the current user's registry key, their
// shapes, and the defaults derived from the system's time zone.
//
// Portable declarations; the registry itself is reached only in the Windows tree
// (settings_store_win32.cpp), the value rules (settings_common.cpp) build everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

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
bool write_setting_string(const char* subkey, const char* name, const char* text,
                          std::size_t length);

// The fixed size of a numeric value of the store, or 0 for a name that is not one.
std::size_t setting_value_size(const char* name);
// Whether name is one of the path values.
bool is_path_setting(const char* name);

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
