// Linked into setup_corvelle_test only (with CORVELLE_SETUP_TEST_SEAMS):
//   CORVELLE_SETUP_HOLD=after-settings|copying|unpacking|unpacked holds setup at that moment:
//     it sets the event "corvelle_setup_held" when a test made one, then waits until Cancel
//     (a minute at most), so that the test can look, cancel or kill it there;
//   CORVELLE_SETUP_SKIP_SPACE_CHECK=1 copies without looking at the drives' room first, as
//     when another program fills the drive after the check.
// A hold point the build does not know ends the program at once, so a misspelt test cannot
// pass unheld.
#include "setup_win32.h"

#include <cstring>

namespace installer {
namespace {

std::string environment(const char* name) {
    char value[64] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

const char* point_name(HoldPoint point) {
    switch (point) {
    case HoldPoint::kAfterSettings: return "after-settings";
    case HoldPoint::kCopying: return "copying";
    case HoldPoint::kUnpacking: return "unpacking";
    case HoldPoint::kUnpacked: return "unpacked";
    case HoldPoint::kNone: break;
    }
    return "";
}

[[maybe_unused]] const bool gbKnownHold = [] {
    const std::string wanted = environment("CORVELLE_SETUP_HOLD");
    if (wanted.empty()) return true;
    for (HoldPoint p : {HoldPoint::kAfterSettings, HoldPoint::kCopying, HoldPoint::kUnpacking, HoldPoint::kUnpacked})
        if (wanted == point_name(p)) return true;
    ExitProcess(97);
}();

}  // namespace

void hold_at(HoldPoint point) {
    if (point == HoldPoint::kNone || environment("CORVELLE_SETUP_HOLD") != point_name(point)) return;
    if (const HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"corvelle_setup_held")) {
        SetEvent(held);
        CloseHandle(held);
    }
    for (int i = 0; i < 6000 && !gRun.cancel; ++i) Sleep(10);
}

bool space_check_skipped() { return environment("CORVELLE_SETUP_SKIP_SPACE_CHECK") == "1"; }

}  // namespace installer
