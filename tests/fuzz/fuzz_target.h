// The one entry point of a fuzz target: libFuzzer calls it with each input, and the replay
// driver with each file of the target's committed corpus. Returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
