// What the installer registers in the system's list of installed programs and what its
// uninstaller removes: the entry's values, which names in the folder are the installer's,
// and the report of a removal. Portable, so it is tested natively.
#pragma once

#include "corvelle_version.h"

#include <cstdint>
#include <string>
#include <vector>

namespace installer {

// The version the entry shows; its one home in the installer.
constexpr const char* kProductVersion = CORVELLE_VERSION;
constexpr const char* kDisplayName = CORVELLE_PRODUCT;
constexpr const char* kPublisher = CORVELLE_COMPANY;
// Under HKEY_LOCAL_MACHINE; the installer is 64-bit, so the key is not redirected.
constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvelle 3D";
// The installer's copy of itself in the folder, which the entry's uninstall command runs.
constexpr const char* kUninstallerName = "setup_corvelle.exe";
// A running uninstaller moves its own file to "<temp>\corvelle_uninstall_<process id>.tmp".
constexpr const char* kUninstallerTempPrefix = "corvelle_uninstall_";

// The folder as the entry's "InstallLocation" shows it: without its closing backslash, except
// for a drive's root ("C:\").
std::string install_location(const std::string& folder);
// The entry's command: the quoted uninstaller in folder, then /uninstall (and /S for the
// quiet one).
std::string uninstall_command(const std::string& folder, bool silent);
// "EstimatedSize": kilobytes, rounded up.
std::uint32_t size_in_kb(std::uint64_t bytes);

enum class FileFate {
    kKeep,               // not the installer's: the user's, left in place and named
    kRemove,             // the installer's own making: the image, the pack, its copy, temporaries
    kRemoveIfUnchanged,  // a payload file: removed only while its bytes are still the payload's
};
// Whether two file names are the same one, as the file system compares the installer's
// (ASCII) names: without regard to case.
bool same_file_name(const std::string& a, const std::string& b);
// The fate of a name found in the installation folder; payload holds the names the installer
// copies there. Names compare without regard to case, as the file system does.
FileFate file_fate(const std::string& name, const std::vector<std::string>& payload);

struct RemovalOutcome {
    std::vector<std::string> kept;        // names in the folder left to the user
    std::vector<std::string> at_restart;  // what of ours goes when Windows restarts
    std::vector<std::string> failed;      // what of ours could not be removed
};
// kExitNotComplete when anything failed, kExitRestartNeeded when anything waits for the
// restart, else kExitDone.
int removal_exit_code(const RemovalOutcome& outcome);

// The report's texts in the current language (installer texts 24 to 28).
struct RemovalTexts {
    const char* removed;     // the headline when nothing failed
    const char* incomplete;  // the headline when something failed
    const char* kept;        // heading of the folder's kept names
    const char* at_restart;  // heading of what goes at the restart
    const char* failed;      // heading of what failed
};
// The final message: the headline, then each non-empty list under its heading (the kept
// names sorted without regard to case, under the folder; a list longer than 20 shows its
// first 19 and how many more), lines broken as the texts break them (line feed, carriage
// return).
std::string removal_report(const RemovalOutcome& outcome, const std::string& folder, const RemovalTexts& texts);

}  // namespace installer
