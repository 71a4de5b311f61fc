// What the host's three modules share: the run state, the window objects and the
// procedures that pass messages along the chain of a saver window.
//   glscrnsv  entry, run modes, run start, hooks, pixel format and GL context
//   sswindow  window objects, the window map, the main window
//   sswproc   window procedures, frame walk, input filter, close rules, password
#pragma once

#include <windows.h>

#include "host.h"
#include "host_rules.h"
#include "host_win32.h"
#include "scene_host.h"

// Ends the program with the failed expression and the module that checked it.
[[noreturn]] void host_assert_failed(const char* pszExpression, const char* pszModule);
#define HOST_ASSERT(expr) ((expr) ? (void)0 : host_assert_failed(#expr, HOST_MODULE))

// Exit code of a run that ended through a failed assertion (as the C runtime's abort).
constexpr int kAssertExitCode = 3;

// Palette state of displays with 256 colours or fewer; no such display is supported
// yet, so the run never has one and every palette message answers 0.
struct PaletteState;

// The surface the scene asked for, shared by the run's window objects.
struct GlConfig {
    unsigned uRequest;        // kRequest* bits
    HGLRC hglrcShared;        // a context to share instead of making one (never here)
    OffscreenInfo* posi;      // the scene's off-screen wish, or null
};

struct SaverWindow {
    DWORD dwFlags;            // kWindowSharedContext
    HWND hwnd;
    BOOL bOwnsWindow;
    int iSubWindow;           // children without a window of their own yet
    BOOL bClearBackground;
    SaverWindow* psswParent;
    SaverWindow* psswNext;    // siblings in creation order
    SaverWindow* psswChild;
    HDC hdc;
    HGLRC hglrc;
    int iWidth, iHeight;      // client size
    int x, y;                 // inside the parent (subwindows)
    BOOL bDoubleBuffered;
    unsigned uRequest;        // this window's pixel-format request
    InitHook pfnInit;
    FrameHook pfnFrame;
    HWND hwndUser;            // handed to every hook; the window itself once the context exists
    WNDPROC pfnWndProc;
    GlConfig* pgl;
};

constexpr DWORD kWindowSharedContext = 1;  // the context came from outside: not ours to delete

struct HostContext {
    SaverWindow* psswTop;
    SaverWindow* psswGL;
    BOOL bAppActive;
    RunMode mode;
    PaletteState* pPalette;
    SceneContext* pssc;
    GlConfig gl;
    WindowMap map;
    HBRUSH hbrBackground;
    BOOL bDisplayModeChanged;
    HWND hwndParam;           // Preview: the parent window
    const char* pszParam;     // Windowed: the rest of the command line (unused)
};

// The run's state while a run function runs, else null.
extern HostContext* gpHost;
extern HINSTANCE ghInstance;
// Decided once at entry; the password handling and the a switch depend on it.
extern BOOL gbWin95;

// Window messages private to the host.
constexpr UINT WM_HOST_MAKE_CONTEXT = WM_USER + 1;
constexpr UINT WM_HOST_START_TIMER = WM_USER + 2;
constexpr UINT WM_HOST_RESTORE_DISPLAY = WM_USER + 3;
constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFramePeriodMs = 32;

// ---- glscrnsv
int run_saver(RunMode mode, HWND hwndParam, const char* pszParam);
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

// ---- sswindow
enum class CreateResult { Created, AlreadyRunning, Failed };
CreateResult create_main_window();
SaverWindow* new_window_object(SaverWindow* psswParent, int iWidth, int iHeight, int x, int y);
void delete_window_object(SaverWindow* pssw);
SaverWindow* find_window_object(HWND hwnd);

// ---- sswproc
LRESULT CALLBACK saver_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK windowed_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT object_proc(SaverWindow* pssw, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT close_rules(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void frame_walk(SaverWindow* pssw);
// Starts the procedures' state of a run afresh (first paint, timer, closing, input method).
void reset_window_procs(BOOL bNoCloseOnInput);
void setup_password_check();
void release_password_check();
void set_saver_running(BOOL bOn);
BOOL verify_password(HWND hwnd);
void hide_cursor();
