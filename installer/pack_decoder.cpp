// Unpacking the Moon texture: range decoder, the context model, the inverse transform and
// the bitmap the saver reads.
#include "pack_model.h"
#include "texture_pack.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

using pack::kNone;
using pack::PackModel;
using pack::SymbolEntry;

// The progress line is printed each time the decoded byte count reaches a multiple of this, and
// only when a log is given.
constexpr long kProgressStep = 8192;

// Little-endian. p[3] is widened before the shift because p[3] << 24 as an int overflows for bytes
// of 128 and above.
uint32_t read_u32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The signed reading is used for the width and height fields, so negative values fail the range
// checks.
int32_t read_i32(const unsigned char* p) { return static_cast<int32_t>(read_u32(p)); }
void write_u32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// range / total without a divide instruction for the common small totals (a divide costs
// more than the rest of a symbol's arithmetic): with M = floor((2^64 - 1) / d) + 1, the
// high 64 bits of M * n equal n / d exactly for every 32-bit n and 2 <= d < 2^32.
struct Reciprocals {
    static constexpr uint32_t kSize = 8192;  // context totals stay far below this
    uint64_t a[kSize];
    // For d = 2 the entry is floor((2^64 - 1) / 2) + 1 = 2^63, and the high 64 bits of 2^63 * n
    // give n / 2.
    Reciprocals() {
        a[0] = a[1] = 0;  // not used: 0 and 1 take the divide
        for (uint32_t d = 2; d < kSize; ++d) a[d] = ~uint64_t{0} / d + 1;
    }
};

// Built once on first use; C++ makes the initialisation of this local static happen exactly once.
const Reciprocals& reciprocals() {
    static const Reciprocals table;
    return table;
}

// d - 2 is unsigned, so d = 0 and d = 1 wrap to huge values and take the plain divide, as do d >=
// kSize. Without a 128-bit type every total is divided. Callers in this file return -1 before a
// total of 0 reaches here.
inline uint32_t divide(uint32_t n, uint32_t d, const uint64_t* pRecip) {
#if defined(__SIZEOF_INT128__)
    if (d - 2 < Reciprocals::kSize - 2)
        return static_cast<uint32_t>((static_cast<unsigned __int128>(pRecip[d]) * n) >> 64);
#else
    (void)pRecip;
#endif
    return n / d;
}

// 32-bit range decoder: bottom value 2^23, 7 extra bits. Bytes past the end read as 0.
struct RangeDecoder {
    const unsigned char* pNext;
    const unsigned char* pEnd;
    // help holds range / total from the last decision, and probe holds the clamped low used by
    // below().
    uint32_t low, range, help, probe;
    // The last byte read. Its low bit is the one still to be shifted into low, so the stream runs
    // one bit behind the bytes.
    uint32_t buffer;
    // Counts reads past the end. Each returns 0, and the count is added to the reported stream
    // length.
    long nPastEnd;
    const uint64_t* pRecip = reciprocals().a;

    uint32_t next_byte() {
        if (pNext < pEnd) return *pNext++;
        ++nPastEnd;
        return 0;
    }
    // Only the top 7 bits of the first byte enter low. range = 2^7 forces the next refill to take
    // three more bytes: 128 becomes 32768, then 2^23 (still not above the bound), then 2^31.
    void start() {
        buffer = next_byte();
        low = buffer >> 1;
        range = 128;
        help = 0;
    }
    // Takes in bytes until the range is wide enough for the next decision.
    void refill() {
        while (range <= (1u << 23)) {
            const uint32_t n = next_byte();
            // The held bit becomes bit 7 of the new low byte, followed by the top 7 bits of the
            // new byte.
            low = (low << 8) | ((buffer & 1) << 7) | (n >> 1);
            buffer = n;
            range <<= 8;
        }
    }
    // help = floor(range / total) can leave low past help * total, so the value is clamped. For
    // example, range 1000 and total 3 give help 333; low 999 gives 3, which reads as 2.
    uint32_t decode(uint32_t total) {
        refill();
        help = divide(range, total, pRecip);
        const uint32_t value = low / help;
        return value >= total ? total - 1 : value;
    }
    // The same decision as decode(), without the second division: afterwards
    // below(x) tells whether the decoded value is below x (x <= total).
    void start_compare(uint32_t total) {
        refill();
        help = divide(range, total, pRecip);
        // A value at or past the total reads as total - 1.
        probe = low < help * total ? low : help * (total - 1);
    }
    // probe < help * x holds exactly when floor(probe / help) < x, that is, when the decoded value
    // is below x.
    bool below(uint32_t x) const { return probe < help * x; }
    // The last interval (cum + freq == total) also takes the rounding remainder. With range 1000,
    // total 3, help 333 and cum 2, range becomes 1000 - 666 = 334 instead of 333.
    void consume(uint32_t cum, uint32_t freq, uint32_t total) {
        const uint32_t tmp = help * cum;
        low -= tmp;
        if (cum + freq < total)
            range = help * freq;
        else
            range -= tmp;
    }
};

// CRC-16/XMODEM tables: aTable[k][b] is the CRC of byte b followed by k zero bytes, so eight
// bytes go in one step.
struct CrcTables {
    uint16_t a[8][256];
    CrcTables() {
        for (int i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            // Polynomial 0x1021, most significant bit first: eight shifts of the byte placed in
            // the high half.
            for (int k = 0; k < 8; ++k) c = static_cast<uint16_t>(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
            a[0][i] = c;
        }
        // a[k] follows from a[k - 1] by pushing one more zero byte through the register.
        for (int k = 1; k < 8; ++k)
            for (int i = 0; i < 256; ++i)
                a[k][i] = static_cast<uint16_t>((a[k - 1][i] << 8) ^ a[0][a[k - 1][i] >> 8]);
    }
};

// Built once on first use, like the reciprocal table.
const CrcTables& crc_tables() {
    static const CrcTables tables;
    return tables;
}

void refuse(std::FILE* pLog, const char* szWhy) {
    if (pLog) std::fprintf(pLog, "Refused   : %s\n", szWhy);
}

// Decodes one byte after the first. -1: a coding total of 0 (the stream is damaged).
int decode_byte(PackModel& m, RangeDecoder& rc) {
    int order = 0;
    // Starts at the highest order; lookup_from reports in order the order whose record it
    // returned.
    uint32_t rec = m.lookup_from(pack::kMaxOrder, order);
    while (rec != kNone) {
        pack::ContextRecord& c = m.record(order, rec);
        const uint32_t k = c.count;
        // Without exclusion the coding total is the record's total plus count k. The symbols take
        // [0, below) and the escape takes [below, below + k).
        if (!m.bExclusion) {
            const uint32_t below = static_cast<uint32_t>(c.total);
            const uint32_t t = below + k;
            // A zero total would give a zero-width interval; it means the stream is damaged.
            if (t == 0) return -1;
            rc.start_compare(t);
            if (rc.below(below)) {
                uint32_t cum = 0;
                SymbolEntry* e = &c.inner;
                // Walks the entries in list order, summing frequencies. The last entry is taken
                // even if the value lies past it.
                while (!rc.below(cum + e->freq) && e->next != kNone) {
                    cum += e->freq;
                    e = m.next_entry(order, e);
                }
                rc.consume(cum, e->freq, t);
                m.found_in(order, rec, e);
                return e->symbol;
            }
            // Escape: its interval is the rest of the total.
            rc.consume(below, k, t);
        } else {
            // With exclusion, stamped symbols are left out. The total comes from unstamped_total,
            // and the walk skips stamped entries without adding their frequencies, so the encoder
            // and the decoder see the same intervals.
            const uint32_t below = m.unstamped_total(order, c);
            const uint32_t t = below + k;
            if (t == 0) return -1;
            rc.start_compare(t);
            if (rc.below(below)) {
                uint32_t cum = 0;
                SymbolEntry* e = &c.inner;
                for (;;) {
                    if (!m.stamped(e->symbol)) {
                        if (rc.below(cum + e->freq)) break;
                        cum += e->freq;
                    }
                    SymbolEntry* next = m.next_entry(order, e);
                    // next_entry returns null after the last entry, which ends the walk on the
                    // current entry.
                    if (!next) break;
                    e = next;
                }
                rc.consume(cum, e->freq, t);
                m.found_in(order, rec, e);
                return e->symbol;
            }
            rc.consume(below, k, t);
        }
        // The failed order is recorded before moving to its escape order. The loop ends when no
        // record is found, which falls to order 0.
        m.escape_from(order, rec);
        rec = m.lookup_from(pack::kOrderParams[order].iEscapeOrder, order);
    }

    // Builds the list of excluded ranks that order0_bound subtracts.
    if (m.bExclusion) m.prepare_order0();
    const uint32_t t = m.order0_bound(0);
    if (t == 0) return -1;
    const int r = m.order0_find(rc.decode(t));
    const uint32_t lo = m.order0_bound(r);
    // Cumulative bounds fall as rank rises, so rank r takes [bound(r), bound(r - 1)).
    rc.consume(lo, m.order0_bound(r - 1) - lo, t);
    if (r != pack::kEscapeRank) {
        const int b = m.aByteOfRank[r];
        m.order0_update(r);
        return b;
    }
    // A byte never seen before is coded over aNew. Each unseen byte s takes [aNew[s + 1],
    // aNew[s]), one unit wide. remove_new_symbol shrinks that byte's interval to zero and the
    // total by one.
    const uint32_t tn = m.aNew[0];
    if (tn == 0) return -1;
    const int s = m.new_symbol_find(rc.decode(tn));
    rc.consume(m.aNew[s + 1], m.aNew[s] - m.aNew[s + 1], tn);
    m.remove_new_symbol(static_cast<uint8_t>(s));
    m.order0_update(m.aRankOfByte[s]);
    return s;
}

}  // namespace

// Works on any length; with nSize 0 it returns crc unchanged. Callers start from 0, the XMODEM
// initial value.
uint16_t crc16_update(uint16_t crc, const unsigned char* pData, std::size_t nSize) {
    const CrcTables& t = crc_tables();
    std::size_t i = 0;
    for (; i + 8 <= nSize; i += 8) {
        // The register meets the first two bytes. The next six bytes are looked up directly, since
        // the register has already passed beyond them.
        const uint32_t x = crc ^ (pData[i] << 8 | pData[i + 1]);
        crc = static_cast<uint16_t>(t.a[7][x >> 8] ^ t.a[6][x & 0xFF] ^ t.a[5][pData[i + 2]] ^ t.a[4][pData[i + 3]] ^
                                    t.a[3][pData[i + 4]] ^ t.a[2][pData[i + 5]] ^ t.a[1][pData[i + 6]] ^
                                    t.a[0][pData[i + 7]]);
    }
    for (; i + 4 <= nSize; i += 4) {
        const uint32_t x = crc ^ (pData[i] << 8 | pData[i + 1]);
        crc = static_cast<uint16_t>(t.a[3][x >> 8] ^ t.a[2][x & 0xFF] ^ t.a[1][pData[i + 2]] ^ t.a[0][pData[i + 3]]);
    }
    // Leftover bytes (fewer than four) go one at a time.
    for (; i < nSize; ++i) crc = static_cast<uint16_t>((crc << 8) ^ t.a[0][((crc >> 8) ^ pData[i]) & 0xFF]);
    return crc;
}

// Also accepts the CRC's low byte stored in both halves. For CRC 0x12AB, both 0x12AB and 0xABAB
// pass.
bool check_value_accepted(unsigned uStored, unsigned uCrc) {
    return uStored == uCrc || uStored == (uCrc & 0xFF) * 0x101u;
}

PackArena::PackArena() = default;
PackArena::~PackArena() = default;

// The model is allocated on the first call and reused afterwards. start() then resets it, and a
// null result means allocation or start failed.
PackModel* PackArena::start_model() {
    if (!pModel) pModel.reset(new (std::nothrow) PackModel);
    return pModel && pModel->start() ? pModel.get() : nullptr;
}

// Header layout as read here: bytes 3 and 4 hold the stored check, bytes 5 to 8 the declared
// length, and byte 9 the first output byte. Range-coded data follows. The result is the decoded
// count, or -1 with the status in the report. A CRC mismatch is reported but not refused here.
// pOut must hold the declared length.
long decode_stream(const unsigned char* pStream, long nStream, unsigned char* pOut, long nCapacity,
                   std::FILE* pLog, DecodeReport* pReport, PackArena* pArena) {
    DecodeReport report{};
    // Copies the partial report out, so the caller sees the status and whatever header fields were
    // read so far.
    auto fail = [&](PackStatus status, const char* szWhy) {
        refuse(pLog, szWhy);
        report.status = status;
        if (pReport) *pReport = report;
        return -1L;
    };
    if (nStream <= 0) return fail(kPackEmptyStream, "no compressed stream");
    if (nStream < kStreamHeaderSize) return fail(kPackShortStream, "stream shorter than its 10-byte header");
    report.uStoredCheck = pStream[3] | pStream[4] << 8;
    report.nDeclared = read_u32(pStream + 5);
    if (report.nDeclared == 0) return fail(kPackZeroLength, "declared length 0");
    if (report.nDeclared > static_cast<unsigned long>(nCapacity)) {
        char why[160];
        std::snprintf(why, sizeof why, "declared length %lu does not fit the buffer of %ld bytes",
                      report.nDeclared, nCapacity);
        return fail(kPackLengthTooLarge, why);
    }

    // A model made for this call only, released on return.
    std::unique_ptr<PackModel> own;
    PackModel* pModel = nullptr;
    if (pArena) {
        pModel = pArena->start_model();
    } else {
        own.reset(new (std::nothrow) PackModel);
        if (own && own->start()) pModel = own.get();
    }
    if (!pModel) return fail(kPackNoMemory, "no memory for the model");
    PackModel& m = *pModel;
    // The megabyte figure is rounded up by adding 1 to the truncated quotient.
    if (pLog) std::fprintf(pLog, "Using %ld MB memory model\n\nProgress  : ", pack::model_memory_bytes() / 1000000 + 1);

    const long nLength = static_cast<long>(report.nDeclared);
    // The coded data starts after the header.
    RangeDecoder rc{pStream + kStreamHeaderSize, pStream + nStream, 0, 0, 0, 0, 0, 0};
    rc.start();
    long n = 0;
    // The first byte is stored raw in the header and only fed to the model, never range-coded.
    int b = pStream[9];
    for (;;) {
        if (n == 0) {
            m.first_byte(static_cast<uint8_t>(b));
        } else {
            b = decode_byte(m, rc);
            if (b < 0) {
                char why[120];
                std::snprintf(why, sizeof why, "coding total 0 at byte %ld: the stream is damaged", n);
                if (pLog) std::fputc('\n', pLog);
                return fail(kPackZeroTotal, why);
            }
            // The model is updated with each byte before the next is decoded, in the same order as
            // the encoder.
            m.finish_byte(static_cast<uint8_t>(b));
        }
        pOut[n++] = static_cast<unsigned char>(b);
        // Six backspaces (character 8) move the cursor back over the percentage so the next one
        // overwrites it. The product uses long long so that n * 100 cannot overflow.
        if (n % kProgressStep == 0 && pLog)
            std::fprintf(pLog, "%3ld %% %c%c%c%c%c%c", static_cast<long>(n * 100LL / nLength), 8, 8, 8, 8, 8, 8);
        if (n == nLength) break;
    }

    const uint16_t crc = crc16_update(0, pOut, static_cast<std::size_t>(n));
    report.status = kPackOk;
    report.nDecoded = n;
    // Can exceed nStream by the bytes read past the end as zeros.
    report.nStreamRead = static_cast<long>(rc.pNext - pStream) + rc.nPastEnd;
    report.counters = m.counters;
    report.uCrc = crc;
    if (pLog) {
        const std::clock_t now = std::clock();
        const long ms = static_cast<long>(static_cast<double>(now) * 1000.0 / CLOCKS_PER_SEC);
        std::fprintf(pLog, "Done   ");
        std::fprintf(pLog, "\nTime      : %.2f sec\n", static_cast<double>(now) / CLOCKS_PER_SEC);
        // Skips the speed when fewer than 1 ms have passed, which would divide by zero.
        if (ms != 0) std::fprintf(pLog, "Speed     : %ld kB/sec\n", n / ms);
        // The verdict even when the clock still reads 0 ms.
        std::fprintf(pLog, "CRC       : %s", report.uStoredCheck == crc ? "OK\n" : "ERROR\n");
        // Compressed size as a percentage of decoded size. bpc is bits per decoded byte: a ratio
        // of 25 % gives 2 bpc.
        const double ratio = static_cast<double>(nStream) * 100.0 / static_cast<double>(n == 0 ? 1 : n);
        std::fprintf(pLog, "Ratio     : %.2f %%\n            %.4f bpc\n", ratio, ratio * 8.0 / 100.0);
        std::fprintf(pLog, "Compressed: %ld\n", nStream);
        std::fprintf(pLog, "Extracted : %ld\n", n);
    }
    if (pReport) *pReport = report;
    return n;
}

// ------------------------------------------------------------------ reconstruction

void place_blocks(const unsigned char* pDecoded, int iWidth, int iHeight, unsigned char* pImage) {
    // The decoded bytes are 16 x 16 blocks in raster order, each bw x bh written row by row. For
    // 1024 x 512 each block is 64 x 32. Columns and rows past 16 * bw and 16 * bh are not written.
    const int bw = iWidth / 16, bh = iHeight / 16;
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx)
            for (int r = 0; r < bh; ++r) {
                std::memcpy(pImage + static_cast<std::size_t>(by * bh + r) * iWidth + bx * bw, pDecoded, bw);
                pDecoded += bw;
            }
}

void inverse_step(unsigned char* pImage, int iWidth, int w, int h) {
    // Only the top-left w x h region is read and rewritten.
    if (w * h < 4) return;
    // Starting at 128 leaves that value in the last column or row when w or h is odd.
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h, 128);
    auto clamp = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
    const int hw = w / 2, hh = h / 2;
    for (int i = 0; i < hh; ++i) {
        const unsigned char* top = pImage + static_cast<std::size_t>(i) * iWidth;
        const unsigned char* bottom = pImage + static_cast<std::size_t>(hh + i) * iWidth;
        unsigned char* even = &out[static_cast<std::size_t>(2 * i) * w];
        unsigned char* odd = even + w;
        for (int j = 0; j < hw; ++j) {
            // a comes from the top-left quadrant. g, f and q come from the other three quadrants,
            // stored with 128 as zero. With a = 100 and the other three at 128, all four outputs
            // are 100.
            const int a = top[j], g = top[hw + j] - 128, f = bottom[j] - 128, q = bottom[hw + j] - 128;
            even[2 * j] = clamp(a + f + g + q);
            odd[2 * j] = clamp(a + f - g - q);
            even[2 * j + 1] = clamp(a - f + g - q);
            odd[2 * j + 1] = clamp(a - f - g + q);
        }
    }
    // Copied back only after the whole level is built, because the loop reads quadrants that the
    // output would overwrite.
    for (int i = 0; i < h; ++i)
        std::memcpy(pImage + static_cast<std::size_t>(i) * iWidth, &out[static_cast<std::size_t>(i) * w], w);
}

void reconstruct_image(const unsigned char* pDecoded, int iWidth, int iHeight, unsigned char* pImage) {
    // Levels run from the smallest region up. Each inverse_step reads what the previous one wrote,
    // so the order must stay as it is.
    place_blocks(pDecoded, iWidth, iHeight, pImage);
    inverse_step(pImage, iWidth, iWidth / 32, iHeight / 32);
    inverse_step(pImage, iWidth, iWidth / 16, iHeight / 16);
    for (int k = 0; k < 4; ++k) inverse_step(pImage, iWidth, iWidth, iHeight);
}

// ------------------------------------------------------------------ unpacking

int pack_bitmap_width(int iWidth, int iHeight) {
    // For 512 x 256 the width stays 512; for 256 x 256 it becomes 512.
    return iWidth == 2 * iHeight ? iWidth : 2 * iWidth;
}

// Width and height come from offsets 18 and 22 of the 54-byte header. The result is 0 for a short
// pack or out-of-range sizes.
std::size_t unpacked_bitmap_size(const unsigned char* pPack, std::size_t nPack) {
    if (nPack < static_cast<std::size_t>(kPackHeaderSize)) return 0;
    const int32_t w = read_i32(pPack + 18), h = read_i32(pPack + 22);
    if (w < 1 || w > kPackMaxWidth || h < 1 || h > kPackMaxHeight) return 0;
    return kPackHeaderSize + static_cast<std::size_t>(pack_bitmap_width(w, h)) * static_cast<std::size_t>(h);
}

PackStatus unpack_texture_bytes(const unsigned char* pPack, std::size_t nPack, std::vector<unsigned char>& aBitmap,
                                std::FILE* pLog, PackArena* pArena) {
    // aBitmap stays empty on every refusal; it is filled only after all checks pass.
    aBitmap.clear();
    char why[160];
    if (nPack < static_cast<std::size_t>(kPackHeaderSize)) {
        refuse(pLog, "pack shorter than its 54-byte bitmap header");
        return kPackShortPack;
    }
    const int32_t w = read_i32(pPack + 18), h = read_i32(pPack + 22);
    if (w < 1 || w > kPackMaxWidth || h < 1 || h > kPackMaxHeight) {
        std::snprintf(why, sizeof why, "image size %ld x %ld outside 1..%d x 1..%d", static_cast<long>(w),
                      static_cast<long>(h), kPackMaxWidth, kPackMaxHeight);
        refuse(pLog, why);
        return kPackBadImageSize;
    }
    const long nPixels = static_cast<long>(w) * h;  // at most 2^25: no overflow below
    const std::size_t nStreamSize = nPack - kPackHeaderSize;
    if (nStreamSize == 0) {
        refuse(pLog, "no compressed stream");
        return kPackEmptyStream;
    }
    // Limits the stream to the image's largest accepted declared length.
    if (nStreamSize > static_cast<std::size_t>(2 * nPixels)) {
        std::snprintf(why, sizeof why, "stream of %lu bytes longer than its buffer of %ld bytes", static_cast<unsigned long>(nStreamSize),
                      2 * nPixels);
        refuse(pLog, why);
        return kPackStreamTooLong;
    }
    const long nStream = static_cast<long>(nStreamSize);
    const unsigned char* pStream = pPack + kPackHeaderSize;
    // A shorter stream skips these checks and is refused by decode_stream.
    if (nStream >= kStreamHeaderSize) {
        const unsigned long declared = read_u32(pStream + 5);
        if (declared != 0 && declared < static_cast<unsigned long>(nPixels)) {
            std::snprintf(why, sizeof why, "declared length %lu below the image's %ld bytes", declared, nPixels);
            refuse(pLog, why);
            return kPackLengthTooSmall;
        }
        if (declared > static_cast<unsigned long>(2 * nPixels)) {
            std::snprintf(why, sizeof why, "declared length %lu does not fit the image buffer of %ld bytes", declared,
                          2 * nPixels);
            refuse(pLog, why);
            return kPackLengthTooLarge;
        }
    }

    // The decoding buffer is 20 times the stream: a longer declared length is refused by
    // decode_stream. Only the declared length is allocated.
    const long nCapacity = kPackRatioLimit * nStream;
    DecodeReport report{};
    const unsigned long declared = nStream >= kStreamHeaderSize ? read_u32(pStream + 5) : 0;
    // A length of 0 or one past the capacity allocates a single byte; decode_stream refuses both
    // before writing any output.
    const long nAlloc = declared != 0 && declared <= static_cast<unsigned long>(nCapacity) ? static_cast<long>(declared) : 1;
    std::unique_ptr<unsigned char[]> decoded(new (std::nothrow) unsigned char[nAlloc]);
    if (!decoded) {
        refuse(pLog, "no memory for the decoded bytes");
        return kPackNoMemory;
    }
    // The refusal has already been logged, and its status comes back through the report.
    if (decode_stream(pStream, nStream, decoded.get(), nCapacity, pLog, &report, pArena) < 0) return report.status;
    if (!check_value_accepted(report.uStoredCheck, report.uCrc)) {
        std::snprintf(why, sizeof why, "check value 0x%04X but CRC 0x%04X: the pack is damaged", report.uStoredCheck,
                      report.uCrc);
        refuse(pLog, why);
        return kPackCheckMismatch;
    }

    std::vector<unsigned char> image(static_cast<std::size_t>(nPixels), 0);
    reconstruct_image(decoded.get(), w, h, image.data());

    const std::size_t rowOut = static_cast<std::size_t>(pack_bitmap_width(w, h));
    // Bytes after each row's w pixels keep the value 255. The pixel data offset is set to 54, the
    // width to the widened row, and the height to h.
    aBitmap.assign(unpacked_bitmap_size(pPack, nPack), 255);
    std::memcpy(aBitmap.data(), pPack, kPackHeaderSize);
    write_u32(&aBitmap[10], kPackHeaderSize);
    write_u32(&aBitmap[18], static_cast<uint32_t>(rowOut));
    write_u32(&aBitmap[22], static_cast<uint32_t>(h));
    for (int r = 0; r < h; ++r)
        std::memcpy(&aBitmap[kPackHeaderSize + rowOut * r], &image[static_cast<std::size_t>(r) * w], w);
    return kPackOk;
}

// Returns 1 when the bitmap file is fully written, 0 on any refusal.
int unpack_texture(const char* szPackPath, const char* szOutputPath, std::FILE* pLog) {
    std::vector<unsigned char> pack;
    {
        std::FILE* f = std::fopen(szPackPath, "rb");
        if (!f) {
            refuse(pLog, "cannot open the pack");
            return 0;
        }
        // Anything longer than the largest image's buffer is refused anyway: stop reading there.
        const std::size_t nLimit = kPackHeaderSize + 2 * static_cast<std::size_t>(kPackMaxWidth) * kPackMaxHeight + 1;
        unsigned char chunk[65536];
        std::size_t n;
        // Reading stops once the limit is passed, so a pack past it still reaches
        // unpack_texture_bytes and is refused there.
        while (pack.size() < nLimit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            pack.insert(pack.end(), chunk, chunk + n);
        // Checked after the loop, because fread returning 0 marks both the end of the file and an
        // error.
        const bool bError = std::ferror(f) != 0;
        std::fclose(f);
        if (bError) {
            refuse(pLog, "cannot read the pack");
            return 0;
        }
    }
    std::vector<unsigned char> bitmap;
    if (unpack_texture_bytes(pack.data(), pack.size(), bitmap, pLog) != kPackOk) return 0;

    std::FILE* out = std::fopen(szOutputPath, "wb");
    if (!out) {
        refuse(pLog, "cannot create the output file");
        return 0;
    }
    const bool bWritten = std::fwrite(bitmap.data(), 1, bitmap.size(), out) == bitmap.size();
    // The close result counts too, since buffered data can fail to be written only at fclose.
    const bool bClosed = std::fclose(out) == 0;
    if (!bWritten || !bClosed) {
        std::remove(szOutputPath);  // a half-written texture must not be installed
        refuse(pLog, "cannot write the output file");
        return 0;
    }
    return 1;
}
