// The boundary between the screen-saver host and the scene it shows: what kind of
// drawing surface the scene asks for, the two hooks through which the host hands
// control to it, and the two questions the scene may ask the host.
#pragma once

#include <windows.h>

#include "scene_host_types.h"

// A hook gets the window that carries the OpenGL context; the context is current.
typedef void (*InitHook)(HWND hwndGL);
// Returns TRUE when it drew a frame: a skipped frame (the preview draws every second
// tick) must not be swapped onto the screen.
typedef BOOL (*FrameHook)(HWND hwndGL);

// One static record owned by the scene; the host reads it and never frees it.
struct SceneContext {
    BOOL bDoubleBuffer;  // ask for a double-buffered pixel format
    int iDepthKind;      // 0 none, 1 16-bit depth buffer, 2 32-bit depth buffer
};

// ---- provided by the host
void set_init_hook(InitHook hook);
void set_frame_hook(FrameHook hook);
int host_is_preview();    // 1 in the preview window, else 0
HWND host_gl_window();    // the GL window, or null when there is none
// The scene's viewport in the GL window (y from the bottom edge): the primary monitor's
// part of a full-screen window that spans several, else the whole client area. The
// host sets it before the init hook and after every resize; the rest is sky.
Viewport host_primary_viewport();
int host_primary_dpi();   // dots per inch of the primary monitor (96 at 100 %)

// ---- provided by the scene
SceneContext* scene_setup();                   // once per run, before any window exists
// The configuration run needs no scene: the host shows the dialog of config_dialog.h,
// which every saver program links (the real one, or a test saver's own).
