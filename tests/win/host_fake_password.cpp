// Stands in for the password component of the Windows 95 family ("PASSWORD.CPL"), which
// Wine does not have: it answers as the test tells it and counts the questions.
#include <windows.h>

// The exports, found by name: by the saver, and by the test that sets the answer.
extern "C" {
__declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND);
__declspec(dllexport) void test_password_accept(BOOL bAccept);
__declspec(dllexport) int test_password_calls();
}

namespace {
BOOL gbAccept = FALSE;
int gnCalls = 0;
}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
    ++gnCalls;
    return gbAccept;
}

extern "C" __declspec(dllexport) void test_password_accept(BOOL bAccept) { gbAccept = bAccept; }

extern "C" __declspec(dllexport) int test_password_calls() { return gnCalls; }
