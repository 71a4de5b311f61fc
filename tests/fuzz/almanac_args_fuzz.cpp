// The almanac tool's command line from arbitrary bytes: words split at zero bytes,
// as argv would hold them. Any input must parse or be refused with a message.
#include "fuzz_target.h"

#include "args.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1, "corvelle-almanac");
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    AlmanacArgs args;
    std::string error;
    if (!parse_almanac_args(static_cast<int>(argv.size()), argv.data(), args, error) &&
        error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    if (args.has_latitude && !(args.latitude >= -90 && args.latitude <= 90)) __builtin_trap();
    if (args.has_longitude && !(args.longitude >= -180 && args.longitude <= 180)) __builtin_trap();
    if (args.has_offset && !(args.offset_hours >= -14 && args.offset_hours <= 14)) __builtin_trap();
    return 0;
}
