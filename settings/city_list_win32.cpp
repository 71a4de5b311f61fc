// The configuration dialog's city list: its file from the settings, and the default city
// of the system's time zone.
#include "settings_win32.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>

CityTable gCities;
std::int32_t giCityCurrentEn = -1;
std::int32_t giCityCurrentRu = -1;

void read_city_path(char (&path)[kSettingPathSize]) {
    path[0] = 0;
    const char* name = text_block == kEnglishBlock ? "places00" : "places01";
    if (!read_setting(kSettingsSubkey, name, path, sizeof path)) path[0] = 0;
}

CityFileResult load_city_list() {
    if (!ensure_settings_key()) return kCityNoFile;
    char path[kSettingPathSize];
    read_city_path(path);
    clear_city_table(gCities);
    giCityCurrentRu = -1;
    giCityCurrentEn = -1;
    if (!read_setting(kSettingsSubkey, "CityCurrent_ru", &giCityCurrentRu, sizeof giCityCurrentRu))
        giCityCurrentRu = -1;
    if (!read_setting(kSettingsSubkey, "CityCurrent_en", &giCityCurrentEn, sizeof giCityCurrentEn))
        giCityCurrentEn = -1;
    if (path[0] == 0) return kCityEmptyPath;
    // Files the program opens through the C library are binary from here on.
    _fmode = _O_BINARY;
    return load_city_file(path, gCities);
}

int standard_zone_hours() {
    _tzset();
    return zone_hours_from_seconds_west(_timezone);
}

int default_city_position(HWND city_box) {
    const char* name = default_city_name(standard_zone_hours(), text_block);
    if (name[0] == 0) return -1;
    const LRESULT found = SendMessageA(city_box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}
