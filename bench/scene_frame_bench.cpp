// The saver's frame under Wine with Mesa's software OpenGL: the whole frame (scene,
// overlay, stars, Moon, swap) and the saver's own CPU work within it (almanac update,
// overlay text, star clock). Run by hand in the Windows tree on a screen of the size to
// measure, e.g. on a 1920x1080 virtual screen:
//   cmake/wine-run --prefix build/win/wineprefix build/win/bin/scene_frame_bench.exe 300
#include "ephemeris.h"
#include "gl_window.h"
#include "scene_host.h"
#include "scene_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now_ms() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace

// The host's queries, as a full-screen run answers them.
void set_init_hook(InitHook) {}
void set_frame_hook(FrameHook) {}
int host_is_preview() { return 0; }
HWND host_gl_window() { return nullptr; }
void host_primary_viewport(int* px, int* py, int* pcx, int* pcy) {
    *px = *py = 0;
    *pcx = GetSystemMetrics(SM_CXSCREEN);
    *pcy = GetSystemMetrics(SM_CYSCREEN);
}
int host_primary_dpi() { return 96; }

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);

    GlWindow gl(width, height);
    if (!gl.ready()) return 1;
    const HWND window = gl.window();
    const HDC dc = gl.dc();

    scene_setup();
    scene_init(window);
    glViewport(0, 0, width, height);

    std::vector<double> whole, almanac, overlay, stars;
    for (int i = 0; i < frames; ++i) {
        const double start = now_ms();
        scene_frame(window);
        glFinish();
        SwapBuffers(dc);
        whole.push_back(now_ms() - start);

        // The saver's own work, each piece once more on its own.
        double t = now_ms();
        if (i % 4 == 0) {
            update_almanac();
            almanac.push_back(now_ms() - t);
        }
        glFinish();
        t = now_ms();
        draw_overlay();
        glFinish();
        overlay.push_back(now_ms() - t);
        t = now_ms();
        star_tick(nullptr, 0, 0, 0);
        stars.push_back(now_ms() - t);
    }
    // Where the frame goes: each piece on its own, OpenGL finished before and after.
    std::vector<double> clear, overlay_gl, star_field, moon, swap;
    const auto timed = [](std::vector<double>& into, auto&& piece) {
        glFinish();
        const double t = now_ms();
        piece();
        glFinish();
        into.push_back(now_ms() - t);
    };
    for (int i = 0; i < frames / 2; ++i) {
        timed(clear, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
        timed(overlay_gl, [] {
            glDisable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            draw_overlay();
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_COLOR_MATERIAL);
            glEnable(GL_LIGHTING);
        });
        timed(star_field, [] { draw_stars(); });
        timed(moon, [] {
            const Almanac& a = gAlmanac;
            const Vector3 l = light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth,
                                              a.moon_altitude);
            const GLfloat light[4] = {static_cast<GLfloat>(l.x), static_cast<GLfloat>(l.y),
                                      static_cast<GLfloat>(l.z), 1.0f};
            draw_moon(light, a.moon_north_turn);
        });
        timed(swap, [dc] { SwapBuffers(dc); });
    }

    const double frame = median(whole);
    std::printf("screen %dx%d, %d frames, textured Moon: %s\n", width, height, frames,
                gScene.iMoonPixels > 0 ? "yes" : "no");
    std::printf("whole frame: median %.2f ms, mean %.2f ms -> %.1f frames/s possible "
                "(the timer allows 31.25)\n",
                frame, mean(whole), std::min(1000.0 / frame, 31.25));
    std::printf("almanac update (every 4th frame): mean %.3f ms\n", mean(almanac));
    std::printf("overlay text (every frame): median %.2f ms\n", median(overlay));
    std::printf("star clock tick: mean %.4f ms\n", mean(stars));
    std::printf("pieces (median ms): clear %.2f, overlay %.2f, stars %.2f, Moon %.2f, swap %.2f\n",
                median(clear), median(overlay_gl), median(star_field), median(moon), median(swap));
    std::printf("saver's own work per frame: %.2f ms\n",
                mean(almanac) / 4 + median(overlay) + mean(stars));
    return 0;
}
