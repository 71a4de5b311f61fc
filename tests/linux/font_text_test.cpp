// The panel's rasteriser: the face fontconfig chooses has every Russian letter (checked with
// FreeType's own character map), and texts in both code pages come out as plausible images
// the right way up.
#include "font_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>

namespace {

// Converts a UTF-8 literal to single-byte text in the given code page, failing the test when the
// conversion reports no bytes. The text is read up to its first zero byte.
std::string in_page(const char* utf8, CodePage page) {
    char bytes[200];
    EXPECT_GT(utf8_to_codepage(utf8, bytes, sizeof bytes, page), 0) << utf8;
    return bytes;
}

// Each fully covered pixel adds 255, so ink divided by 255 counts full-pixel equivalents.
long ink(const TextCoverage& image) {
    long sum = 0;
    for (unsigned char c : image.aCoverage) sum += c;
    return sum;
}

// Sums rows first to last inclusive in row-major order. When first is greater than last, as with
// rows 0 to -1 at baseline 0, the sum is 0.
long ink_in_rows(const TextCoverage& image, int first, int last) {
    long sum = 0;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < image.iWidth; ++x) sum += image.aCoverage[static_cast<std::size_t>(y) * image.iWidth + x];
    return sum;
}

// One rasteriser, built on first use, is shared by every test, so the face lookup runs once.
TextRasteriser& rasteriser() {
    static TextRasteriser r;
    return r;
}

TEST(FontText, ChosenFacesHaveEveryRussianLetter) {
    ASSERT_TRUE(rasteriser().ready()) << "no sans-serif face with Cyrillic installed";
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const std::string& file : {rasteriser().regular_file(), rasteriser().bold_file()}) {
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0) << file;
        std::string missing;
        // The 64 letters from U+0410 to U+044F, then Ё and ё. Each missing code point is listed in
        // decimal, so a failure names it.
        for (char32_t c = 0x0410; c <= 0x044F; ++c)
            if (FT_Get_Char_Index(face, c) == 0) missing += std::to_string(c) + " ";
        for (char32_t c : {char32_t{0x0401}, char32_t{0x0451}})
            if (FT_Get_Char_Index(face, c) == 0) missing += std::to_string(c) + " ";
        EXPECT_EQ(missing, "") << file;
        EXPECT_TRUE(font_covers_russian(file.c_str())) << file;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    // A file that cannot be opened is reported as not covering Russian.
    EXPECT_FALSE(font_covers_russian("/no/such/font.ttf"));
}

TEST(FontText, BothLanguagesRenderAtPlausibleSizes) {
    ASSERT_TRUE(rasteriser().ready());
    const struct {
        const char* utf8;
        CodePage page;
    } texts[] = {{"Восход Луны Ёё", kCp1251}, {"Moonrise Sunset", kCp1252}, {"Zürich 12:34:56", kCp1252}};
    for (const auto& t : texts) {
        const std::string bytes = in_page(t.utf8, t.page);
        const int px = 20;
        const TextCoverage image = rasteriser().render(bytes.c_str(), t.page, px, false);
        const double n = static_cast<double>(bytes.size());
        // Width is bounded per byte. At 20 px, the 15 bytes of "Moonrise Sunset" must give a width
        // above 105 and below 270.
        EXPECT_GT(image.iWidth, 0.35 * px * n) << t.utf8;
        EXPECT_LT(image.iWidth, 0.9 * px * n) << t.utf8;
        EXPECT_GE(image.iHeight, px) << t.utf8;
        EXPECT_LE(image.iHeight, 2 * px) << t.utf8;
        EXPECT_GT(image.iBaseline, 0) << t.utf8;
        // Rows run from the bottom, so the baseline row index must lie in the lower half.
        EXPECT_LT(image.iBaseline, image.iHeight / 2) << t.utf8;
        ASSERT_EQ(image.aCoverage.size(), static_cast<std::size_t>(image.iWidth) * image.iHeight);
        // Letters, not a box or nothing: some full pixels, most of the image empty.
        const long full = ink(image) / 255;
        // At least two full pixels per byte, yet under half the image covered.
        EXPECT_GT(full, 2 * static_cast<long>(n)) << t.utf8;
        EXPECT_LT(full, static_cast<long>(image.aCoverage.size()) / 2) << t.utf8;
    }
    // The same byte is a different letter in each code page: 0xC4 is "Д" or "Ä".
    const TextCoverage de = rasteriser().render("\xC4", kCp1251, 30, false);
    const TextCoverage a_umlaut = rasteriser().render("\xC4", kCp1252, 30, false);
    // The same byte rendered in the two code pages must give different coverage.
    EXPECT_NE(de.aCoverage, a_umlaut.aCoverage);
}

TEST(FontText, RowsRunBottomUpAroundTheBaseline) {
    ASSERT_TRUE(rasteriser().ready());
    // "р" and "y" hang below the baseline; "Т" and "T" have their ink above it.
    const struct {
        const char* utf8;
        CodePage page;
        bool below;
    } letters[] = {{"р", kCp1251, true}, {"y", kCp1252, true}, {"Т", kCp1251, false}, {"T", kCp1252, false}};
    for (const auto& l : letters) {
        const TextCoverage image = rasteriser().render(in_page(l.utf8, l.page).c_str(), l.page, 40, false);
        // Rows below the baseline index hang under it. More than three full pixels' worth of ink
        // counts as a descender, so edge smoothing alone does not.
        const long below = ink_in_rows(image, 0, image.iBaseline - 1);
        const long above = ink_in_rows(image, image.iBaseline, image.iHeight - 1);
        EXPECT_GT(above, 0) << l.utf8;
        EXPECT_EQ(below > 255 * 3, l.below) << l.utf8 << " ink below the baseline " << below;
    }
    // The bar of a "T" is its top: the heaviest row lies in the upper half of the image.
    const TextCoverage t = rasteriser().render("T", kCp1252, 40, false);
    int heaviest = 0;
    // Only a strictly heavier row replaces the current one, so ties keep the lower row. Because
    // row 0 is the bottom, the bar must lie above half the height.
    for (int y = 1; y < t.iHeight; ++y)
        if (ink_in_rows(t, y, y) > ink_in_rows(t, heaviest, heaviest)) heaviest = y;
    EXPECT_GT(heaviest, t.iHeight / 2);
}

TEST(FontText, BoldIsHeavierThanRegular) {
    ASSERT_TRUE(rasteriser().ready());
    for (const auto& [utf8, page] : {std::pair<const char*, CodePage>{"Заход Солнца", kCp1251}, {"Moonset", kCp1252}}) {
        const std::string bytes = in_page(utf8, page);
        const TextCoverage regular = rasteriser().render(bytes.c_str(), page, 24, false);
        const TextCoverage bold = rasteriser().render(bytes.c_str(), page, 24, true);
        EXPECT_GE(bold.iWidth, regular.iWidth) << utf8;
        // Integer arithmetic: regular ink 1000 requires bold ink above 1100.
        EXPECT_GT(ink(bold), ink(regular) * 11 / 10) << utf8;
    }
}

TEST(FontText, NothingToDrawGivesAnEmptyImage) {
    ASSERT_TRUE(rasteriser().ready());
    const struct {
        const char* text;
        int px;
    } cases[] = {{"", 20}, {"\x81\x8D", 20}, {"\n\r\t", 20}, {"abc", 0}, {"abc", -4}, {"abc", 100000}, {nullptr, 20}};
    for (const auto& c : cases) {
        const TextCoverage image = rasteriser().render(c.text, kCp1252, c.px, false);
        EXPECT_EQ(image.iWidth, 0) << (c.text ? c.text : "null") << " at " << c.px;
        EXPECT_TRUE(image.aCoverage.empty());
    }
}

}  // namespace
