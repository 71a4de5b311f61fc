// The palette of a 256-colour display, driven directly on a palettized screen (there is no
// OpenGL pixel format there, so the format is described by hand as a 3-3-2 one): what the
// logical palette holds, what each strategy does to the system palette and the system
// colours, and that everything taken is given back.
#include "gl_window.h"
#include "host_common.h"
#include "palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kColorsKey[] = "Control Panel\\Colors";

PIXELFORMATDESCRIPTOR format_332(DWORD dwExtraFlags) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE |
                  dwExtraFlags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 8;
    pfd.cRedBits = 3;
    pfd.cRedShift = 0;
    pfd.cGreenBits = 3;
    pfd.cGreenShift = 3;
    pfd.cBlueBits = 2;
    pfd.cBlueShift = 6;
    return pfd;
}

struct SysColours {
    COLORREF acr[gNumStaticColors];
    static SysColours now() {
        SysColours c;
        for (int i = 0; i < gNumStaticColors; ++i) c.acr[i] = GetSysColor(i) & 0xFFFFFF;
        return c;
    }
    bool operator==(const SysColours& o) const { return std::memcmp(acr, o.acr, sizeof acr) == 0; }
    bool black_and_white() const {
        for (int i = 0; i < gNumStaticColors; ++i)
            if (acr[i] != (kBlackWhiteSysColours[i] & 0xFFFFFF)) return false;
        return true;
    }
};

UINT palette_use() {
    const HDC hdc = GetDC(nullptr);
    const UINT uUse = GetSystemPaletteUse(hdc);
    ReleaseDC(nullptr, hdc);
    return uUse;
}

void set_registry_colour(const char* pszName, const char* pszText) {
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kColorsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &hkey, nullptr),
              ERROR_SUCCESS);
    if (pszText != nullptr)
        RegSetValueExA(hkey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText),
                       static_cast<DWORD>(std::strlen(pszText) + 1));
    else
        RegDeleteValueA(hkey, pszName);
    RegCloseKey(hkey);
}

LRESULT CALLBACK palette_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_ACTIVATE:
    case WM_SYSCOLORCHANGE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_HOST_REALIZE_PALETTE:
        return palette_message(hwnd, uMsg, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, uMsg, wParam, lParam);
    }
}

// Points gpHost at a test's run for as long as it lives, so that a failed assertion cannot
// leave it dangling for the next test.
class ScopedHost {
public:
    explicit ScopedHost(HostContext* host) { gpHost = host; }
    ~ScopedHost() { gpHost = nullptr; }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;
};

class Palette : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = create_test_window("CorvellePaletteTest", palette_window_proc, 200, 150);
        ASSERT_NE(hwnd, nullptr);
        hdc = GetDC(hwnd);
        ASSERT_TRUE(GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) << "needs a 256-colour display";
        ASSERT_EQ(GetDeviceCaps(hdc, SIZEPALETTE), 256);
        ASSERT_EQ(GetDeviceCaps(hdc, NUMRESERVED), 20);
        before = SysColours::now();
        ASSERT_FALSE(before.black_and_white());
        ASSERT_EQ(palette_use(), static_cast<UINT>(SYSPAL_STATIC));
    }
    void TearDown() override {
        // The registry as the prefix had it, and the colours the case read from it.
        for (const TouchedColour& touched : touched_) {
            const COLORREF cr = before.acr[touched.iElement];
            char sz[32];
            std::snprintf(sz, sizeof sz, "%d %d %d", GetRValue(cr), GetGValue(cr), GetBValue(cr));
            set_registry_colour(touched.pszName, sz);
            SetSysColors(1, &touched.iElement, &cr);
        }
        // What every case must leave: the desktop as it found it.
        EXPECT_TRUE(SysColours::now() == before) << "system colours not given back";
        EXPECT_EQ(palette_use(), static_cast<UINT>(SYSPAL_STATIC));
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
    }

    // The cycle of a run: made with the context, realised in front, deleted at the end.
    void delete_as_the_run_does(PaletteState* pps) {
        unselect_palette(pps);
        delete_palette_state(pps);
    }

    // Changes the registry's colour for element iElement (null text: removes it) until
    // the case ends.
    void set_colour_for_case(const char* pszName, INT iElement, const char* pszText) {
        touched_.push_back({pszName, iElement});
        set_registry_colour(pszName, pszText);
    }

    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    SysColours before = {};

private:
    struct TouchedColour {
        const char* pszName;
        INT iElement;
    };
    std::vector<TouchedColour> touched_;
};

TEST_F(Palette, SharedThreeThreeTwoKeepsTheReservedColoursAndTheSystemColours) {
    PaletteState ps = create_palette_state(hdc, format_332(0), FALSE);
    EXPECT_FALSE(ps.bSystemPalette);
    EXPECT_TRUE(ps.bFlushPending);
    EXPECT_EQ(ps.nEntries, 256);

    PALETTEENTRY ape[256] = {};
    ASSERT_EQ(GetPaletteEntries(ps.hPal, 0, 256, ape), 256u);
    PALETTEENTRY apeStock[20] = {};
    ASSERT_EQ(
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, apeStock),
        20u);
    int nReserved = 0;
    for (const PALETTEENTRY& pe : ape) nReserved += pe.peFlags == 0;
    EXPECT_EQ(nReserved, 20);
    for (const PALETTEENTRY& stock : apeStock) {
        bool bFound = false;
        for (const PALETTEENTRY& pe : ape)
            bFound |= pe.peFlags == 0 && pe.peRed == stock.peRed && pe.peGreen == stock.peGreen &&
                      pe.peBlue == stock.peBlue;
        EXPECT_TRUE(bFound) << int{stock.peRed} << "," << int{stock.peGreen} << ","
                            << int{stock.peBlue};
    }

    realize_palette(&ps, hwnd, hdc, FALSE);
    EXPECT_FALSE(ps.bFlushPending);
    EXPECT_FALSE(ps.bSysColorsTaken);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PAL), ps.hPal);
    EXPECT_TRUE(SysColours::now() == before);
    delete_as_the_run_does(&ps);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
}

TEST_F(Palette, SharedWholeSystemPaletteTakesTheColoursAndGivesThemBackAtTheEnd) {
    PaletteState ps = create_palette_state(hdc, format_332(PFD_NEED_SYSTEM_PALETTE), FALSE);
    EXPECT_TRUE(ps.bSystemPalette);
    PALETTEENTRY ape[256] = {};
    ASSERT_EQ(GetPaletteEntries(ps.hPal, 0, 256, ape), 256u);
    EXPECT_EQ(ape[0].peFlags, 0);
    EXPECT_EQ(ape[255].peFlags, 0);
    EXPECT_EQ(ape[1].peFlags, PC_NOCOLLAPSE);

    realize_palette(&ps, hwnd, hdc, FALSE);
    EXPECT_TRUE(ps.bSysColorsTaken);
    EXPECT_TRUE(SysColours::now().black_and_white());
    EXPECT_EQ(palette_use(), static_cast<UINT>(SYSPAL_NOSTATIC));

    // Sent to the background: the desktop gets its colours back; in front again: taken.
    realize_palette(&ps, hwnd, hdc, TRUE);
    EXPECT_FALSE(ps.bSysColorsTaken);
    EXPECT_TRUE(SysColours::now() == before);
    EXPECT_EQ(palette_use(), static_cast<UINT>(SYSPAL_STATIC));
    realize_palette(&ps, hwnd, hdc, FALSE);
    EXPECT_TRUE(SysColours::now().black_and_white());

    // A preview or windowed run ends while in front: nothing may stay black and white.
    delete_as_the_run_does(&ps);
}

TEST_F(Palette, TakeOverOwnsThePaletteWhileRunningAndLeavesTheColoursAlone) {
    PaletteState ps = create_palette_state(hdc, format_332(0), TRUE);
    EXPECT_TRUE(ps.bSystemPalette);
    EXPECT_FALSE(ps.bFlushPending);
    EXPECT_EQ(ps.uSavedUse, static_cast<UINT>(SYSPAL_STATIC));
    realize_palette(&ps, hwnd, hdc, FALSE);
    EXPECT_EQ(palette_use(), static_cast<UINT>(SYSPAL_NOSTATIC));
    EXPECT_FALSE(ps.bSysColorsTaken);
    EXPECT_TRUE(SysColours::now() == before);
    delete_as_the_run_does(&ps);
}

TEST_F(Palette, GivenBackFromTheRegistryWhereItHasThemElseAsTheyWere) {
    // The tooltip background (element 24) is missing from the registry: it must come back
    // as it was, so all 25 are saved. The window colour comes from the registry text; a
    // text too long for the 64 bytes read leaves its colour as it was.
    char szLong[100];
    std::memset(szLong, ' ', sizeof szLong - 1);
    std::memcpy(szLong + sizeof szLong - 6, "9 9 9", 6);
    const COLORREF crWindowText = GetSysColor(COLOR_WINDOWTEXT);
    set_colour_for_case("InfoWindow", COLOR_INFOBK, nullptr);
    set_colour_for_case("Window", COLOR_WINDOW, "1 2 3");
    set_colour_for_case("WindowText", COLOR_WINDOWTEXT, szLong);

    PaletteState ps = create_palette_state(hdc, format_332(PFD_NEED_SYSTEM_PALETTE), FALSE);
    realize_palette(&ps, hwnd, hdc, FALSE);
    ASSERT_TRUE(SysColours::now().black_and_white());
    delete_as_the_run_does(&ps);

    EXPECT_EQ(GetSysColor(COLOR_WINDOW) & 0xFFFFFF, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), crWindowText);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK) & 0xFFFFFF, before.acr[COLOR_INFOBK]);
}

TEST_F(Palette, HandlerRebuildsOnColourChangesAndStepsBackForOtherPrograms) {
    HostContext host = {};
    map_clear(host.map);
    host.mode = RunWindowed;
    host.bAppActive = TRUE;
    // The run's window once its context exists: only then does a palette message realise
    // the palette. This display has no OpenGL pixel format, and the handler only asks
    // whether the context exists, so a handle stands for it.
    SaverWindow sw = {};
    sw.hwnd = hwnd;
    sw.hdc = hdc;
    sw.hglrc = reinterpret_cast<HGLRC>(static_cast<std::uintptr_t>(1));
    ASSERT_TRUE(map_add(host.map, hwnd, &sw));
    const ScopedHost scoped(&host);

    EXPECT_EQ(SendMessageA(hwnd, WM_PALETTECHANGED, 0, 0), 0) << "no palette: 0";
    host.palette = create_palette_state(hdc, format_332(PFD_NEED_SYSTEM_PALETTE), FALSE);
    realize_palette(&host.palette, hwnd, hdc, FALSE);
    ASSERT_TRUE(host.palette.bSysColorsTaken);

    const HPALETTE hpalOld = host.palette.hPal;
    SendMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_NE(host.palette.hPal, hpalOld);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PAL), host.palette.hPal);
    EXPECT_TRUE(host.palette.bSysColorsTaken) << "still in front";
    EXPECT_EQ(SendMessageA(hwnd, WM_QUERYNEWPALETTE, 0, 0), 1);

    // Another program realised its palette while we are inactive: step back.
    host.bAppActive = FALSE;
    SendMessageA(hwnd, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0);
    EXPECT_FALSE(host.palette.bSysColorsTaken);
    EXPECT_TRUE(SysColours::now() == before);

    unselect_palette(&host.palette);
    delete_palette_state(&host.palette);
    EXPECT_EQ(host.palette.hPal, nullptr) << "the state is empty again";
}

}  // namespace
