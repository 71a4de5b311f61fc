// X11 + GLX window, frame loop and clean ends.
#include "x11_window.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- signals (self-pipe)

volatile std::sig_atomic_t gQuitSignal = 0;
// The self-pipe: the signal handler writes a byte to the write end so that the poll in the frame
// loop wakes at once. Both ends are -1 until install_quit_signals creates the pipe, and it is then
// kept for later runs.
int gWakePipe[2] = {-1, -1};

// Records which signal arrived and wakes the loop. errno is saved and restored because write may
// change it while the interrupted code still needs its own value. A full non-blocking pipe drops
// the byte, but the flag is set either way.
void on_quit_signal(int signal_number) {
    gQuitSignal = signal_number;
    const int saved = errno;
    const char byte = 1;
    if (gWakePipe[1] >= 0) (void)!write(gWakePipe[1], &byte, 1);  // the pipe is non-blocking
    errno = saved;
}

// The pipe is created only on the first call, and later calls only install the handlers again.
// FD_CLOEXEC keeps both ends out of any child process. The result is false when the pipe or either
// sigaction fails.
bool install_quit_signals() {
    if (gWakePipe[0] < 0) {
        if (pipe(gWakePipe) != 0) return false;
        for (int fd : gWakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // The mask is empty and there are no flags, so SIGTERM and SIGINT both go to the same handler
    // with no other signal blocked.
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// Reads until the empty non-blocking pipe makes read return -1, so bytes left by an earlier signal
// cannot make every later poll return at once.
void drain_wake_pipe() {
    char bytes[64];
    while (read(gWakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

// ---------------------------------------------------------------- X errors

// Windows we draw into or watch: an error naming one of them means it is gone. Xlib calls
// the handler for every error of the connection; others are ignored (never fatal).
Window gWatched[2] = {0, 0};
// Set by on_x_error or by a DestroyNotify in the loop, and reset at the start of each
// run_gl_window.
bool gWatchedGone = false;

// Returning 0 means that no error ends the process. BadMatch counts as well as BadWindow and
// BadDrawable, and an error counts only when its resource id is one of the ids in gWatched.
int on_x_error(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) {
        for (Window w : gWatched)
            if (w != 0 && error->resourceid == w) gWatchedGone = true;
    }
    return 0;
}

// Milliseconds of CLOCK_MONOTONIC; only differences between values mean anything.
double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// glXGetConfig returns 0 on success. On any failure the attribute reads as 0, so visual_fits_scene
// treats it as absent.
int gl_attribute(Display* display, XVisualInfo* visual, int attribute) {
    int value = 0;
    return glXGetConfig(display, visual, attribute, &value) == 0 ? value : 0;
}

// The scene asks for an RGBA, double-buffered pixel format with a 16-bit depth buffer.
bool visual_fits_scene(Display* display, XVisualInfo* visual) {
    return gl_attribute(display, visual, GLX_USE_GL) && gl_attribute(display, visual, GLX_RGBA) &&
           gl_attribute(display, visual, GLX_DOUBLEBUFFER) && gl_attribute(display, visual, GLX_DEPTH_SIZE) >= 16;
}

// The list comes from Xlib and must be released with XFree; it is null when no visual matches the
// id.
XVisualInfo* visual_of_window(Display* display, const XWindowAttributes& attributes) {
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    return XGetVisualInfo(display, VisualIDMask, &wanted, &count);
}

// Everything the run created, released in reverse whatever way it ends.
struct Run {
    Display* display = nullptr;
    XVisualInfo* visual = nullptr;
    GLXContext context = nullptr;
    Colormap colormap = 0;
    Window parent = 0;     // the given or root window, when drawing into a child of it
    Window drawable = 0;
    bool own_drawable = false;  // created here (own or child window)
    // Teardown order: the context is released before it is destroyed, then the window, colormap
    // and visual list go. A window already gone is not destroyed again. XSync delivers any last
    // errors while gWatched still holds the ids, and gWatched is cleared afterwards so a later run
    // cannot match stale ids.
    ~Run() {
        if (display == nullptr) return;
        if (context != nullptr) {
            glXMakeCurrent(display, None, nullptr);
            glXDestroyContext(display, context);
        }
        if (own_drawable && !gWatchedGone) XDestroyWindow(display, drawable);
        if (colormap != 0) XFreeColormap(display, colormap);
        if (visual != nullptr) XFree(visual);
        XSync(display, False);
        gWatched[0] = gWatched[1] = 0;
        XCloseDisplay(display);
    }
};

// A colormap is made for the chosen visual, because it may differ from the root's visual. It is
// stored in run so ~Run frees it. The event mask brings size changes, destruction and exposure for
// the new window.
Window create_window(Run& run, Window parent, int x, int y, int width, int height) {
    const int screen = DefaultScreen(run.display);
    run.colormap = XCreateColormap(run.display, RootWindow(run.display, screen), run.visual->visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = run.colormap;
    attributes.background_pixel = BlackPixel(run.display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    return XCreateWindow(run.display, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         run.visual->depth, InputOutput, run.visual->visual,
                         CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
}

}  // namespace

bool host_end_is_normal(HostEnd end) {
    return end == HostEnd::kSignal || end == HostEnd::kClosed || end == HostEnd::kWindowGone;
}

const char* host_end_text(HostEnd end) {
    switch (end) {
        case HostEnd::kSignal: return "ended by a signal";
        case HostEnd::kClosed: return "window closed";
        case HostEnd::kWindowGone: return "window gone";
        case HostEnd::kNoDisplay: return "cannot open the X display";
        case HostEnd::kNoWindow: return "the window given does not exist";
        case HostEnd::kNoGl: return "no GLX visual with double buffering and a depth buffer";
    }
    return "?";
}

// The order is: reset the flags, install the signals, empty the pipe, open the display, pick the
// drawable, make the context current, call init and resized, then loop. Every return leaves
// cleanup to ~Run.
HostEnd run_gl_window(const GlWindowRequest& request, const GlCallbacks& callbacks, std::string* drawing) {
    gQuitSignal = 0;
    gWatchedGone = false;
    install_quit_signals();
    drain_wake_pipe();

    Run run;
    // A loaded server may turn a connection away for a moment (seen once on a virtual
    // display while two builds ran beside it): a few tries over two seconds, unless no
    // display is named at all or a signal ends the run first.
    const char* const name = XDisplayName(nullptr);
    // At most 10 tries with 200 ms pauses between them, which is 1.8 s of waiting. When DISPLAY
    // names nothing, XDisplayName gives "" and only one try is made.
    for (int attempt = 0; attempt < 10 && gQuitSignal == 0; ++attempt) {
        if (attempt > 0) {
            const timespec pause = {0, 200 * 1000 * 1000L};
            nanosleep(&pause, nullptr);
        }
        run.display = XOpenDisplay(nullptr);
        if (run.display != nullptr || name == nullptr || *name == '\0') break;
    }
    if (run.display == nullptr) return gQuitSignal != 0 ? HostEnd::kSignal : HostEnd::kNoDisplay;
    XSetErrorHandler(on_x_error);
    Display* const display = run.display;
    const int screen = DefaultScreen(display);
    // At least one bit per colour and a depth buffer of at least 16 bits, as visual_fits_scene
    // checks for a window's own visual.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                        GLX_DEPTH_SIZE, 16, None};

    int width = request.iWidth, height = request.iHeight;
    const char* kind = "own window";
    // Registering WM_DELETE_WINDOW makes the window manager's close arrive as a ClientMessage
    // instead of cutting the connection.
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (request.target == DrawTarget::kOwnWindow) {
        run.visual = glXChooseVisual(display, screen, attributes);
        if (run.visual == nullptr) return HostEnd::kNoGl;
        run.drawable = create_window(run, RootWindow(display, screen), 0, 0, width, height);
        run.own_drawable = true;
        XStoreName(display, run.drawable, request.szTitle);
        XSetWMProtocols(display, run.drawable, &delete_window, 1);
        XMapWindow(display, run.drawable);
    } else {
        // The target goes into gWatched before the first request about it, so a BadWindow caused
        // by XGetWindowAttributes also sets gWatchedGone. For these targets the requested width
        // and height are replaced by the window's own size.
        const Window target = request.target == DrawTarget::kRoot ? RootWindow(display, screen) : request.iWindowId;
        gWatched[0] = target;
        XWindowAttributes target_attributes;
        if (!XGetWindowAttributes(display, target, &target_attributes) || gWatchedGone) return HostEnd::kNoWindow;
        width = target_attributes.width;
        height = target_attributes.height;
        // Its size and its end come as StructureNotify events.
        XSelectInput(display, target, StructureNotifyMask);
        XVisualInfo* own = visual_of_window(display, target_attributes);
        // The scene draws straight into the target only when the target's visual passes
        // visual_fits_scene. Otherwise a child window covers the target, and run.parent marks that
        // the child must follow the target's size.
        if (own != nullptr && visual_fits_scene(display, own)) {
            run.visual = own;
            run.drawable = target;
            kind = request.target == DrawTarget::kRoot ? "root window" : "given window";
        } else {
            if (own != nullptr) XFree(own);
            run.visual = glXChooseVisual(display, screen, attributes);
            if (run.visual == nullptr) return HostEnd::kNoGl;
            run.parent = target;
            run.drawable = create_window(run, target, 0, 0, width, height);
            run.own_drawable = true;
            gWatched[1] = run.drawable;
            XMapWindow(display, run.drawable);
            kind = "child window";
        }
    }
    if (drawing != nullptr) *drawing = kind;
    // XSync flushes the requests and delivers their errors now, so gWatchedGone is up to date
    // before it is tested.
    XSync(display, False);
    if (gWatchedGone) return HostEnd::kWindowGone;

    // True asks for direct rendering. The second XSync catches errors from glXMakeCurrent.
    run.context = glXCreateContext(display, run.visual, nullptr, True);
    if (run.context == nullptr || !glXMakeCurrent(display, run.drawable, run.context)) return HostEnd::kNoGl;
    XSync(display, False);
    if (gWatchedGone) return HostEnd::kWindowGone;
    // init and then resized are each called once with the starting size, before any frame.
    if (callbacks.init) callbacks.init(width, height);
    if (callbacks.resized) callbacks.resized(width, height);

    // Size changes are followed on the own window or on the target, never on the child. A
    // DestroyNotify of either the watched window or the drawable ends the run.
    const Window watched = request.target == DrawTarget::kOwnWindow ? run.drawable : gWatched[0];
    double next_tick = now_ms();
    for (;;) {
        // Events first: a size, a close or an end seen now counts for this tick.
        bool size_changed = false;
        // XPending never blocks, so this drains only the events already queued.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify &&
                (event.xdestroywindow.window == watched || event.xdestroywindow.window == run.drawable)) {
                gWatchedGone = true;
            } else if (event.type == ConfigureNotify && event.xconfigure.window == watched) {
                // A ConfigureNotify that only moves the window, with the same size, changes
                // nothing.
                if (event.xconfigure.width != width || event.xconfigure.height != height) {
                    width = event.xconfigure.width;
                    height = event.xconfigure.height;
                    size_changed = true;
                }
            } else if (event.type == ClientMessage && request.target == DrawTarget::kOwnWindow &&
                       static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
                return HostEnd::kClosed;
            }
        }
        // The signal is checked before the window's end, so a run stopped by both reports kSignal.
        if (gQuitSignal != 0) return HostEnd::kSignal;
        if (gWatchedGone) return HostEnd::kWindowGone;
        if (size_changed) {
            if (run.parent != 0) XResizeWindow(display, run.drawable, static_cast<unsigned>(width), static_cast<unsigned>(height));
            if (callbacks.resized) callbacks.resized(width, height);
        }

        const double now = now_ms();
        if (now >= next_tick) {
            // Like a window timer, late ticks are not made up for.
            next_tick = now - next_tick > kFrameTickMs ? now + kFrameTickMs : next_tick + kFrameTickMs;
            // The buffers are swapped only when frame reports that it drew.
            if (callbacks.frame && callbacks.frame(width, height, now)) glXSwapBuffers(display, run.drawable);
            XSync(display, False);  // errors of this frame (a window gone) arrive now
            continue;
        }
        // The wait is on both the X connection and the pipe. The +1 rounds up the truncated time
        // left (12.4 ms becomes 13 ms), so poll does not wake just before the tick.
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
        const int timeout = static_cast<int>(next_tick - now) + 1;
        if (poll(waits, 2, timeout) > 0 && (waits[1].revents & POLLIN)) drain_wake_pipe();
    }
}
