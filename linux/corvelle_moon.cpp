// corvelle-moon: the Moon scene as a separate X11 screen-saver program. Settings come from
// the settings file and the command line, the scene's data from the installed data folder
// (CORVELLE_DATA_DIR overrides it), and the window host runs it at 31 frames a second until
// a signal, the window's close or the window's end.
#include "linux_settings.h"
#include "scene_gl.h"
#include "scene_linux.h"
#include "scene_state.h"
#include "x11_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef CORVELLE_DATA_DIR
#define CORVELLE_DATA_DIR "/usr/local/share/corvelle"
#endif

namespace {

const char* data_dir() {
    const char* dir = std::getenv("CORVELLE_DATA_DIR");
    return dir != nullptr && dir[0] != 0 ? dir : CORVELLE_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    LinuxStart start = {};
    start.settings = default_linux_settings(data_dir());
    const std::string file = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const int bad_lines = apply_settings_file(file.c_str(), start.settings);
    if (bad_lines > 0)
        std::fprintf(stderr, "corvelle-moon: %s: %d line(s) not understood, defaults kept\n",
                     file.c_str(), bad_lines);
    std::string warnings;
    switch (parse_command_line(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), start, warnings)) {
        case StartOutcome::kHelp:
            std::fputs(usage_text(), stdout);
            return 0;
        case StartOutcome::kUsage:
            std::fputs(warnings.c_str(), stderr);
            std::fputs(usage_text(), stderr);
            return 2;
        case StartOutcome::kRun:
            break;
    }
    if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);

    const ScenePlatform& platform = linux_scene_platform(start.settings, false);
    if (!linux_scene_has_fonts())
        std::fputs("corvelle-moon: no sans-serif font with Cyrillic found; the panel stays empty\n", stderr);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    gScene.uStarSeed = star_seed_from_milliseconds(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000));

    GlWindowRequest request;
    request.target = start.target;
    request.iWindowId = start.iWindowId;
    request.szTitle = "Corvelle Moon";
    GlCallbacks callbacks;
    bool started = false;
    callbacks.init = [&platform, &started](int width, int height) {
        set_linux_scene_size(width, height);
        glViewport(0, 0, width, height);
        init_scene(platform);
        started = true;
    };
    // The window drawn into is the scene's screen: a new size lays the scene out again.
    callbacks.resized = [&started](int width, int height) {
        set_linux_scene_size(width, height);
        glViewport(0, 0, width, height);
        if (started) resize_scene();
    };
    callbacks.frame = [](int, int, double) { return draw_scene_frame(); };

    const HostEnd end = run_gl_window(request, callbacks);
    if (!host_end_is_normal(end)) {
        std::fprintf(stderr, "corvelle-moon: %s\n", host_end_text(end));
        return 1;
    }
    return 0;
}
