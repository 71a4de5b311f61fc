/*
 * Turns monitor rectangles and a run mode into window geometry. monitor_layout finds the rectangle
 * bounding every non-empty monitor and the primary's offset inside it. primary_viewport turns that
 * offset into a viewport counted from the bottom. main_window_plan picks place, size, styles and
 * input flags per mode. Results go out only through the pointers, which are written only when true
 * is returned.
 */
#include "display_rules.h"

namespace {

// Inverted rectangles also count as empty, so they add nothing to the union.
bool is_empty(const PixelRect& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

}  // namespace

bool monitor_layout(const PixelRect* arcMonitors, int nMonitors, int iPrimary,
                    MonitorLayout* pLayout) {
    if (arcMonitors == nullptr || iPrimary < 0 || iPrimary >= nMonitors) return false;
    const PixelRect& rcPrimary = arcMonitors[iPrimary];
    if (is_empty(rcPrimary)) return false;

    // Seeding with the primary keeps the union valid even if every other monitor is empty.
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
    // With a monitor at -1920,0 left of a 1920x1080 primary at 0,0, the primary becomes 1920,0 to
    // 3840,1080.
    pLayout->rcPrimary = {rcPrimary.left - rcAll.left, rcPrimary.top - rcAll.top,
                          rcPrimary.right - rcAll.left, rcPrimary.bottom - rcAll.top};
    return true;
}

Viewport primary_viewport(const MonitorLayout& layout, int iClientHeight) {
    const PixelRect& rc = layout.rcPrimary;
    // y counts up from the client area's bottom: a primary from top 0 to bottom 1080 in a
    // 1440-high area gets y = 360.
    return {static_cast<int>(rc.left), static_cast<int>(iClientHeight - rc.bottom),
            static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top)};
}

bool main_window_plan(RunMode mode, const PixelRect& rcArea, MainWindowPlan* pPlan) {
    const int cxArea = static_cast<int>(rcArea.right - rcArea.left);
    const int cyArea = static_cast<int>(rcArea.bottom - rcArea.top);
    // Fields a case leaves out stay 0 or false, which puts the preview and windowed windows at 0,
    // 0.
    MainWindowPlan plan = {};
    switch (mode) {
    case RunFullScreen:
        plan.x = static_cast<int>(rcArea.left);
        plan.y = static_cast<int>(rcArea.top);
        plan.cx = cxArea;
        plan.cy = cyArea;
        plan.uStyle = style::kPopup | style::kVisible | style::kClipSiblings | style::kClipChildren;
        plan.uExStyle = style::kExTopmost;
        plan.bForeground = true;
        break;
    case RunPreview:
        plan.cx = cxArea;
        plan.cy = cyArea;
        plan.uStyle = style::kChild | style::kVisible | style::kClipChildren;
        plan.bChild = true;
        // The display settings own the preview: it neither closes on input nor takes the focus.
        plan.bNoCloseOnInput = true;
        break;
    case RunWindowed:
        // The shift rounds down: 1921 wide gives 960.
        plan.cx = cxArea >> 1;
        plan.cy = cyArea >> 1;
        plan.uStyle =
            style::kOverlappedWindow | style::kVisible | style::kClipSiblings | style::kClipChildren;
        plan.bKeyFilter = true;
        plan.bArrowCursor = true;
        plan.bTitle = true;
        plan.bNoCloseOnInput = true;
        plan.bForeground = true;
        break;
    case RunConfigure:
        // Returns before *pPlan is written, so the caller's plan is unchanged.
        return false;
    }
    *pPlan = plan;
    return true;
}
