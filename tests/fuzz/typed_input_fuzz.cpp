// The configuration dialog's typed text from arbitrary bytes: the first byte picks the
// hemispheres and the list's code page, the rest is 16-bit characters (as the dialog's
// controls hold them) split into six coordinate fields and a place name at each line feed.
// A place is on the globe with the hemispheres' signs or refused leaving it untouched; a
// name is stored character for character or refused.
#include "fuzz_target.h"

#include "typed_input.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Whether a stored byte is the typed character, as the code page maps it back.
bool same_character(unsigned char byte, wchar_t typed, CodePage page) {
    const char32_t c = code_point_of(byte, page);
    return c == 0 ? static_cast<char32_t>(typed) == byte : c == static_cast<char32_t>(typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool north = data[0] & 1, east = data[0] & 2;
    const CodePage page = data[0] & 4 ? kCp1251 : kCp1252;
    std::wstring texts[7];
    int field = 0;
    for (size_t i = 1; i + 1 < size && field < 7; i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        if (c == L'\n')
            ++field;
        else
            texts[field] += c;
    }

    const wchar_t* fields[6];
    for (int i = 0; i < 6; ++i) fields[i] = texts[i].c_str();
    double latitude = 1234.5, longitude = -1234.5;
    if (typed_place(fields, north, east, latitude, longitude) == TypedPlace::kPlace) {
        if (!(std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0)) __builtin_trap();
        if ((north ? latitude < 0.0 : latitude > 0.0) || (east ? longitude < 0.0 : longitude > 0.0)) __builtin_trap();
        for (int i = 0; i < 6; ++i)  // signs are refused (a text ends at its first zero)
            if (std::wstring(fields[i]).find_first_of(L"+-") != std::wstring::npos) __builtin_trap();
    } else if (latitude != 1234.5 || longitude != -1234.5) {
        __builtin_trap();
    }

    const std::wstring& typed = texts[6];
    std::string name = "untouched";
    if (typed_city_name(typed.c_str(), page, name)) {
        const std::size_t length = typed.find(L'\0') == std::wstring::npos ? typed.size() : typed.find(L'\0');
        if (name.empty() || name.size() != length) __builtin_trap();
        for (std::size_t i = 0; i < length; ++i)
            if (!same_character(static_cast<unsigned char>(name[i]), typed[i], page)) __builtin_trap();
    } else if (name != "untouched") {
        __builtin_trap();
    }
    return 0;
}
