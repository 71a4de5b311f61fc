// The portable part of the host-scene boundary (scene_host.h): what the portable rules on
// either side of it need, with no platform header.
#pragma once

// An OpenGL viewport: y counted from the bottom edge of the client area.
struct Viewport {
    int x, y, cx, cy;
};

// Sizes are designed at 96 dots per inch (100 %).
constexpr int kBaseDpi = 96;
