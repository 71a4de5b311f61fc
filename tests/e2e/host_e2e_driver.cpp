// Drives a saver program from outside, as the display settings would:
//   host_e2e_driver codes SAVER "CODE|ARGS"...   each command line ends with its exit code
//   host_e2e_driver preview SAVER p|l            the preview fills our window, ignores input
//   host_e2e_driver second SAVER                 /s beside a running saver ends at once
// Prints one line per check; exits 0 when every check held.
#include "host_win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Counted by check; every run_* mode turns it into the process exit code, so one failed check
// anywhere fails the whole mode.
int gnFailures = 0;

// Prints "ok  " or "FAIL" at the same width, then the label and, only when detail is non-empty, ":
// detail". Each line is flushed at once, so lines already printed are kept even if the driver is
// stopped later.
void check(bool ok, const char* what, const std::string& detail = {}) {
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ",
                detail.c_str());
    std::fflush(stdout);
    if (!ok) ++gnFailures;
}

// Formats up to four longs into a 256-byte buffer, and snprintf cuts longer output. Arguments the
// format does not use are passed but ignored, e.g. fmt("%ld, expected %ld", 3, 0) gives "3,
// expected 0".
std::string fmt(const char* f, long a, long b = 0, long c = 0, long d = 0) {
    char sz[256];
    std::snprintf(sz, sizeof sz, f, a, b, c, d);
    return sz;
}

// Starts "SAVER" ARGS; the handle is null when it could not start.
HANDLE start(const char* pszSaver, const std::string& args) {
    // The saver path is quoted so a path with spaces stays one argument, and args follow after one
    // space, e.g. "C:\x y\s.scr" /p 1234.
    std::string line = std::string("\"") + pszSaver + "\"";
    if (!args.empty()) line += " " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into the command-line buffer, hence the mutable &line[0] rather
    // than c_str().
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // Only the process handle is kept; the caller owns it and must close it.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Dispatches our own messages until the predicate holds or the time is up.
template <typename Pred>
bool pump_until(DWORD dwTimeoutMs, Pred done) {
    // GetTickCount wraps, but the unsigned subtraction below still gives the right elapsed time
    // across the wrap.
    const DWORD dwStart = GetTickCount();
    for (;;) {
        MSG msg;
        // Drains every queued message first so parent_proc runs; messages the saver sends to our
        // window from its own process are only delivered while this thread pumps.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The predicate is tested after each drain, so it sees state those messages just changed,
        // such as the gLog counters.
        if (done()) return true;
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs) return false;
        // Sleeps at most 20 ms but wakes early on any input or sent message, so the saver's
        // SendMessage calls to our window are answered promptly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Waits (pumping) for the process to end; its exit code, or 0x7fffffff on a timeout.
long wait_exit(HANDLE hProcess, DWORD dwTimeoutMs) {
    // Pumps instead of blocking on the handle: a saver sending to our window would otherwise hang
    // until the timeout.
    const bool ended = pump_until(dwTimeoutMs, [&] {
        return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
    });
    // On a timeout the process is killed with code 99 and given up to 5 s to go, so no stray saver
    // outlives the case. 0x7fffffff is the largest LONG, 2147483647.
    if (!ended) {
        TerminateProcess(hProcess, 99);
        WaitForSingleObject(hProcess, 5000);
        return 0x7fffffff;
    }
    DWORD dwCode = 0;
    GetExitCodeProcess(hProcess, &dwCode);
    // Exit codes are DWORDs; the LONG cast lets a code such as 0xFFFFFFFF compare equal to an
    // expected -1 parsed by strtol.
    return static_cast<LONG>(dwCode);
}

// ---------------------------------------------------------------- codes

int run_codes(const char* pszSaver, int argc, char** argv) {
    // Each argument is one case "CODE|ARGS", e.g. "0|/s"; cases run in order, and each saver is
    // waited for before the next starts.
    for (int i = 0; i < argc; ++i) {
        const char* pszBar = std::strchr(argv[i], '|');
        if (pszBar == nullptr) {
            check(false, "case format CODE|ARGS", argv[i]);
            continue;
        }
        // strtol stops at the bar, so "2|/c" gives 2; text without digits before the bar gives 0.
        const long lWant = std::strtol(argv[i], nullptr, 10);
        const std::string args(pszBar + 1);
        const HANDLE hProcess = start(pszSaver, args);
        if (hProcess == nullptr) {
            check(false, "start", args);
            continue;
        }
        // The 20 s limit bounds each case; a hung saver reports 2147483647 as its exit code.
        const long lGot = wait_exit(hProcess, 20000);
        CloseHandle(hProcess);
        check(lGot == lWant, ("exit code of [" + args + "]").c_str(), fmt("%ld, expected %ld", lGot, lWant));
    }
    // Returns 1 if any check failed, counting format and start failures too.
    return gnFailures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- preview

struct ParentLog {
    // Counters and last parameters of the messages the saver hands on to its parent window, filled
    // by parent_proc.
    int nContextMenu = 0;
    WPARAM wContextMenu = 0;
    LPARAM lContextMenu = 0;
    int nHelp = 0;
    WPARAM wHelp = 0;
    // A copy of the help record, since the HELPINFO behind lParam is only valid during the WM_HELP
    // call.
    HELPINFO hiHelp = {};
};
// Global because parent_proc is a plain window procedure with no per-window data.
ParentLog gLog;

LRESULT CALLBACK parent_proc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    // Records the forwarded request; its wParam is later compared with the parent's own handle.
    case WM_CONTEXTMENU:
        ++gLog.nContextMenu;
        gLog.wContextMenu = wParam;
        gLog.lContextMenu = lParam;
        return 0;
    case WM_HELP:
        ++gLog.nHelp;
        gLog.wHelp = wParam;
        // Copied now because the pointer is only valid while this message is handled.
        if (lParam != 0) std::memcpy(&gLog.hiHelp, reinterpret_cast<const void*>(lParam), sizeof(HELPINFO));
        // TRUE tells the sender the request was handled; the check on dwResult expects the saver
        // to pass this value back.
        return TRUE;
    default:
        return DefWindowProcA(hwnd, uMsg, wParam, lParam);
    }
}

// Searches only the direct children of this parent, by the class name the saver's window uses.
HWND find_saver_child(HWND hwndParent) {
    return FindWindowExA(hwndParent, nullptr, kSaverWindowClass, nullptr);
}

// Plays the display settings: a gray parent whose client area is 320x240, the saver started with
// "/LETTER HWND", then checks of size, style, ignored input, forwarded requests and ending
// together with the parent.
int run_preview(const char* pszSaver, const char* pszLetter) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = parent_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "CorvelleTestPreviewParent";
    RegisterClassA(&wc);
    RECT rcWant = {0, 0, 320, 240};
    // Grows the rectangle by frame and caption, so the client area, not the outer window, comes
    // out at exactly 320x240.
    AdjustWindowRect(&rcWant, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND hwndParent = CreateWindowExA(0, wc.lpszClassName, "Preview parent",
                                            WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                                            rcWant.right - rcWant.left, rcWant.bottom - rcWant.top,
                                            nullptr, nullptr, wc.hInstance, nullptr);
    check(hwndParent != nullptr, "parent window made");
    if (hwndParent == nullptr) return 1;
    RECT rcParent;
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    GetClientRect(hwndParent, &rcParent);

    // The handle goes on the command line as an unsigned decimal, e.g. "/p 655362"; the letter is
    // taken from the caller as given.
    const std::string args = std::string("/") + pszLetter + " " +
                             std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwndParent)));
    const HANDLE hProcess = start(pszSaver, args);
    check(hProcess != nullptr, "saver started", args);
    if (hProcess == nullptr) return 1;

    HWND hwndChild = nullptr;
    // Also stops once the saver has exited, so a saver that fails at once does not cost the full
    // 20 s.
    const bool appeared = pump_until(20000, [&] {
        hwndChild = find_saver_child(hwndParent);
        return hwndChild != nullptr || WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
    });
    // appeared can be true only because the process ended, so the child must also have been found.
    check(appeared && hwndChild != nullptr, "preview window appears inside the parent");
    // The saver is killed here so it does not outlive the driver.
    if (hwndChild == nullptr) {
        TerminateProcess(hProcess, 99);
        return 1;
    }

    RECT rcChild;
    GetClientRect(hwndChild, &rcChild);
    POINT ptOrigin = {0, 0};
    // Maps the child's client origin into the parent's client coordinates; 0,0 means the preview
    // sits flush in the parent's corner.
    MapWindowPoints(hwndChild, hwndParent, &ptOrigin, 1);
    check(rcChild.right == rcParent.right && rcChild.bottom == rcParent.bottom && ptOrigin.x == 0 &&
              ptOrigin.y == 0,
          "preview fills the parent's client area",
          fmt("%ldx%ld at %ld,%ld", rcChild.right, rcChild.bottom, ptOrigin.x, ptOrigin.y));
    check((GetWindowLongA(hwndChild, GWL_STYLE) & WS_CHILD) != 0, "preview is a child window");

    // Input that would end a full-screen run. Sent, so each is handled before the next.
    const struct {
        UINT uMsg;
        WPARAM wParam;
    } inputs[] = {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_ESCAPE}, {WM_SYSKEYDOWN, VK_MENU},
                  {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_RBUTTONDOWN, MK_RBUTTON},
                  {WM_MBUTTONDOWN, MK_MBUTTON}, {WM_ACTIVATEAPP, FALSE}};
    POINT ptCursor;
    GetCursorPos(&ptCursor);
    // Moves the real cursor by 200,150 pixels, the kind of motion that ends a full-screen run.
    SetCursorPos(ptCursor.x + 200, ptCursor.y + 150);
    DWORD_PTR dwResult = 0;
    // The mouse move and every input are sent with a 5 s timeout, so a hung saver cannot stall the
    // driver.
    SendMessageTimeoutA(hwndChild, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), SMTO_NORMAL, 5000, &dwResult);
    for (const auto& in : inputs)
        SendMessageTimeoutA(hwndChild, in.uMsg, in.wParam, 0, SMTO_NORMAL, 5000, &dwResult);

    // A close request those posted would be handled before this, which the preview
    // hands on to us only while it still runs.
    const LPARAM lPos = MAKELPARAM(11, 22);
    // wParam names the child; the check below expects the parent to receive its own handle
    // instead, with the position unchanged.
    PostMessageA(hwndChild, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwndChild), lPos);
    // Pumping delivers the forwarded message to parent_proc; on a timeout the count stays 0 and
    // the check fails.
    pump_until(10000, [] { return gLog.nContextMenu > 0; });
    // Exactly one forward is expected, carrying lPos, which packs 11,22.
    check(gLog.nContextMenu == 1 && gLog.wContextMenu == reinterpret_cast<WPARAM>(hwndParent) &&
              gLog.lContextMenu == lPos,
          "context menu request handed to the parent with the parent's handle");
    // The window still existing and the process still running together show that none of the
    // inputs ended the preview.
    check(IsWindow(hwndChild) && WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT,
          "preview still runs after keys, buttons, mouse and deactivation");

    // Help: the parent gets its own copy of the help record.
    HELPINFO hi = {};
    // cbSize matches the struct; the distinct values 7, 1234 and 33,44 make a lost or altered
    // record show up in the check.
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = 7;
    hi.hItemHandle = hwndChild;
    hi.dwContextId = 1234;
    hi.MousePos = {33, 44};
    dwResult = 0;
    // Sent, so dwResult receives the child's reply, which should be the parent's TRUE.
    SendMessageTimeoutA(hwndChild, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi), SMTO_NORMAL, 5000, &dwResult);
    // The pump lets a forward that reaches us after the send returns still get to parent_proc.
    pump_until(5000, [] { return gLog.nHelp > 0; });
    check(dwResult == 1, "help request answered as handled", fmt("%ld", static_cast<long>(dwResult)));
    check(gLog.nHelp == 1 && gLog.wHelp == reinterpret_cast<WPARAM>(hwndParent) &&
              gLog.hiHelp.iCtrlId == 7 && gLog.hiHelp.dwContextId == 1234 &&
              gLog.hiHelp.MousePos.x == 33 && gLog.hiHelp.MousePos.y == 44,
          "help request reaches the parent with its record intact",
          fmt("count %ld, control %ld, context %ld", gLog.nHelp, gLog.hiHelp.iCtrlId,
              static_cast<long>(gLog.hiHelp.dwContextId)));

    // The display settings end the preview by destroying their window.
    DestroyWindow(hwndParent);
    // The saver must notice that its parent is gone on its own and end with 0 within 20 s.
    const long lCode = wait_exit(hProcess, 20000);
    CloseHandle(hProcess);
    check(lCode == 0, "preview ends with its parent, exit code 0", fmt("%ld", lCode));
    return gnFailures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- second saver

int run_second(const char* pszSaver) {
    // Registers a window under the class and title a running saver uses, so the new saver finds
    // one already there.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kRunningSaverClass;
    RegisterClassA(&wc);
    // A visible popup, like a full-screen saver's window, only small.
    const HWND hwndRunning = CreateWindowExA(0, wc.lpszClassName, kRunningSaverTitle, WS_POPUP | WS_VISIBLE,
                                             0, 0, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
    check(hwndRunning != nullptr, "a running saver's window exists");

    // Starts the second saver with /s, the full-screen run.
    const HANDLE hProcess = start(pszSaver, "/s");
    check(hProcess != nullptr, "second saver started");
    if (hProcess == nullptr) return 1;
    bool bSawWindow = false;
    // Watches the whole desktop for a saver window until the process ends; a window seen even once
    // counts.
    pump_until(20000, [&] {
        if (FindWindowA(kSaverWindowClass, nullptr) != nullptr) bSawWindow = true;
        return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
    });
    // The process has normally ended by now, so the 1 s limit only matters when the 20 s pump ran
    // out.
    const long lCode = wait_exit(hProcess, 1000);
    CloseHandle(hProcess);
    check(lCode == 0, "second /s ends at once with exit code 0", fmt("%ld", lCode));
    check(!bSawWindow, "second /s opens no window of its own");
    // The new saver is expected to bring our window to the front.
    check(GetForegroundWindow() == hwndRunning, "the running saver is brought to the front");
    DestroyWindow(hwndRunning);
    return gnFailures == 0 ? 0 : 1;
}

}  // namespace

// Picks the mode by its first argument; a wrong argument count falls through to the usage line and
// exit code 2, which differs from the 1 of a failed check.
int main(int argc, char** argv) {
    // codes treats every argument after the saver as a case; with none it runs nothing and returns
    // 0.
    if (argc >= 3 && std::strcmp(argv[1], "codes") == 0) return run_codes(argv[2], argc - 3, argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "preview") == 0) return run_preview(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "second") == 0) return run_second(argv[2]);
    std::fprintf(stderr, "usage: host_e2e_driver codes|preview|second SAVER ...\n");
    return 2;
}
