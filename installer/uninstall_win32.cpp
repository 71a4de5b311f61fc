// The entry in the system's list of installed programs, and setup_corvelle /uninstall, which
// that entry runs from the installer's copy of itself in the installation folder.
//
// A running program cannot delete its own file, and the folder cannot go while that file is
// in it. A second process started from a temporary copy would do the work, but then the
// process that the caller waits on (start /wait, Programs and Features) ends before the
// removal does. So the uninstaller does everything itself and, last, moves its own file out
// of the folder into the temporary folder: Windows refuses to delete a running program's
// file but lets it be renamed on the same volume. The moved file is scheduled for deletion
// at the next restart and is also removed by the next start of setup (sweep_uninstaller_copies).
// Where the temporary folder is on another volume, the copy and the folder themselves are
// scheduled for deletion at the restart, and the exit code says so.
#include "codepage.h"
#include "installer_rules.h"
#include "installer_texts.h"
#include "settings_store.h"
#include "setup_win32.h"
#include "uninstall_rules.h"
#include "user_key_win32.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace installer {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kScreenSaverValue = "SCRNSAVE.EXE";

RemovalOutcome gOutcome;  // what the current removal kept, postponed or failed to remove

bool set_string(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool set_number(HKEY key, const char* name, DWORD number) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
           ERROR_SUCCESS;
}

std::string installed_saver_path() {
    PayloadFile saver;
    return payload_file(0, saver) ? file_in_folder(system_directory(), saver.name) : std::string();
}

// ---------------------------------------------------------------- what removal reads

// The folder the entry names, ending with a backslash; "" without an entry. Only the entry
// tells: a folder guessed from this program's place could be a downloads folder.
std::string installed_folder() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    char location[kFolderFieldLimit + 2] = {};
    DWORD type = 0, size = sizeof location - 1;
    const bool read = RegQueryValueExA(key, "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location),
                                       &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    return read && location[0] != 0 ? folder_from_field(location) : std::string();
}

// The language the user last chose (stored by setup or the saver's dialog), else the
// system's default. Read only: nothing is created before the question is answered.
int removal_text_block() {
    std::int32_t language = -1;
    if (read_setting(Setting::kLanguage, &language, sizeof language) && (language == 0 || language == 1))
        return language == 1 ? kRussianBlock : kEnglishBlock;
    return default_text_block(LANGIDFROMLCID(GetThreadLocale()));
}

bool same_bytes(const std::string& path, const PayloadFile& payload) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(payload.size) + 1);
    DWORD read = 0;
    const bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != 0;
    CloseHandle(file);
    return ok && read == payload.size && std::memcmp(bytes.data(), payload.bytes, payload.size) == 0;
}

// ---------------------------------------------------------------- removing

// A file of ours: gone, or (in use, e.g. the saver running right now) gone at the restart.
// A directory under our name is none of ours.
void remove_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    if (DeleteFileA(path.c_str())) return;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        gOutcome.at_restart.push_back(path);
    else
        gOutcome.failed.push_back(path);
}

// The uninstaller in the folder; when that is this very program, it moves out (see the top).
void remove_uninstaller(const std::string& copy) {
    if (GetFileAttributesA(copy.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (!same_file_path(copy, own_path())) {
        remove_file(copy);
        return;
    }
    char temp[MAX_PATH] = {};
    const DWORD n = GetTempPathA(sizeof temp, temp);
    const std::string moved = file_in_folder(std::string(temp, n < sizeof temp ? n : 0),
                                             kUninstallerTempPrefix + std::to_string(GetCurrentProcessId()) + ".tmp");
    if (n > 0 && n < sizeof temp && MoveFileExA(copy.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        MoveFileExA(moved.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);  // else the next setup removes it
        return;
    }
    if (MoveFileExA(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        gOutcome.at_restart.push_back(copy);
    else
        gOutcome.failed.push_back(copy);
}

// Everything of ours in the folder, then the folder when nothing else is in it. Payload files
// whose bytes changed (a city list with the user's own places) and files the installer did
// not write stay and are named.
void remove_folder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                gOutcome.kept.push_back(name + "\\");
            else
                names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::vector<PayloadFile> payload;
    std::vector<std::string> payload_names;
    for (int i = 1; i < payload_count(); ++i) {  // 0 is the saver, in the system directory
        PayloadFile file;
        if (!payload_file(i, file)) continue;
        payload.push_back(file);
        payload_names.push_back(file.name);
    }
    bool has_uninstaller = false;
    for (const std::string& name : names) {
        switch (file_fate(name, payload_names)) {
        case FileFate::kKeep:
            gOutcome.kept.push_back(name);
            break;
        case FileFate::kRemoveIfUnchanged:
            for (const PayloadFile& file : payload)
                if (same_file_name(file.name, name)) {
                    if (same_bytes(folder + name, file))
                        remove_file(folder + name);
                    else
                        gOutcome.kept.push_back(name);
                }
            break;
        case FileFate::kRemove:
            if (same_file_name(name, kUninstallerName))
                has_uninstaller = true;  // last, and only when all else went
            else
                remove_file(folder + name);
            break;
        }
    }
    // After a failure the uninstaller and the entry stay, so that the removal can run again.
    if (has_uninstaller && gOutcome.failed.empty()) remove_uninstaller(folder + kUninstallerName);
    if (RemoveDirectoryA(folder.c_str()) || !gOutcome.kept.empty() || !gOutcome.failed.empty()) return;
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    // Still in use, or holding what goes at the restart: it goes then too (after its files).
    if (MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        gOutcome.at_restart.push_back(install_location(folder));
    else
        gOutcome.failed.push_back(install_location(folder));
}

// The user's screen saver, when it is ours, becomes none; a saver of another maker stays.
void unset_screen_saver() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    char value[MAX_PATH + 1] = {};
    DWORD type = 0, size = MAX_PATH;
    if (RegQueryValueExA(key, kScreenSaverValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        char expanded[MAX_PATH] = {};
        const DWORD n = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
        std::string current = n > 0 && n <= sizeof expanded ? expanded : value;
        if (current.size() >= 2 && current.front() == '"' && current.back() == '"')
            current = current.substr(1, current.size() - 2);
        if (same_file_path(current, gRun.saver_path)) {
            if (RegDeleteValueA(key, kScreenSaverValue) == ERROR_SUCCESS)
                SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
            else
                gOutcome.failed.push_back(std::string("HKEY_CURRENT_USER\\") + kDesktopKey + " " + kScreenSaverValue);
        }
    }
    RegCloseKey(key);
}

void delete_key_if_empty(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD subkeys = 1, values = 1;
    const bool read = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                       nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (read && subkeys == 0 && values == 0) RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

// This user's part: the screen saver choice and the settings key with its empty parents.
void remove_user_part() {
    unset_screen_saver();
    const std::string setting = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    const LONG rc = RegDeleteTreeA(HKEY_CURRENT_USER, setting.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) gOutcome.failed.push_back("HKEY_CURRENT_USER\\" + setting);
    const std::string product = setting.substr(0, setting.rfind('\\'));  // ...\Brindlecote\Corvelle
    delete_key_if_empty(product);
    delete_key_if_empty(product.substr(0, product.rfind('\\')));
}

// Every text of the system's code pages has a UTF-8 form: narrow cannot refuse it.
std::string as_utf8(const std::string& text, UINT code_page) {
    std::string out;
    narrow(widen(text, code_page).c_str(), CP_UTF8, out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- the entry

bool write_uninstall_entry() {
    gRun.earlier.entry_present = saved_entry(gRun.earlier.entry);
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written = set_string(key, "DisplayName", kDisplayName) &&
                         set_string(key, "DisplayVersion", kProductVersion) &&
                         set_string(key, "Publisher", kPublisher) &&
                         set_string(key, "InstallLocation", install_location(gRun.install_folder)) &&
                         set_string(key, "DisplayIcon", installed_saver_path()) &&
                         set_string(key, "UninstallString", uninstall_command(gRun.install_folder, false)) &&
                         set_string(key, "QuietUninstallString", uninstall_command(gRun.install_folder, true)) &&
                         set_number(key, "NoModify", 1) && set_number(key, "NoRepair", 1);
    RegCloseKey(key);
    gRun.entry_written = true;
    // No entry that cannot run: the earlier one back, or none.
    if (!written) restore_earlier_entry();
    if (written) record_installed_size();
    return written;
}

void record_installed_size() {
    if (!gRun.entry_written) return;  // another run's entry
    std::uint64_t bytes = file_size(installed_saver_path()) + file_size(gRun.install_folder + kImageName) +
                          file_size(gRun.install_folder + kUninstallerName);
    for (int i = 1; i < payload_count(); ++i) {
        PayloadFile file;
        if (payload_file(i, file)) bytes += file_size(gRun.install_folder + file.name);
    }
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    set_number(key, "EstimatedSize", size_in_kb(bytes));
    RegCloseKey(key);
}

void remove_installed_files(const std::string& folder) {
    gOutcome = RemovalOutcome{};
    remove_folder(folder);
}

// ---------------------------------------------------------------- the uninstaller

int run_uninstall(bool silent) {
    gRun.silent = silent;
    build_texts();
    text_block = removal_text_block();
    if (!silent && message_box(nullptr, kAskRemove, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return kExitDeclined;

    gOutcome = RemovalOutcome{};
    // Started in the folder (a prompt there, or the caller's choice), this process would keep
    // it in use.
    SetCurrentDirectoryA(system_directory().c_str());
    gRun.saver_path = installed_saver_path();
    const std::string folder = installed_folder();
    // The screen saver choice first: its path is compared while the file still exists.
    const std::string desktop = desktop_user_sid();
    if (!desktop.empty() && desktop != own_user_sid()) with_user_key(desktop, remove_user_part);
    remove_user_part();
    if (!gRun.saver_path.empty()) remove_file(gRun.saver_path);
    if (!folder.empty()) remove_folder(folder);
    if (gOutcome.failed.empty()) {
        const LONG rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            gOutcome.failed.push_back(std::string("HKEY_LOCAL_MACHINE\\") + kUninstallKey);
    }

    // Texts of code page 1251 and names of the system's code page meet in one UTF-8 report.
    std::string headings[5];
    const InstallerText numbers[5] = {kRemoved, kRemovedIncompletely, kKeptFiles, kRemovedAtRestart, kNotRemoved};
    for (int i = 0; i < 5; ++i) headings[i] = as_utf8(installer_text(numbers[i]), kCp1251);
    RemovalOutcome shown = gOutcome;
    for (auto* list : {&shown.kept, &shown.at_restart, &shown.failed})
        for (std::string& item : *list) item = as_utf8(item, CP_ACP);
    const RemovalTexts texts = {headings[0].c_str(), headings[1].c_str(), headings[2].c_str(), headings[3].c_str(),
                                headings[4].c_str()};
    const std::string report = removal_report(shown, as_utf8(folder, CP_ACP), texts);
    message_box_wide(nullptr, widen(with_window_line_breaks(report), CP_UTF8),
                     MB_OK | MB_TOPMOST | (gOutcome.failed.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    return removal_exit_code(gOutcome);
}

void sweep_uninstaller_copies() {
    char temp[MAX_PATH] = {};
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return;
    const std::string folder(temp, n);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(file_in_folder(folder, std::string(kUninstallerTempPrefix) + "*.tmp").c_str(),
                                         &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileA(file_in_folder(folder, found.cFileName).c_str());  // refused while that one still runs
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace installer
