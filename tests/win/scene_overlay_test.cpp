// The overlay's text renderer on a real window and OpenGL context under Wine: every GDI
// object a frame takes is given back in the same frame, fonts are made once, a failed
// bitmap leaves the layout intact, and display list 1 stays the renderer's.
#include "gdi_calls.h"
#include "gl_window.h"
#include "scene_settings.h"
#include "scene_state.h"
#include "texts.h"

#include <gtest/gtest.h>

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
                kSystem.pfnSelectObject, counted_create_font};
        text_block = kEnglishBlock;
        init_scene_texts();
        gScene = SceneState{};  // full screen, text shown, no fonts or kept images yet
        gScene.dSceneWidth = kSceneWidth;
        gScene.dSceneHeight = scene_height_for(GetSystemMetrics(SM_CXSCREEN),
                                               GetSystemMetrics(SM_CYSCREEN));
        reserve_text_list();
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

TEST_F(OverlayTest, TextBecomesABitmapInListOne) {
    select_text_font(create_text_font(16, 400));
    const SIZE extent = render_text("Moon");
    EXPECT_GT(extent.cx, 10);
    EXPECT_GT(extent.cy, 8);
    EXPECT_TRUE(glIsList(1));
    // The name generator never hands out the renderer's list.
    const GLuint fresh = glGenLists(1);
    EXPECT_NE(fresh, 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayTest, AFailedBitmapKeepsTheLayoutAndIsTriedAgain) {
    select_text_font(create_text_font(16, 400));
    gLedger.fail_bitmaps = true;
    const SIZE measured = render_text("Lunar day 1");
    draw_text();  // an empty list draws nothing and fails nothing
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gLedger.fail_bitmaps = false;
    const SIZE drawn = render_text("Lunar day 1");
    EXPECT_EQ(measured.cx, drawn.cx);
    EXPECT_EQ(measured.cy, drawn.cy);
    EXPECT_EQ(gLedger.bitmaps_made, 1);  // the failure was not kept as the string's image
    EXPECT_EQ(gLedger.dcs_taken, gLedger.dcs_given_back);
}

TEST_F(OverlayTest, AKeptImageIsTheSameAsAFreshOne) {
    select_text_font(create_text_font(18, 600));
    std::vector<unsigned char> first(4096), second(4096);
    render_text("Sun: 05:30");
    glRasterPos2i(0, 0);
    draw_text();
    glReadPixels(0, 0, 64, 16, GL_RED, GL_UNSIGNED_BYTE, first.data());
    const int made = gLedger.bitmaps_made;
    glClear(GL_COLOR_BUFFER_BIT);
    render_text("Sun: 05:30");
    glRasterPos2i(0, 0);
    draw_text();
    glReadPixels(0, 0, 64, 16, GL_RED, GL_UNSIGNED_BYTE, second.data());
    EXPECT_EQ(gLedger.bitmaps_made, made);
    EXPECT_EQ(first, second);
}

}  // namespace
