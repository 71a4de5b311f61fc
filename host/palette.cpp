// The logical palette of displays with 256 colours or fewer: built from the pixel format,
// realised while the saver runs, answered on the palette messages, and given back with
// the system palette and the system colours at the end. The full-screen run takes the
// system palette over; the preview and windowed runs share it with the desktop.
#include "palette.h"

#include <cstddef>
#include <cstring>

#include "gdi_calls.h"
#include "host_common.h"
#include "window_objects.h"

// Names this module in the assertion failures raised in place_stock_colours.
#define HOST_MODULE "palette"

// These checks let PaletteColour arrays and the system's entries be copied into each other byte
// for byte with memcpy below.
static_assert(sizeof(PaletteColour) == sizeof(PALETTEENTRY) &&
                  offsetof(PALETTEENTRY, peRed) == offsetof(PaletteColour, peRed) &&
                  offsetof(PALETTEENTRY, peFlags) == offsetof(PaletteColour, peFlags),
              "the portable palette entry must be the system's");
static_assert(kPcReserved == PC_RESERVED && kPcNoCollapse == PC_NOCOLLAPSE,
              "the portable palette flags must be the system's");
// The loops below use 0 to gNumStaticColors-1 directly as system colour numbers.
static_assert(COLOR_INFOBK == gNumStaticColors - 1, "the system colours are elements 0 to 24");

namespace {

constexpr WORD kPaletteVersion = 0x300;

// Laid out as LOGPALETTE but with room for every entry, so it can be handed over by a cast without
// a heap allocation.
struct LogicalPalette {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY aEntries[kMaxPaletteEntries];
};

HPALETTE create_logical_palette(const PaletteColour* aEntries, int nEntries) {
    // nEntries must not exceed kMaxPaletteEntries; the unused tail stays zeroed by the {}
    // initialiser.
    LogicalPalette lp = {kPaletteVersion, static_cast<WORD>(nEntries), {}};
    std::memcpy(lp.aEntries, aEntries, sizeof(PALETTEENTRY) * static_cast<std::size_t>(nEntries));
    // Null when the system refuses the palette; create_palette_state asserts on that.
    return gGdi.pfnCreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
}

// Posted to every top-level window, so the call returns without waiting for any of them to
// repaint.
void post_sys_color_change() { PostMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0); }

void set_sys_colors(const COLORREF* acr) {
    INT aiElements[gNumStaticColors];
    // Element i is system colour i, so acr must hold all gNumStaticColors colours in that order.
    for (int i = 0; i < gNumStaticColors; ++i) aiElements[i] = i;
    SetSysColors(gNumStaticColors, aiElements, acr);
}

// The reserved colours of the stock palette into their places of a 3-3-2 cube.
void place_stock_colours(PaletteColour* aEntries) {
    const HPALETTE hpalStock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HOST_ASSERT(hpalStock != 0);
    // With a null buffer the call returns the palette's size; the placement relies on the stock
    // palette holding exactly 20 entries.
    HOST_ASSERT(GetPaletteEntries(hpalStock, 0, 0, 0) == 20);
    PALETTEENTRY apeStock[kReservedColours];
    GetPaletteEntries(hpalStock, 0, kReservedColours, apeStock);
    PaletteColour aReserved[kReservedColours];
    std::memcpy(aReserved, apeStock, sizeof aReserved);
    int aiPlaces[kReservedColours];
    // Only Placed leaves aEntries rewritten with the reserved colours; either failure goes to
    // host_assert_failed with this module's name.
    switch (place_reserved_colours(aEntries, aReserved, aiPlaces)) {
    case PlaceResult::Placed:
        break;
    case PlaceResult::ExactEntryTaken:
        host_assert_failed("place_reserved_colours != PlaceResult::ExactEntryTaken", HOST_MODULE);
    case PlaceResult::NoFreeEntry:
        host_assert_failed("place_reserved_colours != PlaceResult::NoFreeEntry", HOST_MODULE);
    }
}

// "Control Panel\Colors" over the saved colours; a missing or unreadable value leaves its
// colour as it was.
void read_registry_colours(COLORREF* acr, int nColors) {
    HOST_ASSERT(nColors <= gNumStaticColors);
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, KEY_READ, &hkey) !=
        ERROR_SUCCESS)
        return;
    for (int i = 0; i < nColors; ++i) {
        char sz[kColourTextSize];
        // cb goes in as the buffer size and comes back as the bytes stored, which
        // parse_colour_text needs because the text may lack its terminating zero.
        DWORD cb = sizeof sz;
        DWORD dwType = 0;
        if (RegQueryValueExA(hkey, kSysColourNames[i], nullptr, &dwType,
                             reinterpret_cast<BYTE*>(sz), &cb) != ERROR_SUCCESS ||
            dwType != REG_SZ)
            continue;
        std::uint32_t uColour = 0;
        if (parse_colour_text(sz, cb, &uColour)) acr[i] = uColour;
    }
    RegCloseKey(hkey);
}

// The system colours become black and white, so that all 256 entries are ours.
BOOL take_system_colours(PaletteState* pps, HDC hdc) {
    // A second take keeps the colours saved by the first, so the black and white set then are
    // never saved as the user's colours.
    if (pps->bSysColorsTaken) return TRUE;
    // The call returns the previous use; anything but SYSPAL_STATIC means the switch failed or the
    // statics were already gone, and FALSE makes realize_palette realise in the background.
    if (SetSystemPaletteUse(hdc, SYSPAL_NOSTATIC) != SYSPAL_STATIC) return FALSE;
    // All of them: every one of them is set back.
    for (int i = 0; i < gNumStaticColors; ++i) pps->acrSaved[i] = GetSysColor(i);
    pps->bSysColorsTaken = TRUE;
    COLORREF acrBlackWhite[gNumStaticColors];
    for (int i = 0; i < gNumStaticColors; ++i) acrBlackWhite[i] = kBlackWhiteSysColours[i];
    set_sys_colors(acrBlackWhite);
    post_sys_color_change();
    return TRUE;
}

void give_back_system_colours(PaletteState* pps, HDC hdc) {
    if (!pps->bSysColorsTaken) return;
    // The colours are read again from the user's settings over the saved ones, so a change made
    // there while the saver ran wins; unreadable values keep the saved colour.
    read_registry_colours(pps->acrSaved, gNumStaticColors);
    pps->bSysColorsTaken = FALSE;
    SetSystemPaletteUse(hdc, SYSPAL_STATIC);
    set_sys_colors(pps->acrSaved);
    post_sys_color_change();
}

// 256 black reserved entries realised once push every other program's colours out.
void flush_system_palette(HDC hdc) {
    PaletteColour aBlack[kMaxPaletteEntries];
    for (PaletteColour& pe : aBlack) pe = {0, 0, 0, kPcReserved | kPcNoCollapse};
    const HPALETTE hpalFlush = create_logical_palette(aBlack, kMaxPaletteEntries);
    // Without the palette nothing is flushed and the run goes on with the system palette as it is.
    if (hpalFlush == nullptr) return;
    // Realised in the foreground so it reaches the system palette, then deselected and deleted at
    // once: only its effect on the system palette is wanted.
    const HPALETTE hpalOld = SelectPalette(hdc, hpalFlush, FALSE);
    RealizePalette(hdc);
    SelectPalette(hdc, hpalOld, FALSE);
    gGdi.pfnDeleteObject(hpalFlush);
}

void rebuild_palette(PaletteState* pps) {
    const HPALETTE hpalNew = build_palette(pps);
    // A refused palette leaves the current one in place.
    if (hpalNew == nullptr) return;
    // The old palette may still be selected, and a selected palette cannot be deleted.
    if (pps->hdc != nullptr) SelectPalette(pps->hdc, hpalNew, TRUE);
    gGdi.pfnDeleteObject(pps->hPal);
    pps->hPal = hpalNew;
    // The next shared realisation flushes the system palette first when the palette is full.
    pps->bFlushPending = TRUE;
}

LRESULT take_over_handler(PaletteState* pps, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
    const SaverWindow* pssw = find_window_object(hwnd);
    switch (uMsg) {
    case WM_ACTIVATE: {
        // The window's own context if it has one, otherwise the context last realised into.
        const HDC hdc = pssw != nullptr && pssw->hdc != nullptr ? pssw->hdc : pps->hdc;
        // Activation takes the static colours away; deactivation restores the use saved at
        // creation, when one was saved. Either way the palette is then realised again.
        if (wParam != 0)
            SetSystemPaletteUse(hdc, SYSPAL_NOSTATIC);
        else if (pps->uSavedUse != 0)
            SetSystemPaletteUse(hdc, pps->uSavedUse);
        SendMessageA(hwnd, WM_HOST_REALIZE_PALETTE, wParam, 0);
        return 0;
    }
    case WM_HOST_REALIZE_PALETTE:
        if (pssw != nullptr && pssw->hdc != nullptr) {
            // Unrealising first makes the realisation map every entry again instead of reusing the
            // previous mapping.
            UnrealizeObject(pps->hPal);
            RealizePalette(pssw->hdc);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT shared_handler(PaletteState* pps, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
    // Without a host the app counts as inactive, so realisations fall back to the background.
    const BOOL bAppActive = gpHost != nullptr && gpHost->bAppActive;
    switch (uMsg) {
    case WM_SYSCOLORCHANGE:
        rebuild_palette(pps);
        // wParam 0 realises in front, which happens only while the app is active.
        SendMessageA(hwnd, WM_HOST_REALIZE_PALETTE, bAppActive ? 0 : 1, 0);
        return 0;
    case WM_ACTIVATE:
        SendMessageA(hwnd, WM_HOST_REALIZE_PALETTE, bAppActive ? 0 : 1, 0);
        return 0;
    case WM_QUERYNEWPALETTE:
        // Outside preview runs the message is answered with 1 and nothing is realised.
        if (gpHost == nullptr || gpHost->mode != RunPreview) return 1;
        SendMessageA(hwnd, WM_HOST_REALIZE_PALETTE, bAppActive ? 0 : 1, 0);
        return 0;
    case WM_PALETTECHANGED:
        // A change this window caused is ignored, so its own realisation cannot set off another;
        // an active app keeps its foreground palette.
        if (reinterpret_cast<HWND>(wParam) != hwnd && !bAppActive)
            SendMessageA(hwnd, WM_HOST_REALIZE_PALETTE, 1, 0);
        return 0;
    case WM_HOST_REALIZE_PALETTE: {
        // Only the window that carries the context draws with the palette.
        const SaverWindow* pssw = find_window_object(hwnd);
        if (pssw != nullptr && pssw->hdc != nullptr && pssw->hglrc != nullptr)
            realize_palette(pps, hwnd, pssw->hdc, wParam != 0);
        return 0;
    }
    default:
        return 0;
    }
}

}  // namespace

HPALETTE build_palette(PaletteState* pps) {
    const PaletteFormat& fmt = pps->format;
    HOST_ASSERT(format_components_valid(fmt));
    const int nEntries = palette_entry_count(fmt);
    // Formats above 8 bits, or below 1, get no palette (null).
    if (nEntries == 0) return nullptr;

    PaletteColour aEntries[kMaxPaletteEntries];
    fill_colour_cube(fmt, pps->bSystemPalette != FALSE, aEntries);
    // Only a full 3-3-2 palette shared with the desktop gets the stock colours placed in it.
    if (nEntries == kMaxPaletteEntries && !pps->bSystemPalette && is_332_format(fmt))
        place_stock_colours(aEntries);
    return create_logical_palette(aEntries, nEntries);
}

PaletteState create_palette_state(HDC hdc, const PIXELFORMATDESCRIPTOR& pfd, BOOL bTakeOver) {
    PaletteState ps = {};
    ps.format = {pfd.cColorBits,  pfd.cRedBits,  pfd.cRedShift, pfd.cGreenBits,
                 pfd.cGreenShift, pfd.cBlueBits, pfd.cBlueShift};
    ps.hdc = hdc;
    ps.bTakeOver = bTakeOver;
    // Taking over implies the system palette; a shared run uses it only when the format asks for
    // it.
    ps.bSystemPalette = bTakeOver || (pfd.dwFlags & PFD_NEED_SYSTEM_PALETTE) != 0;
    // Only a shared run starts with a flush pending; the take-over path never flushes.
    ps.bFlushPending = !bTakeOver;
    // Saved before anything changes it, for deactivation and delete_palette_state to restore.
    if (ps.bSystemPalette) ps.uSavedUse = GetSystemPaletteUse(hdc);
    ps.nEntries = palette_entry_count(ps.format);
    const HPALETTE hPal = build_palette(&ps);
    HOST_ASSERT(hPal);
    ps.hPal = hPal;
    ps.pfnHandler = bTakeOver ? take_over_handler : shared_handler;
    return ps;
}

void realize_palette(PaletteState* pps, HWND hwnd, HDC hdc, BOOL bBackground) {
    // Remembered so rebuild_palette and unselect_palette act on the window and context last
    // realised into.
    pps->hwnd = hwnd;
    pps->hdc = hdc;
    if (pps->bTakeOver) {
        SetSystemPaletteUse(hdc, SYSPAL_NOSTATIC);
        SelectPalette(hdc, pps->hPal, bBackground);
        RealizePalette(hdc);
        return;
    }
    // Flushed once, and only for a palette with every entry in use.
    if (pps->bFlushPending && pps->nEntries == kMaxPaletteEntries) {
        flush_system_palette(hdc);
        pps->bFlushPending = FALSE;
    }
    // A palette that shares the system palette normally is always realised in front.
    if (!pps->bSystemPalette) {
        SelectPalette(hdc, pps->hPal, FALSE);
        RealizePalette(hdc);
        return;
    }
    // In the background the desktop's colours come back; in front they go, if they can.
    BOOL bInFront = FALSE;
    if (bBackground)
        give_back_system_colours(pps, hdc);
    else
        bInFront = take_system_colours(pps, hdc);
    UnrealizeObject(pps->hPal);
    // Front or back follows whether the static colours were really taken: when take_system_colours
    // fails, the palette is still realised, as a background one.
    SelectPalette(hdc, pps->hPal, !bInFront);
    RealizePalette(hdc);
}

void unselect_palette(PaletteState* pps) {
    // Only when both a palette and a context were recorded; the stock palette goes in as
    // background.
    if (pps->hPal != nullptr && pps->hdc != nullptr)
        SelectPalette(pps->hdc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
}

void delete_palette_state(PaletteState* pps) {
    if (pps->hPal == nullptr) return;
    // The window's device context may be gone: the system palette belongs to the screen.
    const HDC hdcScreen = gGdi.pfnGetDC(nullptr);
    // give_back_system_colours sets the use to static; the saved use then overrides that, and the
    // broadcast follows even when the colours were never taken.
    give_back_system_colours(pps, hdcScreen);
    if (pps->bSystemPalette) {
        if (pps->uSavedUse != 0) SetSystemPaletteUse(hdcScreen, pps->uSavedUse);
        post_sys_color_change();
    }
    gGdi.pfnReleaseDC(nullptr, hdcScreen);
    // Deleted last; emptying the state then makes a second call return at once, since hPal is
    // null.
    gGdi.pfnDeleteObject(pps->hPal);
    *pps = PaletteState{};
}

LRESULT palette_message(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (gpHost == nullptr || gpHost->palette.hPal == nullptr) return 0;
    PaletteState* pps = &gpHost->palette;
    // The handler fixed at creation decides between take-over and shared behaviour.
    return pps->pfnHandler(pps, hwnd, uMsg, wParam, lParam);
}
