// The test's stand-in for a screen-saver manager: makes a window for the program to draw
// into, with a visual that has (or lacks) a double-buffered GLX config with a depth buffer,
// and then resizes or destroys it, or asks a window to close, on commands from stdin:
//   x11_test_window X Y WIDTH HEIGHT depth|nodepth
//   stdin: "resize W H" | "destroy" | "close ID"; each answered with "ok" on stdout.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool fits_scene(Display* display, XVisualInfo* v) {
    int use = 0, rgba = 0, doubled = 0, depth = 0;
    glXGetConfig(display, v, GLX_USE_GL, &use);
    glXGetConfig(display, v, GLX_RGBA, &rgba);
    glXGetConfig(display, v, GLX_DOUBLEBUFFER, &doubled);
    glXGetConfig(display, v, GLX_DEPTH_SIZE, &depth);
    return use && rgba && doubled && depth >= 16;
}

// A TrueColor visual of the default depth that does or does not fit the scene.
XVisualInfo* pick_visual(Display* display, bool want_fit) {
    XVisualInfo wanted = {};
    wanted.screen = DefaultScreen(display);
    wanted.depth = DefaultDepth(display, wanted.screen);
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* all = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    for (int i = 0; i < count; ++i) {
        if (fits_scene(display, &all[i]) != want_fit) continue;
        XVisualInfo* one = XGetVisualInfo(display, VisualIDMask, &all[i], &count);
        XFree(all);
        return one;
    }
    if (all != nullptr) XFree(all);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: x11_test_window X Y WIDTH HEIGHT depth|nodepth\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 3;
    const bool want_fit = std::strcmp(argv[5], "depth") == 0;
    XVisualInfo* v = pick_visual(display, want_fit);
    if (v == nullptr) {
        std::fprintf(stderr, "x11_test_window: no visual %s a depth buffer and double buffering\n",
                     want_fit ? "with" : "without");
        return 3;
    }
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes a = {};
    a.colormap = XCreateColormap(display, root, v->visual, AllocNone);
    a.background_pixel = 0x404040;  // grey: neither the probe's clear colour nor its rectangle
    a.border_pixel = 0;
    const Window window = XCreateWindow(display, root, std::atoi(argv[1]), std::atoi(argv[2]),
                                        static_cast<unsigned>(std::atoi(argv[3])),
                                        static_cast<unsigned>(std::atoi(argv[4])), 0, v->depth, InputOutput,
                                        v->visual, CWColormap | CWBackPixel | CWBorderPixel, &a);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("window 0x%lx visual 0x%lx\n", window, v->visualid);
    std::fflush(stdout);

    char line[200];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        unsigned w = 0, h = 0;
        unsigned long target = 0;
        if (std::sscanf(line, "resize %u %u", &w, &h) == 2) {
            XResizeWindow(display, window, w, h);
        } else if (std::strncmp(line, "destroy", 7) == 0) {
            XDestroyWindow(display, window);
        } else if (std::sscanf(line, "close %lx", &target) == 1) {
            XEvent e = {};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, target, False, NoEventMask, &e);
        } else {
            std::printf("unknown command\n");
            std::fflush(stdout);
            continue;
        }
        XSync(display, False);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    XFree(v);
    XCloseDisplay(display);
    return 0;
}
