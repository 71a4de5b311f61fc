// What the host's Win32 files share: the run state, the run's window and the functions
// each file offers the others. The files make up the host's modules, whose names the
// assertion texts report ("Assertion failed: EXPR, module NAME"):
//   glscrnsv  run_modes.cpp   entry, run modes, run start and end, the scene's questions
//             gl_context.cpp  the scene's hooks, pixel format, OpenGL context, viewport
//   sswindow  window_objects.cpp  the window object, the window map, the main window
//   sswproc   window_procs.cpp    window procedures, the frame, close rules, password
//             config_dialog_host.cpp  the configuration run's dialog procedure
//   palette   palette.cpp     the logical palette of displays with 256 colours or fewer
//   displays  displays.cpp    the monitors, the scene's viewport and the primary's DPI
// The portable rules they feed (host_rules, display_rules, palette_rules) include none of
// this.
#pragma once

#include <windows.h>

#include "display_rules.h"
#include "host.h"
#include "host_rules.h"
#include "host_win32.h"
#include "palette_rules.h"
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

// Window messages private to the host.
// Realise the run's palette in the window: wParam non-zero realises it in the background.
// WM_USER itself, so in a dialog it shares its number with DM_GETDEFID.
constexpr UINT WM_HOST_REALIZE_PALETTE = WM_USER;
constexpr UINT WM_HOST_MAKE_CONTEXT = WM_USER + 1;
constexpr UINT WM_HOST_START_TIMER = WM_USER + 2;
constexpr UINT WM_HOST_RESTORE_DISPLAY = WM_USER + 3;
constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFramePeriodMs = 32;

// ---- glscrnsv: run_modes.cpp, gl_context.cpp
int run_saver(RunMode mode, HWND hwndParam);
int run_configuration(HWND hwndParent);
int change_password(const char* pszRest);
// Chooses and sets the pixel format, makes the context current; null on failure.
HGLRC make_gl_context(SaverWindow* pssw);
void present_frame(SaverWindow* pssw);
int choose_pixel_format(HDC hdc, unsigned uRequest);
BOOL set_pixel_format(HDC hdc, unsigned uRequest, PIXELFORMATDESCRIPTOR* ppfd);
// Makes the context and runs the init hook; false when the window must close.
BOOL start_gl(SaverWindow* pssw);
void set_viewport(SaverWindow* pssw);
// Restores the display mode if the run changed it.
void restore_display_mode();

// ---- sswproc: config_dialog_host.cpp
// Runs the configuration dialog (IDD_CONFIG) modally; 1 after OK, 2 after Cancel.
int show_configuration_dialog(HWND hwndParent);

// ---- sswindow: window_objects.cpp
enum class CreateResult { Created, AlreadyRunning, Failed };
CreateResult create_main_window();
SaverWindow* new_window_object(int iWidth, int iHeight);
void delete_window_object(SaverWindow* pssw);
SaverWindow* find_window_object(HWND hwnd);

// ---- palette: palette.cpp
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

// ---- displays: displays.cpp
// The monitors as the system reports them; one monitor of the screen's size if it cannot.
MonitorLayout read_monitor_layout();
// Where the scene draws in the window: the primary monitor's part of the full-screen
// window, else the whole client area.
Viewport scene_viewport(const SaverWindow* pssw);

// ---- sswproc: window_procs.cpp
LRESULT CALLBACK saver_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK windowed_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT object_proc(SaverWindow* pssw, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT close_rules(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// One frame of the scene, presented when the scene drew it.
void run_frame(SaverWindow* pssw);
// Starts the procedures' state of a run afresh (first paint, timer, closing, input method).
void reset_window_procs(BOOL bNoCloseOnInput);
void setup_password_check();
void release_password_check();
void set_saver_running(BOOL bOn);
BOOL verify_password(HWND hwnd);
void hide_cursor();
