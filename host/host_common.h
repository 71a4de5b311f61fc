// The run's state that the host's Win32 files share: the run, its window, its palette,
// and the assertion that ends the program. Each file declares what it offers the others
// in a header of its own name. The files make up the host's modules, whose names the
// assertion texts report ("Assertion failed: EXPR, module NAME"):
//   glscrnsv  run_modes     entry, run modes, run start and end, the scene's questions
//             gl_context    the scene's hooks, pixel format, OpenGL context, viewport
//   sswindow  window_objects  the window object, the window map, the main window
//   sswproc   window_procs    window procedures, the frame, close rules, password
//             config_dialog_host  the configuration run's dialog procedure
//   palette   palette       the logical palette of displays with 256 colours or fewer
//   displays  displays      the monitors, the scene's viewport and the primary's DPI
// The portable rules they feed (host_rules, display_rules, palette_rules) include none of
// these headers.
#pragma once

#include <windows.h>

#include "display_rules.h"
#include "host_rules.h"
#include "palette_rules.h"
#include "run_mode.h"
#include "scene_host.h"

// Ends the program with the failed expression and the module that checked it.
[[noreturn]] void host_assert_failed(const char* pszExpression, const char* pszModule);
#define HOST_ASSERT(expr) ((expr) ? (void)0 : host_assert_failed(#expr, HOST_MODULE))

// Exit code of a run that ended through a failed assertion (as the C runtime's abort).
constexpr int kAssertExitCode = 3;

// The logical palette of a display with 256 colours or fewer.
struct PaletteState;
typedef LRESULT (*PaletteHandler)(PaletteState* pps, HWND hwnd, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam);

struct PaletteState {
    HPALETTE hPal;
    BOOL bSystemPalette;   // uses the whole system palette, the reserved colours included
    BOOL bTakeOver;        // the full-screen run's strategy; else shared with the desktop
    BOOL bFlushPending;    // flush the system palette before the next realisation
    BOOL bSysColorsTaken;  // the system colours are black and white for us
    UINT uSavedUse;        // the system palette use found at creation
    PaletteFormat format;
    PaletteHandler pfnHandler;
    HWND hwnd;             // where the palette was realised last
    HDC hdc;
    int nEntries;
    COLORREF acrSaved[gNumStaticColors];  // the system colours to give back
};

// The run's one window: its device context, its OpenGL context and the scene's hooks.
struct SaverWindow {
    HWND hwnd;
    BOOL bOwnsWindow;         // false for the configuration dialog, which the system owns
    HDC hdc;
    HGLRC hglrc;
    int iWidth, iHeight;      // client size
    BOOL bDoubleBuffered;
    unsigned uRequest;        // the pixel-format request, kRequest* bits
    InitHook pfnInit;
    FrameHook pfnFrame;
};

struct HostContext {
    SaverWindow* psswTop;
    SaverWindow* psswGL;
    BOOL bAppActive;
    RunMode mode;
    PaletteState palette;     // hPal null while the run has none
    SceneContext* pssc;
    unsigned uRequest;        // the surface the scene asked for, kRequest* bits
    WindowMap map;
    HBRUSH hbrBackground;
    BOOL bDisplayModeChanged;
    HWND hwndParam;           // Preview: the parent window
    MonitorLayout layout;     // FullScreen: every monitor, and the primary inside the window
};

// The run's state while a run function runs, else null.
extern HostContext* gpHost;
extern HINSTANCE ghInstance;
// Decided once at entry; the password handling and the a switch depend on it.
extern BOOL gbWin95;
