// What the logical palette of a display with 256 colours or fewer holds: the colour cube
// of the pixel format, the 20 colours the system reserves placed into a 3-3-2 cube, the
// black-and-white system colours of a run that takes the whole system palette, and the
// system colours as "Control Panel\Colors" keeps them. Portable, tested natively; the
// palette module hands the results to the system.
#pragma once

#include <cstddef>
#include <cstdint>

// The colour bits of an RGBA pixel format, as its description gives them.
struct PaletteFormat {
    int cColorBits;
    int cRedBits, cRedShift;
    int cGreenBits, cGreenShift;
    int cBlueBits, cBlueShift;
};

// Laid out as the system's palette entry.
struct PaletteColour {
    std::uint8_t peRed, peGreen, peBlue, peFlags;
};

constexpr std::uint8_t kPcReserved = 0x01;
constexpr std::uint8_t kPcNoCollapse = 0x04;
constexpr int kMaxPaletteEntries = 256;
constexpr int kReservedColours = 20;  // the system's static colours, in its stock palette

// 2 to the power of the colour bits; 0 for a format a palette cannot serve (not 1 to 8 bits).
int palette_entry_count(const PaletteFormat& fmt);
// Component levels exist for 1 to 3 bits.
bool component_bits_valid(int nbits);
bool format_components_valid(const PaletteFormat& fmt);
// The level of one component of entry uIndex; nbits must be valid.
std::uint8_t component_level(unsigned uIndex, int nbits, int iShift);
// Red in the low 3 bits, green in the next 3, blue in the top 2.
bool is_332_format(const PaletteFormat& fmt);

// The colour cube: palette_entry_count entries with PC_NOCOLLAPSE. A palette that takes the
// whole system palette leaves its first and last entry (black and white) without flags.
// The format's components must be valid.
void fill_colour_cube(const PaletteFormat& fmt, bool bSystemPalette, PaletteColour* aEntries);

enum class PlaceResult {
    Placed,
    ExactEntryTaken,  // two reserved colours matched the same entry
    NoFreeEntry,
};
// Puts the reserved colours into a 256-entry palette: a colour found exactly keeps that
// entry, every other one replaces the nearest unused entry (lowest index on a tie). Every
// entry gets PC_NOCOLLAPSE, a reserved colour's entry no flags; aiPlaces[k] is the entry
// of reserved colour k.
PlaceResult place_reserved_colours(PaletteColour* aEntries256, const PaletteColour* aReserved,
                                   int aiPlaces[kReservedColours]);

// ---------------------------------------------------------------- system colours

// The display elements 0 (scroll bar) to 24 (tooltip background).
constexpr int gNumStaticColors = 25;
// Their value names under "Control Panel\Colors".
extern const char* const kSysColourNames[gNumStaticColors];
// The elements' colours while the run owns the whole system palette: black and white only,
// as palette-relative colour values.
extern const std::uint32_t kBlackWhiteSysColours[gNumStaticColors];

// Longest colour text read from the registry; a longer value leaves the colour as it was.
constexpr std::size_t kColourTextSize = 64;
// One "Control Panel\Colors" value as queried: cb bytes, not necessarily terminated, "R G B"
// in decimal. True and the colour (red in the low byte) when it holds three numbers;
// each is taken modulo 256, as the system's colour macro does.
bool parse_colour_text(const char* pText, std::size_t cb, std::uint32_t* pColour);
