// The configuration dialog's typed coordinates and place names.
#include "typed_input.h"

#include "ephemeris.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

bool typed_text_in_code_page(const wchar_t* typed, CodePage page, std::string& out) {
    std::string bytes;
    // A null typed string gives an empty result and true.
    for (const wchar_t* p = typed; p != nullptr && *p != 0; ++p) {
        // wchar_t is 16 bits on Windows and 32 elsewhere: beyond 0xFFFF nothing has a byte.
        const char32_t c = static_cast<char32_t>(*p);
        int byte = byte_of(c, page);
        if (byte < 0 && c >= 0x80 && c < 0xA0 && code_point_of(static_cast<unsigned char>(c), page) == 0)
            byte = static_cast<int>(c);  // the system's stand-in for an undefined byte
        // Any character the page cannot hold fails the whole text, and out is swapped in only on
        // success, so it stays as it was otherwise.
        if (byte < 0) return false;
        bytes += static_cast<char>(byte);
    }
    out.swap(bytes);
    return true;
}

double typed_coordinate_number(const wchar_t* typed) {
    std::string text;
    if (!typed_text_in_code_page(typed, kCp1252, text)) return NAN;
    // A sign anywhere is refused; typed_place takes the sign from north and east instead.
    if (text.find_first_of("+-") != std::string::npos) return NAN;
    const char mark = std::localeconv()->decimal_point[0];
    // Both '.' and ',' become the locale's decimal mark, so "12,5" and "12.5" both read as 12.5
    // whatever the locale.
    for (char& c : text)
        if (c == '.' || c == ',') c = mark;
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    // An empty or blank field counts as 0.
    if (*start == 0) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    while (*end == ' ') ++end;
    // Trailing text other than spaces, or no number at all, gives NAN.
    return end == start || *end != 0 ? NAN : value;
}

TypedPlace typed_place(const wchar_t* const (&fields)[6], bool north, bool east, double& latitude,
                       double& longitude) {
    // Degrees plus minutes/60 plus seconds/3600 from three consecutive fields: 55, 8, 0 gives
    // about 55.1333.
    auto angle = [&fields](int degrees) {
        return typed_coordinate_number(fields[degrees]) +
               typed_coordinate_number(fields[degrees + 1]) * 0.016666666666666666 +
               typed_coordinate_number(fields[degrees + 2]) * 0.0002777777777777778;
    };
    const double typed_latitude = north ? angle(0) : -angle(0);
    const double typed_longitude = east ? angle(3) : -angle(3);
    // Longitude is checked first, so when both are out of range kLongitudeRefused wins; latitude
    // and longitude change only on kPlace.
    if (!longitude_in_range(typed_longitude)) return TypedPlace::kLongitudeRefused;
    if (!latitude_in_range(typed_latitude)) return TypedPlace::kLatitudeRefused;
    latitude = typed_latitude;
    longitude = typed_longitude;
    return TypedPlace::kPlace;
}

bool typed_city_name(const wchar_t* typed, CodePage page, std::string& name) {
    std::string converted;
    // An empty converted name is refused like an unconvertible one, and name stays unchanged.
    if (!typed_text_in_code_page(typed, page, converted) || converted.empty()) return false;
    name.swap(converted);
    return true;
}
