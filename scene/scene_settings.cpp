#include "scene_settings.h"

#include "codepage.h"
#include "ephemeris.h"
#include "settings_store.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kTemplateTexts[] = {
    "      восход  ",    // six spaces, "rise", two spaces
    "00:00   высота ",   // a time, three spaces, "height", one space
};
constexpr auto kTemplates = encode_texts<encoded_size(kTemplateTexts, 2, kCp1251)>(
    kTemplateTexts, 2, kCp1251);

void read_texture_path(const char* name, char (&path)[kSettingPathSize]) {
    if (!read_setting_string(kSettingsSubkey, name, path, sizeof path)) {
        std::strcpy(path, "null");  // opens nothing: the Moon is drawn untextured
    }
    path[sizeof path - 1] = '\0';
}

void read_switch(const char* name, int& value) {
    std::uint8_t byte = 1;
    if (read_setting(kSettingsSubkey, name, &byte, 1)) value = byte;
}

}  // namespace

void load_scene_settings(SceneState& s) {
    text_block = text_block_for_language(read_language_setting(), text_block);

    read_texture_path("textures00", s.szTexturePath[0]);
    read_texture_path("textures01", s.szTexturePath[1]);
    read_switch("ShowText", s.bShowText);
    read_switch("ShowStar", s.bShowStars);

    // A stored place outside the globe or not a number counts as missing.
    double latitude = 0.0, longitude = 0.0;
    if (read_setting(kSettingsSubkey, "Latitude", &latitude, sizeof latitude) &&
        latitude_in_range(latitude)) {
        s.dLatitude = latitude;
    } else {
        s.dLatitude = text_block == kEnglishBlock ? kDefaultLatitude : 55.0;
        s.bPlaceNotSet = 1;
    }
    if (read_setting(kSettingsSubkey, "Longitude", &longitude, sizeof longitude) &&
        longitude_in_range(longitude)) {
        s.dLongitude = longitude;
    } else {
        s.dLongitude = default_longitude();
        s.bPlaceNotSet = 1;
    }
}

void init_scene_texts() { init_texts(); }

const char* scene_text(int number) { return table_text(gTexts, text_block, number); }

const char* panel_rise_template() { return encoded_text(kTemplates.bytes, 0); }

const char* panel_height_template() { return encoded_text(kTemplates.bytes, 1); }
