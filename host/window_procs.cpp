// The saver window's message chain: key filter (windowed run only), input filter, main
// handler, close rules, default procedure; the object procedure; the frame; and
// the password check of the Windows 95 family.
#include "window_procs.h"

#include "gl_context.h"
#include "host_common.h"
#include "host_win32.h"
#include "palette.h"
#include "run_modes.h"
#include "window_objects.h"

// Part of the sswproc module with config_dialog_host.cpp.
#define HOST_MODULE "sswproc"

static_assert(msg::kClose == WM_CLOSE && msg::kShowWindow == WM_SHOWWINDOW &&
              msg::kActivateApp == WM_ACTIVATEAPP && msg::kSetCursor == WM_SETCURSOR &&
              msg::kKeyDown == WM_KEYDOWN && msg::kSysKeyDown == WM_SYSKEYDOWN &&
              msg::kMouseMove == WM_MOUSEMOVE && msg::kLButtonDown == WM_LBUTTONDOWN &&
              msg::kRButtonDown == WM_RBUTTONDOWN && msg::kMButtonDown == WM_MBUTTONDOWN &&
              msg::kApp == WM_APP,
              "the close rules' message numbers must be the system's");

namespace {

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using ImmAssociateContextFn = HIMC(WINAPI*)(HWND, HIMC);

constexpr UINT kSpiSetScreenSaverRunning = 97;
constexpr DWORD kRecheckPauseMs = 200;  // a close request right after a refusal is ignored
constexpr UINT kForwardTimeoutMs = 1000;

// What the window procedures keep for one run: reset_window_procs starts it afresh.
struct WindowProcState {
    // Input and close.
    BOOL bNoCloseOnInput;
    BOOL bClosing;
    BOOL bCheckInProgress;
    POINT ptReference;
    BOOL bCheckEnded;  // dwLastCheckEnd is valid
    DWORD dwLastCheckEnd;
    // Input method: switched off for the saver's window, given back at its end.
    HMODULE hImm;
    ImmAssociateContextFn pfnImmAssociate;
    HIMC himcSaved;
    // Frame cycle.
    BOOL bFirstPaintDone;
    UINT_PTR uTimer;
    BOOL bMinimized;
    BOOL bFrameInProgress;
};

// The password component (Windows 95 family, when the user asks for a password). Loaded
// before the main window exists, so it outlives the procedures' reset; released at the
// run's end.
struct PasswordCheck {
    HMODULE hModule;
    VerifyScreenSavePwdFn pfnVerify;
};

WindowProcState gProcs = {};
PasswordCheck gPassword = {};

// Help asked for in the preview belongs to the display settings that own it.
void forward_help(HWND hwndParent, UINT uMsg, LPARAM lParam) {
    if (uMsg == WM_CONTEXTMENU) {
        // lParam holds screen coordinates: safe to post.
        PostMessageA(hwndParent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwndParent), lParam);
        return;
    }
    // lParam points at a HELPINFO in this process. Only a sent message has it copied
    // into the parent's process; a posted one would hand over an address that means
    // nothing there. A hung parent must not hang the saver.
    const auto* phiReceived = reinterpret_cast<const HELPINFO*>(lParam);
    if (phiReceived == nullptr || phiReceived->cbSize < sizeof(HELPINFO)) return;
    HELPINFO hi = *phiReceived;
    hi.cbSize = sizeof hi;
    DWORD_PTR dwResult = 0;
    SendMessageTimeoutA(hwndParent, WM_HELP, reinterpret_cast<WPARAM>(hwndParent),
                        reinterpret_cast<LPARAM>(&hi), SMTO_ABORTIFHUNG, kForwardTimeoutMs,
                        &dwResult);
}

LRESULT main_handler(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

LRESULT input_filter(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE:
        gProcs.hImm = GetModuleHandleA("IMM32.DLL");
        if (gProcs.hImm != nullptr) {
            gProcs.pfnImmAssociate =
                load_proc<ImmAssociateContextFn>(gProcs.hImm, "ImmAssociateContext");
            if (gProcs.pfnImmAssociate != nullptr)
                gProcs.himcSaved = gProcs.pfnImmAssociate(hwnd, nullptr);
        }
        GetCursorPos(&gProcs.ptReference);
        if (!gProcs.bNoCloseOnInput) hide_cursor();
        break;
    case WM_DESTROY:
        if (gProcs.hImm != nullptr && gProcs.pfnImmAssociate != nullptr &&
            gProcs.himcSaved != nullptr) {
            gProcs.pfnImmAssociate(hwnd, gProcs.himcSaved);
            gProcs.himcSaved = nullptr;
        }
        PostQuitMessage(0);
        break;
    case WM_SETTEXT:
        return 0;
    case WM_PAINT:
        if (gProcs.bClosing) return DefWindowProcA(hwnd, uMsg, wParam, lParam);
        if (!gProcs.bNoCloseOnInput) hide_cursor();
        break;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (gProcs.bNoCloseOnInput) {
            const HWND hwndParent = GetParent(hwnd);
            if (hwndParent != nullptr && IsWindow(hwndParent)) {
                forward_help(hwndParent, uMsg, lParam);
                return 1;
            }
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (gProcs.bClosing) return DefWindowProcA(hwnd, uMsg, wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        if (!gProcs.bNoCloseOnInput) {
            // The low four bits are the system's own.
            switch (wParam & 0xFFF0) {
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_SCREENSAVE:
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_TIMER:
        if (gProcs.bClosing) return 0;
        Sleep(0);
        break;
    default:
        break;
    }
    return main_handler(hwnd, uMsg, wParam, lParam);
}

LRESULT main_handler(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HostContext* host = gpHost;
    SaverWindow* pssw = find_window_object(hwnd);
    switch (uMsg) {
    case WM_CREATE:
    case WM_ERASEBKGND:
    case WM_HOST_MAKE_CONTEXT:
        return object_proc(pssw, hwnd, uMsg, wParam, lParam);
    case WM_DESTROY:
        if (gProcs.uTimer != 0) {
            KillTimer(hwnd, kFrameTimerId);
            gProcs.uTimer = 0;
        }
        // Its children, its context and its device context go with the object; the
        // palette leaves the device context before the context goes, and goes after it.
        if (host != nullptr) unselect_palette(&host->palette);
        if (pssw != nullptr && host != nullptr && host->psswTop == pssw) delete_window_object(pssw);
        if (host != nullptr) delete_palette_state(&host->palette);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        gProcs.bMinimized = wParam == SIZE_MINIMIZED;
        return object_proc(pssw, hwnd, uMsg, wParam, lParam);
    case WM_ACTIVATE:
        if (host != nullptr) host->bAppActive = LOWORD(wParam) != 0;
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_HOST_REALIZE_PALETTE:
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_PAINT:
        if (!gProcs.bFirstPaintDone && pssw != nullptr) {
            gProcs.bFirstPaintDone = TRUE;
            PostMessageA(hwnd, WM_HOST_MAKE_CONTEXT, 0, 0);
            PostMessageA(hwnd, WM_HOST_START_TIMER, 0, 0);
        }
        return close_rules(hwnd, uMsg, wParam, lParam);
    case WM_TIMER:
        if (gProcs.bMinimized || gProcs.bFrameInProgress) return 0;
        if (pssw != nullptr && host != nullptr && host->psswTop != nullptr) {
            gProcs.bFrameInProgress = TRUE;
            run_frame(host->psswTop);
            gProcs.bFrameInProgress = FALSE;
        }
        return 0;
    case WM_HOST_START_TIMER:
        if (pssw == nullptr) return 0;
        if (host != nullptr && host->mode == RunPreview) Sleep(0);
        if (gProcs.uTimer == 0) {
            gProcs.uTimer = SetTimer(hwnd, kFrameTimerId, kFramePeriodMs, nullptr);
            // Without ticks no frame is ever drawn: end the run as a failed context does.
            if (gProcs.uTimer == 0) {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return 0;
            }
        }
        return object_proc(pssw, hwnd, uMsg, wParam, lParam);
    case WM_HOST_RESTORE_DISPLAY:
        restore_display_mode();
        return 0;
    default:
        return close_rules(hwnd, uMsg, wParam, lParam);
    }
}

}  // namespace

void hide_cursor() { SetCursor(nullptr); }

void reset_window_procs(BOOL bNoCloseOnInput) {
    gProcs = WindowProcState{};
    gProcs.bNoCloseOnInput = bNoCloseOnInput;
}

LRESULT CALLBACK saver_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return input_filter(hwnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK windowed_window_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE) return 0;
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case WM_SETTEXT:
        // The input filter would drop it; an ordinary window may have its title set.
        return main_handler(hwnd, uMsg, wParam, lParam);
    default:
        break;
    }
    return input_filter(hwnd, uMsg, wParam, lParam);
}

LRESULT object_proc(SaverWindow* pssw, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE: {
        const auto* pcs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SaverWindow* psswNew = pcs != nullptr ? static_cast<SaverWindow*>(pcs->lpCreateParams) : nullptr;
        // Without its object (or with a full map) the window is not made at all.
        if (psswNew == nullptr || gpHost == nullptr || !map_add(gpHost->map, hwnd, psswNew)) return -1;
        psswNew->hwnd = hwnd;
        psswNew->iWidth = pcs->cx;
        psswNew->iHeight = pcs->cy;
        return 0;
    }
    case WM_DESTROY:
        delete_window_object(pssw);
        return 0;
    case WM_SIZE:
        if (pssw == nullptr) return 0;
        pssw->iWidth = LOWORD(lParam);
        pssw->iHeight = HIWORD(lParam);
        set_viewport(pssw);
        return 0;
    case WM_ACTIVATE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_HOST_REALIZE_PALETTE:
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_HOST_MAKE_CONTEXT:
        // Once per window, whoever posts the message.
        if (pssw != nullptr && pssw->hglrc == nullptr && !start_gl(pssw))
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

LRESULT close_rules(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const CloseFlags flags = {gProcs.bNoCloseOnInput != FALSE, gProcs.bClosing != FALSE,
                              gProcs.bCheckInProgress != FALSE, gbWin95 != FALSE};
    switch (close_rule(uMsg, wParam, flags)) {
    case CloseAction::Default:
        break;
    case CloseAction::VerifyThenClose:
        if (!verify_password(hwnd)) {
            GetCursorPos(&gProcs.ptReference);
            return 0;
        }
        SendMessageA(hwnd, WM_HOST_RESTORE_DISPLAY, 0, 0);
        break;
    case CloseAction::Close:
        SendMessageA(hwnd, WM_HOST_RESTORE_DISPLAY, 0, 0);
        break;
    case CloseAction::VerifyPassword:
        return gPassword.pfnVerify != nullptr ? gPassword.pfnVerify(hwnd) : 1;
    case CloseAction::HideCursor:
        hide_cursor();
        break;
    case CloseAction::PostClose:
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case CloseAction::HideCursorHandled:
        hide_cursor();
        return 1;
    case CloseAction::CheckMouse: {
        // The cursor's screen position, not the message's: a moving window moves nothing.
        POINT pt;
        if (GetCursorPos(&pt) &&
            mouse_moved_enough(gProcs.ptReference.x, gProcs.ptReference.y, pt.x, pt.y)) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            gProcs.ptReference = pt;
        }
        break;
    }
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

void run_frame(SaverWindow* pssw) {
    if (pssw->pfnFrame == nullptr) return;

    const HWND hwnd = pssw->hwnd;
    const BOOL bDrew = pssw->pfnFrame(hwnd);
    // Messages pumped by the hook may have destroyed the window and its object.
    if (find_window_object(hwnd) != pssw) return;
    // A frame the scene skipped leaves the previous picture on the screen.
    if (bDrew) present_frame(pssw);
}

// ---------------------------------------------------------------- password

void set_saver_running(BOOL bOn) {
    if (!gbWin95) return;
    BOOL bPrevious = FALSE;
    SystemParametersInfoA(kSpiSetScreenSaverRunning, bOn, &bPrevious, 0);
}

void setup_password_check() {
    if (!gbWin95) return;
    if (gPassword.hModule != nullptr) {
        FreeLibrary(gPassword.hModule);
        gPassword = PasswordCheck{};
    }
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return;
    DWORD dwUse = 0;
    DWORD cb = sizeof dwUse;
    const LONG lResult = RegQueryValueExA(hkey, "ScreenSaveUsePassword", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&dwUse), &cb);
    if (lResult == ERROR_SUCCESS && dwUse != 0) {
        const HMODULE hModule = LoadLibraryA("PASSWORD.CPL");
        if (hModule != nullptr) {
            const auto pfnVerify = load_proc<VerifyScreenSavePwdFn>(hModule, "VerifyScreenSavePwd");
            if (pfnVerify != nullptr) {
                gPassword = {hModule, pfnVerify};
                set_saver_running(TRUE);
            } else {
                FreeLibrary(hModule);
            }
        }
    }
    RegCloseKey(hkey);
}

void release_password_check() {
    if (!gbWin95 || gPassword.hModule == nullptr) return;
    FreeLibrary(gPassword.hModule);
    const bool bHadVerify = gPassword.pfnVerify != nullptr;
    gPassword = PasswordCheck{};
    if (bHadVerify) set_saver_running(FALSE);
}

BOOL verify_password(HWND hwnd) {
    if (gProcs.bCheckInProgress) return FALSE;
    if (gPassword.pfnVerify == nullptr) {
        gProcs.bClosing = TRUE;  // no password in use
        return TRUE;
    }
    if (gProcs.bCheckEnded && GetTickCount() - gProcs.dwLastCheckEnd < kRecheckPauseMs)
        return gProcs.bClosing;

    gProcs.bCheckInProgress = TRUE;
    // No frame may run behind the dialog from the ticks already queued.
    MSG msgTimer;
    for (int i = 0; i < 2; ++i)
        PeekMessageA(&msgTimer, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    gProcs.bClosing = SendMessageA(hwnd, WM_APP, 0, 0) != 0;
    gProcs.bCheckInProgress = FALSE;

    if (!gProcs.bClosing) hide_cursor();
    gProcs.dwLastCheckEnd = GetTickCount();
    gProcs.bCheckEnded = TRUE;
    return gProcs.bClosing;
}
