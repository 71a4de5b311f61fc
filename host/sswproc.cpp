// The saver window's message chain: key filter (windowed run only), input filter, main
// handler, close rules, default procedure; the object procedure; the frame walk; and
// the password check of the Windows 95 family.
#include "host_internal.h"

#include <GL/gl.h>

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

// Input and close state of the run.
BOOL gbNoCloseOnInput = FALSE;
BOOL gbClosing = FALSE;
BOOL gbCheckInProgress = FALSE;
POINT gptReference = {};
BOOL gbCheckEnded = FALSE;  // gdwLastCheckEnd is valid
DWORD gdwLastCheckEnd = 0;

// The password component (Windows 95 family, when the user asks for a password).
HMODULE ghPasswordModule = nullptr;
VerifyScreenSavePwdFn gpfnVerify = nullptr;

// Input method: switched off for the saver's window, given back at its end.
HMODULE ghImm = nullptr;
ImmAssociateContextFn gpfnImmAssociate = nullptr;
HIMC ghimcSaved = nullptr;

// Frame cycle.
BOOL gbFirstPaintDone = FALSE;
UINT_PTR guTimer = 0;
BOOL gbMinimized = FALSE;
BOOL gbFrameInProgress = FALSE;

template <typename Fn>
Fn load_proc(HMODULE hModule, const char* pszName) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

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
        ghImm = GetModuleHandleA("IMM32.DLL");
        if (ghImm != nullptr) {
            gpfnImmAssociate = load_proc<ImmAssociateContextFn>(ghImm, "ImmAssociateContext");
            if (gpfnImmAssociate != nullptr) ghimcSaved = gpfnImmAssociate(hwnd, nullptr);
        }
        GetCursorPos(&gptReference);
        if (!gbNoCloseOnInput) hide_cursor();
        break;
    case WM_DESTROY:
        if (ghImm != nullptr && gpfnImmAssociate != nullptr && ghimcSaved != nullptr) {
            gpfnImmAssociate(hwnd, ghimcSaved);
            ghimcSaved = nullptr;
        }
        PostQuitMessage(0);
        break;
    case WM_SETTEXT:
        return 0;
    case WM_PAINT:
        if (gbClosing) return DefWindowProcA(hwnd, uMsg, wParam, lParam);
        if (!gbNoCloseOnInput) hide_cursor();
        break;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (gbNoCloseOnInput) {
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
        if (gbClosing) return DefWindowProcA(hwnd, uMsg, wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        if (!gbNoCloseOnInput) {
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
        if (gbClosing) return 0;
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
        if (guTimer != 0) {
            KillTimer(hwnd, kFrameTimerId);
            guTimer = 0;
        }
        // Its children, its context and its device context go with the object; the
        // palette leaves the device context before the context goes, and goes after it.
        if (host != nullptr) unselect_palette(host->pPalette);
        if (pssw != nullptr && host != nullptr && host->psswTop == pssw) delete_window_object(pssw);
        if (host != nullptr) {
            delete_palette_state(host->pPalette);
            host->pPalette = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        if (pssw != nullptr && pssw->iSubWindow != 0) pssw->bClearBackground = TRUE;
        return close_rules(hwnd, uMsg, wParam, lParam);
    case WM_SIZE:
        gbMinimized = wParam == SIZE_MINIMIZED;
        return object_proc(pssw, hwnd, uMsg, wParam, lParam);
    case WM_ACTIVATE:
        if (host != nullptr) host->bAppActive = LOWORD(wParam) != 0;
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_USER:
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_PAINT:
        if (!gbFirstPaintDone && pssw != nullptr) {
            gbFirstPaintDone = TRUE;
            PostMessageA(hwnd, WM_HOST_MAKE_CONTEXT, 0, 0);
            PostMessageA(hwnd, WM_HOST_START_TIMER, 0, 0);
        }
        if (pssw != nullptr && pssw->iSubWindow != 0) pssw->bClearBackground = TRUE;
        return close_rules(hwnd, uMsg, wParam, lParam);
    case WM_TIMER:
        if (gbMinimized || gbFrameInProgress) return 0;
        if (pssw != nullptr && host != nullptr && host->psswTop != nullptr) {
            gbFrameInProgress = TRUE;
            frame_walk(host->psswTop);
            gbFrameInProgress = FALSE;
        }
        return 0;
    case WM_HOST_START_TIMER:
        if (pssw == nullptr) return 0;
        if (host != nullptr && host->mode == RunPreview) Sleep(0);
        if (guTimer == 0) guTimer = SetTimer(hwnd, kFrameTimerId, kFramePeriodMs, nullptr);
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
    gbNoCloseOnInput = bNoCloseOnInput;
    gbClosing = FALSE;
    gbCheckInProgress = FALSE;
    gbCheckEnded = FALSE;
    gbFirstPaintDone = FALSE;
    guTimer = 0;
    gbMinimized = FALSE;
    gbFrameInProgress = FALSE;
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
    case WM_USER:
        return palette_message(hwnd, uMsg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ACTIVATEAPP:
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Input in a subwindow counts as input in the main window.
        if (pssw != nullptr && pssw->psswParent != nullptr && pssw->psswParent->hwnd != nullptr)
            return close_rules(pssw->psswParent->hwnd, uMsg, wParam, lParam);
        break;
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
    const CloseFlags flags = {gbNoCloseOnInput != FALSE, gbClosing != FALSE,
                              gbCheckInProgress != FALSE, gbWin95 != FALSE};
    switch (close_rule(uMsg, wParam, flags)) {
    case CloseAction::Default:
        break;
    case CloseAction::VerifyThenClose:
        if (!verify_password(hwnd)) {
            GetCursorPos(&gptReference);
            return 0;
        }
        SendMessageA(hwnd, WM_HOST_RESTORE_DISPLAY, 0, 0);
        break;
    case CloseAction::Close:
        SendMessageA(hwnd, WM_HOST_RESTORE_DISPLAY, 0, 0);
        break;
    case CloseAction::VerifyPassword:
        return gpfnVerify != nullptr ? gpfnVerify(hwnd) : 1;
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
        if (GetCursorPos(&pt) && mouse_moved_enough(gptReference.x, gptReference.y, pt.x, pt.y)) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            gptReference = pt;
        }
        break;
    }
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

void frame_walk(SaverWindow* pssw) {
    for (SaverWindow* psswChild = pssw->psswChild; psswChild != nullptr;
         psswChild = psswChild->psswNext)
        frame_walk(psswChild);

    SaverWindow* psswParent = pssw->psswParent;
    if (psswParent != nullptr && psswParent->bClearBackground &&
        !(pssw->uRequest & kRequestGenericOnly)) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        psswParent->bClearBackground = FALSE;
    }
    if (pssw->pfnFrame == nullptr) return;

    const HWND hwnd = pssw->hwnd;
    const BOOL bDrew = pssw->pfnFrame(pssw->hwndUser);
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
    if (ghPasswordModule != nullptr) {
        FreeLibrary(ghPasswordModule);
        ghPasswordModule = nullptr;
        gpfnVerify = nullptr;
    }
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return;
    DWORD dwUse = 0;
    DWORD cb = sizeof dwUse;
    const LONG lResult = RegQueryValueExA(hkey, "ScreenSaveUsePassword", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&dwUse), &cb);
    if (lResult == ERROR_SUCCESS && dwUse != 0) {
        ghPasswordModule = LoadLibraryA("PASSWORD.CPL");
        if (ghPasswordModule != nullptr) {
            gpfnVerify = load_proc<VerifyScreenSavePwdFn>(ghPasswordModule, "VerifyScreenSavePwd");
            if (gpfnVerify != nullptr) {
                set_saver_running(TRUE);
            } else {
                FreeLibrary(ghPasswordModule);
                ghPasswordModule = nullptr;
            }
        }
    }
    RegCloseKey(hkey);
}

void release_password_check() {
    if (!gbWin95 || ghPasswordModule == nullptr) return;
    FreeLibrary(ghPasswordModule);
    ghPasswordModule = nullptr;
    if (gpfnVerify != nullptr) {
        gpfnVerify = nullptr;
        set_saver_running(FALSE);
    }
}

BOOL verify_password(HWND hwnd) {
    if (gbCheckInProgress) return FALSE;
    if (gpfnVerify == nullptr) {
        gbClosing = TRUE;  // no password in use
        return TRUE;
    }
    if (gbCheckEnded && GetTickCount() - gdwLastCheckEnd < kRecheckPauseMs) return gbClosing;

    gbCheckInProgress = TRUE;
    // No frame may run behind the dialog from the ticks already queued.
    MSG msgTimer;
    for (int i = 0; i < 2; ++i)
        PeekMessageA(&msgTimer, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    gbClosing = SendMessageA(hwnd, WM_APP, 0, 0) != 0;
    gbCheckInProgress = FALSE;

    if (!gbClosing) hide_cursor();
    gdwLastCheckEnd = GetTickCount();
    gbCheckEnded = TRUE;
    return gbClosing;
}
