// The encoder's forward transform against the decoder's reconstruction, and whole packs
// made by encode_pack: upright, padded when they compress too well, refused when the
// unpacker could not take them.
#include "pack_encoder.h"
#include "texture_pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> reconstruct(const std::vector<unsigned char>& decoded, int w, int h) {
    std::vector<unsigned char> image(static_cast<std::size_t>(w) * h);
    reconstruct_image(decoded.data(), w, h, image.data());
    return image;
}

struct Error {
    double mse = 0;
    int largest = 0;
};

Error compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Error e;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - b[i]);
        e.mse += d * d;
        e.largest = std::max(e.largest, d);
    }
    e.mse /= static_cast<double>(a.size());
    return e;
}

// Images the steps carry exactly: everything constant inside 64 x 64 squares has integer
// averages and zero differences at every level, down to the W/32 region.
TEST(PackTransform, ExactWhereTheFormatAllowsIt) {
    struct Case {
        const char* what;
        int w, h;
        int (*pixel)(int r, int c);
    };
    const Case cases[] = {
        {"flat", 64, 64, [](int, int) { return 77; }},
        {"black", 32, 32, [](int, int) { return 0; }},
        {"white", 64, 32, [](int, int) { return 255; }},
        {"64 x 64 squares", 256, 128, [](int r, int c) { return (r / 64 * 37 + c / 64 * 91) % 256; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> image(static_cast<std::size_t>(c.w) * c.h);
        for (int r = 0; r < c.h; ++r)
            for (int col = 0; col < c.w; ++col) image[static_cast<std::size_t>(r) * c.w + col] = static_cast<unsigned char>(c.pixel(r, col));
        EXPECT_EQ(reconstruct(forward_transform(image.data(), c.w, c.h), c.w, c.h), image);
    }
}

// A smooth image with noise: rounding once keeps the error near what the four whole-image
// steps must amplify (16 x a rounding error of at most 1/2 per coefficient, in RMS about 4.6).
TEST(PackTransform, RoundsOnceForTheClosestImage) {
    const int w = 256, h = 128;
    std::mt19937 rng(11);
    std::vector<unsigned char> image(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            image[static_cast<std::size_t>(r) * w + c] =
                static_cast<unsigned char>(128 + 60 * std::sin(r / 9.0) * std::cos(c / 13.0) + static_cast<int>(rng() % 21) - 10);
    const Error e = compare(reconstruct(forward_transform(image.data(), w, h), w, h), image);
    EXPECT_LT(e.mse, 256.0 / 12 * 1.1) << "no worse than independent rounding of every coefficient";
    EXPECT_LE(e.largest, 40);
}

std::vector<unsigned char> unpack(const std::vector<unsigned char>& pack, std::string* log = nullptr) {
    std::vector<unsigned char> bmp;
    std::FILE* f = std::tmpfile();
    const PackStatus status = unpack_texture_bytes(pack.data(), pack.size(), bmp, f);
    if (log) {
        std::rewind(f);
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) log->append(chunk, n);
    }
    std::fclose(f);
    EXPECT_EQ(status, kPackOk);
    return bmp;
}

// A square image is the near side alone, widened with white; one twice as wide as high is
// the whole map and is written as it is.
TEST(PackEncode, PgmTopRowBecomesTheLastStoredRow) {
    const struct {
        int w, h, bitmap_width;
    } cases[] = {{32, 32, 64}, {64, 32, 64}, {64, 64, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        GreyImage image;
        image.iWidth = c.w;
        image.iHeight = c.h;
        image.aPixels.assign(static_cast<std::size_t>(c.w) * c.h, 200);
        for (int x = 0; x < c.w; ++x) image.aPixels[x] = 16;  // the PGM's top row (north)
        std::vector<unsigned char> pack;
        std::string error;
        ASSERT_TRUE(encode_pack(image, pack, error)) << error;
        EXPECT_EQ(pack[0], 'B');
        EXPECT_EQ(pack[18] | pack[19] << 8, c.w);
        EXPECT_EQ(pack[22] | pack[23] << 8, c.h);
        EXPECT_EQ(pack[2] | pack[3] << 8 | pack[4] << 16, 54 + 1024 + c.w * c.h)
            << "file size as the shipped pack counts it";
        EXPECT_EQ(pack_bitmap_width(c.w, c.h), c.bitmap_width);
        const std::vector<unsigned char> bmp = unpack(pack);
        ASSERT_EQ(bmp.size(), 54u + static_cast<std::size_t>(c.bitmap_width) * c.h);
        EXPECT_EQ(bmp[18] | bmp[19] << 8, c.bitmap_width);
        const std::size_t lastRow = 54 + static_cast<std::size_t>(c.bitmap_width) * (c.h - 1), firstRow = 54;
        EXPECT_NEAR(bmp[lastRow + 10], 16, 8);
        EXPECT_NEAR(bmp[firstRow + 10], 200, 8);
        EXPECT_NEAR(bmp[lastRow + c.bitmap_width - 1], c.bitmap_width == c.w ? 16 : 255, 8)
            << "the widened half is white; the whole map keeps its own last column";
    }
}

TEST(PackEncode, PadsStreamsThatCompressBeyondTwentyToOne) {
    GreyImage image;
    image.iWidth = 256;
    image.iHeight = 256;
    image.aPixels.assign(256 * 256, 42);
    std::vector<unsigned char> pack;
    std::string error;
    ASSERT_TRUE(encode_pack(image, pack, error)) << error;
    const std::size_t stream = pack.size() - 54;
    EXPECT_EQ(stream, (256u * 256 + 19) / 20) << "just enough for the unpacker's buffer rule";
    std::string log;
    const std::vector<unsigned char> bmp = unpack(pack, &log);
    ASSERT_EQ(bmp.size(), 54u + 512 * 256);
    EXPECT_EQ(bmp[54], 42);
    EXPECT_NE(log.find("CRC       : OK\n"), std::string::npos);

    const std::vector<unsigned char> raw = encode_stream(image.aPixels.data(), image.aPixels.size());
    EXPECT_LT(raw.size(), stream) << "the stream verbs do not pad";
}

TEST(PackEncode, RefusesSizesTheUnpackerCannotTake) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{48, 64}, Case{64, 40}, Case{0, 32}, Case{8192, 32}, Case{32, 16}}) {
        GreyImage image;
        image.iWidth = c.w;
        image.iHeight = c.h;
        image.aPixels.assign(static_cast<std::size_t>(std::max(c.w * c.h, 0)), 1);
        std::vector<unsigned char> pack;
        std::string error;
        EXPECT_FALSE(encode_pack(image, pack, error)) << c.w << " x " << c.h;
        EXPECT_FALSE(error.empty());
    }
}

TEST(PackEncode, DeclaredLengthAboveWidthTimesHeightIsAccepted) {
    // The image buffer is 2 W H: a stream declaring more than W H still unpacks (the extra
    // bytes are not part of the image).
    GreyImage image;
    image.iWidth = 32;
    image.iHeight = 32;
    image.aPixels.assign(32 * 32, 90);
    std::vector<unsigned char> pack;
    std::string error;
    ASSERT_TRUE(encode_pack(image, pack, error)) << error;
    std::vector<unsigned char> longer = forward_transform(image.aPixels.data(), 32, 32);
    longer.resize(32 * 32 + 100, 7);
    std::vector<unsigned char> stream = encode_stream(longer.data(), longer.size());
    pad_for_unpacking(stream);
    pack.resize(54);
    pack.insert(pack.end(), stream.begin(), stream.end());
    const std::vector<unsigned char> bmp = unpack(pack);
    ASSERT_EQ(bmp.size(), 54u + 64 * 32);
    EXPECT_EQ(bmp[54 + 5], 90);
}

}  // namespace
