// The Linux program's window: an X11 window with a GLX context, driven at the Windows
// saver's pace (a tick every 32 ms, 31 frames a second) until a signal, the window manager's
// close or the window's end stops it.
#pragma once

#include "linux_settings.h"

#include <functional>
#include <string>

struct GlWindowRequest {
    DrawTarget target = DrawTarget::kOwnWindow;
    unsigned long iWindowId = 0;     // DrawTarget::kGivenWindow
    int iWidth = 800, iHeight = 600;  // DrawTarget::kOwnWindow
    const char* szTitle = "Corvelle";
};

struct GlCallbacks {
    // Once, with the context current, before the first frame (may be empty).
    std::function<void(int width, int height)> init;
    // Every tick with the context current: the drawable's size in pixels and milliseconds
    // on a monotonic clock (as GetTickCount on Windows: only differences mean anything).
    // Returns true when it drew, and the buffers are then swapped.
    std::function<bool(int width, int height, double now_ms)> frame;
    // Whenever the drawable gets a new size (may be empty); for logs and tests.
    std::function<void(int width, int height)> resized;
};

enum class HostEnd {
    kSignal,         // SIGTERM or SIGINT
    kClosed,         // the window manager asked our own window to close
    kWindowGone,     // the window drawn into was destroyed (DestroyNotify or BadWindow)
    kNoDisplay,      // no X display could be opened
    kNoWindow,       // the given window does not exist
    kNoGl,           // no GLX visual with RGBA, double buffering and a depth buffer
};
// kSignal, kClosed and kWindowGone are the normal ends of a run.
bool host_end_is_normal(HostEnd end);
const char* host_end_text(HostEnd end);

// Opens the display and the window, runs the frame loop, and tears everything down.
// When the given window's own visual lacks a double-buffered GLX config with a depth
// buffer, a child window with such a visual covers it and follows its size.
// `drawing` (may be null) receives "own window", "root window", "given window" or
// "child window" once the drawable is chosen.
HostEnd run_gl_window(const GlWindowRequest& request, const GlCallbacks& callbacks, std::string* drawing = nullptr);

// The tick of the frame loop, as the Windows saver's timer.
constexpr int kFrameTickMs = 32;
