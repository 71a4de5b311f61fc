#include "display_rules.h"

namespace {

bool is_empty(const PixelRect& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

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
