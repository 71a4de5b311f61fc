// The pack decoder on arbitrary streams: it decodes or refuses, never reads or writes out
// of bounds, never divides by zero, and writes no more than it was given room for.
#include "fuzz_target.h"

#include "texture_pack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PackArena arena;  // one model for every input: only what the last one used is cleared
    // Room as the unpacker gives it (20 x the stream), kept small so runs stay quick.
    const long capacity = static_cast<long>(size < 4096 ? size * 20 : 81920);
    std::vector<unsigned char> out(static_cast<size_t>(capacity) + 1, 0xA5);
    DecodeReport report{};
    const long n = decode_stream(data, static_cast<long>(size), out.data(), capacity, nullptr, &report, &arena);
    if (n > capacity || out[static_cast<size_t>(capacity)] != 0xA5) __builtin_trap();
    if (n >= 0 && (report.status != kPackOk || static_cast<unsigned long>(n) != report.nDeclared)) __builtin_trap();
    if (n < 0 && report.status == kPackOk) __builtin_trap();
    return 0;
}
