#include "user_key_win32.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace installer {
namespace {

std::string token_user_sid(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::string sid;
    char* text = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

}  // namespace

std::string own_user_sid() { return token_user_sid(GetCurrentProcess()); }

std::string desktop_user_sid() {
    DWORD process_id = 0;
    if (HWND shell = GetShellWindow()) GetWindowThreadProcessId(shell, &process_id);
    if (process_id == 0) return {};
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (process == nullptr) return {};
    const std::string sid = token_user_sid(process);
    CloseHandle(process);
    return sid;
}

bool with_user_key(const std::string& sid, const std::function<void()>& write) {
    HKEY user;
    if (sid.empty() || RegOpenKeyExA(HKEY_USERS, sid.c_str(), 0, KEY_READ | KEY_WRITE, &user) != ERROR_SUCCESS)
        return false;
    const bool overridden = RegOverridePredefKey(HKEY_CURRENT_USER, user) == ERROR_SUCCESS;
    if (overridden) {
        write();
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    RegCloseKey(user);
    return overridden;
}

}  // namespace installer
