/*
 * Holds the installer's portable rules for its list entry and for a removal: case-blind name
 * comparison, the entry's location, command and size values, the fate of each name found in the
 * folder, and the removal's exit code and report. file_fate sorts each name in the folder into one
 * of three fates, which the caller acts on. removal_report then formats what the caller gathered
 * into RemovalOutcome.
 */
#include "uninstall_rules.h"

#include "installer_rules.h"
#include "setup_command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace installer {
namespace {

// Linear and case-blind, so a name differing only in case from a listed one still counts as
// listed.
bool in_list(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (same_file_name(name, n)) return true;
    return false;
}

constexpr const char* kLineBreak = "\n\r";  // as the installer's texts break lines
constexpr std::size_t kListedAtMost = 20;

void add_list(std::string& report, const char* heading, const std::string& first_line,
              const std::vector<std::string>& items) {
    if (items.empty()) return;
    report += kLineBreak;
    report += kLineBreak;
    report += heading;
    if (!first_line.empty()) report += kLineBreak + first_line;
    // A folder shared with other programs (a drive's root, say) lists the first few only.
    const std::size_t shown = items.size() > kListedAtMost ? kListedAtMost - 1 : items.size();
    for (std::size_t i = 0; i < shown; ++i) report += std::string(kLineBreak) + "    " + items[i];
    // With 25 items, shown is 19 and this line adds "... (+6)", so the list takes 20 lines at
    // most. With exactly 20 items, all 20 show.
    if (shown < items.size()) report += std::string(kLineBreak) + "    ... (+" + std::to_string(items.size() - shown) + ")";
}

}  // namespace

bool same_file_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string install_location(const std::string& folder) {
    // The size test keeps the backslash of a three-character drive root: "C:\" stays, while
    // "C:\Games\" becomes "C:\Games".
    if (folder.size() > 3 && folder.back() == '\\') return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string uninstall_command(const std::string& folder, bool silent) {
    return "\"" + file_in_folder(folder, kUninstallerName) + "\" /uninstall" + (silent ? " /S" : "");
}

std::uint32_t size_in_kb(std::uint64_t bytes) {
    // Rounds up: 1025 bytes give 2 KB, 0 bytes give 0. Sizes beyond 32 bits are clamped to
    // 0xFFFFFFFF.
    const std::uint64_t kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kb);
}

FileFate file_fate(const std::string& name, const std::vector<std::string>& payload) {
    const std::vector<std::string> made = {kImageName, kPackName, kUninstallerName};
    if (in_list(name, made)) return FileFate::kRemove;
    const std::size_t suffix = std::strlen(kPartSuffix);
    // A name longer than the suffix and ending in it is a temporary part. It is removed outright
    // when its stem is a made file or a payload name.
    if (name.size() > suffix && same_file_name(name.substr(name.size() - suffix), kPartSuffix)) {
        const std::string whole = name.substr(0, name.size() - suffix);
        if (in_list(whole, made) || in_list(whole, payload)) return FileFate::kRemove;
    }
    return in_list(name, payload) ? FileFate::kRemoveIfUnchanged : FileFate::kKeep;
}

int removal_exit_code(const RemovalOutcome& outcome) {
    // A failure outranks a pending restart.
    if (!outcome.failed.empty()) return kExitNotComplete;
    if (!outcome.at_restart.empty()) return kExitRestartNeeded;
    return kExitDone;
}

std::string removal_report(const RemovalOutcome& outcome, const std::string& folder, const RemovalTexts& texts) {
    std::string report = outcome.failed.empty() ? texts.removed : texts.incomplete;
    std::vector<std::string> kept = outcome.kept;  // in the order a person looks for them
    // Sorts a copy, so the caller's outcome keeps its own order.
    std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    add_list(report, texts.kept, install_location(folder), kept);
    add_list(report, texts.at_restart, {}, outcome.at_restart);
    add_list(report, texts.failed, {}, outcome.failed);
    return report;
}

}  // namespace installer
