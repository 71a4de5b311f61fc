// The frame as the scene draws it now against the frame as earlier builds drew it, pixel for
// pixel, on the real OpenGL under Wine. Earlier builds sent every string through glBitmap
// from display list 1 and had GLU tessellate the Moon and its whole glow ring every frame;
// that way of drawing lives on only here, as the reference.
//
// The reference is frozen on purpose: it is not a second implementation to keep in step.
// A deliberate change of the picture changes the reference in the same commit.
//
// The frames are drawn in-process at a fixed instant with the star field's random draws
// fixed; only the date and time lines follow the clock, so a comparison whose two reference
// frames differ (a second went by) is drawn again.
#include "ephemeris.h"
#include "gl_window.h"
#include "scene_host.h"
#include "scene_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// The globe as the scene draws it, its vertex colours made afresh; the ring tessellated
// whole every frame, as earlier builds did.
void draw_moon_as_before(const GLfloat light_position[4], const Almanac& a) {
    SceneState& s = gScene;
    const GLfloat ambient[4] = {0.08f, 0.08f, 0.08f, 1.0f};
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
    const GlobeKey kept = s.moonColoursKey;
    s.moonColoursKey.valid = false;
    draw_globe(light_position, a);
    s.moonColoursKey = kept;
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
    if (s.bShowStars & 1) draw_stars();
    if (s.pQuadric != nullptr) draw_moon_as_before(light_position, a);
    glFlush();
    return TRUE;
}

// ---- the comparison

struct Case {
    const char* name;
    int preview;
    bool textured;
    int show_text, show_stars;
    bool place_set;
    double star_clock;  // 1.0: the flare at its largest
    int atlas_width, atlas_height;  // 0: the scene's own
    bool eclipse;                   // at the 2026-03-03 eclipse's partial phase, not kInstant
};

// Moscow in the evening, a waxing gibbous Moon up.
const DateRecord kInstant = {2024, 4, 18, 17, 30, 0, 0};
// The Moon going into the umbra: the shadow on the globe and the panel's eclipse line.
const DateRecord kEclipse = {2026, 3, 3, 10, 30, 0, 0};

class FramePixels : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ready());
        width_ = GetSystemMetrics(SM_CXSCREEN);
        height_ = GetSystemMetrics(SM_CYSCREEN);
    }

    void start(const Case& c) {
        gPreview = c.preview;
        gScene = SceneState{};
        scene_setup();
        gScene.uStarSeed = 1969;  // the star field's draws
        scene_init(gl_.window());
        glViewport(0, 0, width_, height_);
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
        update_almanac_at(c.eclipse ? kEclipse : kInstant, {{s.dLatitude, s.dLongitude}, 3.0});
        s.stars.dTwinkleClock = c.star_clock - 0.015;
        star_tick(nullptr, 0, 0, 0);
        s.textAtlas.width = c.atlas_width;
        s.textAtlas.height = c.atlas_height;
        credit_ = {120, 0.8};  // the credit line half faded in
    }

    // One frame from the given drawing, read back; the frame count keeps the almanac
    // where it was set and lets the preview draw.
    std::vector<unsigned char> picture(BOOL (*draw)(HWND)) {
        gScene.iFrameCount = 1;
        gScene.credit = credit_;
        EXPECT_TRUE(draw(gl_.window()));
        glFinish();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width_) * height_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::string differences(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b) const {
        int count = 0, first = -1;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            if (std::memcmp(&a[i], &b[i], 3) != 0) {
                if (first < 0) first = static_cast<int>(i / 4);
                ++count;
            }
        }
        if (count == 0) return "";
        return std::to_string(count) + " pixels differ, the first at x " +
               std::to_string(first % width_) + ", y " + std::to_string(first / width_);
    }

    GlWindow gl_{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int width_ = 0, height_ = 0;
    CreditFade credit_ = {};
};

TEST_P(FramePixels, TheSamePictureAsBefore) {
    const Case& c = GetParam();
    start(c);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::vector<unsigned char> before = picture(draw_frame_as_before);
        const std::vector<unsigned char> first = picture(scene_frame);
        const std::vector<unsigned char> later = picture(scene_frame);  // from what it kept
        const std::vector<unsigned char> again = picture(draw_frame_as_before);
        if (before != again) continue;  // the clock's second changed in between
        EXPECT_EQ(differences(before, first), "") << c.name << ": the first frame";
        EXPECT_EQ(differences(before, later), "") << c.name << ": a later frame";
        // Not a blank screen compared with another: the Moon and the sky are there.
        EXPECT_NE(differences(before, std::vector<unsigned char>(before.size(), 0)), "");
        return;
    }
    FAIL() << "the reference frames never agreed: the clock ran on every time";
}

const Case kCases[] = {
    {"full screen, textured, panel, stars, flare at its largest", 0, true, 1, 1, true, 1.0, 0, 0, false},
    {"full screen, untextured, place not set, flare growing", 0, false, 1, 1, false, 0.4, 0, 0, false},
    {"full screen, textured, no panel, no stars", 0, true, 0, 0, true, 1.0, 0, 0, false},
    {"preview, textured", 1, true, 1, 1, true, 1.0, 0, 0, false},
    // An atlas too small for a frame's texts: it starts over within the frame and the
    // strings wider than it go out as bitmaps.
    {"full screen, textured, tiny atlas", 0, true, 1, 1, true, 1.0, 128, 32, false},
    {"full screen, textured, partial lunar eclipse", 0, true, 1, 1, true, 1.0, 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Scene, FramePixels, testing::ValuesIn(kCases));

}  // namespace
