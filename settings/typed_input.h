// What the user types into the configuration dialog: the six coordinate fields of the
// observer's place and the name of a new place, from the controls' wide text to the values
// that are checked and stored. Portable: the dialog reads its controls and calls these.
#pragma once

#include "codepage.h"

#include <string>

// Texts end at their first zero; a null text is empty.

// A typed text in a single-byte code page (1251 or 1252), character for character as the
// system converts it without best fit: false (out untouched) when a character has no byte
// there. Bytes a code page leaves undefined stand for the control character of the same
// number, as in the system's tables.
bool typed_text_in_code_page(const wchar_t* typed, CodePage page, std::string& out);

// A coordinate field's number, without a sign: the hemisphere buttons give it. An empty
// field (or one of spaces) counts as 0. Anything but one number ("nan", "12x", "-10",
// Cyrillic) gives NaN, which the range check then refuses. Both '.' and ',' are taken as
// the decimal mark.
double typed_coordinate_number(const wchar_t* typed);

enum class TypedPlace { kPlace, kLongitudeRefused, kLatitudeRefused };
// The six fields (degrees, minutes and seconds of the latitude, then of the longitude) and
// the hemisphere buttons into a place, degrees north and east. An angle off the globe
// (beyond 90 or 180 degrees, not a number, infinite, or typed with a sign) is refused, the
// longitude's first; latitude and longitude are set only for kPlace.
TypedPlace typed_place(const wchar_t* const (&fields)[6], bool north, bool east, double& latitude,
                       double& longitude);

// The name typed for a new place in the list's code page: false (name untouched) when it is
// empty or a character has no byte there.
bool typed_city_name(const wchar_t* typed, CodePage page, std::string& name);
