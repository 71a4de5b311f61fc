// The saver's entry and run modes, the run start, the scene's hooks, and the OpenGL
// surface: pixel-format choice and the rendering context.
#include "host_internal.h"

#include <sys/timeb.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#define HOST_MODULE "glscrnsv"

static_assert(kPfdDoubleBuffer == PFD_DOUBLEBUFFER && kPfdDrawToWindow == PFD_DRAW_TO_WINDOW &&
              kPfdDrawToBitmap == PFD_DRAW_TO_BITMAP && kPfdSupportOpenGL == PFD_SUPPORT_OPENGL &&
              kPfdGenericFormat == PFD_GENERIC_FORMAT && kPfdNeedPalette == PFD_NEED_PALETTE &&
              kPfdNeedSystemPalette == PFD_NEED_SYSTEM_PALETTE &&
              kPfdGenericAccelerated == PFD_GENERIC_ACCELERATED && kPfdTypeRgba == PFD_TYPE_RGBA,
              "the portable pixel-format flags must be the system's");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the fallback description is 40 bytes");

HostContext* gpHost = nullptr;
HINSTANCE ghInstance = nullptr;
BOOL gbWin95 = FALSE;

namespace {

// Filled by the scene's setup; copied into the GL window when its context is made.
InitHook gpfnInitHook = nullptr;
FrameHook gpfnFrameHook = nullptr;

using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

BOOL read_windows_95_family() {
    OSVERSIONINFOA osvi = {};
    osvi.dwOSVersionInfoSize = sizeof osvi;
    if (!GetVersionExA(&osvi)) return FALSE;
    return osvi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

const char* next_char(const char* p) { return CharNextA(p); }

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS*) {
    // The system ends the process; it must not go on believing a saver runs.
    set_saver_running(FALSE);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Everything a run start does, for every mode.
void start_run(HostContext& host) {
    host.psswTop = nullptr;
    host.psswGL = nullptr;
    host.bDisplayModeChanged = FALSE;
    host.pssc = nullptr;
    host.palette = {};
    gpHost = &host;

    // The scene's random numbers come from this generator; the first draws are discarded.
    struct _timeb tb = {};
    _ftime(&tb);
    std::srand(tb.millitm);
    for (int i = 0; i < 10; ++i) (void)std::rand();

    host.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    reset_window_procs(FALSE);
    if (host.mode == RunConfigure) return;

    SceneContext* pssc = scene_setup();
    HOST_ASSERT(pssc);
    host.pssc = pssc;
    unsigned uRequest = 0;
    if (pssc->iDepthKind == 1) uRequest |= kRequestDepth16;
    if (pssc->iDepthKind == 2) uRequest |= kRequestDepth32;
    if (pssc->bDoubleBuffer) uRequest |= kRequestDoubleBuffer;
    host.gl.uRequest = uRequest;
    host.gl.hglrcShared = nullptr;
    // The off-screen bitmap is not built: a scene that asks for it draws to the window.
    host.gl.posi = nullptr;
}

// Destroys what is left of the run's windows and unpublishes the run.
void end_run(HostContext& host) {
    if (host.psswTop != nullptr) {
        SaverWindow* pssw = host.psswTop;
        if (pssw->bOwnsWindow && pssw->hwnd != nullptr)
            DestroyWindow(pssw->hwnd);
        else
            delete_window_object(pssw);
    }
    // Normally gone with the main window.
    delete_palette_state(&host.palette);
    // A quit message posted by that destruction belongs to this run, not the next loop.
    MSG msgQuit;
    while (PeekMessageA(&msgQuit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    restore_display_mode();
    UnregisterClassA(kSaverWindowClass, ghInstance);
    gpHost = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- hooks

void set_init_hook(InitHook hook) { gpfnInitHook = hook; }

void set_frame_hook(FrameHook hook) {
    gpfnFrameHook = hook;
    if (gpHost != nullptr && gpHost->psswGL != nullptr) gpHost->psswGL->pfnFrame = hook;
}

int host_is_preview() { return gpHost != nullptr && gpHost->mode == RunPreview ? 1 : 0; }

HWND host_gl_window() {
    return gpHost != nullptr && gpHost->psswGL != nullptr ? gpHost->psswGL->hwnd : nullptr;
}

void host_assert_failed(const char* pszExpression, const char* pszModule) {
    // No message box: the full-screen window is topmost and would hide it, leaving a
    // frozen screen. The text goes where a debugger or a console sees it.
    char sz[512];
    std::snprintf(sz, sizeof sz, "Assertion failed: %s, module %s\n", pszExpression, pszModule);
    OutputDebugStringA(sz);
    std::fputs(sz, stderr);
    std::fflush(stderr);
    set_saver_running(FALSE);
    ExitProcess(kAssertExitCode);
}

// ---------------------------------------------------------------- entry and run modes

int host_entry() {
    const char* pszRest = skip_program_name(GetCommandLineA(), next_char);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    GetStartupInfoA(&si);  // the show-window wish does not apply to a saver
    return dispatch_command_line(GetModuleHandleA(nullptr), pszRest);
}

int dispatch_command_line(HINSTANCE hInstance, const char* pszCmdLine) {
    ghInstance = hInstance;
    gbWin95 = read_windows_95_family();
    SetUnhandledExceptionFilter(on_unhandled_exception);

    const SwitchRequest request = parse_switch(pszCmdLine);
    switch (request.kind) {
    case SwitchKind::Configure:
        return run_configuration(nullptr);
    case SwitchKind::ConfigureForeground:
        return run_configuration(GetForegroundWindow());
    case SwitchKind::FullScreen:
        return run_saver(RunFullScreen, nullptr, nullptr);
    case SwitchKind::Preview: {
        const HWND hwndParent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.uHandle));
        if (!IsWindow(hwndParent)) return -1;
        return run_saver(RunPreview, hwndParent, nullptr);
    }
    case SwitchKind::Windowed:
        return run_saver(RunWindowed, nullptr, request.pszRest);
    case SwitchKind::Password:
        if (!gbWin95) return -1;
        return change_password(request.pszRest);
    case SwitchKind::Invalid:
        break;
    }
    return -1;
}

int run_saver(RunMode mode, HWND hwndParam, const char* pszParam) {
    HostContext host = {};
    map_clear(host.map);
    host.mode = mode;
    host.hwndParam = hwndParam;
    host.pszParam = pszParam;
    start_run(host);

    int iResult = 0;
    switch (create_main_window()) {
    case CreateResult::Created: {
        MSG msg = {};
        BOOL bGot;
        while ((bGot = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
            if (bGot == -1) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        iResult = bGot == 0 ? static_cast<int>(msg.wParam) : -1;
        break;
    }
    case CreateResult::AlreadyRunning:
        break;  // the running saver came to the front: nothing went wrong
    case CreateResult::Failed:
        iResult = -1;
        break;
    }

    release_password_check();
    end_run(host);
    return iResult;
}

int run_configuration(HWND hwndParent) {
    HostContext host = {};
    map_clear(host.map);
    host.mode = RunConfigure;
    start_run(host);
    const int iResult = show_configuration_dialog(hwndParent);
    end_run(host);
    return iResult;
}

int change_password(const char* pszRest) {
    std::uint64_t uValue = 0;
    HWND hwndParent = nullptr;
    if (read_handle_number(pszRest, &uValue) && uValue != 0)
        hwndParent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(widen_handle(uValue)));
    if (hwndParent == nullptr || !IsWindow(hwndParent)) hwndParent = GetForegroundWindow();

    const HMODULE hMpr = LoadLibraryA("MPR.DLL");
    if (hMpr == nullptr) return 0;
    const auto pfnChange = load_proc<PwdChangePasswordFn>(hMpr, "PwdChangePasswordA");
    if (pfnChange != nullptr) pfnChange("SCRSAVE", hwndParent, 0, 0);
    FreeLibrary(hMpr);
    return 0;
}

void restore_display_mode() {
    if (gpHost != nullptr && gpHost->bDisplayModeChanged) {
        ChangeDisplaySettingsA(nullptr, CDS_FULLSCREEN);
        gpHost->bDisplayModeChanged = FALSE;
    }
}

// ---------------------------------------------------------------- pixel format and context

int choose_pixel_format(HDC hdc, unsigned uRequest) {
    const int iColorBits = GetDeviceCaps(hdc, PLANES) * GetDeviceCaps(hdc, BITSPIXEL);
    PIXELFORMATDESCRIPTOR pfd = {};
    const int nFormats = DescribePixelFormat(hdc, 1, sizeof pfd, &pfd);
    if (nFormats <= 0) return 0;

    std::vector<PixelFormatInfo> aFormats(static_cast<std::size_t>(nFormats));
    for (int i = 0; i < nFormats; ++i) {
        PixelFormatInfo& pfi = aFormats[static_cast<std::size_t>(i)];
        if (DescribePixelFormat(hdc, i + 1, sizeof pfd, &pfd) == 0) {
            pfi = {0, kPfdTypeRgba, 0, 0};  // undescribable: qualifies for nothing
            continue;
        }
        pfi = {pfd.dwFlags, pfd.iPixelType, pfd.cColorBits, pfd.cDepthBits};
    }
    const int iFormat = pick_pixel_format(aFormats.data(), nFormats, uRequest, iColorBits);
    if (iFormat != 0) return iFormat;

    const PixelFormatInfo want = fallback_pixel_format(uRequest, iColorBits);
    PIXELFORMATDESCRIPTOR pfdWant = {};
    pfdWant.nSize = sizeof pfdWant;
    pfdWant.dwFlags = want.dwFlags;
    pfdWant.iPixelType = static_cast<BYTE>(want.iPixelType);
    pfdWant.cColorBits = static_cast<BYTE>(want.cColorBits);
    pfdWant.cDepthBits = static_cast<BYTE>(want.cDepthBits);
    return ChoosePixelFormat(hdc, &pfdWant);
}

BOOL set_pixel_format(HDC hdc, unsigned uRequest, PIXELFORMATDESCRIPTOR* ppfd) {
    for (int iAttempt = 0; iAttempt < kPixelFormatAttempts; ++iAttempt) {
        const int iFormat = choose_pixel_format(hdc, uRequest);
        PIXELFORMATDESCRIPTOR pfd = {};
        if (iFormat != 0 && SetPixelFormat(hdc, iFormat, &pfd)) {
            if (ppfd != nullptr) DescribePixelFormat(hdc, iFormat, sizeof *ppfd, ppfd);
            return TRUE;
        }
        // A display that is still changing mode may refuse for a moment.
        Sleep(kPixelFormatRetryMs);
    }
    return FALSE;
}

HGLRC make_gl_context(SaverWindow* pssw) {
    HOST_ASSERT(gpHost);
    const GlConfig* pgl = pssw->pgl != nullptr ? pssw->pgl : &gpHost->gl;
    unsigned uRequest = pgl->uRequest;
    if (gpHost->mode == RunPreview || gpHost->mode == RunConfigure)
        uRequest |= kRequestNoSystemPalette;
    if (gpHost->mode == RunConfigure) uRequest |= kRequestGenericOnly;
    pssw->uRequest = uRequest;
    pssw->bDoubleBuffered = (uRequest & kRequestDoubleBuffer) != 0;
    if (pssw->hdc == nullptr) return nullptr;

    PIXELFORMATDESCRIPTOR pfd = {};
    if (!set_pixel_format(pssw->hdc, uRequest, &pfd)) return nullptr;
    if (is_generic_software(pfd.dwFlags)) pssw->uRequest |= kRequestGenericOnly;
    if (pfd.dwFlags & PFD_NEED_PALETTE) {
        // One palette per run: the full-screen run takes the system palette over.
        PaletteState& palette = gpHost->palette;
        if (palette.hPal == nullptr)
            palette = create_palette_state(pssw->hdc, pfd, gpHost->mode == RunFullScreen);
        realize_palette(&palette, pssw->hwnd, pssw->hdc, FALSE);
    }

    HGLRC hglrc = pgl->hglrcShared;
    if (hglrc != nullptr)
        pssw->dwFlags |= kWindowSharedContext;
    else
        hglrc = wglCreateContext(pssw->hdc);
    if (hglrc == nullptr) return nullptr;
    if (!wglMakeCurrent(pssw->hdc, hglrc)) {
        if (!(pssw->dwFlags & kWindowSharedContext)) wglDeleteContext(hglrc);
        pssw->dwFlags &= ~kWindowSharedContext;
        return nullptr;
    }
    pssw->pfnInit = gpfnInitHook;
    pssw->pfnFrame = gpfnFrameHook;
    return hglrc;
}

BOOL start_gl(SaverWindow* pssw) {
    pssw->hglrc = make_gl_context(pssw);
    if (pssw->hglrc == nullptr) return FALSE;
    const HWND hwnd = pssw->hwnd;
    pssw->hwndUser = hwnd;
    if (pssw->pfnInit != nullptr) {
        // Textures and display lists load without waiting behind other programs.
        const HANDLE hProcess = GetCurrentProcess();
        const DWORD dwClass = GetPriorityClass(hProcess);
        SetPriorityClass(hProcess, HIGH_PRIORITY_CLASS);
        pssw->pfnInit(pssw->hwndUser);
        if (dwClass != 0) SetPriorityClass(hProcess, dwClass);
        // Messages pumped by the hook may have destroyed the window and its object.
        if (find_window_object(hwnd) != pssw) return TRUE;
    }
    set_viewport(pssw);
    return TRUE;
}

void set_viewport(SaverWindow* pssw) {
    // Before the context exists there is nothing to set; the context's start sets it.
    if (pssw->hglrc != nullptr && wglGetCurrentContext() == pssw->hglrc) {
        const Viewport vp = scene_viewport(pssw);
        glViewport(vp.x, vp.y, vp.cx, vp.cy);
    }
}

void present_frame(SaverWindow* pssw) {
    if (pssw->bDoubleBuffered && pssw->hdc != nullptr) SwapBuffers(pssw->hdc);
}
