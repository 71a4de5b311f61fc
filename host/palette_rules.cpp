/*
 * Holds the palette arithmetic that needs no system call: how many entries a format needs, the
 * colour each entry index stands for in an RGB cube, where reserved colours go in a full cube, and
 * how a registry colour string becomes a colour value. fill_colour_cube derives each entry's
 * components from its index through component_level, using the format's bit counts and shifts.
 * place_reserved_colours then rewrites such a cube so the reserved colours sit in free entries,
 * exact ones first. The tables of system colour names and black-and-white replacements are indexed
 * by system colour number.
 */
#include "palette_rules.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by a component's value in the pixel; one table for each bit count from 1 to 3.
const std::uint8_t kLevels1[2] = {0, 255};
const std::uint8_t kLevels2[4] = {0, 116, 191, 255};
const std::uint8_t kLevels3[8] = {0, 63, 104, 139, 171, 200, 229, 255};

constexpr std::uint32_t kWhite = 0x02FFFFFF;  // palette-relative white
constexpr std::uint32_t kBlack = 0x02000000;

}  // namespace

const char* const kSysColourNames[gNumStaticColors] = {
    "Scrollbar",     "Background",     "ActiveTitle",  "InactiveTitle", "Menu",
    "Window",        "WindowFrame",    "MenuText",     "WindowText",    "TitleText",
    "ActiveBorder",  "InactiveBorder", "AppWorkspace", "Hilight",       "HilightText",
    "ButtonFace",    "ButtonShadow",   "GrayText",     "ButtonText",    "InactiveTitleText",
    "ButtonHilight", "ButtonDkShadow", "ButtonLight",  "InfoText",      "InfoWindow",
};

const std::uint32_t kBlackWhiteSysColours[gNumStaticColors] = {
    kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kBlack, kBlack,
    kWhite, kWhite, kWhite, kWhite, kBlack, kWhite, kWhite, kBlack, kBlack,
    kBlack, kBlack, kBlack, kBlack, kWhite, kBlack, kWhite,
};

int palette_entry_count(const PaletteFormat& fmt) {
    // Example: 8 bits gives 256 entries and 4 gives 16; 0 or more than 8 gives 0, meaning no
    // palette.
    return fmt.cColorBits >= 1 && fmt.cColorBits <= 8 ? 1 << fmt.cColorBits : 0;
}

// Only 1 to 3 bits per component have a level table.
bool component_bits_valid(int nbits) { return nbits >= 1 && nbits <= 3; }

bool format_components_valid(const PaletteFormat& fmt) {
    return component_bits_valid(fmt.cRedBits) && component_bits_valid(fmt.cGreenBits) &&
           component_bits_valid(fmt.cBlueBits);
}

std::uint8_t component_level(unsigned uIndex, int nbits, int iShift) {
    // Example: index 213 with 3 bits at shift 3: 213 >> 3 = 26, 26 & 7 = 2, so kLevels3[2]. A
    // shift outside 0 to 31 reads as value 0 instead of shifting.
    const unsigned uValue =
        (iShift >= 0 && iShift < 32 ? uIndex >> iShift : 0) & ((1u << nbits) - 1);
    switch (nbits) {
    case 1:
        return kLevels1[uValue];
    case 2:
        return kLevels2[uValue];
    // 3 bits land here; callers keep nbits within 1 to 3 through format_components_valid.
    default:
        return kLevels3[uValue];
    }
}

bool is_332_format(const PaletteFormat& fmt) {
    // Red in bits 0 to 2, green in 3 to 5, blue in 6 and 7.
    return fmt.cRedBits == 3 && fmt.cRedShift == 0 && fmt.cGreenBits == 3 && fmt.cGreenShift == 3 &&
           fmt.cBlueBits == 2 && fmt.cBlueShift == 6;
}

void fill_colour_cube(const PaletteFormat& fmt, bool bSystemPalette, PaletteColour* aEntries) {
    const int n = palette_entry_count(fmt);
    for (int i = 0; i < n; ++i) {
        const unsigned u = static_cast<unsigned>(i);
        aEntries[i] = {component_level(u, fmt.cRedBits, fmt.cRedShift),
                       component_level(u, fmt.cGreenBits, fmt.cGreenShift),
                       component_level(u, fmt.cBlueBits, fmt.cBlueShift), kPcNoCollapse};
    }
    // With the system palette taken, only the first and last entries of a full palette drop
    // PC_NOCOLLAPSE.
    if (n == kMaxPaletteEntries && bSystemPalette) {
        aEntries[0].peFlags = 0;
        aEntries[kMaxPaletteEntries - 1].peFlags = 0;
    }
}

PlaceResult place_reserved_colours(PaletteColour* aEntries256, const PaletteColour* aReserved,
                                   int aiPlaces[kReservedColours]) {
    // Marks entries already given to a reserved colour, so no two reserved colours share one.
    bool abEntryUsed[kMaxPaletteEntries] = {};
    for (int k = 0; k < kReservedColours; ++k) aiPlaces[k] = -1;

    auto same = [](const PaletteColour& a, const PaletteColour& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    };
    // Exact matches first, taking the first equal entry; an equal entry already taken by an
    // earlier reserved colour is a failure rather than a reason to look further.
    for (int k = 0; k < kReservedColours; ++k) {
        for (int i = 0; i < kMaxPaletteEntries; ++i) {
            if (!same(aEntries256[i], aReserved[k])) continue;
            if (abEntryUsed[i]) return PlaceResult::ExactEntryTaken;
            abEntryUsed[i] = true;
            aiPlaces[k] = i;
            break;
        }
    }
    // Each colour still unplaced takes the free entry with the smallest squared RGB distance, the
    // lowest index on a tie. Example: (192,192,192) against free (200,200,191) and (171,171,191)
    // gives 64+64+1 = 129 and 441+441+1 = 883, so the first wins.
    for (int k = 0; k < kReservedColours; ++k) {
        if (aiPlaces[k] != -1) continue;
        int iMinEntry = -1;
        long lMinDistance = 0;
        for (int i = 0; i < kMaxPaletteEntries; ++i) {
            if (abEntryUsed[i]) continue;
            const long dr = long{aEntries256[i].peRed} - aReserved[k].peRed;
            const long dg = long{aEntries256[i].peGreen} - aReserved[k].peGreen;
            const long db = long{aEntries256[i].peBlue} - aReserved[k].peBlue;
            const long lDistance = dr * dr + dg * dg + db * db;
            if (iMinEntry == -1 || lDistance < lMinDistance) {
                iMinEntry = i;
                lMinDistance = lDistance;
            }
        }
        if (iMinEntry == -1) return PlaceResult::NoFreeEntry;
        abEntryUsed[iMinEntry] = true;
        aiPlaces[k] = iMinEntry;
    }

    // Every entry gets PC_NOCOLLAPSE, then each reserved place is overwritten with its exact
    // colour and no flags.
    for (int i = 0; i < kMaxPaletteEntries; ++i) aEntries256[i].peFlags = kPcNoCollapse;
    for (int k = 0; k < kReservedColours; ++k) {
        PaletteColour& pe = aEntries256[aiPlaces[k]];
        pe = aReserved[k];
        pe.peFlags = 0;
    }
    return PlaceResult::Placed;
}

bool parse_colour_text(const char* pText, std::size_t cb, std::uint32_t* pColour) {
    // cb is at most kColourTextSize, so the copy and its added zero fit in sz.
    if (pText == nullptr || cb > kColourTextSize) return false;
    // The registry does not promise a terminating zero.
    char sz[kColourTextSize + 1];
    std::memcpy(sz, pText, cb);
    sz[cb] = '\0';
    long lRed = 0, lGreen = 0, lBlue = 0;
    // Three decimal numbers separated by white space; anything after the third is ignored. Each
    // keeps only its low 8 bits, red lowest: "255 0 300" gives blue 300 & 255 = 44.
    if (std::sscanf(sz, "%ld %ld %ld", &lRed, &lGreen, &lBlue) != 3) return false;
    *pColour = (static_cast<std::uint32_t>(lBlue) & 255) << 16 |
               (static_cast<std::uint32_t>(lGreen) & 255) << 8 |
               (static_cast<std::uint32_t>(lRed) & 255);
    return true;
}
