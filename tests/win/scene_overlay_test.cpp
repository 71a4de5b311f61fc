// The overlay's text renderer on a real window and OpenGL context under Wine: every GDI
// object a frame takes is given back in the same frame, fonts are made once, a failed
// bitmap leaves the layout intact, and the text pass leaves OpenGL's state as it found it.
#include "gdi_calls.h"
#include "gl_window.h"
#include "scene_settings.h"
#include "scene_state.h"
#include "scene_win32.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

struct Ledger {
    int dcs_taken = 0, dcs_given_back = 0;
    int memory_dcs_made = 0, memory_dcs_deleted = 0;
    int bitmaps_made = 0, bitmaps_deleted = 0;
    int fonts_made = 0;
    int deleted_while_selected = 0;
    bool fail_bitmaps = false;
    std::set<HGDIOBJ> live_bitmaps;
};

Ledger gLedger;
const GdiCalls kSystem = gGdi;

HDC WINAPI counted_get_dc(HWND w) {
    ++gLedger.dcs_taken;
    return kSystem.pfnGetDC(w);
}
int WINAPI counted_release_dc(HWND w, HDC dc) {
    ++gLedger.dcs_given_back;
    return kSystem.pfnReleaseDC(w, dc);
}
HDC WINAPI counted_create_dc(HDC dc) {
    ++gLedger.memory_dcs_made;
    return kSystem.pfnCreateCompatibleDC(dc);
}
BOOL WINAPI counted_delete_dc(HDC dc) {
    ++gLedger.memory_dcs_deleted;
    // A bitmap still selected into a deleted DC would be stranded.
    if (gLedger.live_bitmaps.count(GetCurrentObject(dc, OBJ_BITMAP))) ++gLedger.deleted_while_selected;
    return kSystem.pfnDeleteDC(dc);
}
HBITMAP WINAPI counted_create_bitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    if (gLedger.fail_bitmaps) return nullptr;
    ++gLedger.bitmaps_made;
    const HBITMAP bitmap = kSystem.pfnCreateBitmap(w, h, planes, bits, data);
    gLedger.live_bitmaps.insert(bitmap);
    return bitmap;
}
BOOL WINAPI counted_delete_object(HGDIOBJ object) {
    if (gLedger.live_bitmaps.erase(object)) ++gLedger.bitmaps_deleted;
    return kSystem.pfnDeleteObject(object);
}
HFONT WINAPI counted_create_font(int h, int w, int e, int o, int weight, DWORD i, DWORD u, DWORD s,
                                 DWORD cs, DWORD op, DWORD cp, DWORD q, DWORD pf, LPCSTR face) {
    ++gLedger.fonts_made;
    return kSystem.pfnCreateFontA(h, w, e, o, weight, i, u, s, cs, op, cp, q, pf, face);
}

class OverlayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ready());
        gLedger = Ledger();
        gGdi = {counted_get_dc,        counted_release_dc,    counted_create_dc,
                counted_delete_dc,     counted_create_bitmap, counted_delete_object,
                kSystem.pfnSelectObject, counted_create_font, kSystem.pfnCreatePalette};
        text_block = kEnglishBlock;
        init_scene_texts();
        gScene = SceneState{};  // full screen, text shown, no fonts or kept images yet
        gScene.pPlatform = &windows_scene_platform();
        gScene.dSceneWidth = kSceneWidth;
        gScene.dSceneHeight = scene_height_for(GetSystemMetrics(SM_CXSCREEN),
                                               GetSystemMetrics(SM_CYSCREEN));
    }
    void TearDown() override { gGdi = kSystem; }

    GlWindow gl_{320, 240};
};

TEST_F(OverlayTest, EveryFrameGivesBackWhatItTakes) {
    for (int frame = 0; frame < 300; ++frame) draw_overlay();
    // Dozens of strings a frame, but only new ones (the time, each second) reach the
    // font engine.
    EXPECT_GT(gLedger.bitmaps_made, 15);
    EXPECT_LT(gLedger.bitmaps_made, 300);
    EXPECT_EQ(gLedger.bitmaps_made, gLedger.bitmaps_deleted);
    EXPECT_EQ(gLedger.memory_dcs_made, gLedger.memory_dcs_deleted);
    EXPECT_EQ(gLedger.dcs_taken, gLedger.dcs_given_back);
    EXPECT_EQ(gLedger.deleted_while_selected, 0);
    EXPECT_EQ(gLedger.fonts_made, 2);  // regular and bold, on the first frame only
    EXPECT_TRUE(gLedger.live_bitmaps.empty());
}

// The texts reach OpenGL as quads from one texture: afterwards the texture binding, the
// enables, the viewport and both matrices are as the frame left them before.
TEST_F(OverlayTest, TheTextPassLeavesOpenGLAsItFoundIt) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(10, 20, 200, 150);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, gScene.dSceneWidth, 0.0, gScene.dSceneHeight, -1250.0, 1250.0);
    glMatrixMode(GL_MODELVIEW);
    GLfloat projection[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    for (int frame = 0; frame < 3; ++frame) draw_overlay();

    GLint binding = 0, viewport[4] = {}, mode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(static_cast<GLuint>(binding), texture);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[3], 150);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(0, std::memcmp(projection, after, sizeof after));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Every string the frames drew from the atlas sits in its current generation; the ones
    // only measured (the column templates) or reaching past the viewport never went in.
    EXPECT_TRUE(glIsTexture(gScene.textAtlas.texture));
    int drawn = 0;
    for (const TextImage& image : gScene.aTextImages) {
        if (image.atlas_generation == 0) continue;
        EXPECT_EQ(image.atlas_generation, gScene.textAtlas.generation) << image.text;
        ++drawn;
    }
    EXPECT_GT(drawn, 5);
}

TEST_F(OverlayTest, AFailedBitmapKeepsTheLayoutAndIsTriedAgain) {
    select_text_face(make_text_face(16, 400));
    gLedger.fail_bitmaps = true;
    const PixelSize measured = text_extent("Lunar day 1");
    TextImage spare;
    begin_atlas_texts();
    paint_from_atlas(text_image("Lunar day 1", spare), 1.0, 1.0);  // draws nothing, fails nothing
    end_atlas_texts();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gLedger.fail_bitmaps = false;
    const PixelSize drawn = text_extent("Lunar day 1");
    EXPECT_EQ(measured.cx, drawn.cx);
    EXPECT_EQ(measured.cy, drawn.cy);
    EXPECT_EQ(gLedger.bitmaps_made, 1);  // the failure was not kept as the string's image
    EXPECT_EQ(gLedger.dcs_taken, gLedger.dcs_given_back);
}

TEST_F(OverlayTest, AKeptImageIsTheSameAsAFreshOne) {
    select_text_face(make_text_face(18, 600));
    TextImage spare;
    const std::vector<unsigned char> first = text_image("Sun: 05:30", spare).bits;
    text_image("Sun: 05:30", spare);
    EXPECT_EQ(gLedger.bitmaps_made, 1);  // kept
    gScene.aTextImages.clear();
    const std::vector<unsigned char> fresh = text_image("Sun: 05:30", spare).bits;
    EXPECT_EQ(gLedger.bitmaps_made, 2);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, fresh);
}

}  // namespace
