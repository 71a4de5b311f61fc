// The GDI calls that make and free objects, the host's (window DCs, palettes) and the
// scene's text renderer's (memory DCs, bitmaps, fonts), reached through one table so that a
// test can count what every frame takes and gives back (Wine reports no GDI object counts,
// and a handle lost per string would end a night's run).
#pragma once

#include <windows.h>

struct GdiCalls {
    HDC(WINAPI* pfnGetDC)(HWND);
    int(WINAPI* pfnReleaseDC)(HWND, HDC);
    HDC(WINAPI* pfnCreateCompatibleDC)(HDC);
    BOOL(WINAPI* pfnDeleteDC)(HDC);
    HBITMAP(WINAPI* pfnCreateBitmap)(int, int, UINT, UINT, const void*);
    BOOL(WINAPI* pfnDeleteObject)(HGDIOBJ);
    HGDIOBJ(WINAPI* pfnSelectObject)(HDC, HGDIOBJ);
    HFONT(WINAPI* pfnCreateFontA)(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD,
                                  DWORD, DWORD, DWORD, LPCSTR);
    HPALETTE(WINAPI* pfnCreatePalette)(const LOGPALETTE*);
};

extern GdiCalls gGdi;  // the system's functions unless a test puts its own in
