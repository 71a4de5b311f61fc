// The host's runs inside this process, with a scene that the test scripts: the hooks'
// contract, the viewport, minimising, skipped frames, the close rules of each mode, the
// password check of the Windows 95 family, the switches and the pixel-format choice.
#include "config_dialog.h"
#include "gl_context.h"
#include "host.h"
#include "host_common.h"
#include "run_modes.h"
#include "scene_host.h"
#include "window_objects.h"
#include "window_procs.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// ---------------------------------------------------------------- the scripted scene

SceneContext gScene;
// When set, scene_setup returns null instead of the scene, so the host's check on the scene ends
// the program; only the death test sets it.
bool gbNullScene = false;

// Filled in by the two hooks during a run and reset by each test; the four counters at the end
// count frames that broke a rule, so the tests expect each of them to be zero.
struct SceneLog {
    int nInit = 0;
    int nFrames = 0;
    HWND hwndInitArg = nullptr;
    HWND hwndGlAtInit = nullptr;
    // Whether a GL context was already current when the init hook ran.
    bool bContextAtInit = false;
    // The process priority class during the init hook; the tests expect it to be high there and
    // not during frames.
    DWORD dwClassAtInit = 0;
    int nWrongArg = 0;        // frames whose argument was not the GL window
    int nNoContext = 0;       // frames without a current context
    int nHighPriority = 0;    // frames that ran at the init hook's priority
    int nViewportWrong = 0;   // frames whose viewport was not the client area
};
SceneLog gLog;
// Optional per-test work after the init hook has logged; left null, init does nothing more.
std::function<void(HWND)> gOnInit;
// Its result is the frame hook's result; when null, each frame reports TRUE, that is, drawn and to
// be shown.
std::function<BOOL(HWND, int)> gOnFrame;  // frames count from 1

// Logs the argument, the host's GL window, whether a context is current and the priority class at
// the moment of init, then runs the test's own callback.
void test_init(HWND hwnd) {
    ++gLog.nInit;
    gLog.hwndInitArg = hwnd;
    gLog.hwndGlAtInit = host_gl_window();
    gLog.bContextAtInit = wglGetCurrentContext() != nullptr;
    gLog.dwClassAtInit = GetPriorityClass(GetCurrentProcess());
    if (gOnInit) gOnInit(hwnd);
}

// The pre-increment makes the first frame 1. The checks count rule-breaking frames without failing
// at once, so one run can report them all. The FALSE result is the skip that
// FrameTheSceneSkippedIsNotShown checks: that frame's back buffer is never shown.
BOOL test_frame(HWND hwnd) {
    const int n = ++gLog.nFrames;
    if (hwnd != host_gl_window()) ++gLog.nWrongArg;
    if (wglGetCurrentContext() == nullptr) ++gLog.nNoContext;
    if (GetPriorityClass(GetCurrentProcess()) == HIGH_PRIORITY_CLASS) ++gLog.nHighPriority;
    GLint aViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, aViewport);
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    // The viewport must be the whole client area with its origin at 0; for example, a 300 by 200
    // client area must read {0, 0, 300, 200}.
    if (aViewport[0] != 0 || aViewport[1] != 0 || aViewport[2] != rc.right || aViewport[3] != rc.bottom)
        ++gLog.nViewportWrong;
    return gOnFrame ? gOnFrame(hwnd, n) : TRUE;
}

// A run that does not end by itself is ended, and counts as a failure.
bool gbWatchdogFired = false;
// Armed by SetUp as a thread timer, so it fires only while the run's message loop dispatches.
// Destroying the GL window is what ends a run that would otherwise never stop.
void CALLBACK watchdog(HWND, UINT, UINT_PTR, DWORD) {
    gbWatchdogFired = true;
    if (host_gl_window() != nullptr) DestroyWindow(host_gl_window());
}

// Sends a message and reports whether the saver asked itself to close.
bool close_posted(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult = nullptr) {
    // SendMessage is handled before it returns, so a WM_CLOSE the handler posted is already in the
    // queue when this function looks for it.
    const LRESULT lResult = SendMessageA(hwnd, uMsg, wParam, lParam);
    if (plResult != nullptr) *plResult = lResult;
    MSG msg;
    // Every queued WM_CLOSE for the window is removed, not just one, so a close asked for here
    // cannot end the run before the next case is sent.
    bool bPosted = false;
    while (PeekMessageA(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) bPosted = true;
    return bPosted;
}

// Each test starts with cleared globals and a 30-second watchdog. TearDown checks that the run
// left no host and no GL window behind.
class HostRun : public ::testing::Test {
protected:
    void SetUp() override {
        ghInstance = GetModuleHandleA(nullptr);
        // FALSE keeps the password path of the Windows 95 family out of every test that does not
        // switch it on.
        gbWin95 = FALSE;
        gbNullScene = false;
        gLog = SceneLog{};
        gOnInit = nullptr;
        gOnFrame = nullptr;
        gbWatchdogFired = false;
        uWatchdog = SetTimer(nullptr, 0, 30000, watchdog);
    }
    void TearDown() override {
        // The timer is killed before the check, so it cannot fire into the next test.
        KillTimer(nullptr, uWatchdog);
        EXPECT_FALSE(gbWatchdogFired) << "the run did not end by itself";
        gbWin95 = FALSE;
        EXPECT_EQ(gpHost, nullptr);
        EXPECT_EQ(host_gl_window(), nullptr);
    }
    UINT_PTR uWatchdog = 0;
};

// Frame 2 forces a repaint and posts both start messages again; nInit must stay 1. Six frames for
// a close posted at frame 6 shows that no frame runs after the close. Init runs at high priority,
// frames do not, and the process is back at normal priority afterwards.
TEST_F(HostRun, InitOnceThenFramesWithTheContextCurrent) {
    EXPECT_EQ(host_gl_window(), nullptr);
    gOnFrame = [](HWND hwnd, int n) {
        EXPECT_EQ(host_is_preview(), 0);
        if (n == 2) {
            // A second paint, and start messages from anyone, start nothing again.
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
            PostMessageA(hwnd, WM_HOST_MAKE_CONTEXT, 0, 0);
            PostMessageA(hwnd, WM_HOST_START_TIMER, 0, 0);
        }
        if (n == 6) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunWindowed, nullptr), 0);
    EXPECT_EQ(gLog.nInit, 1);
    EXPECT_NE(gLog.hwndInitArg, nullptr);
    EXPECT_EQ(gLog.hwndInitArg, gLog.hwndGlAtInit);
    EXPECT_TRUE(gLog.bContextAtInit);
    EXPECT_EQ(gLog.dwClassAtInit, static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(gLog.nFrames, 6);
    EXPECT_EQ(gLog.nWrongArg, 0);
    EXPECT_EQ(gLog.nNoContext, 0);
    EXPECT_EQ(gLog.nHighPriority, 0);
    EXPECT_EQ(gLog.nViewportWrong, 0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

// SetWindowPos sends WM_SIZE before it returns, so still inside frame 2 the viewport must already
// match the new client area. nFrames still 2 and nInit still 1 show that the resize called neither
// hook.
TEST_F(HostRun, ResizeSetsTheViewportWithoutCallingTheScene) {
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 2) {
            SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            RECT rc;
            GetClientRect(hwnd, &rc);
            GLint aViewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, aViewport);
            EXPECT_EQ(aViewport[2], rc.right);
            EXPECT_EQ(aViewport[3], rc.bottom);
            EXPECT_LT(rc.right, 300);  // the new client area, inside the frame
            EXPECT_EQ(gLog.nFrames, 2);
            EXPECT_EQ(gLog.nInit, 1);
        }
        if (n == 4) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunWindowed, nullptr), 0);
    EXPECT_EQ(gLog.nInit, 1);
    EXPECT_EQ(gLog.nViewportWrong, 0);
}

// -1 means the restore timer never fired.
int gnFramesAtRestore = -1;
bool gbWasIconic = false;
// A one-shot thread timer: it records how many frames ran while the window was minimised and
// whether it really was iconic, then restores the window so the run can reach frame 6.
void CALLBACK restore_window(HWND, UINT, UINT_PTR uId, DWORD) {
    KillTimer(nullptr, uId);
    gnFramesAtRestore = gLog.nFrames;
    gbWasIconic = IsIconic(host_gl_window()) != FALSE;
    ShowWindow(host_gl_window(), SW_RESTORE);
}

// Frame 3 minimises; the frame count must still be 3 when the restore timer fires, so no frame ran
// while the window was iconic.
TEST_F(HostRun, MinimizedWindowDrawsNoFrameUntilRestored) {
    gnFramesAtRestore = -1;
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 3) {
            ShowWindow(hwnd, SW_MINIMIZE);
            SetTimer(nullptr, 0, 400, restore_window);  // a dozen ticks later
        }
        if (n == 6) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunWindowed, nullptr), 0);
    EXPECT_TRUE(gbWasIconic);
    EXPECT_EQ(gnFramesAtRestore, 3);
    EXPECT_EQ(gLog.nFrames, 6);
}

// What the screen shows in the middle of the window.
COLORREF shown_pixel(HWND hwnd) {
    // The pixel is read from the screen DC, so it is what is displayed, not what is in the back
    // buffer.
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt = {rc.right / 2, rc.bottom / 2};
    ClientToScreen(hwnd, &pt);
    const HDC hdcScreen = GetDC(nullptr);
    const COLORREF cr = GetPixel(hdcScreen, pt.x, pt.y);
    ReleaseDC(nullptr, hdcScreen);
    return cr;
}

// Frames 1 and 2 draw blue and frame 3 draws green. At frame 4 the screen shows green. Frame 4
// then clears to red but reports a skip, so at frame 5 the screen must still be green, not red.
TEST_F(HostRun, FrameTheSceneSkippedIsNotShown) {
    // Static, so that the capture-free lambda can write the readings the test body checks.
    static COLORREF crShownAfterDrawn, crShownAfterSkipped;
    gOnFrame = [](HWND hwnd, int n) {
        switch (n) {
        case 3:  // drawn green
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            return TRUE;
        case 4:  // drawn red into the back buffer, but reported as skipped
            crShownAfterDrawn = shown_pixel(hwnd);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            return FALSE;
        case 5:
            crShownAfterSkipped = shown_pixel(hwnd);
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return FALSE;
        default:
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            return TRUE;
        }
    };
    // CLR_INVALID until read, so a frame that never ran fails both checks.
    crShownAfterDrawn = crShownAfterSkipped = CLR_INVALID;
    EXPECT_EQ(run_saver(RunWindowed, nullptr), 0);
    EXPECT_EQ(crShownAfterDrawn, RGB(0, 255, 0));
    EXPECT_EQ(crShownAfterSkipped, RGB(0, 255, 0));
}

// ---------------------------------------------------------------- close rules per mode

constexpr int kSkip = -1;
// closes* is 1 when the message must post a close in that mode, 0 when it must not, and kSkip when
// it is not sent in that mode. dx and dy are absolute offsets from gptStart, not steps.
struct InputCase {
    const char* what;
    UINT uMsg;
    WPARAM wParam;
    int dx, dy;  // cursor from where it was when the window was made
    int closesFull, closesPreview, closesWindowed;
};
// Full-screen trace: (3,1) is 3+1=4 from the start and does not close; (3,2) is 5 and closes, and
// becomes the reference. (-1,2) is 4 from it and does not close; (-2,2) is 5 from it and closes.
// The later rows keep the cursor where it is, so only the message itself can close.
const InputCase kInputCases[] = {
    {"move 3 right, 1 down", WM_MOUSEMOVE, 0, 3, 1, 0, 0, 0},
    {"move 3 right, 2 down", WM_MOUSEMOVE, 0, 3, 2, 1, 0, 0},
    {"back 4 left: 4 from the new reference", WM_MOUSEMOVE, 0, -1, 2, 0, 0, 0},
    {"one more left", WM_MOUSEMOVE, 0, -2, 2, 1, 0, 0},
    {"a key", WM_KEYDOWN, 'A', -2, 2, 1, 0, 0},
    {"Escape", WM_KEYDOWN, VK_ESCAPE, -2, 2, 1, 0, 1},
    {"a system key", WM_SYSKEYDOWN, VK_MENU, -2, 2, 1, 0, 0},
    {"left button", WM_LBUTTONDOWN, MK_LBUTTON, -2, 2, 1, 0, 0},
    {"right button", WM_RBUTTONDOWN, MK_RBUTTON, -2, 2, 1, 0, 0},
    {"middle button", WM_MBUTTONDOWN, MK_MBUTTON, -2, 2, 1, 0, 0},
    {"deactivated", WM_ACTIVATEAPP, FALSE, -2, 2, 1, 0, 0},
    {"activated", WM_ACTIVATEAPP, TRUE, -2, 2, 0, 0, 0},
    {"screen-saver command", WM_SYSCOMMAND, SC_SCREENSAVE, -2, 2, 0, kSkip, kSkip},
    {"next-window command", WM_SYSCOMMAND, SC_NEXTWINDOW, -2, 2, 0, kSkip, kSkip},
};

// The cursor position taken just before each run; the case offsets are added to it.
POINT gptStart;
RunMode gModeUnderTest;

// Runs every case on frame 2 only, inside the frame hook, so all of them reach a live run. The
// WM_CLOSE posted at the end is the only one left in the queue, because close_posted drained the
// others.
BOOL run_input_cases(HWND hwnd, int n) {
    if (n != 2) return TRUE;
    for (const InputCase& c : kInputCases) {
        const int want = gModeUnderTest == RunFullScreen ? c.closesFull
                         : gModeUnderTest == RunPreview  ? c.closesPreview
                                                         : c.closesWindowed;
        if (want == kSkip) continue;
        SetCursorPos(gptStart.x + c.dx, gptStart.y + c.dy);
        // -7 is a value no handler returns here, so a result that was never written cannot pass.
        LRESULT lResult = -7;
        EXPECT_EQ(close_posted(hwnd, c.uMsg, c.wParam, 0, &lResult), want == 1)
            << c.what << " in mode " << gModeUnderTest;
        if (c.uMsg == WM_SYSCOMMAND) {
            EXPECT_EQ(lResult, 0) << c.what << " is swallowed";
        }
    }
    LRESULT lResult = -7;
    // In full-screen, WM_SETCURSOR must return 1, handled, so the default handling does not show
    // the cursor again.
    EXPECT_FALSE(close_posted(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT, &lResult));
    if (gModeUnderTest == RunFullScreen) {
        EXPECT_EQ(lResult, 1) << "the cursor stays hidden";
    }

    // Only the ordinary window may have a title.
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("title"));
    // 5 is the length of "title"; the other modes must keep an empty title.
    EXPECT_EQ(GetWindowTextLengthA(hwnd), gModeUnderTest == RunWindowed ? 5 : 0);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// One parent serves the preview run. The cursor start is taken again per mode, because earlier
// runs moved the cursor.
TEST_F(HostRun, InputEndsOnlyTheFullScreenRun) {
    const HWND hwndParent = CreateWindowExA(0, "STATIC", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                            50, 50, 360, 280, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndParent, nullptr);
    for (RunMode mode : {RunFullScreen, RunPreview, RunWindowed}) {
        gLog = SceneLog{};
        gModeUnderTest = mode;
        GetCursorPos(&gptStart);
        gOnFrame = run_input_cases;
        EXPECT_EQ(run_saver(mode, mode == RunPreview ? hwndParent : nullptr), 0) << mode;
        EXPECT_EQ(gLog.nInit, 1) << mode;
        EXPECT_GE(gLog.nFrames, 2) << mode;
    }
    DestroyWindow(hwndParent);
}

// The child's client area must equal the parent's, and host_is_preview must report 1 while the run
// is live.
TEST_F(HostRun, PreviewFillsItsParentAndKnowsItIsOne) {
    const HWND hwndParent = CreateWindowExA(0, "STATIC", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                            50, 50, 257, 193, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndParent, nullptr);
    static RECT rcParent, rcChild;
    static int iPreview;
    GetClientRect(hwndParent, &rcParent);
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 2) {
            GetClientRect(hwnd, &rcChild);
            iPreview = host_is_preview();
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunPreview, hwndParent), 0);
    EXPECT_EQ(iPreview, 1);
    EXPECT_EQ(rcChild.right, rcParent.right);
    EXPECT_EQ(rcChild.bottom, rcParent.bottom);
    EXPECT_EQ(gLog.nViewportWrong, 0);
    DestroyWindow(hwndParent);
}

// Worked example: a 1280-wide monitor left of a 1920x1080 primary gives x=-1280, y=0, cx=3200,
// cy=1080, so the viewport is {1280, 1080-(1080-0)=0, 1920, 1080}. With a single monitor it is {0,
// 0, cx, cy}.
TEST_F(HostRun, FullScreenCoversTheVirtualScreenAndDrawsTheSceneOnThePrimary) {
    static RECT rcWindow;
    static GLint aViewport[4];
    static Viewport primaryViewport;
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 2) {
            GetWindowRect(hwnd, &rcWindow);
            glGetIntegerv(GL_VIEWPORT, aViewport);
            primaryViewport = host_primary_viewport();
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunFullScreen, nullptr), 0);
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EXPECT_EQ(rcWindow.left, x);
    EXPECT_EQ(rcWindow.top, y);
    EXPECT_EQ(rcWindow.right, x + cx);
    EXPECT_EQ(rcWindow.bottom, y + cy);
    // The primary monitor has the screen's origin; the viewport counts y from the bottom.
    const int cxPrimary = GetSystemMetrics(SM_CXSCREEN), cyPrimary = GetSystemMetrics(SM_CYSCREEN);
    const GLint aWant[4] = {-x, cy - (cyPrimary - y), cxPrimary, cyPrimary};
    const int aPrimary[4] = {primaryViewport.x, primaryViewport.y, primaryViewport.cx,
                             primaryViewport.cy};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(aViewport[i], aWant[i]) << i;
        EXPECT_EQ(aPrimary[i], aWant[i]) << i;
    }
}

// A window of class "ScreenSaverClass" already exists, so the full-screen run must return 0
// without ever calling the init hook.
TEST_F(HostRun, SecondFullScreenRunBesideARunningSaverEndsAtOnce) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = ghInstance;
    wc.lpszClassName = "ScreenSaverClass";
    RegisterClassA(&wc);
    const HWND hwndOther = CreateWindowExA(0, "ScreenSaverClass", "Screen Saver", WS_POPUP, 0, 0, 10, 10,
                                           nullptr, nullptr, ghInstance, nullptr);
    ASSERT_NE(hwndOther, nullptr);
    EXPECT_EQ(run_saver(RunFullScreen, nullptr), 0);
    EXPECT_EQ(gLog.nInit, 0);
    DestroyWindow(hwndOther);
    UnregisterClassA("ScreenSaverClass", ghInstance);
}

// ---------------------------------------------------------------- Windows 95 family

class Win95Password : public HostRun {
protected:
    // Saves the user's ScreenSaveUsePassword value, if any, so that TearDown can put it back or
    // remove the one the test made.
    void SetUp() override {
        HostRun::SetUp();
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                                  KEY_READ | KEY_WRITE, nullptr, &hkey, nullptr),
                  ERROR_SUCCESS);
        DWORD cb = sizeof dwSaved;
        bHadValue = RegQueryValueExA(hkey, "ScreenSaveUsePassword", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&dwSaved), &cb) == ERROR_SUCCESS;
    }
    void TearDown() override {
        // 4 is sizeof(DWORD), the size of a REG_DWORD value.
        if (bHadValue)
            RegSetValueExA(hkey, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dwSaved), 4);
        else
            RegDeleteValueA(hkey, "ScreenSaveUsePassword");
        RegCloseKey(hkey);
        HostRun::TearDown();
    }
    void use_password(DWORD dwUse) {
        RegSetValueExA(hkey, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dwUse), 4);
    }
    HKEY hkey = nullptr;
    DWORD dwSaved = 0;
    bool bHadValue = false;
};

using AcceptFn = void (*)(BOOL);
using CallsFn = int (*)();

// GetModuleHandleA does not load anything, so a null result means the host has not loaded the
// password component at that moment. The cast through void(*)() converts FARPROC to the wanted
// pointer type.
template <typename Fn>
Fn password_export(const char* pszName) {
    const HMODULE h = GetModuleHandleA("PASSWORD.CPL");
    return h == nullptr ? nullptr
                        : reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(h, pszName)));
}

// Trace: at frame 2 the component refuses; the close asks it once and the window survives. A move,
// and a second close straight after, neither close nor ask again, so the count stays 1. The 250 ms
// pause separates that ignored close from frame 3's close, which the component accepts, so the run
// ends after 3 frames with the component unloaded.
TEST_F(Win95Password, RefusedThenAccepted) {
    use_password(1);
    gbWin95 = TRUE;
    static int nCallsAfterRefusal, nCallsAfterRetry;
    static bool bAliveAfterRefusal, bMoveClosedAfterRefusal, bModuleLoaded;
    nCallsAfterRefusal = nCallsAfterRetry = -1;
    gOnFrame = [](HWND hwnd, int n) {
        const auto accept = password_export<AcceptFn>("test_password_accept");
        const auto calls = password_export<CallsFn>("test_password_calls");
        // If the component is not loaded, each frame asks to close, and the ASSERT after the run
        // reports why.
        bModuleLoaded = accept != nullptr && calls != nullptr;
        if (!bModuleLoaded) {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return TRUE;
        }
        if (n == 2) {
            accept(FALSE);
            POINT pt;
            GetCursorPos(&pt);
            SetCursorPos(pt.x + 10, pt.y);
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            nCallsAfterRefusal = calls();
            bAliveAfterRefusal = IsWindow(hwnd) != FALSE;
            // The reference moved to where the cursor was at the refusal.
            bMoveClosedAfterRefusal = close_posted(hwnd, WM_MOUSEMOVE, 0, 0);
            SendMessageA(hwnd, WM_CLOSE, 0, 0);  // right after a refusal: ignored
            nCallsAfterRetry = calls();
            Sleep(250);
        }
        if (n == 3) {
            accept(TRUE);
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunFullScreen, nullptr), 0);
    ASSERT_TRUE(bModuleLoaded) << "the password component was not loaded";
    EXPECT_EQ(nCallsAfterRefusal, 1);
    EXPECT_TRUE(bAliveAfterRefusal);
    EXPECT_FALSE(bMoveClosedAfterRefusal);
    EXPECT_EQ(nCallsAfterRetry, 1);
    EXPECT_EQ(gLog.nFrames, 3);
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr) << "released at the end of the run";
}

// With the password switched off, the component must never be loaded, and the run ends at the
// posted close after frame 2.
TEST_F(Win95Password, NoPasswordInUseClosesAtTheFirstRequest) {
    use_password(0);
    gbWin95 = TRUE;
    static LRESULT lQuery;
    static bool bLoaded;
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 2) {
            bLoaded = GetModuleHandleA("PASSWORD.CPL") != nullptr;
            lQuery = SendMessageA(hwnd, WM_APP, 0, 0);  // no component: "accepted"
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunFullScreen, nullptr), 0);
    EXPECT_FALSE(bLoaded);
    EXPECT_EQ(lQuery, 1);
    EXPECT_EQ(gLog.nFrames, 2);
}

// The password is switched on here, but gbWin95 is FALSE, so the component must stay unloaded.
TEST_F(Win95Password, OtherSystemsNeverLoadTheComponent) {
    use_password(1);
    gbWin95 = FALSE;
    static bool bLoaded;
    gOnFrame = [](HWND hwnd, int n) {
        if (n == 2) {
            bLoaded = GetModuleHandleA("PASSWORD.CPL") != nullptr;
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    };
    EXPECT_EQ(run_saver(RunFullScreen, nullptr), 0);
    EXPECT_FALSE(bLoaded);
    EXPECT_EQ(gLog.nFrames, 2);
}

// ---------------------------------------------------------------- switches, assertion

TEST(HostDispatch, SwitchesThatCannotRunEndWithMinusOne) {
    const HWND hwndNotAWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7ffffff0));
    // The handle is checked not to be a window, so the "/p" line built from the same number names
    // no window and must fail.
    ASSERT_FALSE(IsWindow(hwndNotAWindow));
    const std::string notAWindow = "/p " + std::to_string(0x7ffffff0);
    const char* lines[] = {"/x", "/p 0", "/p", "/l", "-L 0", "/p 99999999999999999999999",
                           notAWindow.c_str(), "/a", "/a 0", "7"};
    // Each line must return -1.
    for (const char* line : lines) EXPECT_EQ(dispatch_command_line(GetModuleHandleA(nullptr), line), -1) << line;
}

// The configuration run on the real dialog template: the dialog's object stands in the
// map without owning the window, palette messages stop at the host, and OK ends with 1, Cancel with 2.
struct DialogLog {
    // Incremented at each WM_INITDIALOG, so 4 cases must give 4.
    int nDialogs = 0;
    // Counts palette and activation messages that reached the dialog procedure; the test expects
    // none.
    int nPaletteSeen = 0;
    // Counts dialogs whose window object was missing, owned its window, or was not the host's top
    // object.
    int nObjectWrong = 0;
};
DialogLog gDialog;
// Read by config_dialog_proc at WM_PAINT to choose how the current case ends.
WORD gwEndCommand = IDOK;

// An empty line and a blank line run the configuration as well. The exit code is the dialog's
// result, EndDialog with the command's ID, so IDOK gives 1 and IDCANCEL gives 2. gpHost must be
// null again after every run.
TEST(HostDispatch, ConfigurationRunsTheDialogAndEndsWithItsCommand) {
    gDialog = DialogLog{};
    const struct {
        const char* line;
        WORD wEnd;
        int iExit;
    } cases[] = {{"", IDOK, 1}, {"/c", IDCANCEL, 2}, {"-C:123456", IDOK, 1}, {"  ", IDCANCEL, 2}};
    for (const auto& c : cases) {
        gwEndCommand = c.wEnd;
        EXPECT_EQ(dispatch_command_line(GetModuleHandleA(nullptr), c.line), c.iExit) << '"' << c.line << '"';
        EXPECT_EQ(gpHost, nullptr);
    }
    EXPECT_EQ(gDialog.nDialogs, 4);
    EXPECT_EQ(gDialog.nPaletteSeen, 0);
    EXPECT_EQ(gDialog.nObjectWrong, 0);
}

TEST(HostAssertion, NullSceneEndsTheProgramNamingExpressionAndModule) {
    // The threadsafe style runs the statement in a new copy of the test program. Because this is
    // TEST and not TEST_F, the statement sets ghInstance itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gbNullScene = true;
            ghInstance = GetModuleHandleA(nullptr);
            run_saver(RunWindowed, nullptr);
        },
        ::testing::ExitedWithCode(kAssertExitCode), "Assertion failed: pssc, module glscrnsv");
}

// ---------------------------------------------------------------- messages without state

TEST(HostWindowProc, MessagesBeforeTheRunOrAfterItDoNothing) {
    // No run is live, so the window procedures have no host state to use.
    ASSERT_EQ(gpHost, nullptr);
    const HWND hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    const struct {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {{WM_TIMER, kFrameTimerId, 0},   {WM_HOST_MAKE_CONTEXT, 0, 0},
                    {WM_HOST_START_TIMER, 0, 0},    {WM_HOST_RESTORE_DISPLAY, 0, 0},
                    {WM_SIZE, 0, MAKELPARAM(20, 20)}, {WM_PAINT, 0, 0},
                    {WM_ACTIVATE, WA_ACTIVE, 0},   {WM_MOVE, 0, 0},
                    {WM_USER, 0, 0},               {WM_DESTROY, 0, 0}};
    // Both procedures must return 0 for each message, whatever its kind.
    for (WNDPROC proc : {saver_window_proc, windowed_window_proc})
        for (const auto& m : messages) EXPECT_EQ(proc(hwnd, m.uMsg, m.wParam, m.lParam), 0) << m.uMsg;

    // A creation without its object is refused rather than half made.
    CREATESTRUCTA cs = {};
    // The zeroed CREATESTRUCTA carries no object, and -1 from WM_CREATE makes window creation
    // fail.
    EXPECT_EQ(saver_window_proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)), -1);
    MSG msg;
    // Any WM_QUIT left in this thread's queue is removed, so it cannot end a later test's message
    // loop.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_HOST_MAKE_CONTEXT, WM_HOST_START_TIMER, PM_REMOVE))
        << "no context or timer may start without a window object";
    DestroyWindow(hwnd);
}

// ---------------------------------------------------------------- pixel format

TEST(HostPixelFormat, TheChoiceOnThisDisplayMeetsTheRequest) {
    const struct {
        unsigned uRequest;
        DWORD dwMust, dwMustNot;
        int iMinDepth;
    } cases[] = {
        {3, PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW, 0, 16},
        {35, PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW, PFD_NEED_SYSTEM_PALETTE, 16},
        {5, PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL, 0, 32},
    };
    const HWND hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    const HDC hdc = GetDC(hwnd);
    // The colour depth of the chosen format must equal the display's, which is planes times bits
    // per pixel.
    const int iColorBits = GetDeviceCaps(hdc, PLANES) * GetDeviceCaps(hdc, BITSPIXEL);
    for (const auto& c : cases) {
        const int iFormat = choose_pixel_format(hdc, c.uRequest);
        ASSERT_GT(iFormat, 0) << c.uRequest;
        PIXELFORMATDESCRIPTOR pfd = {};
        ASSERT_NE(DescribePixelFormat(hdc, iFormat, sizeof pfd, &pfd), 0);
        // Every flag in dwMust must be set, and every flag in dwMustNot must be clear.
        EXPECT_EQ(pfd.dwFlags & c.dwMust, c.dwMust) << c.uRequest;
        EXPECT_EQ(pfd.dwFlags & c.dwMustNot, 0u) << c.uRequest;
        EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA) << c.uRequest;
        // A driver without a 32-bit depth buffer leaves the choice to the system.
        if (c.iMinDepth == 16) {
            EXPECT_GE(pfd.cDepthBits, 16) << c.uRequest;
        }
        EXPECT_EQ(pfd.cColorBits, iColorBits) << c.uRequest;
    }
    PIXELFORMATDESCRIPTOR pfd = {};
    // The same request must also set a format on the DC and fill pfd, which must be
    // double-buffered.
    EXPECT_TRUE(set_pixel_format(hdc, 3, &pfd));
    EXPECT_NE(pfd.dwFlags & PFD_DOUBLEBUFFER, 0u);
    ReleaseDC(hwnd, hdc);
    DestroyWindow(hwnd);
}

}  // namespace

// ---- the scene the host calls
SceneContext* scene_setup() {
    // A fresh scene for each run, with the test's hooks installed before the host gets it.
    gScene = SceneContext{};
    set_init_hook(test_init);
    set_frame_hook(test_frame);
    gScene.bDoubleBuffer = 1;
    gScene.iDepthKind = 1;
    // Null only for the death test.
    return gbNullScene ? nullptr : &gScene;
}

// The dialog procedure the host runs for the configuration cases: it checks the dialog's object,
// sends itself palette messages that must not reach it, and closes the dialog with the case's
// command once it has been painted.
INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG: {
        ++gDialog.nDialogs;
        const SaverWindow* pssw = find_window_object(hDlg);
        // The host must have registered an object for the dialog that does not own the window, and
        // that object must be the host's top one.
        if (pssw == nullptr || pssw->bOwnsWindow || gpHost == nullptr || gpHost->psswTop != pssw)
            ++gDialog.nObjectWrong;
        // Sent to the dialog itself; if the host passed them on, nPaletteSeen would rise.
        SendMessageA(hDlg, WM_PALETTECHANGED, 0, 0);
        SendMessageA(hDlg, WM_QUERYNEWPALETTE, 0, 0);
        return 0;
    }
    case WM_ACTIVATE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_USER:
        ++gDialog.nPaletteSeen;
        return 0;
    case WM_PAINT:
        // Shown and painted: now end as the case wants.
        PostMessageA(hDlg, WM_COMMAND, gwEndCommand, 0);
        return 0;
    case WM_COMMAND:
        // LOWORD(wParam) is the command ID, IDOK or IDCANCEL, which becomes the dialog's result.
        EndDialog(hDlg, LOWORD(wParam));
        return 1;
    default:
        return 0;
    }
}
