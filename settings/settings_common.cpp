// The portable rules of the settings store: value shapes and the zone arithmetic shared
// by the scene's default longitude and the default city.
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
