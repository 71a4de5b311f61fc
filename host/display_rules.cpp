#include "display_rules.h"

#include <cstdint>

namespace {

bool is_empty(const PixelRect& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

int effective_dpi(int iDpi) { return iDpi > 0 ? iDpi : kBaseDpi; }

}  // namespace

bool monitor_layout(const PixelRect* arcMonitors, int nMonitors, int iPrimary,
                    MonitorLayout* pLayout) {
    if (arcMonitors == nullptr || iPrimary < 0 || iPrimary >= nMonitors) return false;
    const PixelRect& rcPrimary = arcMonitors[iPrimary];
    if (is_empty(rcPrimary)) return false;

    PixelRect rcAll = rcPrimary;
    for (int i = 0; i < nMonitors; ++i) {
        const PixelRect& rc = arcMonitors[i];
        if (is_empty(rc)) continue;
        if (rc.left < rcAll.left) rcAll.left = rc.left;
        if (rc.top < rcAll.top) rcAll.top = rc.top;
        if (rc.right > rcAll.right) rcAll.right = rc.right;
        if (rc.bottom > rcAll.bottom) rcAll.bottom = rc.bottom;
    }
    pLayout->rcWindow = rcAll;
    pLayout->rcPrimary = {rcPrimary.left - rcAll.left, rcPrimary.top - rcAll.top,
                          rcPrimary.right - rcAll.left, rcPrimary.bottom - rcAll.top};
    return true;
}

Viewport primary_viewport(const MonitorLayout& layout, int iClientHeight) {
    const PixelRect& rc = layout.rcPrimary;
    return {static_cast<int>(rc.left), static_cast<int>(iClientHeight - rc.bottom),
            static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top)};
}

SceneExtent client_extent_in_units(const Viewport& vp, int iClientWidth, int iClientHeight,
                                   double dUnitsWide, double dUnitsHigh) {
    if (vp.cx <= 0 || vp.cy <= 0) return {0.0, 0.0, dUnitsWide, dUnitsHigh};
    const double dPerPixelX = dUnitsWide / vp.cx, dPerPixelY = dUnitsHigh / vp.cy;
    return {-vp.x * dPerPixelX, -vp.y * dPerPixelY, (iClientWidth - vp.x) * dPerPixelX,
            (iClientHeight - vp.y) * dPerPixelY};
}

int pixels_at_dpi(int iPixels96, int iDpi) {
    const std::int64_t n = static_cast<std::int64_t>(iPixels96) * effective_dpi(iDpi);
    return static_cast<int>((n + kBaseDpi / 2) / kBaseDpi);
}

int pixels_at_base_dpi(int iPixels, int iDpi) {
    return static_cast<int>(static_cast<std::int64_t>(iPixels) * kBaseDpi / effective_dpi(iDpi));
}
