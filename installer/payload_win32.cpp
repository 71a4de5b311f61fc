// The payload carried as resources, the room it needs, the settings the installer writes for
// the saver, and the image unpacked from the pack.
#include "installer_ids.h"
#include "installer_rules.h"
#include "installer_texts.h"
#include "settings_store.h"
#include "setup_win32.h"
#include "text_table.h"
#include "texture_pack.h"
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


// Writes all the bytes; a write that takes only some of them goes on with the rest, so that
// a drive that fills ends in a failure that says so.
bool write_all(HANDLE file, const unsigned char* bytes, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool drive_full(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Writes bytes under path + kPartSuffix and renames that over path once it is whole, so a
// failed or cut-off write never leaves half a file where the saver or the system looks.
enum WriteResult { kWritten, kCannotCreate, kCannotWrite, kNoRoom };
WriteResult write_whole_file(const std::string& path, const void* bytes, DWORD size, HoldPoint hold = HoldPoint::kNone) {
    const std::string part = path + kPartSuffix;
    const HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return drive_full(GetLastError()) ? kNoRoom : kCannotCreate;
    const auto* data = static_cast<const unsigned char*>(bytes);
    const DWORD half = size / 2;
    bool whole = write_all(file, data, half);
    if (whole) {
        hold_at(hold);
        whole = write_all(file, data + half, size - half);
    }
    // On the disk before it takes its name: a power cut leaves the old file or the new one.
    whole = whole && FlushFileBuffers(file);
    const DWORD error = whole ? ERROR_SUCCESS : GetLastError();
    const bool closed = CloseHandle(file) != 0;
    if (!whole || !closed || gRun.cancel) {
        DeleteFileA(part.c_str());
        return drive_full(error) ? kNoRoom : kCannotWrite;
    }
    if (!MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(part.c_str());
        return kCannotCreate;
    }
    return kWritten;
}

// The root of the drive a path lies on ("X:\"), found from the innermost folder of the
// path that exists: a folder about to be created has no volume of its own yet. "" when
// none is found.
std::string drive_root(const std::string& path) {
    const std::vector<std::string> levels = folder_levels(path);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        const std::string folder = *level + "\\";
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        char root[MAX_PATH] = {};
        if (GetVolumePathNameA(folder.c_str(), root, sizeof root)) return root;
        break;
    }
    return {};
}

// The drive as a person names it: its root without the closing backslash ("X:").
std::string drive_label(const std::string& path) {
    std::string root = drive_root(path);
    if (root.empty()) {
        const std::vector<std::string> levels = folder_levels(path);
        root = levels.empty() ? path : levels.front();
    }
    if (!root.empty() && root.back() == '\\') root.pop_back();
    return root;
}

// A write ran out of room: the end message names the drive (the check before copying,
// when it found one first, has said more).
void note_full_drive(const std::string& path) {
    if (gRun.shortage.drive.empty()) gRun.shortage = {drive_label(path), 0, 0};
}

// Whether every drive the install writes to has room for all of it, the saver's drive and
// the folder's (often one and the same); the first that has not is noted.
bool room_for_install() {
    struct Planned {
        std::string path;
        std::uint64_t bytes;
    };
    std::vector<Planned> planned;  // in the order the install writes them
    const std::string own = own_path(), copy = gRun.install_folder + kUninstallerName;
    if (!same_file_path(own, copy)) planned.push_back({copy, file_size(own)});
    std::uint64_t image = 0;
    const int count = payload_count();
    for (int i = 0; i < count; ++i) {
        PayloadFile file;
        if (!payload_file(i, file)) break;  // copying stops there too
        planned.push_back({i == 0 ? file_in_folder(system_directory(), file.name) : gRun.install_folder + file.name,
                           file.size});
        if (same_file_name(file.name, kPackName))
            image = unpacked_bitmap_size(static_cast<const unsigned char*>(file.bytes), file.size);
    }
    planned.push_back({gRun.install_folder + kImageName, image});  // unpacked while the pack still stands

    std::vector<std::string> checked;
    for (const Planned& p : planned) {
        const std::string root = drive_root(p.path);
        if (root.empty()) continue;  // the write will tell
        bool seen = false;
        for (const std::string& r : checked) seen = seen || same_file_name(r, root);
        if (seen) continue;
        checked.push_back(root);
        std::vector<FileSpace> files;
        for (const Planned& q : planned)
            if (same_file_name(drive_root(q.path), root)) files.push_back({q.bytes, file_size(q.path)});
        DWORD sectors = 0, sector_bytes = 0, free_clusters = 0, clusters = 0;
        const std::uint64_t cluster =
            GetDiskFreeSpaceA(root.c_str(), &sectors, &sector_bytes, &free_clusters, &clusters) && sectors * sector_bytes > 0
                ? std::uint64_t{sectors} * sector_bytes
                : 4096;
        ULARGE_INTEGER available = {};
        if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) continue;
        const std::uint64_t needed = space_needed(files, cluster);
        if (available.QuadPart < needed) {
            gRun.shortage = {drive_label(p.path), needed, available.QuadPart};
            return false;
        }
    }
    return true;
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

// A file not written: "Can't write file" and its name when it could not be created, the
// drive noted for the end message when it is full; false either way.
bool not_written(HWND dialog, WriteResult result, const std::string& path, const std::string& name) {
    if (result == kNoRoom) note_full_drive(path);
    if (result != kCannotCreate) return false;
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
    std::vector<unsigned char> bytes;
    if (!read_whole_file(own, bytes) || bytes.empty()) return kCannotWrite;
    if (copy.size() + std::strlen(kPartSuffix) >= kPathLimit) return kCannotCreate;
    return write_whole_file(copy, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// The folder's levels that do not exist yet, outermost first.
std::vector<std::string> missing_levels(const std::string& folder) {
    std::vector<std::string> missing;
    for (const std::string& level : folder_levels(folder))
        if (GetFileAttributesA(level.c_str()) == INVALID_FILE_ATTRIBUTES) missing.push_back(level);
    return missing;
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

std::uint64_t file_size(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    DWORD read = 0;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart < 0x40000000;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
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
    gRun.earlier.settings = saved_settings();
    outcome.own_failed = write_defaults("HKEY_CURRENT_USER\\" + key);
    if (!outcome.own_failed.empty()) return outcome;
    // Elevated as another user (an administrator's name typed in for a standard user): the
    // desktop's user gets the defaults as well, or the saver would not find its files there.
    const std::string desktop = desktop_user_sid();
    if (!desktop.empty() && desktop != own_user_sid()) {
        const std::string desktop_key = "HKEY_USERS\\" + desktop + "\\" + key;
        gRun.earlier.desktop_sid = desktop;
        const auto write = [&] {
            gRun.earlier.desktop_settings = saved_settings();
            outcome.desktop_failed = write_defaults(desktop_key);
        };
        if (!with_user_key(desktop, write)) outcome.desktop_failed = {desktop_key};
    }
    hold_at(HoldPoint::kAfterSettings);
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
    // Nothing is written unless every drive has room for all of it; a drive that fills all
    // the same (another program writing) is told by the write that fails.
    if (!space_check_skipped() && !room_for_install()) return false;
    gRun.created_levels = missing_levels(gRun.install_folder);
    if (!ensure_folder(gRun.install_folder)) return false;
    // The uninstaller, then the entry that runs it: from here on even a run that fails
    // half-way can be removed, and no entry names an uninstaller that is not there.
    const std::string uninstaller = gRun.install_folder + kUninstallerName;
    const WriteResult own = copy_self();
    if (own != kWritten) return not_written(dialog, own, uninstaller, kUninstallerName);
    if (!write_uninstall_entry()) {
        // Without an entry to run it, unless it is an earlier install's (or this very program).
        if (!earlier_entry_here() && !same_file_path(own_path(), uninstaller)) DeleteFileA(uninstaller.c_str());
        return false;
    }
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
        const HoldPoint hold = same_file_name(file.name, kPackName) ? HoldPoint::kCopying : HoldPoint::kNone;
        const WriteResult result = path.size() + std::strlen(kPartSuffix) < kPathLimit
                                       ? write_whole_file(path, file.bytes, file.size, hold)
                                       : kCannotCreate;
        if (result != kWritten) return not_written(dialog, result, path, file.name);
        position += step;
        SendMessageA(bar, PBM_SETPOS, position, 0);
    }
    return true;
}

bool unpack_image(bool log) {
    const std::string pack = gRun.install_folder + kPackName;
    const std::string image = gRun.install_folder + kImageName;
    std::vector<unsigned char> packed, bitmap;
    bool ok = read_whole_file(pack, packed) &&
              unpack_texture_bytes(packed.data(), packed.size(), bitmap, log ? stdout : nullptr) == kPackOk;
    if (ok) {
        // The image takes its name only when whole, so the settings never point at half of it.
        const WriteResult written =
            write_whole_file(image, bitmap.data(), static_cast<DWORD>(bitmap.size()), HoldPoint::kUnpacking);
        if (written == kNoRoom) note_full_drive(image);
        ok = written == kWritten;
    }
    DeleteFileA(pack.c_str());
    hold_at(HoldPoint::kUnpacked);
    return ok && !gRun.cancel;
}

}  // namespace installer
