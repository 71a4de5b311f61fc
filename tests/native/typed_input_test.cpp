// What the configuration dialog makes of typed text: a coordinate field's number, the six
// fields and the hemisphere buttons as a place or a refusal, and a new place's name in the
// list's code page.
#include "typed_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A field takes one unsigned decimal number: ordinary spaces around it are trimmed, a comma serves
// as the decimal point and an exponent is allowed, while blank text is 0. It refuses any sign, an
// inner space, a second point, letters, a full-width digit or a trailing no-break space. 1e400
// overflows to infinity rather than being refused here, and typed_place refuses it later.
TEST(TypedCoordinate, OneUnsignedNumberOrNaN) {
    const struct {
        const wchar_t* typed;
        double value;  // NaN: refused
    } cases[] = {
        {L"55", 55.0},        {L"", 0.0},           {L"   ", 0.0},        {L" 7 ", 7.0},
        {L"1.5", 1.5},        {L"1,5", 1.5},        {L"0.25", 0.25},      {L"1e1", 10.0},
        {L"-10", NAN},        {L"+3", NAN},         {L"1-", NAN},         {L"12x", NAN},
        {L"1.2.3", NAN},      {L"1 2", NAN},        {L"nan", NAN},        {L"пять", NAN},
        {L"\uFF15", NAN},     {L"5\u00A0", NAN},    {L"1e400", INFINITY}, {L".", NAN},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const double value = typed_coordinate_number(c.typed);
        // NaN never compares equal, so refusal is checked with isnan, while accepted values must
        // match exactly.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, c.value);
    }
    // A null field reads as 0, like blank text.
    EXPECT_EQ(typed_coordinate_number(nullptr), 0.0);
}

// Each half is degrees + minutes/60 + seconds/3600, signed by its button: 55°45' is 55.75, and
// 37°37' is 37.6166…. Minutes above 59 simply add, so 90' gives 1.5°. Exactly 90 and 180 pass, but
// one second beyond is refused. When both halves fail, the longitude refusal is the one returned.
TEST(TypedPlace, FieldsAndHemispheresMakeThePlaceOrRefuseIt) {
    const struct {
        const char* what;
        const wchar_t* fields[6];
        bool north, east;
        TypedPlace result;
        double latitude, longitude;  // when result is kPlace
    } cases[] = {
        {"north east", {L"55", L"45", L"0", L"37", L"37", L"0"}, true, true, TypedPlace::kPlace, 55.75, 37.616666666666667},
        {"south west", {L"33", L"52", L"4", L"151", L"12", L"36"}, false, false, TypedPlace::kPlace, -33.867777777777778,
         -151.21},
        {"empty fields are 0", {L"", L"", L"", L"", L"", L""}, true, true, TypedPlace::kPlace, 0.0, 0.0},
        {"minutes past 59 add up", {L"0", L"90", L"0", L"0", L"0", L"0"}, true, true, TypedPlace::kPlace, 1.5, 0.0},
        {"the pole and the date line", {L"90", L"0", L"0", L"180", L"0", L"0"}, false, false, TypedPlace::kPlace, -90.0, -180.0},
        {"a second past the pole", {L"90", L"0", L"1", L"0", L"0", L"0"}, true, true, TypedPlace::kLatitudeRefused, 0, 0},
        {"a second past the date line", {L"0", L"0", L"0", L"180", L"0", L"1"}, true, false, TypedPlace::kLongitudeRefused, 0, 0},
        {"both off: the longitude is told", {L"91", L"0", L"0", L"181", L"0", L"0"}, true, true, TypedPlace::kLongitudeRefused, 0, 0},
        {"a sign in a latitude field", {L"-10", L"30", L"0", L"37", L"0", L"0"}, true, true, TypedPlace::kLatitudeRefused, 0, 0},
        {"a plus in a longitude field", {L"10", L"0", L"0", L"+37", L"0", L"0"}, true, true, TypedPlace::kLongitudeRefused, 0, 0},
        {"not a number in seconds", {L"10", L"0", L"x", L"37", L"0", L"0"}, true, true, TypedPlace::kLatitudeRefused, 0, 0},
        {"infinite minutes", {L"10", L"0", L"0", L"37", L"1e400", L"0"}, true, true, TypedPlace::kLongitudeRefused, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Outputs are seeded with 12 and 34, so a refusal that writes anything shows.
        double latitude = 12.0, longitude = 34.0;
        EXPECT_EQ(typed_place(c.fields, c.north, c.east, latitude, longitude), c.result);
        if (c.result == TypedPlace::kPlace) {
            EXPECT_DOUBLE_EQ(latitude, c.latitude);
            EXPECT_DOUBLE_EQ(longitude, c.longitude);
        } else {
            EXPECT_EQ(latitude, 12.0) << "a refused place changes nothing";
            EXPECT_EQ(longitude, 34.0);
        }
    }
}

// A name is stored only when every character has an exact byte in the given code page. No best-fit
// substitute is made, nothing outside the page such as an emoji is stored, and an empty name is
// refused. Code points at bytes a page leaves undefined become those bytes, as the system converts
// them.
TEST(TypedCityName, StoredOnlyWhereTheListsCodePageHoldsIt) {
    const struct {
        const wchar_t* typed;
        CodePage page;
        const char* bytes;  // what is stored, null when refused
    } cases[] = {
        {L"Zürich", kCp1252, "Z\xFCrich"},
        {L"Zürich", kCp1251, nullptr},
        {L"Москва", kCp1251, "\xCC\xEE\xF1\xEA\xE2\xE0"},
        {L"Москва", kCp1252, nullptr},
        {L"Āpia", kCp1252, nullptr},  // no best fit to "Apia": another name than typed
        {L"\u20AC", kCp1252, "\x80"},
        {L"\u20AC", kCp1251, "\x88"},
        {L"\u0081", kCp1252, "\x81"},  // bytes a code page leaves undefined, as the system maps them
        {L"\u0098", kCp1251, "\x98"},
        {L"\u0098", kCp1252, nullptr},  // 0x98 is a tilde there
        {L"\U0001F319", kCp1252, nullptr},
        {L"", kCp1252, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << (c.bytes ? c.bytes : "(refused)"));
        std::string name = "untouched";
        // The return says whether a name was stored, and a refusal must leave the output string as
        // it was.
        EXPECT_EQ(typed_city_name(c.typed, c.page, name), c.bytes != nullptr);
        EXPECT_EQ(name, c.bytes ? c.bytes : "untouched");
    }
}

}  // namespace
