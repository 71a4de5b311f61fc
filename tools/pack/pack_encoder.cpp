// Encoder of the texture pack: the decoder's model driving the counterpart range encoder,
// and the forward transform.
#include "pack_encoder.h"

#include "pack_model.h"
#include "texture_pack.h"

#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using pack::kNone;
using pack::PackModel;
using pack::SymbolEntry;

// low keeps 31 bits with bit 31 as the carry; normalise shifts a byte out whenever range falls to
// 2^23 or below, so range stays above 2^23 while coding.
constexpr uint32_t kTop = 1u << 31;
constexpr uint32_t kBottom = 1u << 23;
constexpr int kShift = 23;

// The counterpart of the decoder's range coder. The first byte out is the stored first
// byte; a carry never reaches it, since every interval stays inside the starting one.
struct RangeEncoder {
    // The encoder appends to the caller's vector, which must outlive it.
    std::vector<unsigned char>& out;
    // pending counts 0xFF bytes held back because a later carry could still turn them into 0x00.
    uint32_t low = 0, range = kTop, pending = 0;
    // The last settled byte, held until it is known whether a carry will add one to it; it starts
    // as the stream's first byte.
    unsigned char buffer;
    bool bCoded = false;

    RangeEncoder(std::vector<unsigned char>& o, unsigned char first) : out(o), buffer(first) {}

    // Three cases per output byte. If low's top byte is below 0xFF, no carry can reach the held
    // bytes, so buffer and any pending 0xFF bytes are written out. If the carry bit is set, buffer
    // goes out plus one and the pending 0xFF bytes become 0x00. Otherwise the top byte is 0xFF and
    // is only counted.
    void normalise() {
        while (range <= kBottom) {
            if (low < 0xFFu << kShift) {
                out.push_back(buffer);
                for (; pending; --pending) out.push_back(0xFF);
                buffer = static_cast<unsigned char>(low >> kShift);
            } else if (low & kTop) {
                out.push_back(static_cast<unsigned char>(buffer + 1));
                for (; pending; --pending) out.push_back(0);
                buffer = static_cast<unsigned char>(low >> kShift);
            } else {
                ++pending;  // a 0xFF that a later carry may still turn into 0
            }
            range <<= 8;
            // The carry bit is dropped because it has already been added to the output.
            low = (low << 8) & (kTop - 1);
        }
    }
    // Normalising comes before coding each symbol. The symbol that ends at total takes the whole
    // remainder, so no part of range is lost to the division: with range 2^31 and total 3, r is
    // 715827882 and the last symbol gets 2^31 - 2r = 715827884.
    void encode(uint32_t cum, uint32_t freq, uint32_t total) {
        normalise();
        bCoded = true;
        const uint32_t r = range / total;
        const uint32_t tmp = r * cum;
        low += tmp;
        if (cum + freq < total)
            range = r * freq;
        else
            range -= tmp;
    }
    // Writes low itself as the code value: the decoder then reads exactly the bytes
    // written, none past the end. With nothing coded it reads only its starting byte.
    void finish() {
        if (!bCoded) {
            out.push_back(buffer);
            out.push_back(0);
            return;
        }
        // Settles the held byte and pending run exactly as normalise does, with or without a
        // carry.
        if (low & kTop) {
            out.push_back(static_cast<unsigned char>(buffer + 1));
            for (; pending; --pending) out.push_back(0);
        } else {
            out.push_back(buffer);
            for (; pending; --pending) out.push_back(0xFF);
        }
        // The 31 bits of low are written as four bytes holding bits 30-23, 22-15, 14-7, and bits
        // 6-0 shifted up one, so the last byte's lowest bit is 0.
        const uint32_t v = low & (kTop - 1);
        out.push_back(static_cast<unsigned char>(v >> 23));
        out.push_back(static_cast<unsigned char>(v >> 15));
        out.push_back(static_cast<unsigned char>(v >> 7));
        out.push_back(static_cast<unsigned char>(v << 1));
    }
};

// Codes b in the highest-order context found, escaping down through lower orders until one holds
// b. With exclusion on, symbols already stamped at a higher order are skipped and their
// frequencies left out of the total. Each context's range is split into its symbols' frequencies,
// in entry order, followed by an escape slot of width count. If no context holds b, the order-0
// table codes it.
void encode_byte(PackModel& m, RangeEncoder& rc, uint8_t b) {
    int order = 0;
    uint32_t rec = m.lookup_from(pack::kMaxOrder, order);
    while (rec != kNone) {
        pack::ContextRecord& c = m.record(order, rec);
        const uint32_t k = c.count;
        // below is the frequency total of the symbols still eligible; the escape takes the top k
        // of below + k.
        const uint32_t below = m.bExclusion ? m.unstamped_total(order, c) : static_cast<uint32_t>(c.total);
        uint32_t cum = 0;
        for (SymbolEntry* e = &c.inner; e; e = m.next_entry(order, e)) {
            if (m.bExclusion && m.stamped(e->symbol)) continue;
            if (e->symbol == b) {
                rc.encode(cum, e->freq, below + k);
                m.found_in(order, rec, e);
                return;
            }
            cum += e->freq;
        }
        if (k == 0) std::abort();  // a full context always holds the byte
        rc.encode(below, k, below + k);
        m.escape_from(order, rec);
        rec = m.lookup_from(pack::kOrderParams[order].iEscapeOrder, order);
    }

    // Applies the exclusions to the order-0 table before its bounds are read.
    if (m.bExclusion) m.prepare_order0();
    // order0_bound falls as rank rises: rank r spans from order0_bound(r) up to order0_bound(r -
    // 1), and order0_bound(0) is the total.
    const uint32_t total = m.order0_bound(0);
    const int r = m.aRankOfByte[b];
    // A count above 1 codes the byte directly by its rank. Otherwise the escape rank's range is
    // coded first, then the byte's place among the still-new bytes, where aNew[0] is their total
    // and the width of b is aNew[b] - aNew[b + 1].
    if (m.aCount[r] > 1) {
        const uint32_t lo = m.order0_bound(r);
        rc.encode(lo, m.order0_bound(r - 1) - lo, total);
        m.order0_update(r);
        return;
    }
    rc.encode(0, m.order0_bound(pack::kEscapeRank - 1), total);
    rc.encode(m.aNew[b + 1], m.aNew[b] - m.aNew[b + 1], m.aNew[0]);
    // Once removed, b is never coded through the new-byte table again; its rank is then updated
    // like any other.
    m.remove_new_symbol(b);
    m.order0_update(m.aRankOfByte[b]);
}

// Little-endian, low byte first.
void put_u16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put_u32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// One forward step on the top-left w x h region, exact (quarter sums are exact in doubles
// for every value these images reach).
void forward_step(std::vector<double>& y, int iWidth, int w, int h) {
    // The region is copied first, so an odd last row or column keeps its values. Each 2x2 block
    // becomes its average in the top-left quadrant and three differences offset by 128 in the
    // others: p00=10, p01=20, p10=30, p11=40 give 25, 118, 123 and 128. y is indexed with the full
    // image stride, out with the region width.
    if (w * h < 4) return;
    std::vector<double> out(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) out[static_cast<std::size_t>(i) * w + j] = y[static_cast<std::size_t>(i) * iWidth + j];
    const int hw = w / 2, hh = h / 2;
    for (int i = 0; i < hh; ++i)
        for (int j = 0; j < hw; ++j) {
            const double p00 = y[static_cast<std::size_t>(2 * i) * iWidth + 2 * j];
            const double p01 = y[static_cast<std::size_t>(2 * i) * iWidth + 2 * j + 1];
            const double p10 = y[static_cast<std::size_t>(2 * i + 1) * iWidth + 2 * j];
            const double p11 = y[static_cast<std::size_t>(2 * i + 1) * iWidth + 2 * j + 1];
            out[static_cast<std::size_t>(i) * w + j] = (p00 + p10 + p01 + p11) / 4;
            out[static_cast<std::size_t>(i) * w + hw + j] = (p00 - p10 + p01 - p11) / 4 + 128;
            out[static_cast<std::size_t>(hh + i) * w + j] = (p00 + p10 - p01 - p11) / 4 + 128;
            out[static_cast<std::size_t>(hh + i) * w + hw + j] = (p00 - p10 - p01 + p11) / 4 + 128;
        }
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) y[static_cast<std::size_t>(i) * iWidth + j] = out[static_cast<std::size_t>(i) * w + j];
}

}  // namespace

// The header has "PPM", the CRC-16 of the data at offset 3 and the data length at offset 5, both
// little-endian. The first data byte is not range-coded: it is the encoder's first output byte and
// primes the model. Each later byte is coded with the current model and then fed to finish_byte,
// an order the decoder must mirror.
std::vector<unsigned char> encode_stream(const unsigned char* pData, std::size_t nData) {
    std::vector<unsigned char> out(kStreamHeaderSize - 1, 0);
    std::memcpy(out.data(), "PPM", 3);
    put_u16(&out[3], crc16_update(0, pData, nData));
    put_u32(&out[5], static_cast<uint32_t>(nData));

    std::unique_ptr<PackModel> model(new PackModel);
    // The encoder aborts if the model cannot start.
    if (!model->start()) std::abort();
    PackModel& m = *model;
    RangeEncoder rc(out, pData[0]);
    m.first_byte(pData[0]);
    for (std::size_t i = 1; i < nData; ++i) {
        encode_byte(m, rc, pData[i]);
        m.finish_byte(pData[i]);
    }
    rc.finish();
    return out;
}

// need is the declared length divided by the ratio limit, rounded up; with a limit of 20, a
// declared 1048576 bytes needs a stream of 52429 bytes, header included.
void pad_for_unpacking(std::vector<unsigned char>& aStream) {
    if (aStream.size() < static_cast<std::size_t>(kStreamHeaderSize)) return;
    // The last byte is widened before its 24-bit shift, so the shift cannot overflow an int.
    const unsigned long declared = aStream[5] | aStream[6] << 8 | aStream[7] << 16 | static_cast<unsigned long>(aStream[8]) << 24;
    const std::size_t need = (declared + kPackRatioLimit - 1) / kPackRatioLimit;
    if (aStream.size() < need) aStream.resize(need, 0);
}

// Four steps run over the whole image, then one over the top-left W/16 x H/16 and one over W/32 x
// H/32. All steps work in doubles, so rounding happens only once, at the end.
std::vector<unsigned char> forward_transform(const unsigned char* pImage, int iWidth, int iHeight) {
    std::vector<double> y(pImage, pImage + static_cast<std::size_t>(iWidth) * iHeight);
    for (int k = 0; k < 4; ++k) forward_step(y, iWidth, iWidth, iHeight);
    forward_step(y, iWidth, iWidth / 16, iHeight / 16);
    forward_step(y, iWidth, iWidth / 32, iHeight / 32);

    // Round once, then cut into the blocks the decoder places.
    std::vector<unsigned char> image(y.size());
    // Rounds half up and clamps to 0..255: 127.5 becomes 128 and -0.25 becomes 0.
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double v = std::floor(y[i] + 0.5);
        image[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    std::vector<unsigned char> blocks;
    blocks.reserve(image.size());
    // The image is cut into a 16 x 16 grid of bw x bh blocks, emitted block by block and row by
    // row within each block; a 1024-wide image has 64-byte block rows. The sides must be multiples
    // of 16.
    const int bw = iWidth / 16, bh = iHeight / 16;
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx)
            for (int r = 0; r < bh; ++r) {
                const unsigned char* row = &image[static_cast<std::size_t>(by * bh + r) * iWidth + bx * bw];
                blocks.insert(blocks.end(), row, row + bw);
            }
    return blocks;
}

// ------------------------------------------------------------------ PGM

namespace {

// Skips white space and '#' comments between PGM header fields.
bool pgm_number(std::FILE* f, long& value) {
    // White space and '#' comments are skipped before each number. Values over 1000000 are
    // refused. Exactly one white-space character after the number is consumed, so after maxval the
    // file position is at the first pixel.
    int c = std::fgetc(f);
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(f);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = std::fgetc(f);
    }
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        if (value > 1000000) return false;
        c = std::fgetc(f);
    }
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';  // exactly one white space ends the header
}

}  // namespace

// Requires the P5 magic, a maxval of exactly 255, positive sides and at most 64 Mi pixels. It
// reads exactly width x height bytes; anything after them is ignored.
bool read_pgm(const std::string& path, GreyImage& image, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    long w = 0, h = 0, maxval = 0;
    const bool header = std::fgetc(f) == 'P' && std::fgetc(f) == '5' && pgm_number(f, w) && pgm_number(f, h) &&
                        pgm_number(f, maxval);
    if (!header || maxval != 255 || w < 1 || h < 1 || w * h > 64L * 1024 * 1024) {
        std::fclose(f);
        error = path + ": not an 8-bit grey binary PGM (P5, maxval 255)";
        return false;
    }
    image.iWidth = static_cast<int>(w);
    image.iHeight = static_cast<int>(h);
    image.aPixels.assign(static_cast<std::size_t>(w * h), 0);
    const bool full = std::fread(image.aPixels.data(), 1, image.aPixels.size(), f) == image.aPixels.size();
    std::fclose(f);
    if (!full) {
        error = path + ": fewer pixels than its header says";
        return false;
    }
    return true;
}

bool write_pgm(const std::string& path, const GreyImage& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Single separators, so read_pgm's one-white-space rule after maxval holds.
    std::fprintf(f, "P5\n%d %d\n255\n", image.iWidth, image.iHeight);
    const bool ok = std::fwrite(image.aPixels.data(), 1, image.aPixels.size(), f) == image.aPixels.size();
    return std::fclose(f) == 0 && ok;
}

bool encode_pack(const GreyImage& image, std::vector<unsigned char>& aPack, std::string& error) {
    const int w = image.iWidth, h = image.iHeight;
    // Multiples of 32 also cover the 16 x 16 block cut and the W/32 transform step.
    if (w % 32 != 0 || h % 32 != 0 || w < 32 || h < 32 || w > kPackMaxWidth || h > kPackMaxHeight) {
        char why[128];
        std::snprintf(why, sizeof why, "image %d x %d: sides must be multiples of 32, at most %d x %d", w, h,
                      kPackMaxWidth, kPackMaxHeight);
        error = why;
        return false;
    }
    // Bitmaps store the bottom row first.
    std::vector<unsigned char> stored(image.aPixels.size());
    for (int r = 0; r < h; ++r)
        std::memcpy(&stored[static_cast<std::size_t>(r) * w], &image.aPixels[static_cast<std::size_t>(h - 1 - r) * w], w);
    const std::vector<unsigned char> transformed = forward_transform(stored.data(), w, h);
    std::vector<unsigned char> stream = encode_stream(transformed.data(), transformed.size());
    pad_for_unpacking(stream);

    // The header of the shipped pack: the file-size field counts a 256-entry colour table
    // that the pack does not have (1049654 for 1024 x 1024).
    const uint32_t pixels = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    // The fields follow the bitmap layout: data offset, info-header size 40, width, height, one
    // plane, 8 bits per pixel, no compression, image size, and the horizontal and vertical
    // resolution in pixels per metre. The remaining bytes stay zero from assign.
    aPack.assign(kPackHeaderSize, 0);
    aPack[0] = 'B';
    aPack[1] = 'M';
    put_u32(&aPack[2], kPackHeaderSize + 1024 + pixels);
    put_u32(&aPack[10], kPackHeaderSize);
    put_u32(&aPack[14], 40);
    put_u32(&aPack[18], static_cast<uint32_t>(w));
    put_u32(&aPack[22], static_cast<uint32_t>(h));
    put_u16(&aPack[26], 1);
    put_u16(&aPack[28], 8);
    put_u32(&aPack[30], 0);
    put_u32(&aPack[34], pixels);
    put_u32(&aPack[38], 2834);
    put_u32(&aPack[42], 2834);
    aPack.insert(aPack.end(), stream.begin(), stream.end());
    return true;
}
