// The settings store on the registry of the current user.
#include "settings_store.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool key_path(const char* subkey, char (&path)[MAX_PATH]) {
    if (subkey == nullptr) return false;
    const int n = std::snprintf(path, sizeof path, "%s%s", kSettingsKeyPrefix, subkey);
    return n > 0 && static_cast<std::size_t>(n) < sizeof path;
}

bool create_key(HKEY parent, const char* name, HKEY& key) {
    return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) ==
           ERROR_SUCCESS;
}

// The value fetched into scratch space of the caller's capacity; nothing of it reaches
// the caller's buffer unless it passes every check.
bool query(const char* subkey, const char* name, void* buffer, std::size_t capacity, bool string_only) {
    char path[MAX_PATH];
    if (buffer == nullptr || capacity == 0 || capacity > 0x7FFFFFFF || !key_path(subkey, path)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::vector<unsigned char> scratch(capacity);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(capacity);
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, scratch.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || size > capacity) return false;
    if (string_only && type != REG_SZ) return false;

    const std::size_t expected = setting_value_size(name);
    if (expected != 0 && size != expected) return false;  // never half a double
    if (is_path_setting(name) && std::memchr(scratch.data(), 0, size) == nullptr) {
        // A text stored without its zero: terminate it if there is room, else refuse it.
        if (size == capacity) return false;
        scratch[size++] = 0;
    }
    std::memcpy(buffer, scratch.data(), size);
    return true;
}

}  // namespace

bool ensure_settings_key() {
    HKEY software, maker, product, setting;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_WRITE, &software) != ERROR_SUCCESS) return false;
    const bool made_maker = create_key(software, "Brindlecote", maker);
    RegCloseKey(software);
    if (!made_maker) return false;
    const bool made_product = create_key(maker, "Corvelle", product);
    RegCloseKey(maker);
    if (!made_product) return false;
    RegCloseKey(product);
    char path[MAX_PATH];
    if (!key_path(kSettingsSubkey, path) || !create_key(HKEY_CURRENT_USER, path, setting)) return false;
    RegCloseKey(setting);
    return true;
}

bool read_setting(const char* subkey, const char* name, void* buffer, std::size_t capacity) {
    return query(subkey, name, buffer, capacity, false);
}

bool read_setting_string(const char* subkey, const char* name, void* buffer, std::size_t capacity) {
    return query(subkey, name, buffer, capacity, true);
}

bool write_setting(const char* subkey, const char* name, const void* bytes, std::size_t size) {
    char path[MAX_PATH];
    if (bytes == nullptr || size > 0x7FFFFFFF || !key_path(subkey, path)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
    const LONG rc =
        RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(bytes), static_cast<DWORD>(size));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool write_setting_string(const char* subkey, const char* name, const char* text, std::size_t length) {
    char path[MAX_PATH];
    if (text == nullptr || length >= 0x7FFFFFFF || text[length] != 0 || !key_path(subkey, path)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
    const LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>(length + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::int32_t read_language_setting() {
    std::int32_t language = 0;
    if (!read_setting(kSettingsSubkey, "Language", &language, sizeof language))
        write_setting(kSettingsSubkey, "Language", &language, sizeof language);
    return language;
}

double default_longitude() {
    TIME_ZONE_INFORMATION zone = {};
    GetTimeZoneInformation(&zone);
    return longitude_from_bias(zone.Bias);
}
