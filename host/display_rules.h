// The main window's place, size and kind in each run mode, the full-screen window over
// every monitor and the primary monitor's part of it. Portable (no platform header),
// tested natively; the host feeds it the monitors and sizes the system reports.
#pragma once

#include <cstdint>

#include "run_mode.h"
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

// ---------------------------------------------------------------- the main window

// Window styles of the main window (the system's values, checked in window_objects.cpp).
namespace style {
constexpr std::uint32_t kPopup = 0x80000000u;
constexpr std::uint32_t kChild = 0x40000000u;
constexpr std::uint32_t kVisible = 0x10000000u;
constexpr std::uint32_t kClipSiblings = 0x04000000u;
constexpr std::uint32_t kClipChildren = 0x02000000u;
constexpr std::uint32_t kOverlappedWindow = 0x00CF0000u;  // caption, frame, system menu, boxes
constexpr std::uint32_t kExTopmost = 0x00000008u;
}  // namespace style

// What a saver run's main window is.
struct MainWindowPlan {
    int x, y, cx, cy;          // on the screen, or in the parent's client area
    std::uint32_t uStyle, uExStyle;
    bool bChild;               // a child of the window the command line names
    bool bKeyFilter;           // Escape closes, every other key is swallowed
    bool bArrowCursor;         // the class's cursor; else none
    bool bTitle;               // titled from the module's string resources; else untitled
    bool bNoCloseOnInput;      // keys and the mouse do not end the run
    bool bForeground;          // brought to the foreground once shown
};

// The main window of a run over rcArea, which is, by mode:
//   FullScreen  the rectangle holding every monitor; the window covers it
//   Preview     the parent's client area; the window fills it from 0, 0
//   Windowed    the primary screen; the window is half as wide and high, at 0, 0
// False for the configuration run, which has no main window.
bool main_window_plan(RunMode mode, const PixelRect& rcArea, MainWindowPlan* pPlan);
