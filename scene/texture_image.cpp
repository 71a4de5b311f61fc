// Texture images of the scene: bitmap readers, the resampler, the alpha planes, RGBA.
#include "texture_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both headers together, 14 + 40 = 54 bytes. The pixel offset may not point inside them, and a
// file shorter than this is refused.
constexpr int kHeadersSize = kBmpFileHeaderSize + kBmpInfoSize;

// Little-endian, with p[0] the lowest byte. The top byte is widened to uint32_t before its shift,
// because a byte above 127 moved up 24 places in int would not fit.
uint32_t u32_at(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16_at(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Clamps to 0..255, then the cast drops any fraction: -3 gives 0, 300 gives 255 and 12.7 gives 12.
unsigned char clamp_byte(double v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Width is at offset 4, height at 8 and bits per pixel at 14 of the information header. The pixel
// offset lives in the file header, so it is 0 here and check_bmp_headers fills it in. A top-down
// file's negative height comes through as negative.
BmpInfo bmp_info_fields(const unsigned char* aInfo) {
    return {static_cast<int32_t>(u32_at(aInfo + 4)), static_cast<int32_t>(u32_at(aInfo + 8)), u16_at(aInfo + 14), 0};
}

// pHeaders must point at 54 readable bytes, because nFileSize only decides whether the file is
// long enough and does not guard these reads. pInfo is written only when every check passes.
bool check_bmp_headers(const unsigned char* pHeaders, uint64_t nFileSize, BmpInfo* pInfo) {
    if (nFileSize < static_cast<uint64_t>(kHeadersSize)) return false;
    const unsigned char* info = pHeaders + kBmpFileHeaderSize;
    BmpInfo fields = bmp_info_fields(info);
    fields.uPixelOffset = u32_at(pHeaders + 10);
    if (pHeaders[0] != 'B' || pHeaders[1] != 'M') return false;
    // Information header size is at offset 0, plane count at 12 and compression at 16. A top-down
    // image, with its negative height, fails the range test below.
    if (u32_at(info) != kBmpInfoSize || u16_at(info + 12) != 1 || fields.iBitsPerPixel != 8 || u32_at(info + 16) != 0)
        return false;
    if (fields.iWidth < 1 || fields.iWidth > kBmpMaxSide || fields.iHeight < 1 || fields.iHeight > kBmpMaxSide)
        return false;
    const uint64_t pixels = static_cast<uint64_t>(fields.iWidth) * static_cast<uint64_t>(fields.iHeight);
    // The offset is compared with the file size before the subtraction, so it cannot wrap. Rows
    // carry no padding: a 100 x 50 image at offset 1078 needs a file of at least 1078 + 5000 =
    // 6078 bytes.
    if (fields.uPixelOffset < static_cast<uint32_t>(kHeadersSize) || fields.uPixelOffset > nFileSize ||
        nFileSize - fields.uPixelOffset < pixels)
        return false;
    if (pInfo) *pInfo = fields;
    return true;
}

// The length test comes first, so check_bmp_headers never reads past a short buffer. aInfo must
// hold 40 bytes.
bool bmp_header_from_bytes(const unsigned char* pFile, std::size_t nFile, unsigned char* aInfo) {
    if (nFile < static_cast<std::size_t>(kHeadersSize) || !check_bmp_headers(pFile, nFile)) return false;
    std::memcpy(aInfo, pFile + kBmpFileHeaderSize, kBmpInfoSize);
    return true;
}

// Only the file header's offset is checked here, against the length. An offset at or past the end,
// a file under 14 bytes or a capacity of 0 or less gives 0. The copy is the smaller of the bytes
// after the offset and nCapacity.
long bmp_pixels_from_bytes(const unsigned char* pFile, std::size_t nFile, unsigned char* pBuffer, long nCapacity) {
    if (nFile < static_cast<std::size_t>(kBmpFileHeaderSize) || nCapacity <= 0) return 0;
    const uint32_t offset = u32_at(pFile + 10);
    if (offset >= nFile) return 0;
    const std::size_t available = nFile - offset;
    const std::size_t n = available < static_cast<std::size_t>(nCapacity) ? available : static_cast<std::size_t>(nCapacity);
    std::memcpy(pBuffer, pFile + offset, n);
    return static_cast<long>(n);
}

// The buffer grows in 1 MiB steps, and the loop ends at the first short read or at nMaxBytes. A
// 2.5 MiB file is read as 1, 2, then 0.5 MiB. A file of exactly 2 MiB takes one more resize to 3
// MiB, reads nothing and is trimmed back. A read error is not told apart from the end: the bytes
// read so far are returned.
std::vector<unsigned char> read_bmp_file(const char* szPath, std::size_t nMaxBytes) {
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(szPath, "rb");
    if (!f) return bytes;
    // In steps: a short file takes little memory, a long one no more than the bound.
    constexpr std::size_t kStep = std::size_t{1} << 20;
    std::size_t n = 0;
    while (n < nMaxBytes) {
        bytes.resize(n + std::min(kStep, nMaxBytes - n));
        const std::size_t got = std::fread(bytes.data() + n, 1, bytes.size() - n, f);
        n += got;
        if (n < bytes.size()) break;
    }
    std::fclose(f);
    bytes.resize(n);
    return bytes;
}

// Each of these two reads the whole file anew, so calling both reads it twice.
bool read_bmp_header(const char* szPath, unsigned char* aInfo) {
    const std::vector<unsigned char> file = read_bmp_file(szPath);
    return bmp_header_from_bytes(file.data(), file.size(), aInfo);
}

long read_bmp_pixels(const char* szPath, unsigned char* pBuffer, long nCapacity) {
    const std::vector<unsigned char> file = read_bmp_file(szPath);
    return bmp_pixels_from_bytes(file.data(), file.size(), pBuffer, nCapacity);
}

void resample_bilinear(double dFactor, std::vector<unsigned char>& aImage, int& iWidth, int& iHeight) {
    // Written as !(dFactor > 0) so that a NaN factor is refused along with zero and negative ones.
    if (!(dFactor > 0) || iWidth < 1 || iHeight < 1 ||
        aImage.size() < static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight))
        return;
    // New sides are truncated: 2048 x 1024 scaled by 0.5 gives 1024 x 512. A factor small enough
    // to give a zero side leaves an empty image with that side 0.
    const double newHeight = std::trunc(iHeight * dFactor), newWidth = std::trunc(iWidth * dFactor);
    // The bound of 4 x 8192 x 8192 pixels is tested in double before the sides become int, so a
    // huge factor changes nothing.
    if (newHeight * newWidth > static_cast<double>(kBmpMaxSide) * kBmpMaxSide * 4) return;  // no runaway upscale
    const int h = static_cast<int>(newHeight), w = static_cast<int>(newWidth);
    // Output pixel j reads the source at j x step, aligning corners rather than centres. At factor
    // 0.5, pixel 3 lands on source 6 with fraction 0, so halving keeps every second pixel of every
    // second row without averaging.
    const double step = 1 / dFactor;
    const unsigned char* src = aImage.data();
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::vector<int> ix(w), ix1(w);
    std::vector<double> fx(w);
    // Column indices and fractions are the same for every row, so they are worked out once.
    for (int j = 0; j < w; ++j) {
        const double sx = j * step;
        ix[j] = static_cast<int>(sx);
        fx[j] = sx - ix[j];
        if (ix[j] > iWidth - 1) ix[j] = iWidth - 1;
        ix1[j] = ix[j] + 1 < iWidth ? ix[j] + 1 : iWidth - 1;
    }
    for (int i = 0; i < h; ++i) {
        const double sy = i * step;
        int iy = static_cast<int>(sy);
        const double fy = sy - iy;
        if (iy > iHeight - 1) iy = iHeight - 1;
        const int iy1 = iy + 1 < iHeight ? iy + 1 : iHeight - 1;
        const unsigned char* row0 = src + static_cast<std::size_t>(iy) * iWidth;
        const unsigned char* row1 = src + static_cast<std::size_t>(iy1) * iWidth;
        unsigned char* dst = out.data() + static_cast<std::size_t>(i) * w;  // w may be 0
        for (int j = 0; j < w; ++j) {
            const double p00 = row0[ix[j]], p01 = row0[ix1[j]], p10 = row1[ix[j]], p11 = row1[ix1[j]];
            // The four weights sum to 1, so the value stays within its neighbours' range before
            // truncation; 127.9 is stored as 127.
            const double v = p00 * (1 - fx[j]) * (1 - fy) + p01 * fx[j] * (1 - fy) + p10 * (1 - fx[j]) * fy +
                             p11 * fx[j] * fy;
            dst[j] = clamp_byte(std::trunc(v));
        }
    }
    // The new buffer replaces the old one, and the sizes change only after every row is filled.
    aImage.swap(out);
    iWidth = w;
    iHeight = h;
}

// Alpha is 255 x (distance from the middle row / half the rows) within 0.16 of the middle and 0
// beyond, so it is 0 on the middle row itself and at most 40. With 128 rows, row 54 gets trunc(255
// x 10/64) = 39, and row 53, at 11/64, gets 0. A single row gives 0.
std::vector<unsigned char> make_ring_alpha(int nRows) {
    if (nRows < 1) return {};
    std::vector<unsigned char> alpha(nRows);
    const double half = nRows / 2.0;
    for (int i = 0; i < nRows; ++i) {
        const double x = std::fabs(i - half) / half;
        alpha[i] = x <= 0.16 ? static_cast<unsigned char>(std::trunc(255 * x)) : 0;
    }
    return alpha;
}

StackSpan stacks_with_alpha(const std::vector<unsigned char>& aRowAlpha, int nStacks) {
    // first starts at nStacks and last at -1, so a plane with no non-zero row keeps first > last.
    // Stacks are visited upwards, so first ends as the lowest stack that shows a row and last as
    // the highest.
    StackSpan span = {nStacks, -1};
    const int rows = static_cast<int>(aRowAlpha.size());
    if (rows == 0 || nStacks < 1) return span;
    // A hundredth of a row either side covers the rounding of interpolated coordinates.
    constexpr double kMargin = 0.01;
    for (int j = 0; j < nStacks; ++j) {
        // Stack j covers row coordinates from (1 - (j+1)/stacks) x rows to (1 - j/stacks) x rows.
        // With 16 rows and 4 stacks, stack 0 spans 11.99..16.01 and reads rows 11 to 16, where 16
        // wraps to row 0.
        const double low = (1.0 - static_cast<double>(j + 1) / nStacks) * rows - kMargin;
        const double high = (1.0 - static_cast<double>(j) / nStacks) * rows + kMargin;
        // A linear sample at row coordinate u reads rows floor(u - 0.5) and the one above.
        const int first_row = static_cast<int>(std::floor(low - 0.5));
        const int last_row = static_cast<int>(std::floor(high - 0.5)) + 1;
        for (int r = first_row; r <= last_row; ++r) {
            // The double modulo maps any r, negative ones too, into 0..rows-1, as a repeating
            // texture does: -1 reads the top row.
            if (aRowAlpha[static_cast<std::size_t>(((r % rows) + rows) % rows)] != 0) {
                if (j < span.first) span.first = j;
                span.last = j;
                break;
            }
        }
    }
    return span;
}

// Alpha grows with the distance from the middle row, reaching 16 at row 0. With 16 rows, row 8
// gets 0, row 15 gets 14 and row 0 gets 16.
std::vector<unsigned char> make_glow_alpha(int nRows) {
    if (nRows < 1) return {};
    std::vector<unsigned char> alpha(nRows);
    const double half = nRows / 2.0;
    for (int i = 0; i < nRows; ++i) alpha[i] = clamp_byte(std::trunc(std::fabs(i - half) / half * 16));
    return alpha;
}

void build_texture_images(const char* szPath, bool bPreview, TextureImages& out) {
    // Reset first, so a rejected file leaves every field at its default.
    out = TextureImages{};
    unsigned char info[kBmpInfoSize];
    int width = kDefaultTextureWidth, height = kDefaultTextureHeight;
    std::vector<unsigned char> file;
    // A null path leaves the bytes empty, which the header check refuses for their length.
    if (szPath) file = read_bmp_file(szPath);
    if (bmp_header_from_bytes(file.data(), file.size(), info)) {
        out.bTextureRead = true;
        const BmpInfo fields = bmp_info_fields(info);
        width = fields.iWidth;
        height = fields.iHeight;
    }
    // The ring's sizes come from the size before resampling, so the default 2048 x 1024 gives 256
    // x 128. A side under 8 gives 0 and an empty ring image.
    out.iRingWidth = width / 8;
    out.iRingHeight = height / 8;

    std::vector<unsigned char> grey;
    long pixels = 0;
    if (out.bTextureRead) {
        const long capacity = static_cast<long>(width) * height;
        grey.assign(static_cast<std::size_t>(capacity), 0);
        // The accepted headers already put width x height bytes after the offset inside these same
        // bytes, so exactly capacity bytes are copied.
        pixels = bmp_pixels_from_bytes(file.data(), file.size(), grey.data(), capacity);
    }
    if (pixels > 0) {
        // The 2048-wide file is halved for full screen: 1024 x 512 is what every OpenGL accepts.
        const int target = width == 2048 ? 1024 : width > 2048 ? 2048 : width;
        if (target != width) {
            resample_bilinear(static_cast<double>(target) / width, grey, width, height);
            // The count follows the resampled sizes, so the loop below writes every texel.
            pixels = static_cast<long>(width) * height;
        }
    }

    if (pixels > 0) {
        out.iMoonWidth = width;
        out.iMoonHeight = height;
        // The limb's fade belongs to the disc as seen, not to the map: every texel read is
        // opaque and the globe fades towards its limb.
        out.aMoon.assign(static_cast<std::size_t>(width) * height * 4, 0);  // unread texels: transparent
        for (long p = 0; p < pixels; ++p) {
            // Full screen inverts each grey level, so 40 becomes 215. The preview keeps it.
            const unsigned char v = bPreview ? grey[p] : static_cast<unsigned char>(255 - grey[p]);
            unsigned char* px = &out.aMoon[static_cast<std::size_t>(p) * 4];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
        out.iMoonPixels = static_cast<int>(pixels);
    }

    // Every texel of a row gets the ring's colour (255, 255, 215) and that row's alpha.
    const std::vector<unsigned char> ring = make_ring_alpha(out.iRingHeight);
    out.aRing.resize(static_cast<std::size_t>(out.iRingWidth) * out.iRingHeight * 4);
    for (int y = 0; y < out.iRingHeight; ++y)
        for (int x = 0; x < out.iRingWidth; ++x) {
            unsigned char* px = &out.aRing[(static_cast<std::size_t>(y) * out.iRingWidth + x) * 4];
            px[0] = 255;
            px[1] = 255;
            px[2] = 215;
            px[3] = ring[y];
        }
    const std::vector<unsigned char> glow = make_glow_alpha(kGlowHeight);
    // 32 x 16 texels of 4 bytes make 2048 bytes, all white, each with its row's alpha.
    out.aGlow.resize(kGlowWidth * kGlowHeight * 4);
    for (int y = 0; y < kGlowHeight; ++y)
        for (int x = 0; x < kGlowWidth; ++x) {
            unsigned char* px = &out.aGlow[(static_cast<std::size_t>(y) * kGlowWidth + x) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = glow[y];
        }
}
