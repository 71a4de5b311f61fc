// The full-screen window over every monitor, the primary monitor's part of it, and pixel
// sizes at the screen's dots per inch. Portable (no platform header), tested natively;
// the host feeds it the monitors the system reports.
#pragma once

// A rectangle in pixels; right and bottom are exclusive, y grows downwards.
struct PixelRect {
    long left, top, right, bottom;
};

// Where the full-screen window goes and where the Moon and the texts are drawn in it.
struct MonitorLayout {
    PixelRect rcWindow;   // the smallest rectangle holding every monitor, in screen pixels
    PixelRect rcPrimary;  // the primary monitor inside the window's client area
};

// False without a usable primary monitor (index out of range or an empty rectangle); empty
// rectangles of the other monitors are left out.
bool monitor_layout(const PixelRect* arcMonitors, int nMonitors, int iPrimary,
                    MonitorLayout* pLayout);

// An OpenGL viewport: y counted from the bottom edge of the client area.
struct Viewport {
    int x, y, cx, cy;
};

// The primary monitor's part of a client area iClientHeight pixels high.
Viewport primary_viewport(const MonitorLayout& layout, int iClientHeight);

// The whole client area in the units of a scene that spans dUnitsWide x dUnitsHigh inside
// the viewport, with the viewport's lower left corner at the scene's origin: what lies
// beside the primary monitor lies outside 0..dUnitsWide, 0..dUnitsHigh.
struct SceneExtent {
    double dLeft, dBottom, dRight, dTop;
};
SceneExtent client_extent_in_units(const Viewport& vp, int iClientWidth, int iClientHeight,
                                   double dUnitsWide, double dUnitsHigh);

// Sizes are designed at 96 dots per inch (100 %); a DPI of 0 or less counts as 96.
constexpr int kBaseDpi = 96;
// A size at 96 DPI as pixels at iDpi, rounded to the nearest pixel.
int pixels_at_dpi(int iPixels96, int iDpi);
// Pixels at iDpi as the size they have at 96 DPI, rounded down.
int pixels_at_base_dpi(int iPixels, int iDpi);
