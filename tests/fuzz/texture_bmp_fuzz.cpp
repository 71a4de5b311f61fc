// The scene's bitmap readers on arbitrary files: a header is accepted only when width x height
// pixels lie inside the file, the pixel reader never passes its capacity, and the image math
// runs on whatever sizes an accepted header gives.
#include "fuzz_target.h"

#include "texture_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char info[kBmpInfoSize] = {};
    if (!bmp_header_from_bytes(data, size, info)) {
        unsigned char few[16];
        if (bmp_pixels_from_bytes(data, size, few, sizeof few) > 16) __builtin_trap();
        return 0;
    }
    const BmpInfo fields = bmp_info_fields(info);
    if (fields.iWidth < 1 || fields.iHeight < 1 || fields.iWidth > kBmpMaxSide || fields.iHeight > kBmpMaxSide)
        __builtin_trap();
    const long capacity = static_cast<long>(fields.iWidth) * fields.iHeight;
    if (static_cast<size_t>(capacity) > size) __builtin_trap();
    std::vector<unsigned char> grey(static_cast<size_t>(capacity));
    if (bmp_pixels_from_bytes(data, size, grey.data(), capacity) != capacity) __builtin_trap();
    int w = fields.iWidth, h = fields.iHeight;
    resample_bilinear(w > 1 ? 0.5 : 0.75, grey, w, h);
    if (grey.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) __builtin_trap();
    make_ring_alpha(fields.iHeight / 8);
    return 0;
}
