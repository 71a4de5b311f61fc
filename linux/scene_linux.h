// The scene's platform on Linux: texts by FreeType in a fontconfig face, the date and time
// lines through glibc's locales, a monotonic clock, and the drawable's size as the window
// host reports it. The stars step with the frame (the host's tick is the star clock's).
#pragma once

#include "scene_platform.h"

// The record for one run, with the settings it starts from; the faces and the locale are
// opened here. Call once, before init_scene.
const ScenePlatform& linux_scene_platform(const SaverSettings& settings, bool preview);
// The drawable's size: before init_scene, and whenever the host reports a new one.
void set_linux_scene_size(int width, int height);
// Whether the fontconfig face was found and FreeType opened it (no texts otherwise).
bool linux_scene_has_fonts();
// Milliseconds of the monotonic clock.
double monotonic_ms();
