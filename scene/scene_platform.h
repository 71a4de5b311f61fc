// What the Moon scene takes from the system it runs on: the sizes it draws at, a clock, the
// saver's settings, a font engine and the words of the date and time lines. The scene draws
// with OpenGL 1.1 and the utility library into the context the host made current; it knows
// nothing of windows, messages or device contexts.
#pragma once

#include "codepage.h"
#include "scene_host_types.h"
#include "settings_store.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Pixels across and up.
struct PixelSize {
    int cx, cy;
};

// A string as the font engine drew it. Rows run bottom-up, iRowWidth pixels each (at least
// extent.cx), one coverage byte 0..255 a pixel.
struct TextRaster {
    PixelSize extent;  // the pen's advance and the face's cell height
    int iRowWidth;
    std::vector<unsigned char> aCoverage;  // empty when no image could be made
};

// One record a run, filled by the host's side before init_scene and kept by the scene (which
// never copies or frees it). Every function may be called at any time during the run.
struct ScenePlatform {
    int bPreview;            // the small preview picture: fewer stars, no panel
    SaverSettings settings;  // as the run starts; read once by init_scene
    // The longitude shown when none is stored: the meridian of the system's time zone.
    double (*default_longitude)();

    // The screen the scene is laid out for: its height in scene units and the texts' size
    // follow it.
    PixelSize (*screen_size)();
    // The drawable's client area, false when it cannot be told (the scene then takes the
    // viewport as the whole of it).
    bool (*window_size)(PixelSize& size);
    // The part of the drawable the scene shows in, y from the bottom; the rest is sky.
    Viewport (*primary_viewport)();
    int (*primary_dpi)();  // dots per inch where the texts are read (kBaseDpi at 100 %)
    // Milliseconds of a steady clock; only differences mean anything.
    double (*now_ms)();
    // Whether the drawable keeps full colour, so the Moon and the stars may be kept as
    // images (not on a palettised display).
    bool (*keeps_images)();
    // Calls tick every 32 ms between frames; false (or null) when it cannot, and the frame
    // steps the stars itself.
    bool (*start_star_clock)(void (*tick)());

    // The font engine. make_face gives a face whose cells are `height` pixels high, at a
    // weight of 400 (regular) or 600 (bold); a number for render_text, or -1.
    int (*make_face)(int height, int weight);
    // Draws zero-terminated single-byte text of that code page in a face. The extent is set
    // even when no coverage could be made.
    void (*render_text)(int face, const char* text, CodePage page, TextRaster& out);

    // The panel's date and time lines for a local time, zero-terminated ("" where nothing
    // fits), in the language the run shows; returns their code page.
    CodePage (*format_date_time)(const std::tm& local, char* date, std::size_t date_size,
                                 char* time, std::size_t time_size);
    // A line for a developer's log, or null.
    void (*debug_line)(const char* line);
};

// ---- the scene (scene.cpp)
// Once a run, with the OpenGL context current: settings, texts, projection, textures, light,
// stars. The record must outlive the run.
void init_scene(const ScenePlatform& platform);
// After the screen size changed (a window the scene follows was resized): the scene's height,
// projection and stars' places follow it, so the Moon stays round; the texts keep their size.
void resize_scene();
// One frame into the current context's back buffer; false when the tick draws nothing (the
// preview draws every second tick) and nothing must be swapped.
bool draw_scene_frame();
// Twinkles the stars one step; ScenePlatform::start_star_clock's tick.
void star_tick();
// The star field's seed from the milliseconds of the clock at the run's start.
std::uint32_t star_seed_from_milliseconds(unsigned milliseconds);
