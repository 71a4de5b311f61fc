// Window objects: one per window the host manages, found by handle through the run's
// window map, and the main window of each saver run.
#include "host_internal.h"

#include <new>

#define HOST_MODULE "sswindow"

namespace {

constexpr int kIconId = 100;
constexpr int kTitleStringId = 1;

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
    if (pssw->hdc != nullptr) ReleaseDC(pssw->hwnd, pssw->hdc);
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

    int x = 0, y = 0, iWidth = 0, iHeight = 0;
    DWORD dwStyle = 0, dwExStyle = 0;
    HWND hwndParent = nullptr;
    switch (host->mode) {
    case RunFullScreen: {
        // Every monitor: the scene keeps to the primary one, the others show the sky.
        host->layout = read_monitor_layout();
        const PixelRect& rc = host->layout.rcWindow;
        x = static_cast<int>(rc.left);
        y = static_cast<int>(rc.top);
        iWidth = static_cast<int>(rc.right - rc.left);
        iHeight = static_cast<int>(rc.bottom - rc.top);
        dwStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        dwExStyle = WS_EX_TOPMOST;
        break;
    }
    case RunPreview: {
        RECT rc = {};
        if (!GetClientRect(host->hwndParam, &rc)) return CreateResult::Failed;
        iWidth = rc.right - rc.left;
        iHeight = rc.bottom - rc.top;
        dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
        hwndParent = host->hwndParam;
        break;
    }
    case RunWindowed:
        iWidth = GetSystemMetrics(SM_CXSCREEN) >> 1;
        iHeight = GetSystemMetrics(SM_CYSCREEN) >> 1;
        dwStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        break;
    case RunConfigure:
        return CreateResult::Failed;
    }
    reset_window_procs(host->mode == RunPreview || host->mode == RunWindowed);

    SaverWindow* pssw = new_window_object(iWidth, iHeight);
    if (pssw == nullptr) return CreateResult::Failed;

    WNDCLASSA wc = {};
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = host->mode == RunWindowed ? windowed_window_proc : saver_window_proc;
    wc.hInstance = ghInstance;
    wc.hIcon = LoadIconA(ghInstance, MAKEINTRESOURCEA(kIconId));
    wc.hCursor = host->mode == RunWindowed ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
    wc.hbrBackground = host->hbrBackground;
    wc.lpszClassName = kSaverWindowClass;
    if (!RegisterClassA(&wc)) {
        delete_window_object(pssw);
        return CreateResult::Failed;
    }

    char szTitle[64] = "";
    if (host->mode == RunWindowed) LoadStringA(ghInstance, kTitleStringId, szTitle, sizeof szTitle);

    // Published before creation: should creation fail after WM_CREATE, the window's
    // destruction deletes the object and clears this pointer.
    host->psswTop = pssw;
    const HWND hwnd = CreateWindowExA(dwExStyle, kSaverWindowClass, szTitle, dwStyle, x, y, iWidth,
                                      iHeight, hwndParent, nullptr, ghInstance, pssw);
    if (hwnd == nullptr) {
        if (host->psswTop == pssw) delete_window_object(pssw);
        host->psswTop = nullptr;
        return CreateResult::Failed;
    }
    ShowWindow(hwnd, SW_SHOW);
    if (host->mode != RunPreview) SetForegroundWindow(hwnd);
    if (host->psswTop != pssw) return CreateResult::Failed;  // gone while being shown

    pssw->hdc = GetDC(hwnd);
    if (pssw->hdc == nullptr) {
        DestroyWindow(hwnd);
        return CreateResult::Failed;
    }
    host->psswGL = pssw;
    return CreateResult::Created;
}
