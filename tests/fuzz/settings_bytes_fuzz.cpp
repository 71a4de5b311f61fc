// The settings record from arbitrary registry values: for each of the store's values in
// turn, a byte of flags (found, own type or text or binary, text wanted), the type's four
// bytes where it has its own, two for its size (up to a little over a path's room), that
// many bytes, and one for the room it is read into alone (the input's end reads as zeros).
// A refused value leaves its buffer; an accepted one has its shape; the record holds only
// sound values.
#include "fuzz_target.h"

#include "ephemeris.h"
#include "settings_store.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    std::uint32_t little_endian(int n) {  // n bytes, least significant first
        std::uint32_t v = 0;
        for (int k = 0; k < n; ++k) v |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return v;
    }
};

struct Stored {
    bool bFound;
    bool bTextOnly;  // read as read_setting_string reads
    std::uint32_t uType;
    std::vector<unsigned char> bytes;
};

bool terminated(const char* text) { return std::memchr(text, 0, kSettingPathSize) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Stored stored[kSettingCount];
    std::size_t capacities[kSettingCount];
    for (int i = 0; i < kSettingCount; ++i) {
        const unsigned flags = in.byte();
        stored[i].bFound = flags & 1;
        stored[i].bTextOnly = flags & 8;
        stored[i].uType = flags & 2 ? in.little_endian(4) : (flags & 4 ? kRegistryText : 3);
        const std::size_t n = in.little_endian(2) % (kSettingPathSize + 8);
        for (std::size_t k = 0; k < n; ++k) stored[i].bytes.push_back(static_cast<unsigned char>(in.byte()));
        capacities[i] = in.byte() % (kSettingPathSize + 8);
    }

    for (int i = 0; i < kSettingCount; ++i) {
        const Setting value = static_cast<Setting>(i);
        const Stored& s = stored[i];
        const std::size_t capacity = capacities[i];
        // An exact-size buffer, so that a write past the room is caught.
        std::vector<unsigned char> buffer(capacity + 1, '#');
        const bool text_only = s.bTextOnly;
        if (!setting_from_bytes(value, s.uType, s.bytes.data(), s.bytes.size(), buffer.data(), capacity, text_only)) {
            for (unsigned char b : buffer)
                if (b != '#') __builtin_trap();
            continue;
        }
        if (buffer[capacity] != '#') __builtin_trap();
        if (text_only && s.uType != kRegistryText) __builtin_trap();
        if (s.bytes.size() > capacity ||
            (!s.bytes.empty() && std::memcmp(buffer.data(), s.bytes.data(), s.bytes.size()) != 0))
            __builtin_trap();
        if (setting_shape(value).type == SettingType::kNumber && s.bytes.size() != setting_shape(value).size)
            __builtin_trap();
        if (setting_shape(value).type == SettingType::kPath && std::memchr(buffer.data(), 0, capacity) == nullptr)
            __builtin_trap();
    }

    const SaverSettings record =
        saver_settings_from([&stored](Setting value, void* buffer, std::size_t capacity, bool text_only) {
            const Stored& s = stored[static_cast<int>(value)];
            return s.bFound &&
                   setting_from_bytes(value, s.uType, s.bytes.data(), s.bytes.size(), buffer, capacity, text_only);
        });
    if (record.bLatitudeStored ? !latitude_in_range(record.dLatitude) : record.dLatitude != 0.0) __builtin_trap();
    if (record.bLongitudeStored ? !longitude_in_range(record.dLongitude) : record.dLongitude != 0.0) __builtin_trap();
    for (int k = 0; k < 2; ++k) {
        if (!terminated(record.szPlaces[k]) || !terminated(record.szTextures[k])) __builtin_trap();
        const Stored& texture = stored[static_cast<int>(k == 0 ? Setting::kTextures00 : Setting::kTextures01)];
        if (std::strcmp(record.szTextures[k], "null") != 0 && !(texture.bFound && texture.uType == kRegistryText))
            __builtin_trap();  // a texture path is text or nothing
    }
    return 0;
}
