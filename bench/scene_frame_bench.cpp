// The saver's frame under Wine with Mesa's software OpenGL. Run it through
// bench/scene_frame_bench.sh [WIDTHxHEIGHT [FRAMES]], which gives it a virtual screen of that
// size and the Moon texture. It prints:
//   - whole frame: scene_frame, glFinish and SwapBuffers, frame after frame with no pause
//     (the saver's timer leaves 32 ms), median and mean;
//   - the saver's own work per frame, the sum of
//       the almanac update (every fourth frame, so a quarter of its mean),
//       the overlay: draw_overlay with its OpenGL calls and a glFinish, drawn again on its
//         own after the frames (so that no rendering of the Moon or the stars is waiting),
//       the star clock's tick;
//   - where the frame goes: clear, overlay, stars, Moon and swap, each between two
//     glFinish calls. A piece also pays for what the piece before left to OpenGL (the overlay
//     after the Moon, for one), so these are a guide, not a sum.
// Only functions the scene has always had are called, so the same file measures earlier
// builds too.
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

// Runs piece between two glFinish calls and keeps its time.
template <typename Piece>
void timed(std::vector<double>& into, Piece piece) {
    glFinish();
    const double start = now_ms();
    piece();
    glFinish();
    into.push_back(now_ms() - start);
}

// The overlay with the state the frame draws it in.
void overlay_as_in_the_frame() {
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_overlay();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
}

void moon_as_in_the_frame() {
    const Almanac& a = gAlmanac;
    const Vector3 light =
        light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude);
    const GLfloat position[4] = {static_cast<GLfloat>(light.x), static_cast<GLfloat>(light.y),
                                 static_cast<GLfloat>(light.z), 1.0f};
    draw_moon(position, a);
}

}  // namespace

// The host's queries, as a full-screen run answers them.
void set_init_hook(InitHook) {}
void set_frame_hook(FrameHook) {}
int host_is_preview() { return 0; }
HWND host_gl_window() { return nullptr; }
Viewport host_primary_viewport() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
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

    std::vector<double> whole, almanac, ticks;
    for (int i = 0; i < frames; ++i) {
        const double start = now_ms();
        scene_frame(window);
        glFinish();
        SwapBuffers(dc);
        whole.push_back(now_ms() - start);

        if (i % 4 == 0) {
            const double t = now_ms();
            update_almanac({gScene.dLatitude, gScene.dLongitude});
            almanac.push_back(now_ms() - t);
        }
        const double t = now_ms();
        star_tick(nullptr, 0, 0, 0);
        ticks.push_back(now_ms() - t);
    }

    std::vector<double> clear, overlay, stars, moon, swap;
    for (int i = 0; i < frames / 2; ++i) {
        timed(clear, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
        timed(overlay, overlay_as_in_the_frame);
        timed(stars, draw_stars);
        timed(moon, moon_as_in_the_frame);
        timed(swap, [dc] { SwapBuffers(dc); });
    }
    std::vector<double> own_overlay;
    for (int i = 0; i < frames; ++i) timed(own_overlay, overlay_as_in_the_frame);

    const double frame = median(whole);
    std::printf("screen %dx%d, %d frames, textured Moon: %s\n", width, height, frames,
                gScene.iMoonPixels > 0 ? "yes" : "no");
    std::printf("whole frame: median %.2f ms, mean %.2f ms -> %.1f frames/s possible "
                "(the timer allows 31.25)\n",
                frame, mean(whole), std::min(1000.0 / frame, 31.25));
    std::printf("almanac update (every 4th frame): mean %.3f ms\n", mean(almanac));
    std::printf("overlay on its own: median %.3f ms\n", median(own_overlay));
    std::printf("star clock tick: mean %.4f ms\n", mean(ticks));
    std::printf("saver's own work per frame: %.3f ms\n",
                mean(almanac) / 4 + median(own_overlay) + mean(ticks));
    std::printf("pieces (median ms): clear %.2f, overlay %.2f, stars %.2f, Moon %.2f, swap %.2f\n",
                median(clear), median(overlay), median(stars), median(moon), median(swap));
    return 0;
}
