// The portable rules of the settings store: value shapes and the zone arithmetic shared
// by the scene's default longitude and the default city.
#include "city_file.h"
#include "ephemeris.h"
#include "settings_store.h"

#include <cmath>
#include <cstring>

namespace {

struct ValueShape {
    const char* name;
    std::size_t size;  // 0: a path
};

constexpr ValueShape kValues[] = {
    {"Language", 4},       {"ShowStar", 1},       {"ShowText", 1},   {"PlaceOther", 1},
    {"Latitude", 8},       {"Longitude", 8},      {"CityCurrent_en", 4}, {"CityCurrent_ru", 4},
    {"places00", 0},       {"places01", 0},       {"textures00", 0}, {"textures01", 0},
};

const ValueShape* shape_of(const char* name) {
    if (name == nullptr) return nullptr;
    for (const ValueShape& v : kValues)
        if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
}

}  // namespace

std::size_t setting_value_size(const char* name) {
    const ValueShape* v = shape_of(name);
    return v ? v->size : 0;
}

bool is_path_setting(const char* name) {
    const ValueShape* v = shape_of(name);
    return v && v->size == 0;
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
