// The window host with a fixture in place of the scene: clears to blue and fills the middle
// half of the drawable with yellow, so a screenshot shows where and how large it drew.
// Prints "drawing KIND", "size WxH" whenever the size changes, and "end: WHY" on stdout.
#include "linux_settings.h"
#include "x11_window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    LinuxStart start{};
    start.settings = default_linux_settings(nullptr);
    std::string warnings;
    const StartOutcome outcome =
        parse_command_line(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), start, warnings);
    if (outcome != StartOutcome::kRun) {
        std::fputs(usage_text(), outcome == StartOutcome::kHelp ? stdout : stderr);
        return outcome == StartOutcome::kHelp ? 0 : 2;
    }
    GlWindowRequest request;
    request.target = start.target;
    request.iWindowId = start.iWindowId;
    request.iWidth = 320;
    request.iHeight = 240;
    std::string drawing;
    GlCallbacks callbacks;
    callbacks.init = [&](int, int) { std::printf("drawing %s\n", drawing.c_str()); };
    callbacks.resized = [](int width, int height) {
        std::printf("size %dx%d\n", width, height);
        std::fflush(stdout);
    };
    callbacks.frame = [](int width, int height, double) {
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 1.0f, 0.0f);
        glRectf(0.25f, 0.25f, 0.75f, 0.75f);
        glFlush();
        return true;
    };
    const HostEnd end = run_gl_window(request, callbacks, &drawing);
    std::printf("end: %s\n", host_end_text(end));
    return host_end_is_normal(end) ? 0 : 1;
}
