/*
 * Fills the scene's state from the platform's settings record and supplies the scene's texts. It
 * picks the text block for the stored language, then copies the texture paths, the switches and
 * the observer's place. Two fixed column templates are encoded into code page 1251 at compile
 * time. load_scene_settings sets the shared text_block that scene_text reads, so it must run
 * before any text is asked for.
 */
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
// The templates are encoded once at compile time into one byte block, so the two accessors below
// only index into it.
constexpr auto kTemplates = encode_texts<encoded_size(kTemplateTexts, 2, kCp1251)>(
    kTemplateTexts, 2, kCp1251);

}  // namespace

void load_scene_settings(SceneState& s, const ScenePlatform& platform) {
    const SaverSettings& stored = platform.settings;
    // The default latitude below depends on the block chosen here, so this step must come first.
    text_block = text_block_for_language(stored.iLanguage, text_block);
    static_assert(sizeof s.szTexturePath == sizeof stored.szTextures, "the same two paths");
    std::memcpy(s.szTexturePath, stored.szTextures, sizeof s.szTexturePath);
    s.bShowText = stored.bShowText;
    s.bShowStars = stored.bShowStar;
    if (stored.bLatitudeStored) {
        s.dLatitude = stored.dLatitude;
    } else {
        s.dLatitude = text_block == kEnglishBlock ? kDefaultLatitude : kSaverRussianLatitude;
        // Nothing here clears bPlaceNotSet, so one missing coordinate, latitude or longitude, is
        // enough to ask for the place.
        s.bPlaceNotSet = 1;
    }
    if (stored.bLongitudeStored) {
        s.dLongitude = stored.dLongitude;
    } else {
        s.dLongitude = platform.default_longitude();
        s.bPlaceNotSet = 1;
    }
}

void init_scene_texts() { init_texts(); }

const char* scene_text(int number) { return table_text(gTexts, text_block, number); }

const char* panel_rise_template() { return encoded_text(kTemplates.bytes, 0); }

const char* panel_height_template() { return encoded_text(kTemplates.bytes, 1); }
