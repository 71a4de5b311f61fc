// The uninstaller's rules from arbitrary names: lines of the input are the folder, then
// names found in it; a line starting with a tab is a payload name instead. Each name gets a
// fate that does not depend on case and takes only the installer's own names; the report
// lists every name, and the entry's texts keep the folder.
#include "fuzz_target.h"

#include "installer_rules.h"
#include "setup_command_line.h"
#include "uninstall_rules.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using installer::FileFate;

// Upper-cases each byte through std::toupper, cast to unsigned char first because a negative char
// value is not a valid argument; file_fate must give the upper-cased name the same fate.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Uses installer::same_file_name, the comparison the rules themselves use, so these checks agree
// with the rules on which names are equal. An empty list gives false.
bool listed(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (installer::same_file_name(name, n)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    // The loop stops as soon as a line feed opens the 64th line, so that line stays empty and the
    // rest of the input is ignored. An input with no line feed is all folder.
    for (size_t i = 0; i < size && lines.size() < 64; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    // lines starts with one element, so the folder exists even for empty input, as an empty
    // string.
    const std::string folder = lines[0];
    std::vector<std::string> names, payload = {"town_en", "town_ru", "readme.txt"};
    for (size_t i = 1; i < lines.size(); ++i) {
        // A tab-led line adds its remainder to the payload, even an empty remainder. Every other
        // line, empty ones included, is a name to classify.
        if (!lines[i].empty() && lines[i][0] == '\t')
            payload.push_back(lines[i].substr(1));
        else
            names.push_back(lines[i]);
    }

    // The installer's own files: each must be removed and never kept or made conditional.
    const std::vector<std::string> made = {installer::kImageName, installer::kPackName, installer::kUninstallerName};
    installer::RemovalOutcome outcome;
    for (const std::string& name : names) {
        const FileFate fate = installer::file_fate(name, payload);
        if (installer::file_fate(upper(name), payload) != fate) __builtin_trap();
        const std::size_t suffix = std::string(installer::kPartSuffix).size();
        // A name is a partial copy only when it is longer than the suffix and ends in it, so whole
        // is never empty.
        const bool part = name.size() > suffix && installer::same_file_name(name.substr(name.size() - suffix),
                                                                            installer::kPartSuffix);
        const std::string whole = part ? name.substr(0, name.size() - suffix) : std::string();
        switch (fate) {
        case FileFate::kRemove:
            // kRemove is allowed only for a made name, or a partial copy of a made or payload
            // name.
            if (!listed(name, made) && !(part && (listed(whole, made) || listed(whole, payload)))) __builtin_trap();
            // Each fate fills a different list, so the report and exit-code checks below see
            // varied mixes of lists.
            outcome.at_restart.push_back(name);
            break;
        case FileFate::kRemoveIfUnchanged:
            // A payload name is removed only if unchanged, unless it is also a made name, which
            // needs kRemove.
            if (!listed(name, payload) || listed(name, made)) __builtin_trap();
            outcome.failed.push_back(name);
            break;
        case FileFate::kKeep:
            if (listed(name, made) || listed(name, payload) || (part && (listed(whole, made) || listed(whole, payload))))
                __builtin_trap();
            outcome.kept.push_back(name);
            break;
        }
    }

    const installer::RemovalTexts texts = {"Removed.", "Not all removed.", "Kept:", "At restart:", "Failed:"};
    const std::string report = installer::removal_report(outcome, folder, texts);
    // rfind with position 0 is a starts-with test: the report opens with the removed text only
    // when nothing failed.
    if (report.rfind(outcome.failed.empty() ? texts.removed : texts.incomplete, 0) != 0) __builtin_trap();
    // Only lists of at most 20 names are checked name by name, each expected after four spaces.
    for (const auto* list : {&outcome.kept, &outcome.at_restart, &outcome.failed})
        if (list->size() <= 20)
            for (const std::string& name : *list)
                if (report.find("    " + name) == std::string::npos) __builtin_trap();
    const int code = installer::removal_exit_code(outcome);
    // Failed names outrank names left for restart, which outrank a clean removal.
    if (code != (!outcome.failed.empty() ? installer::kExitNotComplete
                                          : !outcome.at_restart.empty() ? installer::kExitRestartNeeded
                                                                        : installer::kExitDone))
        __builtin_trap();

    const std::string location = installer::install_location(folder);
    // The location must be a prefix of the folder and at most one character shorter. For example,
    // folder "abc" allows "abc" or "ab". A longer location fails the compare first.
    if (folder.compare(0, location.size(), location) != 0 || folder.size() - location.size() > 1) __builtin_trap();
    // The second argument follows the input's size parity, so both forms are exercised.
    const std::string command = installer::uninstall_command(folder, size % 2 == 0);
    if (command.rfind("\"" + location, 0) != 0 || command.find("\\setup_corvelle.exe\" /uninstall") == std::string::npos)
        __builtin_trap();
    return 0;
}
