// The scene's texture images, before OpenGL sees them: the Moon's bitmap file read and
// checked, halved for full screen and turned into RGBA (opaque: the globe fades its own
// limb); the glow ring and the flare glow computed. Portable: the upload (four texture names, level 0, linear
// filters) lives with the scene's OpenGL code and takes the TextureImages record as it is.
//
// Bitmap files: 8 bits per pixel, one byte is one grey level, rows bottom first, exactly
// width bytes long. The file-size and image-size fields are not trusted (the unpacked Moon
// texture keeps stale ones); bytes after the pixels are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpInfoSize = 40;
constexpr int kBmpMaxSide = 8192;

// Width, height and bit depth as the information header holds them (little-endian).
struct BmpInfo {
    int32_t iWidth;
    int32_t iHeight;
    int iBitsPerPixel;
    uint32_t uPixelOffset;
};

// Checks the two headers (54 bytes) of a file of nFileSize bytes: "BM", header size 40, one
// plane, 8 bits, no compression, width and height 1..8192, and the pixel offset with
// width x height bytes after it inside the file.
bool check_bmp_headers(const unsigned char* pHeaders, uint64_t nFileSize, BmpInfo* pInfo = nullptr);

// The byte readers: the information header (40 bytes) into aInfo, false when the file is
// shorter than its headers or fails check_bmp_headers (aInfo is then left as it was); the
// pixel bytes (from the pixel offset on) into pBuffer, at most nCapacity of them, returning
// the count, 0 when the file header is short or points past the end.
bool bmp_header_from_bytes(const unsigned char* pFile, std::size_t nFile, unsigned char* aInfo);
long bmp_pixels_from_bytes(const unsigned char* pFile, std::size_t nFile, unsigned char* pBuffer, long nCapacity);

// The most of a bitmap file that is read: both headers, a full grey table and the largest
// image the checks accept (8192 x 8192).
constexpr std::size_t kBmpMaxFileSize =
    kBmpFileHeaderSize + kBmpInfoSize + 256 * 4 + static_cast<std::size_t>(kBmpMaxSide) * kBmpMaxSide;

// A bitmap file's bytes, read once and at most nMaxBytes of them: bytes past that are
// ignored like any after the pixels, so a file whose pixels lie beyond it is rejected.
// Empty when the file cannot be opened.
std::vector<unsigned char> read_bmp_file(const char* szPath, std::size_t nMaxBytes = kBmpMaxFileSize);

// The byte readers over the file at szPath, read with read_bmp_file.
bool read_bmp_header(const char* szPath, unsigned char* aInfo);
long read_bmp_pixels(const char* szPath, unsigned char* pBuffer, long nCapacity);

BmpInfo bmp_info_fields(const unsigned char* aInfo);

// Rescales a width x height grey image by dFactor (0 < factor), replacing it and its sizes.
// Neighbours past the last row or column are taken from it. Nothing changes when the factor
// is not positive or the image holds fewer than width x height bytes.
void resample_bilinear(double dFactor, std::vector<unsigned char>& aImage, int& iWidth, int& iHeight);

// Alpha planes of the ring and the flare glow: one value per row (every column of a row is
// the same).
std::vector<unsigned char> make_ring_alpha(int nRows);
std::vector<unsigned char> make_glow_alpha(int nRows);

// The stacks of a textured sphere (stack j carries texture rows t = 1 - (j + 1) / stacks to
// 1 - j / stacks) that can show any of the rows whose alpha is not 0, through linear filtering
// with the texture repeated. Stacks outside [first, last] sample only alpha 0; first > last
// when no stack shows anything.
struct StackSpan {
    int first;
    int last;
};
StackSpan stacks_with_alpha(const std::vector<unsigned char>& aRowAlpha, int nStacks);

constexpr int kGlowWidth = 32;
constexpr int kGlowHeight = 16;
constexpr int kDefaultTextureWidth = 2048;  // assumed when the Moon's file cannot be read
constexpr int kDefaultTextureHeight = 1024;

// Everything the upload needs, RGBA 8 bits each, rows as OpenGL takes them (first row first).
struct TextureImages {
    bool bTextureRead = false;   // the Moon's file was read and accepted
    int iMoonPixels = 0;         // Moon pixels converted; 0: draw the Moon untextured
    int iMoonWidth = 0;
    int iMoonHeight = 0;
    std::vector<unsigned char> aMoon;
    int iRingWidth = 0;          // unscaled width / 8 x unscaled height / 8
    int iRingHeight = 0;
    std::vector<unsigned char> aRing;
    std::vector<unsigned char> aGlow;  // kGlowWidth x kGlowHeight
};

// The Moon from the bitmap at szPath (full screen: halved when 2048 wide, inverted; preview:
// as it is), every texel read opaque, the ring and the flare glow. A missing or rejected
// file leaves the Moon untextured and the computed textures at their default sizes.
void build_texture_images(const char* szPath, bool bPreview, TextureImages& out);
