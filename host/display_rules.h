// The full-screen window over every monitor and the primary monitor's part of it.
// Portable (no platform header), tested natively; the host feeds it the monitors the
// system reports.
#pragma once

#include "scene_host_types.h"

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

// The primary monitor's part of a client area iClientHeight pixels high.
Viewport primary_viewport(const MonitorLayout& layout, int iClientHeight);
