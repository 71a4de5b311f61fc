// What the scene takes from the settings store and the text table (inside the scene).
#pragma once

#include "scene_state.h"
#include "texts.h"

// Takes the language, the texture paths, the star and text switches and the place from the
// platform's settings record; a place not stored gets the saver's default and the request
// to set it.
void load_scene_settings(SceneState& s, const ScenePlatform& platform);

// The saver's text table, built once per process, and its texts in the current language.
void init_scene_texts();
const char* scene_text(int number);  // a SaverText
// The panel's column templates (code page 1251), measured whatever the language shown.
const char* panel_rise_template();
const char* panel_height_template();
