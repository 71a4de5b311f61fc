// The saver's entry and run modes, the run start and end, and the answers to the
// scene's questions.
#include "run_modes.h"

#include <cstdio>

#include "config_dialog_host.h"
#include "host.h"
#include "host_common.h"
#include "host_win32.h"
#include "palette.h"
#include "scene_host.h"
#include "window_objects.h"
#include "window_procs.h"

// Part of the glscrnsv module with gl_context.cpp.
#define HOST_MODULE "glscrnsv"

HostContext* gpHost = nullptr;
HINSTANCE ghInstance = nullptr;
BOOL gbWin95 = FALSE;

namespace {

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
    host.uRequest = uRequest;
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

// ---------------------------------------------------------------- the scene's questions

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
        return run_saver(RunFullScreen, nullptr);
    case SwitchKind::Preview: {
        const HWND hwndParent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.uHandle));
        if (!IsWindow(hwndParent)) return -1;
        return run_saver(RunPreview, hwndParent);
    }
    case SwitchKind::Windowed:
        return run_saver(RunWindowed, nullptr);
    case SwitchKind::Password:
        if (!gbWin95) return -1;
        return change_password(request.pszRest);
    case SwitchKind::Invalid:
        break;
    }
    return -1;
}

int run_saver(RunMode mode, HWND hwndParam) {
    HostContext host = {};
    map_clear(host.map);
    host.mode = mode;
    host.hwndParam = hwndParam;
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
