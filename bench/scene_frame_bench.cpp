// The saver's frame under Wine with Mesa's software OpenGL. Run it through
// bench/scene_frame_bench.sh [WIDTHxHEIGHT [FRAMES | facets]], which gives it a virtual
// screen of that size and the Moon texture. With "facets" it measures the globe's
// tessellations instead (below). Otherwise it prints:
//   - whole frame: scene_frame, glFinish and SwapBuffers, frame after frame with no pause
//     (the saver's timer leaves 32 ms), median and mean, apart for the frames that show the
//     Moon's kept image again and those that make it again (every 25th frame is made to);
//     the floor, clear and swap, and the reusing frame against it;
//   - the images made in the run on their own account (the light or the turn moved);
//   - the saver's own work per frame, the sum of
//       the almanac update (every fourth frame, so a quarter of its mean),
//       the overlay: draw_overlay with its OpenGL calls and a glFinish, drawn again on its
//         own after the frames (so that no rendering of the Moon or the stars is waiting),
//       the star clock's tick;
//   - the process's CPU time per frame over the frames, every thread (OpenGL's) included;
//   - where the frame goes: clear, overlay, stars, Moon and swap, each between two
//     glFinish calls; the stars again with the flare at its largest; and the making of
//     the Moon's image (the globe drawn over black and over white and read back) and of
//     the stars' sprites. A piece also pays for what the piece before left to OpenGL (the
//     overlay after the Moon, for one), so these are a guide, not a sum.
#include "ephemeris.h"
#include "frame_pieces.h"
#include "gl_window.h"
#include "scene_host.h"
#include "scene_state.h"
#include "scene_win32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

double now_ms() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// CPU time of the whole process (every thread, OpenGL's own included), ms.
double cpu_ms() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

void moon_as_in_the_frame() { draw_moon(gLight, gAlmanac); }

// The Moon's image made again, as a frame whose Moon moved makes it.
void moon_image_made_again() {
    gScene.keptMoon.decided = false;
    prepare_moon(gLight, gAlmanac);
}

// The stars' sprites made again, as after a change of the viewport.
void star_sprites_made_again() {
    gScene.starSprites.decided = false;
    prepare_stars();
}

// ---- facets

// How far inside the true circle (in pixels, for a disc of radius_px) the outline of the
// mesh turned by turn lies: the outline runs along the edges between faces towards the
// viewer and faces away.
double silhouette_gap_px(const SphereMesh& mesh, const Turn3& turn, double radius_px) {
    std::vector<EyePoint> eye(mesh.points.size() / 3);
    for (std::size_t v = 0; v < eye.size(); ++v)
        eye[v] =
            turn_point(turn, mesh.points[v * 3], mesh.points[v * 3 + 1], mesh.points[v * 3 + 2]);
    // Each edge counts 1 for a face towards the viewer and 100 for one away.
    std::map<std::pair<unsigned, unsigned>, int> faces;
    for (std::size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
        const unsigned* t = &mesh.triangles[k];
        const EyePoint &a = eye[t[0]], &b = eye[t[1]], &c = eye[t[2]];
        const bool front = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0;
        for (int e = 0; e < 3; ++e) {
            const unsigned u = t[e], w = t[(e + 1) % 3];
            faces[{std::min(u, w), std::max(u, w)}] += front ? 1 : 100;
        }
    }
    double nearest = 1.0;
    for (const auto& [edge, count] : faces) {
        if (count != 101) continue;
        const EyePoint &a = eye[edge.first], &b = eye[edge.second];
        const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
        const double t = dd > 0.0 ? std::clamp(-(a.x * dx + a.y * dy) / dd, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(a.x + t * dx, a.y + t * dy));
    }
    return (1.0 - nearest) * radius_px;
}

// The globe alone, drawn whole with a mesh of slices x slices / 2 over black, read back.
std::vector<unsigned char> globe_with(int slices, int width, int height) {
    SceneState& s = gScene;
    s.moonMesh = make_sphere_mesh(slices, slices / 2);
    s.wholeGlobe = {{}, {}, s.moonMesh.triangles};
    s.moonColoursKey.valid = false;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    light_now();
    draw_moon(gLight, gAlmanac);
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// For each candidate tessellation of the textured globe, over a month of evenings (every
// phase, turn and libration): the most any pixel inside the disc (half a pixel and more
// from its outline) differs from the 128 x 64 globe, and how far the outline lies inside
// the true circle.
void measure_facets(int width, int height) {
    SceneState& s = gScene;
    s.bKeepImages = 0;  // the globe drawn whole, every time
    const Observer moscow = {{55.75, 37.62}, 3.0};
    const int candidates[] = {48, 64, 80, 96, 112, 128};
    double worst_level[6] = {}, worst_gap[6] = {};
    double radius_px = 0.0;
    for (int day = 0; day < 30; ++day) {
        const DateRecord utc = {2024, 4, 1.0 + day, 17, 30, 0, 0};
        update_almanac_at(utc, moscow);
        const Almanac& a = gAlmanac;
        const double radius = s.dMoonScale * s.dExtentMin * 0.45 * moon_size_scale(a.moon_diameter);
        radius_px = radius * width / s.dSceneWidth;
        const Turn3 turn =
            globe_turn(a.moon_north_turn, a.moon_libration_lon, a.moon_libration_lat);
        const std::vector<unsigned char> reference = globe_with(128, width, height);
        for (int c = 0; c < 6; ++c) {
            const std::vector<unsigned char> picture = globe_with(candidates[c], width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const double r = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
                    if (r > radius_px - 0.5) continue;
                    const std::size_t p = (static_cast<std::size_t>(y) * width + x) * 3;
                    for (int k = 0; k < 3; ++k)
                        worst_level[c] = std::max(
                            worst_level[c], std::fabs(double(picture[p + k]) - reference[p + k]));
                }
            worst_gap[c] = std::max(worst_gap[c], silhouette_gap_px(s.moonMesh, turn, radius_px));
        }
    }
    std::printf(
        "facets of the textured globe at %dx%d (disc radius about %.0f px), over 30 evenings:\n",
        width, height, radius_px);
    for (int c = 0; c < 6; ++c)
        std::printf(
            "  %3d x %-3d: inside the disc at most %3.0f levels from 128 x 64; "
            "outline up to %.2f px inside the circle\n",
            candidates[c], candidates[c] / 2, worst_level[c], worst_gap[c]);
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
    const bool facets = argc > 1 && std::strcmp(argv[1], "facets") == 0;
    const int frames = argc > 1 && !facets ? std::max(10, std::atoi(argv[1])) : 300;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);

    GlWindow gl(width, height);
    if (!gl.ready()) return 1;
    const HWND window = gl.window();
    const HDC dc = gl.dc();

    scene_setup();
    scene_init(window);
    glViewport(0, 0, width, height);
    if (facets) {
        measure_facets(width, height);
        return 0;
    }

    std::vector<double> reusing, redrawing, almanac, ticks;
    const int every = 25;
    unsigned forced = 0;
    const double cpu_start = cpu_ms(), wall_start = now_ms();
    for (int i = 0; i < frames; ++i) {
        const bool force = i % every == every - 1;
        if (force) {
            gScene.keptMoon.decided = false;
            ++forced;
        }
        const unsigned made = gScene.keptMoon.redraws;
        const double start = now_ms();
        scene_frame(window);
        glFinish();
        SwapBuffers(dc);
        (gScene.keptMoon.redraws != made ? redrawing : reusing).push_back(now_ms() - start);

        if (i % 4 == 0) {
            const double t = now_ms();
            update_almanac({gScene.dLatitude, gScene.dLongitude});
            almanac.push_back(now_ms() - t);
        }
        const double t = now_ms();
        star_tick();
        ticks.push_back(now_ms() - t);
    }
    const double cpu_per_frame = (cpu_ms() - cpu_start) / frames,
                 wall_per_frame = (now_ms() - wall_start) / frames;
    const unsigned own_account = gScene.keptMoon.redraws - forced;

    light_now();
    std::vector<double> clear, overlay, stars, moon, image, sprites, swap, flare;
    for (int i = 0; i < frames / 2; ++i) {
        if (i % 10 == 0) timed(image, moon_image_made_again);
        if (i % 10 == 5) timed(sprites, star_sprites_made_again);
        timed(clear, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
        timed(overlay, draw_overlay_layer);
        timed(stars, draw_stars);
        timed(moon, moon_as_in_the_frame);
        timed(swap, [dc] { SwapBuffers(dc); });
    }
    // The stars again with the flare at its largest, which shows a quarter of the time.
    gScene.stars.dTwinkleClock = 1.0 - 0.015;
    star_tick();
    for (int i = 0; i < frames / 2; ++i) {
        timed(flare, [] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw_stars();
        });
    }
    std::vector<double> own_overlay;
    for (int i = 0; i < frames; ++i) timed(own_overlay, draw_overlay_layer);
    // The Moon's piece on a cleared frame, with and without its glow ring.
    std::vector<double> moon_alone, moon_without_ring;
    const StackSpan ring = gScene.ringStacks;
    for (int i = 0; i < frames / 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        timed(moon_alone, moon_as_in_the_frame);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gScene.ringStacks = {1, 0};
        timed(moon_without_ring, moon_as_in_the_frame);
        gScene.ringStacks = ring;
    }

    const double frame = median(reusing);
    const double floor = median(clear) + median(swap);
    std::printf(
        "screen %dx%d, %d frames, textured Moon: %s, Moon kept as an image: %s, "
        "stars as sprites: %s\n",
        width, height, frames, gScene.iMoonPixels > 0 ? "yes" : "no",
        gScene.keptMoon.usable ? "yes" : "no", gScene.starSprites.usable ? "yes" : "no");
    std::printf(
        "whole frame showing the kept Moon: median %.2f ms, mean %.2f ms (%zu frames) "
        "-> %.1f frames/s possible (the timer allows 31.25)\n",
        frame, mean(reusing), reusing.size(), std::min(1000.0 / frame, 31.25));
    std::printf("whole frame making the Moon's image: median %.2f ms, mean %.2f ms (%zu frames)\n",
                median(redrawing), mean(redrawing), redrawing.size());
    std::printf("floor (clear + swap): %.2f ms; the frame showing the kept Moon is %.1f times it\n",
                floor, frame / floor);
    std::printf("process CPU per frame (every thread, all frames): %.2f ms of %.2f ms\n",
                cpu_per_frame, wall_per_frame);
    std::printf("Moon images made on their own account in the run: %u (and %u made to be timed)\n",
                own_account, forced);
    std::printf("almanac update (every 4th frame): mean %.3f ms\n", mean(almanac));
    std::printf("overlay on its own: median %.3f ms\n", median(own_overlay));
    std::printf("star clock tick: mean %.4f ms\n", mean(ticks));
    std::printf("saver's own work per frame: %.3f ms\n",
                mean(almanac) / 4 + median(own_overlay) + mean(ticks));
    std::printf("pieces (median ms): clear %.2f, overlay %.2f, stars %.2f, Moon %.2f, swap %.2f\n",
                median(clear), median(overlay), median(stars), median(moon), median(swap));
    std::printf("clear and stars with the flare at its largest: %.2f ms\n", median(flare));
    std::printf("the Moon on a cleared frame: %.2f ms, of which the kept image %.2f ms\n",
                median(moon_alone), median(moon_without_ring));
    std::printf(
        "made again (median ms): the Moon's image (draw twice + read back) %.2f, "
        "the stars' sprites %.2f\n",
        median(image), median(sprites));
    return 0;
}
