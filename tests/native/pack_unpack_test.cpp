// Unpacking the Moon texture: the check value, the inverse transform, the shipped pack
// against its source image, and every pack the unpacker must refuse without writing.
#include "texture_pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Directory of the test resources, fixed at build time; the moon pack and its PGM source are both
// read from it.
const std::string kResources = CORVELLE_RESOURCES_DIR;

// Reads the whole file in 64 KiB chunks. A file that cannot be opened gives an empty vector, which
// the tests take as a missing resource.
std::vector<unsigned char> read_file(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// True only when the file opens for reading; used to prove that a refused unpack left no output
// behind.
bool file_exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Rewinds the temporary log the unpacker wrote, returns all of its text and closes it, so the
// FILE* must not be used after this call.
std::string read_log(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return text;
}

// Little-endian read of four bytes starting at at. The top byte is widened first so that shifting
// it by 24 never reaches the sign bit of int.
uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Little-endian write, lowest byte first; at + 3 must lie inside b.
void put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Read on first use and shared by every test; it is empty if the file is missing.
const std::vector<unsigned char>& moon_pack() {
    static const std::vector<unsigned char> pack = read_file(kResources + "/moon_1024x1024.pack");
    return pack;
}

// "123456789" is the standard check input, and 0x31C3 is its CRC-16/XMODEM. An empty run leaves
// the start value unchanged, and feeding the data in two pieces must give the same result as one
// pass.
TEST(PackCheckValue, Crc16Xmodem) {
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(crc16_update(0, digits, 9), 0x31C3);
    EXPECT_EQ(crc16_update(0, digits, 0), 0);
    EXPECT_EQ(crc16_update(crc16_update(0, digits, 4), digits + 4, 5), 0x31C3) << "runs in pieces";
    // Against the bit-by-bit definition, for every length up to 40 and every split.
    unsigned char data[40];
    // Arbitrary but varied bytes; i * 151 + 7 is truncated to 8 bits.
    for (int i = 0; i < 40; ++i) data[i] = static_cast<unsigned char>(i * 151 + 7);
    for (int n = 0; n <= 40; ++n) {
        // Reference CRC computed bit by bit: most significant bit first, polynomial 0x1021, start
        // 0, no final XOR.
        uint16_t bitwise = 0;
        for (int i = 0; i < n; ++i) {
            bitwise = static_cast<uint16_t>(bitwise ^ data[i] << 8);
            for (int k = 0; k < 8; ++k)
                bitwise = static_cast<uint16_t>(bitwise & 0x8000 ? (bitwise << 1) ^ 0x1021 : bitwise << 1);
        }
        // Splits 0, 3, 6 and so on up to n; split 0 feeds everything in the second call.
        for (int split = 0; split <= n; split += 3)
            ASSERT_EQ(crc16_update(crc16_update(0, data, split), data + split, n - split), bitwise) << n << " " << split;
    }
}

TEST(PackCheckValue, WhichStoredValuesLetAnUnpackGoOn) {
    struct Case {
        unsigned stored, crc;
        bool accepted;
    };
    // 0x0000 with CRC 0x1200 passes because that CRC's low byte, 0x00, written twice is 0x0000.
    // With CRC 0x0012 the doubled low byte would be 0x1212, so 0x0000 fails.
    const Case cases[] = {
        {0x749C, 0x749C, true},   // the CRC itself
        {0x9C9C, 0x749C, true},   // its low byte twice: the form of the packs made so far
        {0x7474, 0x749C, false},  // the high byte twice is not that form
        {0x749D, 0x749C, false},
        {0x0000, 0x1200, true},
        {0x0000, 0x0012, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_value_accepted(c.stored, c.crc), c.accepted) << std::hex << c.stored << " " << c.crc;
}

// ---------------------------------------------------------------- inverse transform

TEST(PackInverseStep, AveragesAndDifferencesToPixels) {
    struct Case {
        int a, g, f, q;             // stored bytes: g, f, q carry the offset 128
        int p00, p10, p01, p11;     // (2i, 2j), (2i + 1, 2j), (2i, 2j + 1), (2i + 1, 2j + 1)
    };
    // The table fits p00 = a + g + f + q, p10 = a - g + f - q, p01 = a + g - f - q and p11 = a - g
    // - f + q, where g, f and q have 128 taken off. Clamped above: 250 + 30 = 280 becomes 255,
    // while 250 - 10 + 10 - 10 = 240.
    const Case cases[] = {
        {100, 128, 128, 128, 100, 100, 100, 100},  // flat
        {100, 130, 128, 128, 102, 98, 102, 98},    // g: rows differ
        {100, 128, 131, 128, 103, 103, 97, 97},    // f: columns differ
        {100, 128, 128, 125, 97, 103, 103, 97},    // q: the diagonal
        {250, 138, 138, 138, 255, 240, 240, 240},  // clamped above
        {5, 118, 118, 118, 0, 15, 15, 15},         // clamped below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.g << " " << c.f << " " << c.q);
        // A 2 x 2 region of a 3-wide image: a g / f q.
        unsigned char image[6] = {static_cast<unsigned char>(c.a), static_cast<unsigned char>(c.g), 7,
                                  static_cast<unsigned char>(c.f), static_cast<unsigned char>(c.q), 9};
        // Stride 3 and a 2 x 2 region. The average sits at index 0, g to its right, f below it and
        // q on the diagonal; indices 2 and 5 lie in the third column, outside the region.
        inverse_step(image, 3, 2, 2);
        EXPECT_EQ(image[0], c.p00);
        EXPECT_EQ(image[1], c.p01);
        EXPECT_EQ(image[3], c.p10);
        EXPECT_EQ(image[4], c.p11);
        EXPECT_EQ(image[2], 7) << "outside the region";
        EXPECT_EQ(image[5], 9);
    }
}

// The averages 10, 20, 30 and 40 fill the top-left quarter, and the other three quarters hold the
// g, f and q differences, all 128. If the step wrote while it read, the block for 20 would read a
// pixel already overwritten by the block for 10.
TEST(PackInverseStep, ReadsOnlyTheOldRegion) {
    // 4 x 4: averages in the top-left 2 x 2, zero differences elsewhere. Each average
    // becomes a 2 x 2 block; an in-place step would read its own output.
    unsigned char image[16] = {10, 20, 128, 128,  //
                               30, 40, 128, 128,  //
                               128, 128, 128, 128, 128, 128, 128, 128};
    inverse_step(image, 4, 4, 4);
    const unsigned char expected[16] = {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40};
    EXPECT_EQ(0, std::memcmp(image, expected, 16));
}

TEST(PackInverseStep, SmallAndOddRegions) {
    unsigned char line[3] = {1, 2, 3};
    // A region of fewer than 4 pixels is left untouched.
    inverse_step(line, 3, 3, 1);  // 3 x 1: below 4 pixels, nothing happens
    EXPECT_EQ(line[0], 1);
    EXPECT_EQ(line[2], 3);
    // 3 x 2: one 2 x 2 block; the odd column is not reached and reads 128 afterwards.
    unsigned char odd[6] = {50, 128, 77, 128, 128, 88};
    inverse_step(odd, 3, 3, 2);
    // Index 2 (77) and index 5 (88) form the odd third column; afterwards they read 128.
    const unsigned char expected[6] = {50, 50, 128, 50, 50, 128};
    EXPECT_EQ(0, std::memcmp(odd, expected, 6));
}

// Decoded bytes come in 4 x 2 blocks of 8 bytes, with 16 blocks across the 64-wide image. For
// example, byte 130 is block 16, inside 2, so it lands at row 2, column 2.
TEST(PackPlaceBlocks, SixteenBySixteenBlocksRowByRow) {
    const int w = 64, h = 32;  // blocks of 4 x 2 bytes
    std::vector<unsigned char> decoded(w * h), image(w * h, 0);
    for (int k = 0; k < w * h; ++k) decoded[k] = static_cast<unsigned char>(k * 7 + k / 256);
    place_blocks(decoded.data(), w, h, image.data());
    for (int k = 0; k < w * h; ++k) {
        const int block = k / 8, inside = k % 8;
        const int row = (block / 16) * 2 + inside / 4, col = (block % 16) * 4 + inside % 4;
        ASSERT_EQ(image[row * w + col], decoded[k]) << "decoded byte " << k;
    }
}

// ---------------------------------------------------------------- the shipped pack

TEST(PackMoon, UnpacksToItsSourceImage) {
    ASSERT_FALSE(moon_pack().empty()) << kResources;
    std::vector<unsigned char> bmp;
    // The unpacker writes its report to this temporary file, and read_log reads it back.
    std::FILE* log = std::tmpfile();
    ASSERT_EQ(unpack_texture_bytes(moon_pack().data(), moon_pack().size(), bmp, log), kPackOk);
    const std::string text = read_log(log);
    EXPECT_NE(text.find("CRC       : OK\n"), std::string::npos) << text;
    // 2097152 = 2048 x 1024 pixel bytes.
    EXPECT_NE(text.find("Extracted : 2097152\n"), std::string::npos);

    // The pack's header, its offset and sizes set: the whole map is written as it is.
    ASSERT_EQ(bmp.size(), 2097206u);
    // The output size follows from the pack's headers alone.
    EXPECT_EQ(unpacked_bitmap_size(moon_pack().data(), moon_pack().size()), bmp.size());  // known before unpacking
    // The signature and the file-size field are copied from the pack.
    EXPECT_EQ(0, std::memcmp(bmp.data(), moon_pack().data(), 2 + 4));
    // Offset 10 holds the pixel offset, 18 the width, 22 the height and 34 the image size.
    EXPECT_EQ(u32(bmp, 10), 54u);
    EXPECT_EQ(u32(bmp, 18), 2048u);
    EXPECT_EQ(u32(bmp, 22), 1024u);
    EXPECT_EQ(u32(bmp, 34), 2097152u);
    EXPECT_EQ(0, std::memcmp(bmp.data() + 26, moon_pack().data() + 26, 8)) << "planes, bits, compression";
    EXPECT_EQ(0, std::memcmp(bmp.data() + 38, moon_pack().data() + 38, 16)) << "resolutions, colours";

    // The source is a PGM, top row first; the bitmap stores the bottom row first.
    const std::vector<unsigned char> pgm = read_file(kResources + "/moon_2048x1024_source.pgm");
    // Header of a binary PGM with maximum value 255; sizeof header - 1 leaves out the terminating
    // zero.
    const char header[] = "P5\n2048 1024\n255\n";
    ASSERT_EQ(pgm.size(), sizeof header - 1 + 2097152u);
    ASSERT_EQ(0, std::memcmp(pgm.data(), header, sizeof header - 1));
    const unsigned char* source = pgm.data() + sizeof header - 1;
    double squared = 0;
    int largest = 0;
    for (int r = 0; r < 1024; ++r) {
        // 2048-byte rows need no padding to a multiple of 4. Bitmap row r is compared with source
        // row 1023 - r.
        const unsigned char* row = &bmp[54 + 2048 * static_cast<std::size_t>(r)];
        const unsigned char* src = source + 2048 * static_cast<std::size_t>(1023 - r);
        for (int c = 0; c < 2048; ++c) {
            const int d = std::abs(row[c] - src[c]);
            squared += d * d;
            largest = std::max(largest, d);
        }
    }
    // PSNR is 10 log10(255² / MSE), with the MSE taken over 2097152 pixels. For example, an MSE of
    // 20.5 gives about 35.0 dB, the lower bound checked here.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / 2097152));
    std::printf("moon pack against its source: PSNR %.2f dB, maximum error %d\n", psnr, largest);
    EXPECT_GE(psnr, 35.0);
    EXPECT_LE(largest, 40);
}

// Every lie a pack can tell about its sizes is refused before a buffer is trusted, and
// nothing is produced.
TEST(PackMoon, RefusesDamagedAndLyingPacks) {
    const std::vector<unsigned char>& good = moon_pack();
    ASSERT_FALSE(good.empty());
    // Copy of the good pack with one little-endian 32-bit field overwritten.
    auto edited = [&](std::size_t at, uint32_t value) {
        std::vector<unsigned char> p = good;
        put32(p, at, value);
        return p;
    };
    // Writes signed width and height into the fields at 18 and 22, so that negative and huge
    // values can be tried.
    auto sized = [&](int32_t w, int32_t h) {
        std::vector<unsigned char> p = edited(18, static_cast<uint32_t>(w));
        put32(p, 22, static_cast<uint32_t>(h));
        return p;
    };
    auto truncated = [&](std::size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
    // The stream header starts at 54. It holds the check value at 54 + 3 (low byte) and 54 + 4
    // (high byte), and the declared length in four bytes from 54 + 5; cutting it at 54 + 9 counts
    // as a short stream.
    const std::size_t declaredAt = 54 + 5;
    std::vector<unsigned char> badCheck = good;
    // Flips one bit of the stored check value's high byte.
    badCheck[54 + 4] ^= 0x01;

    struct Case {
        const char* what;
        std::vector<unsigned char> pack;
        PackStatus status;
    };
    // Here W H is 2097152, so 2097151 is one below it and 4194305 is 2 W H + 1. At 32 x 32, 2 W H
    // is only 2048 bytes, far less than the real stream. 0x10000 squared is 2^32, which wraps to 0
    // in 32 bits. When the pack is cut to 50000 bytes after the headers, the untouched length, at
    // least W H, exceeds 20 x 50000.
    const Case cases[] = {
        {"empty file", {}, kPackShortPack},
        {"53 bytes", truncated(53), kPackShortPack},
        {"width 0", sized(0, 1024), kPackBadImageSize},
        {"negative width", sized(-1024, 1024), kPackBadImageSize},
        {"height 0", sized(1024, 0), kPackBadImageSize},
        {"negative height", sized(1024, -1024), kPackBadImageSize},
        {"width too large", sized(4097, 1024), kPackBadImageSize},
        {"height too large", sized(1024, 8193), kPackBadImageSize},
        {"product overflows 32 bits", sized(0x10000, 0x10000), kPackBadImageSize},
        {"largest int sizes", sized(0x7FFFFFFF, 0x7FFFFFFF), kPackBadImageSize},
        {"headers only", truncated(54), kPackEmptyStream},
        {"stream header cut", truncated(54 + 9), kPackShortStream},
        {"stream longer than 2 W H", sized(32, 32), kPackStreamTooLong},
        {"declared length 0", edited(declaredAt, 0), kPackZeroLength},
        {"declared length below W H", edited(declaredAt, 2097151), kPackLengthTooSmall},
        {"declared length above 2 W H", edited(declaredAt, 4194305), kPackLengthTooLarge},
        {"declared length above 20 x stream", truncated(54 + 50000), kPackLengthTooLarge},
        {"check value wrong", badCheck, kPackCheckMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts non-empty, to show that a refusal clears it.
        std::vector<unsigned char> bmp(3, 1);
        std::FILE* log = std::tmpfile();
        EXPECT_EQ(unpack_texture_bytes(c.pack.data(), c.pack.size(), bmp, log), c.status);
        const std::string text = read_log(log);
        EXPECT_TRUE(bmp.empty());
        EXPECT_NE(text.find("Refused   : "), std::string::npos) << text;
        // Refusals made from the headers alone also make the size query return 0.
        if (c.status == kPackShortPack || c.status == kPackBadImageSize) {
            EXPECT_EQ(unpacked_bitmap_size(c.pack.data(), c.pack.size()), 0u);
        }
    }
}

TEST(PackMoon, LowByteTwiceCheckValueStillUnpacks) {
    std::vector<unsigned char> pack = moon_pack();
    ASSERT_FALSE(pack.empty());
    // The stored check value, little-endian; copying its low byte over the high byte gives the
    // low-byte-twice form.
    const unsigned crc = pack[54 + 3] | pack[54 + 4] << 8;
    pack[54 + 4] = static_cast<unsigned char>(crc & 0xFF);  // as the packs made so far carry it
    std::vector<unsigned char> bmp;
    std::FILE* log = std::tmpfile();
    const PackStatus status = unpack_texture_bytes(pack.data(), pack.size(), bmp, log);
    const std::string text = read_log(log);
    // The skip comes after read_log so that the log is closed either way. When both bytes are
    // equal, the edit changed nothing.
    if ((crc >> 8) == (crc & 0xFF)) GTEST_SKIP() << "the CRC already has two equal bytes";
    EXPECT_EQ(status, kPackOk);
    EXPECT_EQ(bmp.size(), 2097206u);
    // The pack is accepted, yet the log still reports the mismatch.
    EXPECT_NE(text.find("CRC       : ERROR\n"), std::string::npos) << "the line stays literal";
}

TEST(PackUnpackTexture, WritesOnlyWhatItUnpacked) {
    const std::string packPath = "pack_unpack_test.pack", outPath = "pack_unpack_test.bmp";
    // A file left over from an earlier run would defeat the file_exists checks.
    std::remove(outPath.c_str());
    {
        std::FILE* f = std::fopen(packPath.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(moon_pack().data(), 1, moon_pack().size(), f);
        std::fclose(f);
    }
    std::FILE* log = std::tmpfile();
    // unpack_texture returns 0 on failure and nonzero on success.
    EXPECT_EQ(unpack_texture("no such file.pack", outPath.c_str(), log), 0);
    EXPECT_FALSE(file_exists(outPath));
    EXPECT_EQ(unpack_texture(packPath.c_str(), "no such folder/out.bmp", log), 0);
    ASSERT_NE(unpack_texture(packPath.c_str(), outPath.c_str(), log), 0);
    EXPECT_EQ(read_file(outPath).size(), 2097206u);
    std::remove(outPath.c_str());

    // A damaged pack leaves no texture behind.
    std::vector<unsigned char> damaged = moon_pack();
    // The stored low byte now differs from the CRC's low byte, so neither accepted form can match.
    damaged[54 + 3] ^= 0x10;
    {
        std::FILE* f = std::fopen(packPath.c_str(), "wb");
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(unpack_texture(packPath.c_str(), outPath.c_str(), log), 0);
    EXPECT_FALSE(file_exists(outPath));
    // This log was never passed to read_log, so it is closed here.
    std::fclose(log);
    std::remove(packPath.c_str());
}

}  // namespace
