// The payload carried as resources and the settings the installer writes for the saver.
#include "installer_ids.h"
#include "installer_rules.h"
#include "installer_texts.h"
#include "settings_store.h"
#include "setup_win32.h"
#include "text_table.h"
#include "uninstall_rules.h"
#include "user_key_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace installer {
namespace {

std::string string_resource(UINT id) {
    char text[260] = {};
    const int n = LoadStringA(gRun.instance, id, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}


// Writes bytes under path + kPartSuffix and renames that over path once it is whole, so a
// failed write never leaves half a file where the saver or the system looks.
enum WriteResult { kWritten, kCannotCreate, kCannotWrite };
WriteResult write_whole_file(const std::string& path, const void* bytes, DWORD size) {
    const std::string part = path + kPartSuffix;
    const HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kCannotCreate;
    DWORD written = 0;
    // On the disk before it takes its name: a power cut leaves the old file or the new one.
    const bool whole =
        WriteFile(file, bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (!whole || !closed) {
        DeleteFileA(part.c_str());
        return kCannotWrite;
    }
    if (!MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(part.c_str());
        return kCannotCreate;
    }
    return kWritten;
}

// The settings key under HKEY_CURRENT_USER, and the seven values in their order: the key's
// name when it cannot be made, else the names of the values not written.
std::vector<std::string> write_defaults(const std::string& key_name) {
    if (!ensure_settings_key()) return {key_name};
    std::vector<std::string> failed;
    const auto counted = [&failed](Setting value, bool written) {
        if (!written) failed.push_back(setting_shape(value).szName);
    };
    const struct {
        Setting value;
        const char* file;
    } paths[] = {{Setting::kTextures00, kImageName},
                 {Setting::kTextures01, "moon_256x128.bmp"},
                 {Setting::kPlaces00, "town_en"},
                 {Setting::kPlaces01, "town_ru"}};
    for (const auto& p : paths) {
        const std::string path = gRun.install_folder + p.file;
        counted(p.value, write_setting_string(p.value, path.c_str(), path.size()));
    }
    const std::int32_t language = text_block == kRussianBlock ? 1 : 0;
    const unsigned char on = 1;
    counted(Setting::kLanguage, write_setting(Setting::kLanguage, &language, sizeof language));
    counted(Setting::kShowStar, write_setting(Setting::kShowStar, &on, sizeof on));
    counted(Setting::kShowText, write_setting(Setting::kShowText, &on, sizeof on));
    return failed;
}

bool cannot_write(HWND dialog, const std::string& name) {
    char message[kSharedTextSize + 260];
    std::snprintf(message, sizeof message, "%s %s", installer_text(kCannotWriteFile), name.c_str());
    message_box_text(dialog, message, MB_OK);
    return false;
}

// The uninstaller: this program's own bytes, kept in the folder under kUninstallerName.
// Nothing to do when this program is that very file (setup run again from its copy).
WriteResult copy_self() {
    const std::string own = own_path();
    const std::string copy = gRun.install_folder + kUninstallerName;
    if (own.empty()) return kCannotCreate;
    if (same_file_path(own, copy)) return kWritten;
    const HANDLE file = CreateFileA(own.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kCannotWrite;
    LARGE_INTEGER size = {};
    std::vector<unsigned char> bytes;
    DWORD read = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x40000000) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    }
    CloseHandle(file);
    if (bytes.empty() || read != bytes.size()) return kCannotWrite;
    if (copy.size() + std::strlen(kPartSuffix) >= kPathLimit) return kCannotCreate;
    return write_whole_file(copy, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace

std::string system_directory() {
    char path[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

std::string own_path() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

bool same_file_path(const std::string& a, const std::string& b) {
    auto canonical = [](const std::string& path) {
        char full[MAX_PATH] = {}, long_form[MAX_PATH] = {};
        DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        std::string result = n > 0 && n < sizeof full ? std::string(full, n) : path;
        n = GetLongPathNameA(result.c_str(), long_form, sizeof long_form);  // only for what exists
        if (n > 0 && n < sizeof long_form) result.assign(long_form, n);
        return widen(result, CP_ACP);
    };
    const std::wstring x = canonical(a), y = canonical(b);
    return !x.empty() && CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                              static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

int payload_count() { return parse_file_count(string_resource(IDS_FILE_COUNT).c_str()); }

bool payload_file(int index, PayloadFile& file) {
    const HRSRC info = FindResourceA(gRun.instance, MAKEINTRESOURCEA(IDR_FIRST_PAYLOAD + index), "RT_RCDATA");
    const HGLOBAL loaded = info ? LoadResource(gRun.instance, info) : nullptr;
    file.bytes = loaded ? LockResource(loaded) : nullptr;
    file.size = info ? SizeofResource(gRun.instance, info) : 0;
    file.name = string_resource(IDS_FIRST_FILE_NAME + index);
    return file.bytes != nullptr && !file.name.empty();
}

DefaultsOutcome write_registry_defaults() {
    const std::string key = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    DefaultsOutcome outcome;
    outcome.own_failed = write_defaults("HKEY_CURRENT_USER\\" + key);
    if (!outcome.own_failed.empty()) return outcome;
    // Elevated as another user (an administrator's name typed in for a standard user): the
    // desktop's user gets the defaults as well, or the saver would not find its files there.
    const std::string desktop = desktop_user_sid();
    if (!desktop.empty() && desktop != own_user_sid()) {
        const std::string desktop_key = "HKEY_USERS\\" + desktop + "\\" + key;
        if (!with_user_key(desktop, [&] { outcome.desktop_failed = write_defaults(desktop_key); }))
            outcome.desktop_failed = {desktop_key};
    }
    return outcome;
}

bool ensure_folder(const std::string& folder) {
    if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        for (const std::string& level : folder_levels(folder)) CreateDirectoryA(level.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::size_t longest_written_name() {
    std::size_t longest = std::max(std::strlen(kImageName), std::strlen(kUninstallerName));
    const int count = payload_count();
    for (int i = 1; i < count; ++i)
        longest = std::max(longest, string_resource(IDS_FIRST_FILE_NAME + i).size());
    return longest + std::strlen(kPartSuffix);
}

bool copy_payload(HWND dialog) {
    if (!ensure_folder(gRun.install_folder)) return false;
    // From here on something is on disk: the entry (and the uninstaller it runs) come first,
    // so even a run that fails half-way can be removed.
    if (!write_uninstall_entry()) return false;
    const WriteResult own = copy_self();
    if (own == kCannotCreate) return cannot_write(dialog, kUninstallerName);
    if (own == kCannotWrite) return false;
    // A payload without a file count is a damaged program, not an installed one.
    const int count = payload_count();
    if (count == 0) return false;
    const int step = progress_step(count);
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    int position = 0;
    for (int i = 0; i < count; ++i) {
        if (dialog != nullptr) Sleep(50);  // each file shows on the bar
        PayloadFile file;
        if (!payload_file(i, file)) return false;

        std::string path;
        if (i == 0) {
            path = file_in_folder(system_directory(), file.name);
            gRun.saver_path = path;
        } else {
            path = gRun.install_folder + file.name;
        }
        const WriteResult result = path.size() + std::strlen(kPartSuffix) < kPathLimit
                                       ? write_whole_file(path, file.bytes, file.size)
                                       : kCannotCreate;
        if (result == kCannotCreate) return cannot_write(dialog, file.name);
        if (result == kCannotWrite) return false;
        position += step;
        SendMessageA(bar, PBM_SETPOS, position, 0);
    }
    return true;
}

}  // namespace installer
