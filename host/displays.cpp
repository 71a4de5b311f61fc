// The monitors the full-screen window covers, where on them the scene is drawn, and the
// primary monitor's dots per inch for the scene's texts.
#include "displays.h"

#include <vector>

#include "gdi_calls.h"
#include "host_common.h"
#include "host_win32.h"
#include "scene_host.h"

namespace {

struct MonitorList {
    std::vector<PixelRect> arc;
    int iPrimary = -1;
};

BOOL CALLBACK add_monitor(HMONITOR hmon, HDC, LPRECT, LPARAM lParam) {
    auto* pList = reinterpret_cast<MonitorList*>(lParam);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(hmon, &mi)) return TRUE;
    if (mi.dwFlags & MONITORINFOF_PRIMARY) pList->iPrimary = static_cast<int>(pList->arc.size());
    pList->arc.push_back(
        {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom});
    return TRUE;
}

}  // namespace

MonitorLayout read_monitor_layout() {
    MonitorList list;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&list));
    MonitorLayout layout = {};
    if (monitor_layout(list.arc.data(), static_cast<int>(list.arc.size()), list.iPrimary, &layout))
        return layout;
    // The primary monitor is where the screen's origin is.
    const PixelRect rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    monitor_layout(&rcScreen, 1, 0, &layout);
    return layout;
}

Viewport scene_viewport(const SaverWindow* pssw) {
    if (gpHost != nullptr && gpHost->mode == RunFullScreen && pssw == gpHost->psswTop)
        return primary_viewport(gpHost->layout, pssw->iHeight);
    return {0, 0, pssw->iWidth, pssw->iHeight};
}

Viewport host_primary_viewport() {
    const SaverWindow* pssw = gpHost != nullptr ? gpHost->psswGL : nullptr;
    return pssw != nullptr ? scene_viewport(pssw) : Viewport{0, 0, 0, 0};
}

int host_primary_dpi() {
    // The monitor's own DPI where the system can tell it (Windows 8.1 on): the user may
    // have changed it since signing in.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int kEffectiveDpi = 0;
    if (const HMODULE hShcore = LoadLibraryA("SHCORE.DLL")) {
        const auto pfnGetDpi = load_proc<GetDpiForMonitorFn>(hShcore, "GetDpiForMonitor");
        UINT uDpiX = 0, uDpiY = 0;
        const HMONITOR hmon = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
        const bool bKnown = pfnGetDpi != nullptr &&
                            SUCCEEDED(pfnGetDpi(hmon, kEffectiveDpi, &uDpiX, &uDpiY)) && uDpiY > 0;
        FreeLibrary(hShcore);
        if (bKnown) return static_cast<int>(uDpiY);
    }
    // Else the system's: the primary monitor's when the user signed in.
    const HDC hdc = gGdi.pfnGetDC(nullptr);
    if (hdc == nullptr) return kBaseDpi;
    const int iDpi = GetDeviceCaps(hdc, LOGPIXELSY);
    gGdi.pfnReleaseDC(nullptr, hdc);
    return iDpi > 0 ? iDpi : kBaseDpi;
}
