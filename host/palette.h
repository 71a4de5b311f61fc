// palette: the run's logical palette on displays with 256 colours or fewer.
#pragma once

#include <windows.h>

struct PaletteState;

// Realise the run's palette in the window: wParam non-zero realises it in the background.
// WM_USER itself, so in a dialog it shares its number with DM_GETDEFID.
constexpr UINT WM_HOST_REALIZE_PALETTE = WM_USER;

// A palette the system refuses ends the program.
PaletteState create_palette_state(HDC hdc, const PIXELFORMATDESCRIPTOR& pfd, BOOL bTakeOver);
HPALETTE build_palette(PaletteState* pps);
void realize_palette(PaletteState* pps, HWND hwnd, HDC hdc, BOOL bBackground);
// The stock palette back into the device context: before the GL context goes.
void unselect_palette(PaletteState* pps);
// Gives back what the run took of the system palette and colours, deletes the palette
// and empties the state; nothing to do when it holds none.
void delete_palette_state(PaletteState* pps);
// The run's palette handler for WM_ACTIVATE, WM_SYSCOLORCHANGE, WM_QUERYNEWPALETTE,
// WM_PALETTECHANGED and WM_HOST_REALIZE_PALETTE; 0 while the run has no palette.
LRESULT palette_message(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
