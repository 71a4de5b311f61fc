// The settings store on the registry of the current user.
#include "settings_store.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// One flag per Setting, indexed by the enum's value; all start false, so no write is refused until
// refuse_setting_write sets one, and only store reads them.
bool gRefused[kSettingCount] = {};

// Joins prefix and subkey into the key path under HKEY_CURRENT_USER; false when snprintf fails or
// the text would be cut (n equal to or above the buffer's size).
bool settings_path(char (&path)[MAX_PATH]) {
    const int n = std::snprintf(path, sizeof path, "%s%s", kSettingsKeyPrefix, kSettingsSubkey);
    return n > 0 && static_cast<std::size_t>(n) < sizeof path;
}

bool create_key(HKEY parent, const char* name, HKEY& key) {
    return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) ==
           ERROR_SUCCESS;
}

static_assert(REG_SZ == kRegistryText, "the portable checks know text values by the registry's number");

// The value fetched into scratch space of the caller's capacity; nothing of it reaches
// the caller's buffer unless it passes every check.
bool query(Setting value, void* buffer, std::size_t capacity, bool text_only) {
    char path[MAX_PATH];
    // Capacity is capped at 0x7FFFFFFF because the registry takes the size as a DWORD.
    if (buffer == nullptr || capacity == 0 || capacity > 0x7FFFFFFF || !settings_path(path)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::vector<unsigned char> scratch(capacity);
    DWORD type = 0;
    // size goes in as the scratch capacity and comes back as the stored byte count; a value larger
    // than capacity makes the call fail, so query returns false.
    DWORD size = static_cast<DWORD>(capacity);
    const LONG rc = RegQueryValueExA(key, setting_shape(value).szName, nullptr, &type, scratch.data(), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && setting_from_bytes(value, type, scratch.data(), size, buffer, capacity, text_only);
}

// The store's one write: every value reaches the registry through here.
bool store(Setting value, DWORD type, const void* bytes, std::size_t size) {
    char path[MAX_PATH];
    // The test flag is checked first, so a refused write never opens the key.
    if (gRefused[static_cast<int>(value)] || !settings_path(path)) return false;
    HKEY key;
    // The key is opened, not created: a write fails until ensure_settings_key has made it.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
    const LONG rc = RegSetValueExA(key, setting_shape(value).szName, 0, type, static_cast<const BYTE*>(bytes),
                                   static_cast<DWORD>(size));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

bool ensure_settings_key() {
    HKEY software, maker, product, setting;
    // SOFTWARE is only opened; each lower level is created when absent, and each parent handle is
    // closed before its child's result decides whether to go on.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_WRITE, &software) != ERROR_SUCCESS) return false;
    const bool made_maker = create_key(software, "Brindlecote", maker);
    RegCloseKey(software);
    if (!made_maker) return false;
    const bool made_product = create_key(maker, "Corvelle", product);
    RegCloseKey(maker);
    if (!made_product) return false;
    RegCloseKey(product);
    char path[MAX_PATH];
    // The Setting subkey is created from HKEY_CURRENT_USER by its full path, since the product
    // handle is already closed.
    if (!settings_path(path) || !create_key(HKEY_CURRENT_USER, path, setting)) return false;
    RegCloseKey(setting);
    return true;
}

bool read_setting(Setting value, void* buffer, std::size_t capacity) { return query(value, buffer, capacity, false); }

bool read_setting_string(Setting value, void* buffer, std::size_t capacity) {
    return query(value, buffer, capacity, true);
}

bool write_setting(Setting value, const void* bytes, std::size_t size) {
    const SettingShape& shape = setting_shape(value);
    // A number is refused before any registry call unless size equals the shape's exact size.
    if (bytes == nullptr || shape.type != SettingType::kNumber || size != shape.size) return false;
    return store(value, REG_BINARY, bytes, size);
}

bool write_setting_string(Setting value, const char* text, std::size_t length) {
    // length below 0x7FFFFFFF keeps length + 1 within a DWORD; the terminating zero is stored with
    // the text.
    if (text == nullptr || setting_shape(value).type != SettingType::kPath || length >= 0x7FFFFFFF ||
        text[length] != 0)
        return false;
    return store(value, REG_SZ, text, length + 1);
}

void refuse_setting_write(Setting value, bool refused) { gRefused[static_cast<int>(value)] = refused; }

std::int32_t read_language_setting() {
    std::int32_t language = 0;
    // On a failed read language keeps its default 0, which is then written back; a failed write is
    // ignored.
    if (!read_setting(Setting::kLanguage, &language, sizeof language))
        write_setting(Setting::kLanguage, &language, sizeof language);
    return language;
}

SaverSettings read_saver_settings() {
    bool language_stored = false;
    // The lambda passes each read to query and only notes whether Language was found, so the
    // write-back comes after the whole record is built.
    const SaverSettings s = saver_settings_from([&](Setting value, void* buffer, std::size_t capacity, bool text_only) {
        const bool found = query(value, buffer, capacity, text_only);
        if (value == Setting::kLanguage) language_stored = found;
        return found;
    });
    if (!language_stored) write_setting(Setting::kLanguage, &s.iLanguage, sizeof s.iLanguage);
    return s;
}

double default_longitude() {
    TIME_ZONE_INFORMATION zone = {};
    // zone starts zeroed and the call's result is not checked; Bias goes straight to
    // longitude_from_bias, e.g. -180 (three hours east) gives 45.
    GetTimeZoneInformation(&zone);
    return longitude_from_bias(zone.Bias);
}
