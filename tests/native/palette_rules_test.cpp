// The logical palette's colours from pixel-format descriptions, the reserved colours in a
// 3-3-2 cube, and the system colours as the registry keeps them.
#include "palette_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr PaletteFormat k332 = {8, 3, 0, 3, 3, 2, 6};
constexpr PaletteFormat k233 = {8, 2, 6, 3, 3, 3, 0};  // blue in the low bits
constexpr PaletteFormat k121 = {4, 1, 0, 2, 1, 1, 3};  // 16 colours
constexpr std::uint8_t kNc = kPcNoCollapse;

// The system's stock palette: its 20 reserved colours, in order.
const PaletteColour kStock[kReservedColours] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

TEST(ColourCube, EntriesFromBitsAndShifts) {
    const struct {
        const char* what;
        PaletteFormat fmt;
        bool bSystemPalette;
        int nEntries;
        int iEntry;
        PaletteColour want;
    } cases[] = {
        {"3-3-2: red from the low bits", k332, false, 256, 5, {200, 0, 0, kNc}},
        {"3-3-2: green", k332, false, 256, 7 << 3, {0, 255, 0, kNc}},
        {"3-3-2: blue from the top bits", k332, false, 256, 1 << 6, {0, 0, 116, kNc}},
        {"3-3-2: a mix", k332, false, 256, 3 | 4 << 3 | 2 << 6, {139, 171, 191, kNc}},
        {"3-3-2: black and white keep flags", k332, false, 256, 255, {255, 255, 255, kNc}},
        {"whole system palette: black without flags", k332, true, 256, 0, {0, 0, 0, 0}},
        {"whole system palette: white without flags", k332, true, 256, 255, {255, 255, 255, 0}},
        {"whole system palette: others keep them", k332, true, 256, 1, {63, 0, 0, kNc}},
        {"2-3-3", k233, false, 256, 1 << 6 | 7, {116, 0, 255, kNc}},
        {"4-bit 1-2-1", k121, false, 16, 1 | 2 << 1 | 1 << 3, {255, 191, 255, kNc}},
        {"4-bit: no system-palette flags below 256", k121, true, 16, 0, {0, 0, 0, kNc}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(format_components_valid(c.fmt)) << c.what;
        ASSERT_EQ(palette_entry_count(c.fmt), c.nEntries) << c.what;
        PaletteColour a[kMaxPaletteEntries] = {};
        fill_colour_cube(c.fmt, c.bSystemPalette, a);
        const PaletteColour& pe = a[c.iEntry];
        EXPECT_EQ(pe.peRed, c.want.peRed) << c.what;
        EXPECT_EQ(pe.peGreen, c.want.peGreen) << c.what;
        EXPECT_EQ(pe.peBlue, c.want.peBlue) << c.what;
        EXPECT_EQ(pe.peFlags, c.want.peFlags) << c.what;
    }
}

TEST(ColourCube, FormatsAPaletteCannotServe) {
    EXPECT_EQ(palette_entry_count({0, 1, 0, 1, 1, 1, 2}), 0);
    EXPECT_EQ(palette_entry_count({16, 3, 0, 3, 3, 2, 6}), 0);
    EXPECT_FALSE(format_components_valid({8, 4, 0, 2, 4, 2, 6}));
    EXPECT_FALSE(format_components_valid({8, 3, 0, 0, 3, 2, 6}));
    EXPECT_TRUE(is_332_format(k332));
    EXPECT_FALSE(is_332_format(k233));
}

TEST(ReservedColours, ExactOnesKeepTheirEntryOthersTakeTheNearestFreeOne) {
    PaletteColour a[kMaxPaletteEntries];
    fill_colour_cube(k332, false, a);
    PaletteColour aCube[kMaxPaletteEntries];
    std::memcpy(aCube, a, sizeof a);
    int aiPlaces[kReservedColours];
    ASSERT_EQ(place_reserved_colours(a, kStock, aiPlaces), PlaceResult::Placed);

    // The eight corners of the cube are in it exactly.
    const struct {
        int k, iEntry;
    } exact[] = {{0, 0},  {13, 7}, {14, 7 << 3}, {15, 7 | 7 << 3}, {16, 3 << 6},
                 {17, 7 | 3 << 6}, {18, 7 << 3 | 3 << 6}, {19, 255}};
    for (const auto& e : exact) EXPECT_EQ(aiPlaces[e.k], e.iEntry) << "reserved colour " << e.k;

    // Dark red (128, 0, 0) is nearest to red level 139 (entry 3); light grey (192, 192, 192)
    // to (200, 200, 191): entry 5 | 5 << 3 | 2 << 6.
    EXPECT_EQ(aiPlaces[1], 3);
    EXPECT_EQ(aiPlaces[7], 5 | 5 << 3 | 2 << 6);

    bool abPlace[kMaxPaletteEntries] = {};
    for (int k = 0; k < kReservedColours; ++k) {
        ASSERT_GE(aiPlaces[k], 0);
        EXPECT_FALSE(abPlace[aiPlaces[k]]) << "entry " << aiPlaces[k] << " given twice";
        abPlace[aiPlaces[k]] = true;
        const PaletteColour& pe = a[aiPlaces[k]];
        EXPECT_EQ(pe.peRed, kStock[k].peRed);
        EXPECT_EQ(pe.peGreen, kStock[k].peGreen);
        EXPECT_EQ(pe.peBlue, kStock[k].peBlue);
        EXPECT_EQ(pe.peFlags, 0);
    }
    for (int i = 0; i < kMaxPaletteEntries; ++i) {
        if (abPlace[i]) continue;
        EXPECT_EQ(a[i].peFlags, kPcNoCollapse) << i;
        EXPECT_EQ(std::memcmp(&a[i], &aCube[i], 3), 0) << "entry " << i << " kept its colour";
    }
}

TEST(ReservedColours, NearestChoiceTakesTheLowestEntryOnATieAndSkipsUsedOnes) {
    // Grey 32 lies between levels 0 and 63 of red and green (distances 32^2 and 31^2)
    // and between 0 and 116 of blue: entry 1 | 1 << 3 (63, 63, 0) wins.
    PaletteColour a[kMaxPaletteEntries];
    fill_colour_cube(k332, false, a);
    PaletteColour aReserved[kReservedColours];
    std::memcpy(aReserved, kStock, sizeof aReserved);
    aReserved[0] = {32, 32, 32, 0};
    aReserved[1] = {32, 32, 32, 0};  // the same colour again: the next best entry
    int aiPlaces[kReservedColours];
    ASSERT_EQ(place_reserved_colours(a, aReserved, aiPlaces), PlaceResult::Placed);
    EXPECT_EQ(aiPlaces[0], 1 | 1 << 3);
    // With that entry used, (63, 0, 0) and (0, 63, 0) tie at 31^2 + 2 x 32^2: the lower
    // entry wins, and black (3 x 32^2), free here, is farther.
    EXPECT_EQ(aiPlaces[1], 1);

    // Two reserved colours that are one colour of the cube cannot share its entry.
    fill_colour_cube(k332, false, a);
    aReserved[0] = {255, 255, 255, 0};
    EXPECT_EQ(place_reserved_colours(a, aReserved, aiPlaces), PlaceResult::ExactEntryTaken);
}

TEST(SystemColours, TablesCoverTheTwentyFiveElements) {
    EXPECT_STREQ(kSysColourNames[0], "Scrollbar");
    EXPECT_STREQ(kSysColourNames[5], "Window");
    EXPECT_STREQ(kSysColourNames[24], "InfoWindow");
    EXPECT_EQ(kBlackWhiteSysColours[5], 0x02FFFFFFu);  // window background white
    EXPECT_EQ(kBlackWhiteSysColours[8], 0x02000000u);  // window text black
    for (std::uint32_t cr : kBlackWhiteSysColours)
        EXPECT_TRUE(cr == 0x02FFFFFFu || cr == 0x02000000u) << std::hex << cr;
}

TEST(SystemColours, RegistryTextToColour) {
    const struct {
        const char* what;
        std::string text;  // the bytes as queried, a terminating zero only if written here
        bool ok;
        std::uint32_t colour;
    } cases[] = {
        {"three numbers", std::string("212 208 200\0", 12), true, 0xC8D0D4},
        {"without a terminating zero", "10 20 30", true, 0x1E140A},
        {"extra blanks", std::string("  0   128 255\0", 14), true, 0xFF8000},
        {"values beyond a byte", "256 -1 511", true, 0xFFFF00},
        {"two numbers", "10 20", false, 0},
        {"not numbers", "red green blue", false, 0},
        {"empty", "", false, 0},
        {"64 bytes, unterminated", "1 2 3" + std::string(59, ' '), true, 0x030201},
        {"65 bytes", "1 2 3" + std::string(60, ' '), false, 0},
    };
    for (const auto& c : cases) {
        // A copy on the heap, exactly as long as the text: reading past it is a fault.
        std::string bytes = c.text;
        char* p = new char[bytes.size() + 1];
        std::memcpy(p, bytes.data(), bytes.size());
        p[bytes.size()] = '9';  // a digit after the value must not be read
        std::uint32_t colour = 0xDEADBEEF;
        EXPECT_EQ(parse_colour_text(p, bytes.size(), &colour), c.ok) << c.what;
        EXPECT_EQ(colour, c.ok ? c.colour : 0xDEADBEEF) << c.what;
        delete[] p;
    }
}

}  // namespace
