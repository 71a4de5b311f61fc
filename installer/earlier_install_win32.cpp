// What a run that does not complete puts back, so that a user who had a working install
// keeps it: the settings it replaced, and the entry it replaced when that named another
// folder (this run's files leave that folder then). Kept as read before each was written.
#include "installer_rules.h"
#include "settings_store.h"
#include "setup_win32.h"
#include "uninstall_rules.h"
#include "user_key_win32.h"

namespace installer {
namespace {

constexpr Setting kWritten[] = {Setting::kTextures00, Setting::kTextures01, Setting::kPlaces00, Setting::kPlaces01,
                                Setting::kLanguage,   Setting::kShowStar,   Setting::kShowText};

SavedValue read_value(HKEY key, const std::string& name) {
    SavedValue value;
    value.name = name;
    DWORD size = 0;
    if (key == nullptr || RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return value;
    value.data.resize(size);
    value.present = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                     reinterpret_cast<BYTE*>(value.data.empty() ? nullptr : &value.data[0]),
                                     &size) == ERROR_SUCCESS;
    value.data.resize(value.present ? size : 0);
    return value;
}

bool put_value(HKEY key, const SavedValue& value) {
    if (!value.present) {
        const LONG rc = RegDeleteValueA(key, value.name.c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    return RegSetValueExA(key, value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

// An earlier install's settings name its files; a first install's may stay as written.
bool from_earlier_install(const std::vector<SavedValue>& settings) {
    for (const SavedValue& value : settings) {
        Setting setting;
        if (value.present && setting_named(value.name.c_str(), setting) &&
            setting_shape(setting).type == SettingType::kPath)
            return true;
    }
    return false;
}

void put_back_settings(const std::vector<SavedValue>& settings) {
    if (!from_earlier_install(settings)) return;
    const std::string path = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    for (const SavedValue& value : settings) put_value(key, value);
    RegCloseKey(key);
}

std::string entry_location(const std::vector<SavedValue>& entry) {
    for (const SavedValue& value : entry)
        if (value.present && value.type == REG_SZ && same_file_name(value.name, "InstallLocation"))
            return std::string(value.data.c_str());  // up to its zero
    return {};
}

}  // namespace

std::vector<SavedValue> saved_settings() {
    const std::string path = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) key = nullptr;
    std::vector<SavedValue> values;
    for (Setting setting : kWritten) values.push_back(read_value(key, setting_shape(setting).szName));
    if (key != nullptr) RegCloseKey(key);
    return values;
}

bool saved_entry(std::vector<SavedValue>& values) {
    values.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    char name[16384];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        values.push_back(read_value(key, std::string(name, length)));
    }
    RegCloseKey(key);
    return true;
}

bool earlier_entry_here() {
    const std::string folder = entry_location(gRun.earlier.entry);
    return gRun.earlier.entry_present && !folder.empty() &&
           same_file_path(folder, install_location(gRun.install_folder));
}

void restore_earlier_entry() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    gRun.entry_written = false;
    if (!gRun.earlier.entry_present) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const SavedValue& value : gRun.earlier.entry) put_value(key, value);
    RegCloseKey(key);
}

void undo_incomplete_install() {
    const EarlierInstall& earlier = gRun.earlier;
    put_back_settings(earlier.settings);
    if (!earlier.desktop_sid.empty())
        with_user_key(earlier.desktop_sid, [&] { put_back_settings(earlier.desktop_settings); });
    // The entry is this run's now; an earlier one for another folder gets its place back,
    // and nothing of this run is left there without an entry to remove it.
    if (gRun.entry_written && earlier.entry_present && !earlier_entry_here()) {
        remove_installed_files(gRun.install_folder);
        restore_earlier_entry();
    }
    for (auto level = gRun.created_levels.rbegin(); level != gRun.created_levels.rend(); ++level)
        RemoveDirectoryA(level->c_str());  // only while empty
}

}  // namespace installer
