// The packed Moon texture. The installer carries "moon_1024x1024.pack" (a bitmap header,
// then a compressed stream) and unpacks it into "moon_2048x1024.bmp", the bitmap the saver
// maps onto its globe. Portable: corvelle-pack uses the same code natively.
//
// Stream: "PPM", CRC-16/XMODEM of the decoded bytes (16 bits), the decoded length (32 bits,
// both little-endian), the first decoded byte, then range-coder bytes. The decoded bytes are
// the transformed image cut into 16 x 16 blocks; unpacking places the blocks, applies the
// inverse steps and writes the bitmap. An image twice as wide as high is the whole map
// (near side on the left, far side on the right) and is written as it is; any other is the
// near side alone, and every row is widened to 2W with white.
//
// The decoder writes its progress and result lines to a log stream (standard output in the
// installer, which does not show it). A refusal is one line "Refused   : <why>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace pack {
struct PackModel;
}

constexpr int kPackHeaderSize = 54;    // bitmap file header (14) + info header (40)
constexpr int kStreamHeaderSize = 10;  // signature, check value, declared length, first byte
constexpr long kPackRatioLimit = 20;   // the unpacker's decoding buffer: 20 x the stream size
// Largest pack image: its unpacked bitmap (2W x H) must stay readable by the saver.
constexpr int kPackMaxWidth = 4096;
constexpr int kPackMaxHeight = 8192;

enum PackStatus {
    kPackOk = 0,
    kPackCannotOpen,
    kPackShortPack,       // fewer bytes than the two bitmap headers
    kPackBadImageSize,    // width or height zero, negative or too large
    kPackEmptyStream,
    kPackShortStream,     // fewer bytes than the stream header
    kPackStreamTooLong,   // longer than the 2 x W x H buffer it is read into
    kPackZeroLength,
    kPackLengthTooLarge,  // declared length beyond the decoding or the image buffer
    kPackLengthTooSmall,  // declared length below W x H: the image would hold stale bytes
    kPackZeroTotal,       // a coding total of 0: the stream is damaged
    kPackNoMemory,
    kPackCheckMismatch,   // the CRC disagrees with the stored check value
    kPackCannotWrite,
};

// What the model went through in one run: the paths that only long or crafted streams reach.
struct PackModelCounters {
    long nReclaimPasses[6];    // per order: passes that aged and released contexts
    long nAddsDropped[6];      // per order: escapes whose byte found the entry pool empty
    long nContextRescales[6];  // per order: lists halved at the rescale threshold
    long nOrder0Rescales;
    bool bAllBytesSeen;        // the order-0 escape has been removed
};

struct DecodeReport {
    PackStatus status;
    unsigned long nDeclared;  // decoded length from the stream header
    long nDecoded;
    unsigned uStoredCheck;    // check value from the stream header
    unsigned uCrc;            // CRC-16 of the decoded bytes
    long nStreamRead;         // stream bytes the range decoder took, past the end included
    PackModelCounters counters;
};

// CRC-16/XMODEM (polynomial 0x1021, MSB first, initial 0, no final inversion).
uint16_t crc16_update(uint16_t crc, const unsigned char* pData, std::size_t nSize);

// Whether an unpack may go on with this check value: the CRC itself, or the CRC's low byte
// written twice, the form the packs made so far carry.
bool check_value_accepted(unsigned uStored, unsigned uCrc);

// The decoding model kept from one decode to the next, for a caller that decodes many
// streams: its pools (some megabytes) are allocated once, and each decode clears only what
// the decode before it used. Decodes through one arena must not overlap.
class PackArena {
public:
    PackArena();
    ~PackArena();
    PackArena(const PackArena&) = delete;
    PackArena& operator=(const PackArena&) = delete;
    // The model in its start state, or null when memory cannot be had.
    pack::PackModel* start_model();

private:
    std::unique_ptr<pack::PackModel> pModel;
};

// Decodes a stream into pOut (room for nCapacity bytes). Returns the decoded count, or -1
// when the stream is refused: size not positive, shorter than its header, declared length 0
// or above nCapacity, a damaged stream, no memory for the model. A wrong check value is not
// a refusal here: it prints "ERROR" and is left to the caller (pReport has both values).
// Without an arena the model is allocated for this decode alone.
long decode_stream(const unsigned char* pStream, long nStream, unsigned char* pOut, long nCapacity,
                   std::FILE* pLog = stdout, DecodeReport* pReport = nullptr, PackArena* pArena = nullptr);

// The inverse transform. pImage is W x H bytes, rows in stored (bottom-up) order.
// place_blocks: the decoded bytes, 16 x 16 blocks of (W/16) x (H/16), into the image.
void place_blocks(const unsigned char* pDecoded, int iWidth, int iHeight, unsigned char* pImage);
// One inverse step on the top-left w x h region of an image W bytes wide.
void inverse_step(unsigned char* pImage, int iWidth, int w, int h);
// The whole reconstruction: blocks, then the steps on W/32 x H/32, W/16 x H/16 and four
// times on the whole image.
void reconstruct_image(const unsigned char* pDecoded, int iWidth, int iHeight, unsigned char* pImage);

// The width of the unpacked bitmap for a W x H pack image: W for the whole map (W = 2H),
// otherwise 2W.
int pack_bitmap_width(int iWidth, int iHeight);
// The size of the bitmap file a pack unpacks into, read from its header; 0 when the header is
// refused (shorter than the two bitmap headers, or an image size outside the limits).
std::size_t unpacked_bitmap_size(const unsigned char* pPack, std::size_t nPack);

// Unpacks a pack held in memory into the bytes of the bitmap file. Nothing is produced on a
// refusal. The arena, when given, is decode_stream's.
PackStatus unpack_texture_bytes(const unsigned char* pPack, std::size_t nPack,
                                std::vector<unsigned char>& aBitmap, std::FILE* pLog = stdout,
                                PackArena* pArena = nullptr);

// Reads the pack, unpacks it and writes the bitmap: nonzero on success, 0 on failure, and
// then no output file is left behind.
int unpack_texture(const char* szPackPath, const char* szOutputPath, std::FILE* pLog = stdout);
