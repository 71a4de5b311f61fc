// The scene on Windows: the hooks it hands the host (scene_host.h) and the platform record
// they give it, built from the host's answers, the registry, GDI and the C runtime.
#pragma once

#include "scene_platform.h"

#include <windows.h>

// The two hooks: the run's settings and platform, then init_scene; draw_scene_frame.
void scene_init(HWND hwndGL);
BOOL scene_frame(HWND hwndGL);

// The record scene_init hands the scene (its settings as the last scene_init read them).
const ScenePlatform& windows_scene_platform();
