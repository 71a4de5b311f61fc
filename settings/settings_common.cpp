// The portable rules of the settings store: value shapes, the checks a stored value passes,
// the record read at start, and the zone arithmetic shared by the scene's default longitude
// and the default city.
#include "city_file.h"
#include "ephemeris.h"
#include "settings_store.h"

#include <cmath>
#include <cstring>

namespace {

constexpr SettingShape kShapes[kSettingCount] = {
    {"Language", SettingType::kNumber, 4},
    {"ShowStar", SettingType::kNumber, 1},
    {"ShowText", SettingType::kNumber, 1},
    {"PlaceOther", SettingType::kNumber, 1},
    {"Latitude", SettingType::kNumber, 8},
    {"Longitude", SettingType::kNumber, 8},
    {"CityCurrent_en", SettingType::kNumber, 4},
    {"CityCurrent_ru", SettingType::kNumber, 4},
    {"places00", SettingType::kPath, kSettingPathSize},
    {"places01", SettingType::kPath, kSettingPathSize},
    {"textures00", SettingType::kPath, kSettingPathSize},
    {"textures01", SettingType::kPath, kSettingPathSize},
};
static_assert(static_cast<int>(Setting::kTextures01) + 1 == kSettingCount, "one shape per value");

}  // namespace

const SettingShape& setting_shape(Setting value) { return kShapes[static_cast<int>(value)]; }

bool setting_named(const char* name, Setting& value) {
    if (name == nullptr) return false;
    for (int i = 0; i < kSettingCount; ++i) {
        if (std::strcmp(kShapes[i].szName, name) == 0) {
            value = static_cast<Setting>(i);
            return true;
        }
    }
    return false;
}

bool setting_from_bytes(Setting value, std::uint32_t type, const unsigned char* bytes, std::size_t size,
                        void* buffer, std::size_t capacity, bool text_only) {
    const SettingShape& shape = setting_shape(value);
    if (buffer == nullptr || capacity == 0 || size > capacity || (size > 0 && bytes == nullptr)) return false;
    if (text_only && type != kRegistryText) return false;
    if (shape.type == SettingType::kNumber && size != shape.size) return false;  // never half a double
    // A text stored without its zero: terminated if there is room, else refused.
    const bool terminate = shape.type == SettingType::kPath && (size == 0 || std::memchr(bytes, 0, size) == nullptr);
    if (terminate && size == capacity) return false;
    if (size > 0) std::memcpy(buffer, bytes, size);
    if (terminate) static_cast<unsigned char*>(buffer)[size] = 0;
    return true;
}

namespace {

void read_path(const SettingReader& read, Setting value, bool text_only, const char* fallback,
               char (&path)[kSettingPathSize]) {
    if (!read(value, path, sizeof path, text_only)) std::strcpy(path, fallback);
    path[sizeof path - 1] = 0;
}

}  // namespace

SaverSettings saver_settings_from(const SettingReader& read) {
    SaverSettings s = {};
    read(Setting::kLanguage, &s.iLanguage, sizeof s.iLanguage, false);
    const struct {
        Setting value;
        std::uint8_t& byte;
        std::uint8_t fallback;
    } switches[] = {{Setting::kShowStar, s.bShowStar, 1}, {Setting::kShowText, s.bShowText, 1},
                    {Setting::kPlaceOther, s.bPlaceOther, 0}};
    for (const auto& sw : switches) {
        sw.byte = sw.fallback;
        read(sw.value, &sw.byte, 1, false);
    }
    // A stored place outside the globe or not a number counts as missing.
    s.bLatitudeStored =
        read(Setting::kLatitude, &s.dLatitude, sizeof s.dLatitude, false) && latitude_in_range(s.dLatitude);
    if (!s.bLatitudeStored) s.dLatitude = 0.0;
    s.bLongitudeStored =
        read(Setting::kLongitude, &s.dLongitude, sizeof s.dLongitude, false) && longitude_in_range(s.dLongitude);
    if (!s.bLongitudeStored) s.dLongitude = 0.0;
    s.iCityCurrentEn = s.iCityCurrentRu = -1;  // a failed read leaves them
    read(Setting::kCityCurrentEn, &s.iCityCurrentEn, sizeof s.iCityCurrentEn, false);
    read(Setting::kCityCurrentRu, &s.iCityCurrentRu, sizeof s.iCityCurrentRu, false);
    // City paths are read whatever their type; a texture path must be text, else
    // "null" opens nothing and the Moon is drawn untextured.
    read_path(read, Setting::kPlaces00, false, "", s.szPlaces[0]);
    read_path(read, Setting::kPlaces01, false, "", s.szPlaces[1]);
    read_path(read, Setting::kTextures00, true, "null", s.szTextures[0]);
    read_path(read, Setting::kTextures01, true, "null", s.szTextures[1]);
    return s;
}

int round_hours_half_up(double hours) {
    if (!std::isfinite(hours)) return 0;
    // Far beyond any zone; keeps the conversion to int defined.
    return static_cast<int>(round_half_up(std::fmax(-1e6, std::fmin(hours, 1e6))));
}

double longitude_from_bias(long bias_minutes) {
    int hours = round_hours_half_up(-static_cast<double>(bias_minutes) / 60.0);
    if (hours < -12) hours = -12;
    if (hours > 12) hours = 12;
    return hours * 15.0;
}

int zone_hours_from_seconds_west(long seconds_west) {
    return round_hours_half_up(-static_cast<double>(seconds_west) / 3600.0);
}
