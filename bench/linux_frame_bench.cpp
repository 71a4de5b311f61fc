// corvelle-moon's frame on Linux with Mesa's software OpenGL, the pieces timed as
// scene_frame_bench.cpp times the Windows saver's. Run it through
// bench/linux_frame_bench.sh [WIDTHxHEIGHT [FRAMES]], which gives it a virtual screen of that
// size and the installed data of the build tree. It draws into a full-screen window of its
// own, frame after frame with no pause (the program's tick leaves 32 ms), and prints:
//   - whole frame: draw_scene_frame, glFinish and glXSwapBuffers, median and mean, apart for
//     the frames that show the Moon's kept image again and those that make it again (every
//     25th frame is made to); the floor, clear and swap, and the frame against it;
//   - the saver's own work per frame (almanac update / 4, overlay on its own, star tick);
//   - the process's CPU time per frame over the frames, every thread included;
//   - where the frame goes: clear, overlay, stars, Moon and swap, each between two glFinish
//     calls (a guide, not a sum), and the making of the Moon's image and the stars' sprites.
#include "ephemeris.h"
#include "frame_pieces.h"
#include "linux_settings.h"
#include "scene_gl.h"
#include "scene_linux.h"
#include "scene_state.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <time.h>

namespace {

double cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
                        GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
    if (visual == nullptr) return 1;
    XSetWindowAttributes wa = {};
    wa.colormap = XCreateColormap(display, RootWindow(display, screen), visual->visual, AllocNone);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                        visual->depth, InputOutput, visual->visual, CWColormap, &wa);
    XMapWindow(display, window);
    const GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (context == nullptr || !glXMakeCurrent(display, window, context)) return 1;

    const char* dir = std::getenv("CORVELLE_DATA_DIR");
    SaverSettings settings = default_linux_settings(dir != nullptr ? dir : "");
    settings.dLatitude = 55.75;
    settings.dLongitude = 37.62;
    settings.bLatitudeStored = settings.bLongitudeStored = 1;
    const ScenePlatform& platform = linux_scene_platform(settings, false);
    set_linux_scene_size(width, height);
    glViewport(0, 0, width, height);
    gScene.uStarSeed = 1969;
    init_scene(platform);

    std::vector<double> reusing, redrawing, almanac, ticks;
    const int every = 25;
    unsigned forced = 0;
    const double cpu_start = cpu_ms(), wall_start = monotonic_ms();
    for (int i = 0; i < frames; ++i) {
        if (i % every == every - 1) {
            gScene.keptMoon.decided = false;
            ++forced;
        }
        const unsigned made = gScene.keptMoon.redraws;
        const double start = monotonic_ms();
        draw_scene_frame();  // steps the stars itself, as the program's tick does
        glFinish();
        glXSwapBuffers(display, window);
        (gScene.keptMoon.redraws != made ? redrawing : reusing).push_back(monotonic_ms() - start);
        if (i % 4 == 0) {
            const double t = monotonic_ms();
            update_almanac({gScene.dLatitude, gScene.dLongitude});
            almanac.push_back(monotonic_ms() - t);
        }
        const double t = monotonic_ms();
        star_tick();
        ticks.push_back(monotonic_ms() - t);
    }
    const double cpu_per_frame = (cpu_ms() - cpu_start) / frames,
                 wall_per_frame = (monotonic_ms() - wall_start) / frames;

    light_now();
    std::vector<double> clear, overlay, stars, moon, image, sprites, swap, own_overlay;
    for (int i = 0; i < frames / 2; ++i) {
        if (i % 10 == 0)
            timed(image, [] {
                gScene.keptMoon.decided = false;
                prepare_moon(gLight, gAlmanac);
            });
        if (i % 10 == 5)
            timed(sprites, [] {
                gScene.starSprites.decided = false;
                prepare_stars();
            });
        timed(clear, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
        timed(overlay, draw_overlay_layer);
        timed(stars, draw_stars);
        timed(moon, [] { draw_moon(gLight, gAlmanac); });
        timed(swap, [display, window] { glXSwapBuffers(display, window); });
    }
    for (int i = 0; i < frames; ++i) timed(own_overlay, draw_overlay_layer);

    const double frame = median(reusing), floor = median(clear) + median(swap);
    std::printf("screen %dx%d, %d frames, textured Moon: %s, Moon kept as an image: %s, "
                "stars as sprites: %s, texts: %s\n",
                width, height, frames, gScene.iMoonPixels > 0 ? "yes" : "no",
                gScene.keptMoon.usable ? "yes" : "no", gScene.starSprites.usable ? "yes" : "no",
                linux_scene_has_fonts() ? "FreeType" : "none");
    std::printf("whole frame showing the kept Moon: median %.2f ms, mean %.2f ms (%zu frames) "
                "-> %.1f frames/s possible (the tick allows 31.25)\n",
                frame, mean(reusing), reusing.size(), std::min(1000.0 / frame, 31.25));
    std::printf("whole frame making the Moon's image: median %.2f ms, mean %.2f ms (%zu frames)\n",
                median(redrawing), mean(redrawing), redrawing.size());
    std::printf("floor (clear + swap): %.2f ms; the frame showing the kept Moon is %.1f times it\n",
                floor, frame / floor);
    std::printf("process CPU per frame (every thread, all frames): %.2f ms of %.2f ms\n",
                cpu_per_frame, wall_per_frame);
    std::printf("almanac update (every 4th frame): mean %.3f ms\n", mean(almanac));
    std::printf("overlay on its own: median %.3f ms\n", median(own_overlay));
    std::printf("star clock tick: mean %.4f ms\n", mean(ticks));
    std::printf("saver's own work per frame: %.3f ms\n",
                mean(almanac) / 4 + median(own_overlay) + mean(ticks));
    std::printf("pieces (median ms): clear %.2f, overlay %.2f, stars %.2f, Moon %.2f, swap %.2f\n",
                median(clear), median(overlay), median(stars), median(moon), median(swap));
    std::printf("made again (median ms): the Moon's image (draw twice + read back) %.2f, "
                "the stars' sprites %.2f\n",
                median(image), median(sprites));
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XCloseDisplay(display);
    return 0;
}
