/*
 * Plain string and arithmetic rules for the installer: shaping and checking folder paths, reading
 * the payload's file count, the progress step, the default text block, the failure note, drive
 * room and message texts. Each function works only from its arguments and the header's constants,
 * so none depends on call order.
 */
#include "installer_rules.h"

#include "text_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace installer {

std::string folder_from_field(const std::string& field) {
    // The field is cut to kFolderFieldLimit before the backslash is added, so the result has at
    // most 299 characters.
    std::string folder = field.substr(0, kFolderFieldLimit);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

bool folder_length_fits(std::size_t folder_length, std::size_t longest_name) {
    // Both comparisons are strict because the limits count the terminating zero: a 247-character
    // folder passes and a 248-character one fails.
    return folder_length < kFolderLimit && folder_length + longest_name < kPathLimit;
}

std::vector<std::string> folder_levels(const std::string& folder) {
    std::vector<std::string> levels;
    // Starting at 1 means a backslash in the first position never yields an empty level.
    for (std::size_t i = 1; i < folder.size(); ++i)
        if (folder[i] == '\\') levels.push_back(folder.substr(0, i));
    return levels;
}

int parse_file_count(const char* text) {
    // Requiring a leading digit rejects a sign or a leading space that strtol would accept.
    if (text == nullptr || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const long count = std::strtol(text, &end, 10);
    // A non-zero *end rejects trailing text such as "7x", and counts above 1000 also give 0.
    return *end == 0 && count > 0 && count <= 1000 ? static_cast<int>(count) : 0;
}

// Rounding up can overshoot: 7 files give (100 + 6) / 7 = 15, so the seven steps add up to 105.
int progress_step(int count) { return count > 0 ? (100 + count - 1) / count : 0; }

int default_text_block(unsigned language_id) {
    // Masking keeps the primary language and drops the sublanguage bits, so every regional variant
    // of these languages picks the same block.
    switch (language_id & 0x3FF) {
    case 0x19:  // Russian
    case 0x22:  // Ukrainian
    case 0x23:  // Belarusian
    case 0x27:  // Lithuanian
    case 0x3F:  // Kazakh
    case 0x40:  // Kyrgyz
    case 0x43:  // Uzbek
        return kRussianBlock;
    default:
        return kEnglishBlock;
    }
}

int welcome_text_offset(int picture_height, int block) {
    return block == kRussianBlock ? picture_height * 2 / 5 : picture_height / 2;
}

std::string file_in_folder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + '\\' + name;
}

std::string handover_parameters(const std::string& saver_path) {
    return "desk.cpl,InstallScreenSaver " + saver_path;
}

std::string defaults_note(const DefaultsOutcome& outcome, const std::string& own_label,
                          const std::string& desktop_label) {
    std::string note;
    const struct {
        const std::vector<std::string>& names;
        const std::string& label;
    } users[] = {{outcome.own_failed, own_label}, {outcome.desktop_failed, desktop_label}};
    for (const auto& user : users) {
        if (user.names.empty()) continue;
        note += "\n\r" + user.label + " ";
        for (std::size_t i = 0; i < user.names.size(); ++i) note += (i > 0 ? ", " : "") + user.names[i];
    }
    return note;
}

std::uint64_t space_needed(const std::vector<FileSpace>& files, std::uint64_t cluster) {
    const auto whole = [cluster](std::uint64_t bytes) {
        // With a 4096-byte cluster, 5000 bytes count as 8192; a cluster of 0 or 1 leaves the size
        // as it is.
        return cluster > 1 ? (bytes + cluster - 1) / cluster * cluster : bytes;
    };
    // What the drive holds beyond its start: it falls when a smaller file replaces a larger.
    std::int64_t held = 0, peak = 0;
    for (const FileSpace& f : files) {
        const auto written = static_cast<std::int64_t>(whole(f.new_bytes));
        // The peak is taken before the old size is subtracted because the replaced file stays
        // until the rename: {10 new, 0 old} then {4 new, 8 old} at cluster 1 gives 14.
        peak = std::max(peak, held + written);
        held += written - static_cast<std::int64_t>(whole(f.old_bytes));
    }
    return static_cast<std::uint64_t>(peak);
}

std::string megabytes_text(std::uint64_t bytes, bool round_up, char decimal_point) {
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    // Tenths of a megabyte, without overflow for any size a drive reports.
    const std::uint64_t part = bytes % kMegabyte * 10;
    // For 1572864 bytes, part is 5242880 and tenths is 10 + 5 = 15, giving "1.5"; a remainder adds
    // a tenth only when rounding up.
    const std::uint64_t tenths = bytes / kMegabyte * 10 + part / kMegabyte + (round_up && part % kMegabyte != 0 ? 1 : 0);
    return std::to_string(tenths / 10) + decimal_point + std::to_string(tenths % 10);
}

std::string with_values(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char mark = i + 1 < text.size() ? text[i + 1] : 0;
        // Any other character after '%' sets n past the end, so the '%' is copied unchanged; "%10"
        // reads as %1 followed by "0".
        const std::size_t n = mark >= '1' && mark <= '9' ? static_cast<std::size_t>(mark - '1') : values.size();
        if (text[i] == '%' && n < values.size()) {
            out += values[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string with_window_line_breaks(const std::string& text) {
    std::string out = text;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '\n' && out[i + 1] == '\r') {
            out[i] = '\r';
            out[++i] = '\n';
        }
    return out;
}

}  // namespace installer
