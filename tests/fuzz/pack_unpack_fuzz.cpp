// unpack_texture's whole path on arbitrary packs: headers, buffers, decoding, the check
// value and the reconstruction. A pack is unpacked into exactly 54 bytes and its bitmap's
// rows (2 W wide, or W for a whole map) or refused.
#include "fuzz_target.h"

#include "texture_pack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PackArena arena;  // one model for every input: only what the last one used is cleared
    std::vector<unsigned char> bmp;
    const PackStatus status = unpack_texture_bytes(data, size, bmp, nullptr, &arena);
    if (status != kPackOk) {
        if (!bmp.empty()) __builtin_trap();
        return 0;
    }
    const int32_t w = static_cast<int32_t>(data[18] | data[19] << 8 | data[20] << 16 | static_cast<uint32_t>(data[21]) << 24);
    const int32_t h = static_cast<int32_t>(data[22] | data[23] << 8 | data[24] << 16 | static_cast<uint32_t>(data[25]) << 24);
    if (bmp.size() != 54 + static_cast<size_t>(pack_bitmap_width(w, h)) * static_cast<size_t>(h)) __builtin_trap();
    return 0;
}
