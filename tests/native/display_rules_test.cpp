// The main window in each run mode, the full-screen window over every monitor and the
// primary's part of it.
#include "display_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// Found by argument lookup: the records live in the global namespace.
static bool operator==(const PixelRect& a, const PixelRect& b) {
    // Compares all four edges, so EXPECT_EQ can check whole rectangles; the stream operators below
    // print them when a check fails.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static bool operator==(const Viewport& a, const Viewport& b) {
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}
static std::ostream& operator<<(std::ostream& os, const PixelRect& rc) {
    return os << "(" << rc.left << "," << rc.top << ")-(" << rc.right << "," << rc.bottom << ")";
}
static std::ostream& operator<<(std::ostream& os, const Viewport& vp) {
    return os << vp.x << "," << vp.y << " " << vp.cx << "x" << vp.cy;
}

namespace {

// Each primary is given relative to the window's top-left corner. For "second left", the window
// starts at x = -1280, so the primary's 0..1920 becomes 1280..3200.
TEST(MonitorLayout, WindowCoversEveryMonitorAndTheViewportIsThePrimary) {
    const struct {
        const char* what;
        std::vector<PixelRect> monitors;
        int iPrimary;
        PixelRect window;
        PixelRect primary;  // in the window
        Viewport viewport;  // y from the window's bottom edge
    } cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, 0, {0, 0, 1920, 1080}, {0, 0, 1920, 1080},
         {0, 0, 1920, 1080}},
        {"side by side, the second right",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 0,
         {0, 0, 3840, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"side by side, the second left (negative x)",
         {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}}, 0,
         {-1280, 0, 1920, 1080}, {1280, 0, 3200, 1080}, {1280, 0, 1920, 1080}},
        {"stacked, the second above (negative y)",
         {{0, 0, 1600, 900}, {0, -1200, 1920, 0}}, 0,
         {0, -1200, 1920, 900}, {0, 1200, 1600, 2100}, {0, 0, 1600, 900}},
        {"stacked, the second below", {{0, 0, 1600, 900}, {0, 900, 1920, 2100}}, 0,
         {0, 0, 1920, 2100}, {0, 0, 1600, 900}, {0, 1200, 1600, 900}},
        {"a smaller primary, not at the window's origin, listed second",
         {{-2560, -360, 0, 1080}, {0, 0, 1280, 720}, {1280, 200, 2304, 968}}, 1,
         {-2560, -360, 2304, 1080}, {2560, 360, 3840, 1080}, {2560, 360, 1280, 720}},
        {"a primary away from the screen origin, lower than its neighbour",
         {{0, 0, 1920, 1080}, {1920, 100, 3200, 1124}}, 1,
         {0, 0, 3200, 1124}, {1920, 100, 3200, 1124}, {1920, 0, 1280, 1024}},
        {"an empty monitor is left out", {{0, 0, 800, 600}, {5000, 5000, 5000, 6000}}, 0,
         {0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0, 800, 600}},
    };
    // A fresh zeroed layout for each case keeps values from an earlier case from hiding a field
    // the call failed to set.
    for (const auto& c : cases) {
        MonitorLayout layout = {};
        // ASSERT ends the test at the first failed layout, because the checks below would only
        // read the zeroed layout.
        ASSERT_TRUE(monitor_layout(c.monitors.data(), static_cast<int>(c.monitors.size()),
                                   c.iPrimary, &layout))
            << c.what;
        EXPECT_EQ(layout.rcWindow, c.window) << c.what;
        EXPECT_EQ(layout.rcPrimary, c.primary) << c.what;
        // The client height is the window's own height, 2100 in both stacked cases. With the
        // second monitor below, the primary's bottom at 900 lies 2100 - 900 = 1200 above the
        // window's bottom, giving viewport y 1200. With the second monitor above, the primary ends
        // at the window's bottom, giving y 0.
        const int iClientHeight = static_cast<int>(c.window.bottom - c.window.top);
        EXPECT_EQ(primary_viewport(layout, iClientHeight), c.viewport) << c.what;
    }
}

// Index 1 names a monitor whose left and right are both 800. Indices 2 and -1 fall outside the two
// entries. A count of 0 and a null array also give no layout.
TEST(MonitorLayout, NoUsablePrimaryNoLayout) {
    const PixelRect monitors[] = {{0, 0, 800, 600}, {800, 0, 800, 600}};
    MonitorLayout layout = {};
    EXPECT_FALSE(monitor_layout(monitors, 2, 1, &layout));  // empty
    EXPECT_FALSE(monitor_layout(monitors, 2, 2, &layout));
    EXPECT_FALSE(monitor_layout(monitors, 2, -1, &layout));
    EXPECT_FALSE(monitor_layout(monitors, 0, 0, &layout));
    EXPECT_FALSE(monitor_layout(nullptr, 1, 0, &layout));
}

// The style expected for each mode is built from the same style flags, so every row's uStyle is
// checked against one of these three masks.
TEST(MainWindowPlan, GeometryAndKindByMode) {
    constexpr std::uint32_t kFullScreenStyle =
        style::kPopup | style::kVisible | style::kClipSiblings | style::kClipChildren;
    constexpr std::uint32_t kPreviewStyle = style::kChild | style::kVisible | style::kClipChildren;
    constexpr std::uint32_t kWindowedStyle =
        style::kOverlappedWindow | style::kVisible | style::kClipSiblings | style::kClipChildren;
    const struct {
        const char* what;
        RunMode mode;
        PixelRect area;
        int x, y, cx, cy;
    } cases[] = {
        {"full screen, one monitor", RunFullScreen, {0, 0, 1920, 1080}, 0, 0, 1920, 1080},
        {"full screen, monitors left of and above the primary", RunFullScreen,
         {-2560, -360, 2304, 1080}, -2560, -360, 4864, 1440},
        {"full screen, a second monitor to the right", RunFullScreen, {0, 0, 3840, 1080}, 0, 0,
         3840, 1080},
        {"preview", RunPreview, {0, 0, 152, 112}, 0, 0, 152, 112},
        {"preview, an empty parent", RunPreview, {0, 0, 0, 0}, 0, 0, 0, 0},
        {"preview, a client area away from the origin", RunPreview, {10, 20, 110, 220}, 0, 0,
         100, 200},
        {"windowed", RunWindowed, {0, 0, 1920, 1080}, 0, 0, 960, 540},
        {"windowed, odd sizes round down", RunWindowed, {0, 0, 1366, 767}, 0, 0, 683, 383},
        {"windowed, no screen size", RunWindowed, {0, 0, 0, 0}, 0, 0, 0, 0},
    };
    // Full screen takes the area's position and size: 2304 - (-2560) = 4864 wide and 1080 - (-360)
    // = 1440 high. Preview takes only the area's size and puts it at 0,0, so 10,20-110,220 gives
    // 100x200. Windowed is half the area, rounded down: 1366x767 gives 683x383.
    for (const auto& c : cases) {
        MainWindowPlan plan = {};
        ASSERT_TRUE(main_window_plan(c.mode, c.area, &plan)) << c.what;
        EXPECT_EQ(plan.x, c.x) << c.what;
        EXPECT_EQ(plan.y, c.y) << c.what;
        EXPECT_EQ(plan.cx, c.cx) << c.what;
        EXPECT_EQ(plan.cy, c.cy) << c.what;
        // Every flag below follows from the mode alone, not from the area, so all rows of one mode
        // must agree on them.
        const bool bFull = c.mode == RunFullScreen;
        const bool bPreview = c.mode == RunPreview;
        const bool bWindowed = c.mode == RunWindowed;
        EXPECT_EQ(plan.uStyle, bFull ? kFullScreenStyle : bPreview ? kPreviewStyle : kWindowedStyle)
            << c.what;
        EXPECT_EQ(plan.uExStyle, bFull ? style::kExTopmost : 0u) << c.what;
        EXPECT_EQ(plan.bChild, bPreview) << c.what;
        EXPECT_EQ(plan.bKeyFilter, bWindowed) << c.what;
        EXPECT_EQ(plan.bArrowCursor, bWindowed) << c.what;
        EXPECT_EQ(plan.bTitle, bWindowed) << c.what;
        EXPECT_EQ(plan.bNoCloseOnInput, !bFull) << c.what;
        EXPECT_EQ(plan.bForeground, !bPreview) << c.what;
    }
}

// The window spans the union of the three monitors: left -1280, top -200, right 3200 and bottom
// 1080, which the primary sets.
TEST(MainWindowPlan, FullScreenCoversTheMonitorLayout) {
    const PixelRect monitors[] = {{0, 0, 1920, 1080}, {-1280, -200, 0, 824}, {1920, 0, 3200, 1024}};
    MonitorLayout layout = {};
    ASSERT_TRUE(monitor_layout(monitors, 3, 0, &layout));
    MainWindowPlan plan = {};
    // The plan's x, y, cx and cy are turned back into edges, to show that full screen keeps the
    // layout's rectangle exactly, negative corner included.
    ASSERT_TRUE(main_window_plan(RunFullScreen, layout.rcWindow, &plan));
    EXPECT_EQ((PixelRect{plan.x, plan.y, plan.x + plan.cx, plan.y + plan.cy}),
              (PixelRect{-1280, -200, 3200, 1080}));
}

// The configuration run produces no plan. cx is set to 7 beforehand so that any write to the plan
// would show.
TEST(MainWindowPlan, TheConfigurationRunHasNone) {
    MainWindowPlan plan = {};
    plan.cx = 7;
    EXPECT_FALSE(main_window_plan(RunConfigure, {0, 0, 800, 600}, &plan));
    EXPECT_EQ(plan.cx, 7);  // left as it was
}

}  // namespace
