// The scene's texture images: bitmap files that lie are rejected (never a write past a
// buffer), the resampler and the three alpha planes give their documented values, and the
// Moon, ring and flare images come out at the sizes the upload expects.
#include "texture_image.h"
#include "texture_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The resource folder comes from the build as a macro.
const std::string kResources = CORVELLE_RESOURCES_DIR;

// Both writers store the low byte first, the order bitmap headers use.
void put16(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// An 8-bit bitmap: headers, an optional identity grey table, pixels p(r, c), surplus bytes.
std::vector<unsigned char> make_bmp(int w, int h, bool table, int surplus, unsigned char (*p)(int, int)) {
    // 54 is the 14-byte file header plus the 40-byte info header, and a colour table adds 256
    // entries of 4 bytes. Rows are written with no padding, and the compression field at offset 30
    // stays zero.
    const uint32_t offset = 54 + (table ? 1024 : 0);
    std::vector<unsigned char> b(offset + static_cast<std::size_t>(w) * h + surplus, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    put16(b, 26, 1);
    put16(b, 28, 8);
    if (table)
        for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<unsigned char>(i);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) b[offset + static_cast<std::size_t>(r) * w + c] = p(r, c);
    return b;
}

// r * 16 + c is distinct for each pixel of a 16-by-4 image, 0 to 63.
unsigned char ramp(int r, int c) { return static_cast<unsigned char>(r * 16 + c); }

// The name comes back even if the file could not be written, and the later read then fails.
std::string write_temp(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return name;
}

TEST(TextureBmp, AcceptsWellFormedFilesAndSurplusBytes) {
    const std::vector<unsigned char> plain = make_bmp(16, 4, false, 0, ramp);
    const std::vector<unsigned char> tabled = make_bmp(16, 4, true, 2, ramp);
    for (const std::vector<unsigned char>* file : {&plain, &tabled}) {
        unsigned char info[kBmpInfoSize] = {};
        ASSERT_TRUE(bmp_header_from_bytes(file->data(), file->size(), info));
        const BmpInfo fields = bmp_info_fields(info);
        EXPECT_EQ(fields.iWidth, 16);
        EXPECT_EQ(fields.iHeight, 4);
        EXPECT_EQ(fields.iBitsPerPixel, 8);
        // The pixel reader stops at its capacity: surplus bytes never overrun the image.
        std::vector<unsigned char> pixels(64 + 8, 0xEE);
        EXPECT_EQ(bmp_pixels_from_bytes(file->data(), file->size(), pixels.data(), 64), 64);
        // Row 1, column 1 is 17, so rows are read in file order.
        EXPECT_EQ(pixels[17], ramp(1, 1));
        // The guard byte keeps its fill even with the tabled file's two surplus bytes, so nothing
        // is written past the capacity.
        EXPECT_EQ(pixels[64], 0xEE);
    }
    // Through files, as the scene reads them.
    const std::string path = write_temp("texture_test_ok.bmp", tabled);
    unsigned char info[kBmpInfoSize];
    EXPECT_TRUE(read_bmp_header(path.c_str(), info));
    std::vector<unsigned char> pixels(64 + 8, 0xEE);
    EXPECT_EQ(read_bmp_pixels(path.c_str(), pixels.data(), 64), 64);
    EXPECT_EQ(pixels[63], ramp(3, 15));
    EXPECT_EQ(pixels[64], 0xEE);
    std::remove(path.c_str());
}

TEST(TextureBmp, RejectsHeadersThatLie) {
    const std::vector<unsigned char> good = make_bmp(16, 4, false, 0, ramp);
    // Copies the good file and overwrites one field, 2 or 4 bytes wide, so each case differs from
    // a valid file in one place.
    auto with = [&](std::size_t at, uint32_t v, int width = 4) {
        std::vector<unsigned char> b = good;
        if (width == 2)
            put16(b, at, v);
        else
            put32(b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
    };
    const Case cases[] = {
        {"not BM", with(0, 'M' | 'B' << 8, 2)},
        {"header size 12", with(14, 12)},
        {"two planes", with(26, 2, 2)},
        {"24 bits", with(28, 24, 2)},
        {"compressed", with(30, 1)},
        {"width 0", with(18, 0)},
        {"width 1 pixel too many for the file", with(18, 17)},
        {"negative height", with(22, static_cast<uint32_t>(-4))},
        {"width above 8192", with(18, 8193)},
        {"width x height overflows", with(18, 0x10000)},
        {"pixel offset past the end", with(10, 5000)},
        {"pixel offset inside the headers", with(10, 20)},
        {"short header", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
        {"pixels cut short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char info[kBmpInfoSize];
        // The fill shows that a refused header leaves the output exactly as it was.
        std::memset(info, 0x5A, sizeof info);
        EXPECT_FALSE(bmp_header_from_bytes(c.file.data(), c.file.size(), info));
        EXPECT_EQ(info[0], 0x5A) << "left as it was";
        const std::string path = write_temp("texture_test_bad.bmp", c.file);
        EXPECT_FALSE(read_bmp_header(path.c_str(), info));
        std::remove(path.c_str());
    }
    unsigned char info[kBmpInfoSize];
    unsigned char pixel[4];
    EXPECT_FALSE(read_bmp_header("no such texture.bmp", info));
    EXPECT_EQ(read_bmp_pixels("no such texture.bmp", pixel, 4), 0);
    // Ten bytes are shorter than the 14-byte file header, so no pixels are read.
    EXPECT_EQ(bmp_pixels_from_bytes(good.data(), 10, pixel, 4), 0) << "file header cut";
    const std::vector<unsigned char> past = with(10, 5000);
    EXPECT_EQ(bmp_pixels_from_bytes(past.data(), past.size(), pixel, 4), 0);
}

TEST(TextureBmp, FileIsReadUpToItsBound) {
    // The bound is set at the end of the pixels, which leaves the two surplus bytes beyond it.
    const std::vector<unsigned char> tabled = make_bmp(16, 4, true, 2, ramp);  // pixels end 2 bytes short
    const std::string path = write_temp("texture_test_bound.bmp", tabled);
    unsigned char info[kBmpInfoSize];
    const std::size_t pixels_end = tabled.size() - 2;
    // Bytes past the bound are not read, like bytes after the pixels.
    const std::vector<unsigned char> cut = read_bmp_file(path.c_str(), pixels_end);
    ASSERT_EQ(cut.size(), pixels_end);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), tabled.begin()));
    EXPECT_TRUE(bmp_header_from_bytes(cut.data(), cut.size(), info));
    // Pixels beyond the bound: rejected, not read in full.
    const std::vector<unsigned char> short_of_pixels = read_bmp_file(path.c_str(), pixels_end - 1);
    EXPECT_EQ(short_of_pixels.size(), pixels_end - 1);
    EXPECT_FALSE(bmp_header_from_bytes(short_of_pixels.data(), short_of_pixels.size(), info));
    // Without a bound, the whole file of 1,102 bytes is read.
    EXPECT_EQ(read_bmp_file(path.c_str()), tabled) << "a file within the bound is read whole";
    EXPECT_TRUE(read_bmp_file("no such texture.bmp").empty());
    std::remove(path.c_str());
}

TEST(TextureResample, HalvingTakesEveryOtherPixel) {
    std::vector<unsigned char> image(8 * 4);
    for (int i = 0; i < 32; ++i) image[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> source = image;
    int w = 8, h = 4;
    // At 0.5 every target pixel lands exactly on source pixel (2x, 2y), so no blending happens and
    // the output equals those source bytes.
    resample_bilinear(0.5, image, w, h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    ASSERT_EQ(image.size(), 8u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image[y * 4 + x], source[(2 * y) * 8 + 2 * x]) << x << "," << y;
}

TEST(TextureResample, OtherFactorsBlendAndClampAtTheEdges) {
    struct Case {
        double factor;
        int w, h;
    };
    for (const Case c : {Case{0.75, 6, 3}, Case{0.3, 10, 10}, Case{1.0, 3, 2}, Case{1.5, 2, 2}}) {
        SCOPED_TRACE(c.factor);
        std::vector<unsigned char> image(4 * 4);
        for (int i = 0; i < 16; ++i) image[i] = static_cast<unsigned char>(i * 16);
        int w = 4, h = 4;
        resample_bilinear(c.factor, image, w, h);
        // Sizes are truncated from 4 × factor: 0.75 gives 3, 0.3 gives 1 from 1.2, 1.0 gives 4 and
        // 1.5 gives 6.
        EXPECT_EQ(w, static_cast<int>(4 * c.factor));
        EXPECT_EQ(h, static_cast<int>(4 * c.factor));
        EXPECT_EQ(image.size(), static_cast<std::size_t>(w) * h);
    }
    // 0.75 on a ramp: target column 1 sits at 1.333..., between 16 and 32.
    std::vector<unsigned char> row = {0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48};
    int w = 4, h = 4;
    // Every row is the same ramp, so only the horizontal blend shows. Column 1 maps to 1/0.75 =
    // 1.333, giving 16 + 0.333 × 16 = 21.3, and column 2 maps to 2.667, giving 32 + 0.667 × 16 =
    // 42.7. The expected 21 and 42 show the result is truncated, not rounded.
    resample_bilinear(0.75, row, w, h);
    EXPECT_EQ(row[1], 21);
    EXPECT_EQ(row[2], 42);
    // Not positive, or a buffer smaller than its sizes: left alone.
    std::vector<unsigned char> small(3, 9);
    int sw = 4, sh = 4;
    // A 3-byte buffer for a declared 4-by-4 image, and a factor of zero, both leave the image and
    // its sizes untouched.
    resample_bilinear(0.5, small, sw, sh);
    resample_bilinear(0.0, small, sw, sh);
    EXPECT_EQ(sw, 4);
    EXPECT_EQ(small.size(), 3u);
}

TEST(TextureAlpha, RingAndGlowRows) {
    const std::vector<unsigned char> ring = make_ring_alpha(128);
    ASSERT_EQ(ring.size(), 128u);
    for (int i = 0; i < 128; ++i) {
        // In 128 rows, alpha is zero outside rows 54 to 74.
        if (i < 54 || i > 74) {
            EXPECT_EQ(ring[i], 0) << i;
        }
    }
    // It is also zero at centre row 64, 3 in the rows beside it, and 39 at both edges, 54 and 74.
    EXPECT_EQ(ring[64], 0);
    EXPECT_EQ(ring[63], 3);
    EXPECT_EQ(ring[65], 3);
    EXPECT_EQ(ring[54], 39);
    EXPECT_EQ(ring[74], 39);
    const std::vector<unsigned char> glow = make_glow_alpha(16);
    // Glow alpha is 2 × |i - 8|: zero in the middle row, rising by 2 per row towards both ends.
    const unsigned char expected[16] = {16, 14, 12, 10, 8, 6, 4, 2, 0, 2, 4, 6, 8, 10, 12, 14};
    ASSERT_EQ(glow.size(), 16u);
    EXPECT_EQ(0, std::memcmp(glow.data(), expected, 16));
    // Zero rows give an empty plane.
    EXPECT_TRUE(make_ring_alpha(0).empty());
}

// The glow ring is drawn only over the stacks that can show its alpha; a stack left out
// that samples one texel of it would cut the ring.
TEST(TextureAlpha, StacksThatShowTheRing) {
    struct Case {
        std::vector<unsigned char> rows;
        int stacks, first, last;
    };
    std::vector<unsigned char> bottom_row_only(16, 0);
    bottom_row_only[0] = 1;
    // No visible row gives the empty span first = stacks, last = -1. With 128 rows over 32 stacks,
    // each stack covers 4 rows, so rows 54 and 74 fall in stacks 13 and 18.
    const Case cases[] = {
        {make_ring_alpha(128), 32, 13, 18},  // 2048-wide Moon: rows 54..74 in stacks 13..18
        {make_ring_alpha(16), 32, 10, 19},   // 256-wide Moon: rows 7 and 9, filtered wider
        {std::vector<unsigned char>(16, 0), 32, 32, -1},
        // Row 0 shows at the bottom pole and, repeated, at the top one: nothing is left out.
        {bottom_row_only, 32, 0, 31},
        {{}, 32, 32, -1},
    };
    for (const Case& c : cases) {
        const StackSpan span = stacks_with_alpha(c.rows, c.stacks);
        EXPECT_EQ(span.first, c.first) << c.rows.size();
        EXPECT_EQ(span.last, c.last) << c.rows.size();
    }
}

// ---------------------------------------------------------------- whole images

std::string unpacked_moon() {
    // The static lambda unpacks the pack once per process, and every later call gets the same
    // path. The unpacker writes its output to a temporary file. A failed unpack gives an empty
    // path, which the caller asserts against.
    static const std::string path = [] {
        const std::string out = "texture_test_moon_2048x1024.bmp";
        std::FILE* quiet = std::tmpfile();
        const int ok = unpack_texture((kResources + "/moon_1024x1024.pack").c_str(), out.c_str(), quiet);
        std::fclose(quiet);
        return ok ? out : std::string();
    }();
    return path;
}

TEST(TextureBuild, FullScreenHalvesAndInvertsTheWholeMap) {
    const std::string path = unpacked_moon();
    ASSERT_FALSE(path.empty());
    std::vector<unsigned char> file;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(f);
        // 2097206 is 54 bytes of headers plus one byte for each pixel of a 2048-by-1024 map, with
        // no colour table.
        file.resize(2097206);
        ASSERT_EQ(std::fread(file.data(), 1, file.size(), f), file.size());
        std::fclose(f);
    }
    TextureImages t;
    // With false, as the test's name calls full screen, the 2048-wide map is halved to 1024 by
    // 512, and each grey byte is inverted into RGB with full alpha. Rows and columns are sampled
    // every 37 and 29 to cover the map without checking all of it.
    build_texture_images(path.c_str(), false, t);
    EXPECT_TRUE(t.bTextureRead);
    ASSERT_EQ(t.iMoonWidth, 1024);
    ASSERT_EQ(t.iMoonHeight, 512);
    EXPECT_EQ(t.iMoonPixels, 1024 * 512);
    ASSERT_EQ(t.aMoon.size(), 1024u * 512 * 4);
    EXPECT_EQ(t.iRingWidth, 256);
    EXPECT_EQ(t.iRingHeight, 128);
    ASSERT_EQ(t.aRing.size(), 256u * 128 * 4);
    ASSERT_EQ(t.aGlow.size(), 32u * 16 * 4);
    for (int y = 0; y < 512; y += 37)
        for (int x = 0; x < 1024; x += 29) {
            const unsigned char* px = &t.aMoon[(static_cast<std::size_t>(y) * 1024 + x) * 4];
            // Source pixel (2x, 2y) in the 2048-wide rows, as the halving test showed.
            const unsigned char source = file[54 + static_cast<std::size_t>(2 * y) * 2048 + 2 * x];
            ASSERT_EQ(px[0], 255 - source) << x << "," << y;
            ASSERT_EQ(px[1], px[0]);
            ASSERT_EQ(px[2], px[0]);
            ASSERT_EQ(px[3], 255) << "the limb fades on the globe, not in the map";
        }
    // The far side fills the right half: the globe's libration shows some of it.
    long far_sum = 0;
    // The middle row's right half must average above 60.
    for (int x = 512; x < 1024; ++x) far_sum += t.aMoon[(256 * 1024 + x) * 4];
    EXPECT_GT(far_sum / 512, 60) << "the right half holds the far side, not black";
    // Ring texels are coloured 255, 255, 215 and take their alpha from the ring rows: 0 at row 64
    // and 39 at row 54, in any column.
    const unsigned char ring64[4] = {255, 255, 215, 0}, ring54[4] = {255, 255, 215, 39};
    EXPECT_EQ(0, std::memcmp(&t.aRing[(64 * 256 + 10) * 4], ring64, 4));
    EXPECT_EQ(0, std::memcmp(&t.aRing[(54 * 256 + 200) * 4], ring54, 4));
    // Row 0 of the glow has alpha 16, the first value of its plane.
    const unsigned char glow0[4] = {255, 255, 255, 16};
    EXPECT_EQ(0, std::memcmp(&t.aGlow[5 * 4], glow0, 4));
}

TEST(TextureBuild, PreviewKeepsTheSmallFileAsItIs) {
    TextureImages t;
    // With true, the 256-by-128 file is neither halved nor inverted, and the ring shrinks to 32 by
    // 16.
    build_texture_images((kResources + "/moon_256x128.bmp").c_str(), true, t);
    EXPECT_TRUE(t.bTextureRead);
    ASSERT_EQ(t.iMoonWidth, 256);
    ASSERT_EQ(t.iMoonHeight, 128);
    EXPECT_EQ(t.iMoonPixels, 256 * 128) << "the two surplus bytes are not pixels";
    EXPECT_EQ(t.iRingWidth, 32);
    EXPECT_EQ(t.iRingHeight, 16);
    EXPECT_EQ(t.aMoon[(64 * 256 + 200) * 4], 255) << "positive: the right half stays white";
    EXPECT_EQ(t.aMoon[(64 * 256 + 64) * 4 + 3], 255) << "opaque at the centre of the near side";
}

TEST(TextureBuild, MissingOrRejectedFileLeavesTheMoonUntextured) {
    // The width field becomes 1 and the height 0xFFFFFFF0, which is negative when read as a signed
    // value.
    const std::vector<unsigned char> lying = [] {
        std::vector<unsigned char> b = make_bmp(16, 4, false, 0, ramp);
        put32(b, 18, 1);  // width 1: the arithmetic must never see it
        put32(b, 22, 0xFFFFFFF0u);
        return b;
    }();
    const std::string bad = write_temp("texture_test_lying.bmp", lying);
    // The literal "null" is passed as a file name, next to a missing file and a lying one.
    for (const char* path : {"null", "no such texture.bmp", bad.c_str()}) {
        SCOPED_TRACE(path);
        TextureImages t;
        build_texture_images(path, false, t);
        EXPECT_FALSE(t.bTextureRead);
        EXPECT_EQ(t.iMoonPixels, 0);
        EXPECT_TRUE(t.aMoon.empty());
        // Even without a Moon texture, the ring and glow are built at their full-screen sizes.
        EXPECT_EQ(t.iRingWidth, 256) << "the ring keeps its default size";
        EXPECT_EQ(t.iRingHeight, 128);
        EXPECT_EQ(t.aRing.size(), 256u * 128 * 4);
        EXPECT_EQ(t.aGlow.size(), 32u * 16 * 4);
    }
    std::remove(bad.c_str());
}

TEST(TextureBuild, SmallerWidthsStayAndAreInverted) {
    // A 1024-wide file with 3 surplus bytes is not halved, and the surplus is not counted as
    // pixels.
    const std::string path = write_temp("texture_test_1024.bmp", make_bmp(1024, 8, false, 3, ramp));
    TextureImages t;
    build_texture_images(path.c_str(), false, t);
    EXPECT_EQ(t.iMoonWidth, 1024);
    EXPECT_EQ(t.iMoonHeight, 8);
    EXPECT_EQ(t.iMoonPixels, 1024 * 8);
    // ramp(1, 3) is 19, so the texel must be 236.
    EXPECT_EQ(t.aMoon[(1 * 1024 + 3) * 4], 255 - ramp(1, 3));
    std::remove(path.c_str());
}

}  // namespace
