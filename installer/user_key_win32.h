// The settings key of the user whose desktop setup runs on. Elevation may run setup as an
// administrator other than that user; the registry defaults then go to both keys.
#pragma once

#include <functional>
#include <string>

namespace installer {

// The string form of the user who owns this process, or "" when it cannot be told.
std::string own_user_sid();
// The user who owns the desktop's shell, or "" when there is none or it cannot be told.
std::string desktop_user_sid();
// Runs write with HKEY_CURRENT_USER standing for the loaded hive of the user sid; false
// when that hive cannot be opened for writing.
bool with_user_key(const std::string& sid, const std::function<void()>& write);

}  // namespace installer
