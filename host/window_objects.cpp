// Window objects: one per window the host manages, found by handle through the run's
// window map, and the main window of each saver run.
#include "window_objects.h"

#include <new>

#include "displays.h"
#include "gdi_calls.h"
#include "host_common.h"
#include "host_win32.h"
#include "window_procs.h"

#define HOST_MODULE "sswindow"

static_assert(style::kPopup == WS_POPUP && style::kChild == WS_CHILD &&
                  style::kVisible == WS_VISIBLE && style::kClipSiblings == WS_CLIPSIBLINGS &&
                  style::kClipChildren == WS_CLIPCHILDREN &&
                  style::kOverlappedWindow == WS_OVERLAPPEDWINDOW &&
                  style::kExTopmost == WS_EX_TOPMOST,
              "the portable window styles must be the system's");

namespace {

constexpr int kIconId = 100;
constexpr int kTitleStringId = 1;

// The area main_window_plan takes the run's main window from. False when the preview's
// parent cannot tell its client area, and in the configuration run.
bool read_main_window_area(HostContext* host, PixelRect* prcArea) {
    switch (host->mode) {
    case RunFullScreen:
        // Every monitor: the scene keeps to the primary one, the others show the sky.
        host->layout = read_monitor_layout();
        *prcArea = host->layout.rcWindow;
        return true;
    case RunPreview: {
        RECT rc = {};
        if (!GetClientRect(host->hwndParam, &rc)) return false;
        *prcArea = {rc.left, rc.top, rc.right, rc.bottom};
        return true;
    }
    case RunWindowed:
        *prcArea = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return true;
    case RunConfigure:
        break;
    }
    return false;
}

// The class of every run's main window, with the run's procedure chain and cursor.
bool register_main_class(const MainWindowPlan& plan, HBRUSH hbrBackground) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = plan.bKeyFilter ? windowed_window_proc : saver_window_proc;
    wc.hInstance = ghInstance;
    wc.hIcon = LoadIconA(ghInstance, MAKEINTRESOURCEA(kIconId));
    wc.hCursor = plan.bArrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = kSaverWindowClass;
    return RegisterClassA(&wc) != 0;
}

}  // namespace

SaverWindow* new_window_object(int iWidth, int iHeight) {
    SaverWindow* pssw = new (std::nothrow) SaverWindow{};
    if (pssw == nullptr) return nullptr;
    pssw->bOwnsWindow = TRUE;
    pssw->iWidth = iWidth;
    pssw->iHeight = iHeight;
    return pssw;
}

void delete_window_object(SaverWindow* pssw) {
    if (pssw == nullptr) return;
    if (pssw->hwnd != nullptr && gpHost != nullptr) map_remove(gpHost->map, pssw->hwnd);
    if (pssw->hglrc != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(pssw->hglrc);
        pssw->hglrc = nullptr;
    }
    if (pssw->hdc != nullptr) gGdi.pfnReleaseDC(pssw->hwnd, pssw->hdc);
    if (gpHost != nullptr) {
        if (gpHost->psswGL == pssw) gpHost->psswGL = nullptr;
        if (gpHost->psswTop == pssw) gpHost->psswTop = nullptr;
    }
    delete pssw;
}

SaverWindow* find_window_object(HWND hwnd) {
    return gpHost != nullptr ? map_find(gpHost->map, hwnd) : nullptr;
}

CreateResult create_main_window() {
    HostContext* host = gpHost;
    HOST_ASSERT(host);

    if (host->mode == RunFullScreen) {
        // Another saver is already on the screen: let it stay there.
        const HWND hwndOther = FindWindowA(kRunningSaverClass, kRunningSaverTitle);
        if (hwndOther != nullptr && IsWindow(hwndOther)) {
            SetForegroundWindow(hwndOther);
            return CreateResult::AlreadyRunning;
        }
        setup_password_check();
    }

    PixelRect rcArea = {};
    MainWindowPlan plan = {};
    if (!read_main_window_area(host, &rcArea) || !main_window_plan(host->mode, rcArea, &plan))
        return CreateResult::Failed;
    reset_window_procs(plan.bNoCloseOnInput);

    SaverWindow* pssw = new_window_object(plan.cx, plan.cy);
    if (pssw == nullptr) return CreateResult::Failed;
    if (!register_main_class(plan, host->hbrBackground)) {
        delete_window_object(pssw);
        return CreateResult::Failed;
    }

    char szTitle[64] = "";
    if (plan.bTitle) LoadStringA(ghInstance, kTitleStringId, szTitle, sizeof szTitle);

    // Published before creation: should creation fail after WM_CREATE, the window's
    // destruction deletes the object and clears this pointer.
    host->psswTop = pssw;
    const HWND hwnd = CreateWindowExA(plan.uExStyle, kSaverWindowClass, szTitle, plan.uStyle,
                                      plan.x, plan.y, plan.cx, plan.cy,
                                      plan.bChild ? host->hwndParam : nullptr, nullptr,
                                      ghInstance, pssw);
    if (hwnd == nullptr) {
        if (host->psswTop == pssw) delete_window_object(pssw);
        host->psswTop = nullptr;
        return CreateResult::Failed;
    }
    ShowWindow(hwnd, SW_SHOW);
    if (plan.bForeground) SetForegroundWindow(hwnd);
    if (host->psswTop != pssw) return CreateResult::Failed;  // gone while being shown

    pssw->hdc = gGdi.pfnGetDC(hwnd);
    if (pssw->hdc == nullptr) {
        DestroyWindow(hwnd);
        return CreateResult::Failed;
    }
    host->psswGL = pssw;
    return CreateResult::Created;
}
