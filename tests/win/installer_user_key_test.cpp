// The installer's reach into the desktop user's settings key, on Wine's registry.
#include "settings_store.h"
#include "user_key_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

void write_marker() {
    ensure_settings_key();
    const unsigned char marker = 7;
    write_setting(Setting::kShowStar, &marker, sizeof marker);
}

TEST(InstallerUserKey, DesktopUserIsThisUserWithoutElevation) {
    const std::string own = installer::own_user_sid();
    ASSERT_EQ(own.rfind("S-1-", 0), 0u) << own;
    const std::string desktop = installer::desktop_user_sid();
    // Under Wine the desktop's shell may be missing; when it is there, it is ours.
    if (!desktop.empty()) {
        EXPECT_EQ(desktop, own);
    }
}

TEST(InstallerUserKey, WritesGoToTheNamedUsersHive) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
    const std::string own = installer::own_user_sid();
    ASSERT_TRUE(installer::with_user_key(own, write_marker));
    // Read through HKEY_USERS, where the hive of that user is named by its SID.
    const std::string path = own + "\\SOFTWARE\\Brindlecote\\Corvelle\\Setting";
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    unsigned char value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "ShowStar", nullptr, nullptr, &value, &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7);
    RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");

    EXPECT_FALSE(installer::with_user_key("S-1-5-21-1-2-3-4242", write_marker));  // no such hive
    EXPECT_FALSE(installer::with_user_key("", write_marker));
}

}  // namespace
