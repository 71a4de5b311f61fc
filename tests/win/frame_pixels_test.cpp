// The frame as the scene draws it now against the frame as earlier builds drew it, on the
// real OpenGL under Wine. Earlier builds sent every string through glBitmap from display
// list 1, and drew every frame whole: each star lit, its core a sphere, the flare's glow of
// spheres of 32 slices, the Moon's globe with its colours made afresh and its whole glow
// ring. That way of drawing lives on only here, as the reference.
//
// The reference is frozen on purpose: it is not a second implementation to keep in step.
// A deliberate change of the picture changes the reference in the same commit.
//
// Where the scene may draw differently (it keeps the Moon's disc and the stars as images)
// the comparison has tolerances: inside the Moon's disc no pixel more than 3 levels off,
// its outline within half a pixel; each star in its place within half a pixel and its light
// (the sum of its pixels' levels over what lies behind it) within a tenth. Everything else
// is the same to the level; where nothing is kept, everything.
//
// The frames are drawn in-process at a fixed instant with the star field's random draws
// fixed; only the date and time lines follow the clock, so a comparison whose two reference
// frames differ (a second went by) is drawn again.
#include "ephemeris.h"
#include "gl_window.h"
#include "scene_host.h"
#include "scene_state.h"
#include "scene_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int gPreview = 0;

}  // namespace

// The host's answers, as a full-screen run (or a preview, as the case says) gives them.
void set_init_hook(InitHook) {}
void set_frame_hook(FrameHook) {}
int host_is_preview() { return gPreview; }
HWND host_gl_window() { return nullptr; }
Viewport host_primary_viewport() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}
int host_primary_dpi() { return 96; }

namespace {

// ---- the earlier way

void bitmap_from_list_one(TextImage& image, double x, double y) {
    glRasterPos3d(x, y, 100.0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glNewList(1, GL_COMPILE);
    if (!image.bits.empty()) {
        glBitmap(image.padded_width, image.extent.cy, 0.0f, 0.0f,
                 static_cast<GLfloat>(image.padded_width + 2), 0.0f, image.bits.data());
    }
    glEndList();
    glPushAttrib(GL_LIST_BIT);
    glListBase(0);
    glCallList(1);
    glPopAttrib();
}

void star_ray(double x, double y, const GLfloat tip[4], const GLfloat centre[4]) {
    glColor4fv(tip);
    glVertex2d(x, y);
    glColor4fv(centre);
    glVertex2d(0.0, 0.0);
}

void star_cross(double lx, double ly, const GLfloat tip[4], const GLfloat centre[4]) {
    glBegin(GL_LINES);
    star_ray(-lx, 0.0, tip, centre);
    star_ray(lx, 0.0, tip, centre);
    star_ray(0.0, ly, tip, centre);
    star_ray(0.0, -ly, tip, centre);
    glEnd();
}

void rotated_star_cross(double angle, double lx, double ly, const GLfloat tip[4],
                        const GLfloat centre[4]) {
    glPushMatrix();
    glRotated(angle, 0.0, 0.0, 1.0);
    star_cross(lx, ly, tip, centre);
    glPopMatrix();
}

void begin_star_rays(const GLfloat centre[4], const GLfloat ambient[4], double x, double y,
                     double z, double angle) {
    glPushMatrix();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(centre);
    glLineWidth(1.0f);
    glTranslated(x, y, z);
    glRotated(angle, 0.0, 0.0, 1.0);
}

// Every star's core a lit 16 x 16 sphere, every glow shell of the flare a textured sphere.
void draw_star_field_as_before() {
    SceneState& s = gScene;
    StarField& f = s.stars;
    f.random.uState = static_cast<std::uint32_t>(std::time(nullptr));
    GLUquadricObj* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    const GLfloat* sky = kSkyColour;
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
    for (int i = 0; i < shown; ++i) {
        const GLfloat b = static_cast<GLfloat>(f.adStarBrightness[i]);
        const GLfloat tip[4] = {sky[0], sky[1], sky[2], b}, centre[4] = {1.0f, 1.0f, 1.0f, b};
        const GLfloat ray_ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};
        const GLfloat core_ambient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
        const GLfloat core_light[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};
        begin_star_rays(centre, ray_ambient, f.adStarX[i], f.adStarY[i], -200.0, f.adStarAngle[i]);
        double lx = 2.0 * f.adStarSize[i], ly = lx;
        if (!s.bPreview) {
            star_cross(0.4 * lx, 0.5 * ly, tip, centre);
            lx *= 0.5;
            ly *= 0.5;
            rotated_star_cross(45.0, 0.5 * lx, 0.5 * ly, tip, centre);
        }
        glPushMatrix();
        glTranslated(0.0, 0.0, 20.0);
        glLightfv(GL_LIGHT0, GL_POSITION, core_light);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, core_ambient);
        glColor4fv(centre);
        gluQuadricTexture(quadric, GL_FALSE);
        gluSphere(quadric, lx < 3.0 ? 0.1 * lx : 0.3, 16, 16);
        gluQuadricTexture(quadric, GL_TRUE);
        glPopMatrix();
        rotated_star_cross(22.0, 0.5 * lx, 0.5 * ly, tip, centre);
        rotated_star_cross(-22.0, 0.5 * lx, 0.5 * ly, tip, centre);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glPopMatrix();
    }
    glBindTexture(GL_TEXTURE_2D, s.auTextures[2]);
    for (int j = 0; j < f.iFlareCount; ++j) {
        glDisable(GL_LIGHT0);
        const GLfloat b = static_cast<GLfloat>(f.dFlareBrightness);
        const GLfloat tip[4] = {sky[0], sky[1], sky[2], b}, centre[4] = {1.0f, 1.0f, 1.0f, b};
        const GLfloat ambient[4] = {0.6f, 0.6f, 1.0f, 1.0f};
        begin_star_rays(centre, ambient, f.adStarX[f.iStarCount + j], f.adStarY[f.iStarCount + j],
                        -190.0, 0.0);
        const double l = 2.0 * f.dFlareSize;
        star_cross(0.4 * l, 0.5 * l, tip, centre);
        const double lp = l * 0.3333333333333333;
        rotated_star_cross(45.0, 0.5 * lp, 0.5 * lp, tip, centre);
        glPushMatrix();
        glTranslated(0.0, 0.0, 20.0);
        glColor4fv(centre);
        gluSphere(s.pQuadric, 0.05 * lp, 4, 4);
        glEnable(GL_TEXTURE_2D);
        gluSphere(s.pQuadric, 0.2 * lp, 16, 16);
        gluSphere(s.pQuadric, 0.65 * lp, 32, 32);
        gluSphere(s.pQuadric, 0.75 * lp, 32, 32);
        gluSphere(s.pQuadric, lp, 32, 32);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glPopMatrix();
        glEnable(GL_LIGHT0);
    }
    glPopMatrix();
    gluDeleteQuadric(quadric);
}

// The globe 128 x 64 (textured), 256 x 128 (untextured) or 64 x 32 (preview), its vertex
// colours made afresh, in two passes split by the terminator; the ring tessellated whole.
void draw_moon_as_before(const GLfloat light_position[4], const Almanac& a) {
    SceneState& s = gScene;
    const bool textured = s.iMoonPixels > 0;
    const SphereMesh mesh = s.bPreview ? make_sphere_mesh(64, 32)
                            : textured ? make_sphere_mesh(128, 64)
                                       : make_sphere_mesh(256, 128);
    const bool turned = !s.bPreview && textured;
    const Turn3 turn =
        turned ? globe_turn(a.moon_north_turn, a.moon_libration_lon, a.moon_libration_lat)
               : globe_turn(0.0, 0.0, 0.0);
    std::vector<float> colours;
    globe_colours(
        mesh, turn,
        {0.9978f,
         textured,
         {a.moon_shadow.offset, a.moon_shadow.turn, a.moon_shadow.umbra, a.moon_shadow.penumbra}},
        colours);
    const GLfloat ambient[4] = {0.08f, 0.08f, 0.08f, 1.0f};
    const GLfloat no_ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    if (!s.bTextureRead) glDisable(GL_TEXTURE_2D);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    const GLfloat towards_viewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat no_specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, towards_viewer);
    glLightfv(GL_LIGHT1, GL_SPECULAR, no_specular);
    glTranslated(s.dSceneWidth / 2, s.dSceneHeight / 2, 2.0);

    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.auTextures[0]);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    const double radius = s.dMoonScale * s.dExtentMin * 0.45 * moon_size_scale(a.moon_diameter);
    const double lx = light_position[0], ly = light_position[1], lz = light_position[2];
    const GLdouble day_side[4] = {lx, ly, lz, 0.0};
    const GLdouble night_side[4] = {-lx, -ly, -lz, 0.0};
    glClipPlane(GL_CLIP_PLANE3, day_side);
    glClipPlane(GL_CLIP_PLANE4, night_side);
    glScaled(radius, radius, radius);
    GLdouble m[16] = {};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = turn.m[row][column];
    m[15] = 1.0;
    glMultMatrixd(m);
    const auto draw_arrays = [&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, mesh.points.data());
        glNormalPointer(GL_FLOAT, 0, mesh.points.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, mesh.texcoords.data());
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.triangles.size()), GL_UNSIGNED_INT,
                       mesh.triangles.data());
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    glEnable(GL_CLIP_PLANE3);
    draw_arrays();
    glDisable(GL_CLIP_PLANE3);
    const GLfloat level = static_cast<GLfloat>(earthshine_level(a.earth_lit_fraction));
    const GLfloat earthlight[4] = {level, level, level, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, earthlight);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, no_ambient);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_CLIP_PLANE4);
    draw_arrays();
    glDisable(GL_CLIP_PLANE4);
    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);

    glColor4f(0.9978f, 0.9978f, 0.9978f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.auTextures[1]);
    if (!s.bPreview) {
        const double grow = a.moon_diameter / 31.09;
        glPushMatrix();
        glEnable(GL_NORMALIZE);
        glScaled(grow, grow, grow);
        glRotated(-90.0, 1.0, 0.0, 0.0);
        glRotated(90.0, 0.0, 0.0, 1.0);
        glRotated(90.0, 0.0, 1.0, 0.0);
        gluSphere(s.pQuadric, s.dMoonScale * s.dExtentMin * 0.46, 128, 32);
        glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

BOOL draw_frame_as_before(HWND) {
    SceneState& s = gScene;
    ++s.iFrameCount;
    if (s.bPreview && (s.iFrameCount & 1)) return FALSE;
    const GLfloat background[3] = {0.019607844f, 0.039215688f, 0.11764706f};
    glClearColor(background[0], background[1], background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.iFrameCount % 4 == 0) update_almanac({s.dLatitude, s.dLongitude});
    const Almanac& a = gAlmanac;
    const Vector3 light =
        light_direction(a.sun_azimuth, a.sun_altitude, a.moon_azimuth, a.moon_altitude);
    const GLfloat light_position[4] = {static_cast<GLfloat>(light.x),
                                       static_cast<GLfloat>(light.y),
                                       static_cast<GLfloat>(light.z), 1.0f};
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const TextPainter own = s.textPainter;
    s.textPainter = {nullptr, bitmap_from_list_one, nullptr};
    draw_overlay();
    s.textPainter = own;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    if (s.bShowStars & 1) draw_star_field_as_before();
    if (s.pQuadric != nullptr) draw_moon_as_before(light_position, a);
    glFlush();
    return TRUE;
}

// ---- the comparison

using Picture = std::vector<unsigned char>;  // RGBA rows from the bottom, as read back

// Where the scene may draw differently from the reference.
struct Tolerances {
    double cx, cy, rx, ry;  // the Moon's disc in window pixels
    double limb_px;         // pixels whose centre lies this near the outline may differ
    struct Star {
        double x, y, reach;  // its place and how far its rays and glow reach, in pixels
    };
    std::vector<Star> stars;
};

// A star's light over what lies behind it, and the centre of that light.
struct StarLight {
    double sum, x, y;
};

StarLight star_light(const Picture& with, const Picture& without, int width, int height,
                     const Tolerances::Star& star) {
    StarLight light = {0.0, 0.0, 0.0};
    const int x0 = std::max(0, static_cast<int>(star.x - star.reach)),
              x1 = std::min(width - 1, static_cast<int>(star.x + star.reach));
    const int y0 = std::max(0, static_cast<int>(star.y - star.reach)),
              y1 = std::min(height - 1, static_cast<int>(star.y + star.reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            double level = 0.0;
            for (int c = 0; c < 3; ++c) level += static_cast<double>(with[i + c]) - without[i + c];
            light.sum += level;
            light.x += level * (x + 0.5);
            light.y += level * (y + 0.5);
        }
    if (light.sum > 0.0) {
        light.x /= light.sum;
        light.y /= light.sum;
    }
    return light;
}

class FramePixels : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ready());
        width_ = GetSystemMetrics(SM_CXSCREEN);
        height_ = GetSystemMetrics(SM_CYSCREEN);
    }

    struct Start {
        int preview;
        bool textured;
        int show_text, show_stars;
        bool place_set;
        double star_clock;              // 1.0: the flare at its largest
        int atlas_width, atlas_height;  // 0: the scene's own
        DateRecord instant;
        int viewport_width, viewport_height;  // 0: the whole window
    };

    void start(const Start& c) {
        gPreview = c.preview;
        gScene = SceneState{};
        scene_setup();
        gScene.uStarSeed = 1969;  // the star field's draws
        scene_init(gl_.window());
        viewport_[2] = c.viewport_width > 0 ? c.viewport_width : width_;
        viewport_[3] = c.viewport_height > 0 ? c.viewport_height : height_;
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        SceneState& s = gScene;
        if (c.textured) {
            std::strcpy(s.szTexturePath[c.preview], CORVELLE_RESOURCES "/moon_256x128.bmp");
            build_textures();
            ASSERT_GT(s.iMoonPixels, 0);
        }
        s.bShowText = c.show_text;
        s.bShowStars = c.show_stars;
        s.bPlaceNotSet = c.place_set ? 0 : 1;
        s.dLatitude = 55.75;
        s.dLongitude = 37.62;
        update_almanac_at(c.instant, {{s.dLatitude, s.dLongitude}, 3.0});
        s.stars.dTwinkleClock = c.star_clock - 0.015;
        star_tick();
        s.textAtlas.width = c.atlas_width;
        s.textAtlas.height = c.atlas_height;
        credit_ = {120, 0.8};  // the credit line half faded in
    }

    // One frame from the given drawing, read back; the frame count keeps the almanac
    // where it was set and lets the preview draw.
    Picture picture(BOOL (*draw)(HWND)) {
        gScene.iFrameCount = 1;
        gScene.credit = credit_;
        EXPECT_TRUE(draw(gl_.window()));
        glFinish();
        Picture pixels(static_cast<std::size_t>(width_) * height_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The frame with the stars switched off for it.
    Picture picture_without_stars(BOOL (*draw)(HWND)) {
        const int shown = gScene.bShowStars;
        gScene.bShowStars = 0;
        Picture pixels = picture(draw);
        gScene.bShowStars = shown;
        return pixels;
    }

    // Where the Moon and the stars are now in the window.
    Tolerances tolerances() const {
        const SceneState& s = gScene;
        const double to_x = viewport_[2] / s.dSceneWidth, to_y = viewport_[3] / s.dSceneHeight;
        const double radius =
            s.dMoonScale * s.dExtentMin * 0.45 * moon_size_scale(gAlmanac.moon_diameter);
        Tolerances t = {viewport_[0] + 0.5 * viewport_[2],
                        viewport_[1] + 0.5 * viewport_[3],
                        radius * to_x,
                        radius * to_y,
                        0.75,
                        {}};
        if (!(s.bShowStars & 1)) return t;
        const StarField& f = s.stars;
        const int shown = s.bPreview ? f.iStarCount / 5 : f.iStarCount;
        for (int i = 0; i < shown; ++i)
            t.stars.push_back({viewport_[0] + f.adStarX[i] * to_x,
                               viewport_[1] + f.adStarY[i] * to_y,
                               f.adStarSize[i] * std::max(to_x, to_y) + 3.0});
        for (int j = 0; j < f.iFlareCount; ++j)
            t.stars.push_back({viewport_[0] + f.adStarX[f.iStarCount + j] * to_x,
                               viewport_[1] + f.adStarY[f.iStarCount + j] * to_y,
                               f.dFlareSize * std::max(to_x, to_y) + 3.0});
        return t;
    }

    // The differences beyond the tolerances, as a line; empty when there are none.
    // before/now: the reference and the scene's frame; *_dark the same without stars.
    std::string differences(const Picture& before, const Picture& before_dark, const Picture& now,
                            const Picture& now_dark, const Tolerances& t) const {
        std::vector<char> near_star(static_cast<std::size_t>(width_) * height_, 0);
        for (const auto& star : t.stars)
            for (int y = std::max(0, static_cast<int>(star.y - star.reach));
                 y <= std::min(height_ - 1, static_cast<int>(star.y + star.reach)); ++y)
                for (int x = std::max(0, static_cast<int>(star.x - star.reach));
                     x <= std::min(width_ - 1, static_cast<int>(star.x + star.reach)); ++x)
                    near_star[static_cast<std::size_t>(y) * width_ + x] = 1;
        int count = 0;
        std::string first;
        const auto note = [&](const std::string& what) {
            if (count++ == 0) first = what;
        };
        const double r = std::min(t.rx, t.ry);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * width_ + x;
                // Near a star the stars' own pictures are compared below; here what lies behind.
                const Picture& a = near_star[p] ? before_dark : before;
                const Picture& b = near_star[p] ? now_dark : now;
                const double d = std::hypot((x + 0.5 - t.cx) / t.rx, (y + 0.5 - t.cy) / t.ry);
                if (std::fabs(d - 1.0) * r <= t.limb_px) continue;
                const int allowed = d < 1.0 ? 3 : 0;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a[p * 4 + c] - b[p * 4 + c]) > allowed) {
                        note("x " + std::to_string(x) + ", y " + std::to_string(y) +
                             (d < 1.0 ? " in the disc" : "") + ": " + std::to_string(a[p * 4 + c]) +
                             " against " + std::to_string(b[p * 4 + c]));
                        break;
                    }
            }
        for (std::size_t i = 0; i < t.stars.size(); ++i) {
            const StarLight was = star_light(before, before_dark, width_, height_, t.stars[i]);
            const StarLight is = star_light(now, now_dark, width_, height_, t.stars[i]);
            if (std::fabs(is.sum - was.sum) > 0.1 * std::fabs(was.sum) + 6.0)
                note("star " + std::to_string(i) + ": light " + std::to_string(is.sum) +
                     " against " + std::to_string(was.sum));
            else if (was.sum > 60.0 && std::hypot(is.x - was.x, is.y - was.y) > 0.5)
                note("star " + std::to_string(i) + ": moved " +
                     std::to_string(std::hypot(is.x - was.x, is.y - was.y)) + " pixels");
        }
        if (count == 0) return "";
        return std::to_string(count) + " differences beyond the tolerances, the first at " + first;
    }

    // Draws the reference, the scene's next frame and the same without stars, then the
    // reference again, until both references agree; then compares them, with the
    // tolerances or, where the scene keeps nothing, pixel for pixel.
    std::string compare_next_frame(bool exact = false) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const Picture before = picture(draw_frame_as_before);
            const Picture before_dark = picture_without_stars(draw_frame_as_before);
            const Picture now = picture(scene_frame);
            const Picture now_dark = picture_without_stars(scene_frame);
            const Picture again = picture(draw_frame_as_before);
            if (before != again) continue;  // the clock's second changed in between
            // Not a blank screen compared with another: the Moon and the sky are there.
            EXPECT_NE(before, Picture(before.size(), 0));
            if (exact) return same_pixels(before, now) + same_pixels(before_dark, now_dark);
            return differences(before, before_dark, now, now_dark, tolerances());
        }
        return "the reference frames never agreed: the clock ran on every time";
    }

    std::string same_pixels(const Picture& a, const Picture& b) const {
        int count = 0, first = -1;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            if (std::memcmp(&a[i], &b[i], 3) != 0) {
                if (first < 0) first = static_cast<int>(i / 4);
                ++count;
            }
        }
        if (count == 0) return "";
        return std::to_string(count) + " pixels differ, the first at x " +
               std::to_string(first % width_) + ", y " + std::to_string(first / width_) + "; ";
    }

    const KeptMoon& kept() const { return gScene.keptMoon; }

    GlWindow gl_{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int width_ = 0, height_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    CreditFade credit_ = {};
};

// Moscow in the evening, a waxing gibbous Moon up.
const DateRecord kInstant = {2024, 4, 18, 17, 30, 0, 0};
// The Moon going into the umbra: the shadow on the globe and the panel's eclipse line.
const DateRecord kEclipse = {2026, 3, 3, 10, 30, 0, 0};

struct Case {
    const char* name;
    int preview;
    bool textured;
    int show_text, show_stars;
    bool place_set;
    double star_clock;
    int atlas_width, atlas_height;
    bool eclipse;
    int viewport_width, viewport_height;
};

class FramePixelCases : public FramePixels, public testing::WithParamInterface<Case> {};

// The frame that makes the Moon's image and the next, which shows it again, both look as
// the reference does.
TEST_P(FramePixelCases, TheSamePictureAsBefore) {
    const Case& c = GetParam();
    start({c.preview, c.textured, c.show_text, c.show_stars, c.place_set, c.star_clock,
           c.atlas_width, c.atlas_height, c.eclipse ? kEclipse : kInstant, c.viewport_width,
           c.viewport_height});
    EXPECT_EQ(compare_next_frame(), "") << c.name << ": the first frame";
    const unsigned made = kept().redraws;
    EXPECT_EQ(compare_next_frame(), "") << c.name << ": a later frame";
    EXPECT_EQ(kept().redraws, made) << c.name << ": the later frames showed the image again";
    EXPECT_TRUE(kept().usable) << c.name;
    EXPECT_EQ(gScene.starSprites.usable, c.show_stars != 0) << c.name << ": the stars as sprites";
}

const Case kCases[] = {
    {"full screen, textured, panel, stars, flare at its largest", 0, true, 1, 1, true, 1.0, 0, 0,
     false, 0, 0},
    {"full screen, untextured, place not set, flare growing", 0, false, 1, 1, false, 0.4, 0, 0,
     false, 0, 0},
    {"full screen, textured, no panel, no stars", 0, true, 0, 0, true, 1.0, 0, 0, false, 0, 0},
    {"preview, textured, on the whole screen", 1, true, 1, 1, true, 1.0, 0, 0, false, 0, 0},
    {"preview, textured, at the preview's size", 1, true, 1, 1, true, 1.0, 0, 0, false, 152, 112},
    // An atlas too small for a frame's texts: it starts over within the frame and the
    // strings wider than it go out as bitmaps.
    {"full screen, textured, tiny atlas", 0, true, 1, 1, true, 1.0, 128, 32, false, 0, 0},
    {"full screen, textured, partial lunar eclipse", 0, true, 1, 1, true, 1.0, 0, 0, true, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Scene, FramePixelCases, testing::ValuesIn(kCases));

// The stars twinkle on while the Moon's image is kept: a star and the flare behind the
// limb's band and the glow ring show as the reference draws them at the new star clock.
TEST_F(FramePixels, StarsTwinkleBehindTheKeptMoon) {
    start({0, true, 1, 1, true, 0.9, 0, 0, kInstant, 0, 0});
    SceneState& s = gScene;
    StarField& f = s.stars;
    const double radius =
        s.dMoonScale * s.dExtentMin * 0.45 * moon_size_scale(gAlmanac.moon_diameter);
    // A star under the limb's band, the flare under the ring on the other side.
    f.adStarX[0] = s.dSceneWidth / 2 + 0.97 * radius;
    f.adStarY[0] = s.dSceneHeight / 2;
    f.adStarX[f.iStarCount] = s.dSceneWidth / 2 - 1.0 * radius;
    f.adStarY[f.iStarCount] = s.dSceneHeight / 2 + 0.1 * radius;
    EXPECT_EQ(compare_next_frame(), "") << "the frame that makes the image";
    const unsigned made = kept().redraws;
    for (int i = 0; i < 7; ++i) star_tick();
    EXPECT_EQ(compare_next_frame(), "") << "seven ticks later";
    EXPECT_EQ(kept().redraws, made) << "the Moon's image was made again";
}

// The light moved past its trigger (the Sun alone moved, by half a degree): the next frame
// shows the new Moon. A move of a fiftieth of that keeps the image.
TEST_F(FramePixels, TheMoonIsDrawnAgainWhenTheLightMoves) {
    start({0, true, 1, 1, true, 1.0, 0, 0, kInstant, 0, 0});
    EXPECT_EQ(compare_next_frame(), "");
    const unsigned made = kept().redraws;
    const MoonLook first = kept().look;

    gAlmanac.sun_azimuth += 0.01;
    (void)picture(scene_frame);
    EXPECT_EQ(kept().redraws, made) << "the image stays";

    gAlmanac.sun_azimuth += 0.49;
    EXPECT_EQ(compare_next_frame(), "") << "the new Moon";
    EXPECT_EQ(kept().redraws, made + 1);
    EXPECT_EQ(kept().lastReason, MoonRedraw::kLight);
    EXPECT_GT(angle_between(first.light, kept().look.light), 0.5 / kept().look.radius_px);
}

// Where nothing can be kept, the frame is drawn as it always was, to the pixel: when no
// image fits (a smaller texture limit in place of the real one) and on a palettised
// display.
TEST_F(FramePixels, WhereNothingIsKeptTheFrameIsAsBefore) {
    const struct {
        const char* name;
        void (*nothing_kept)();
    } cases[] = {
        {"no room for the images",
         [] { gScene.pfnKeptImageFits = [](int side) { return side <= 64; }; }},
        {"a palettised display", [] { gScene.bKeepImages = 0; }},
    };
    for (const auto& c : cases) {
        start({0, true, 1, 1, true, 1.0, 0, 0, kInstant, 0, 0});
        c.nothing_kept();
        EXPECT_EQ(compare_next_frame(true), "") << c.name << ": the first frame";
        EXPECT_EQ(compare_next_frame(true), "") << c.name << ": a later frame";
        EXPECT_FALSE(kept().usable) << c.name;
        EXPECT_FALSE(gScene.starSprites.usable) << c.name;
        EXPECT_EQ(kept().redraws, 0u) << c.name;
    }
}

}  // namespace
