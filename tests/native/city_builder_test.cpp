// The city database builder on a small GeoNames extract.
#include "builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// id, name, ascii name, alternate names, latitude, longitude, class, code, country, cc2,
// admin1..4, population, elevation, dem, time zone, modified.
const char* kGeoNames =
    "524901\tMoscow\tMoscow\tMoskva,Москва\t55.75222\t37.61556\tP\tPPLC\tRU\t\t48\t\t\t\t10381222\t\t144\t"
    "Europe/Moscow\t2022-12-10\n"
    "1275004\tKolkata\tKolkata\t\t22.56263\t88.36304\tP\tPPLA\tIN\t\t28\t\t\t\t4631392\t\t11\t"
    "Asia/Kolkata\t2020-06-10\n"
    "3448439\tSão Paulo\tSao Paulo\t\t-23.5475\t-46.63611\tP\tPPLA\tBR\t\t27\t\t\t\t10021295\t\t769\t"
    "America/Sao_Paulo\t2023-01-01\n"
    "9999999\tNowhere\tNowhere\t\t95.0\t0.0\tP\tPPL\tXX\t\t\t\t\t\t1\t\t0\tEurope/London\t2023-01-01\n"
    "8888888\tLost\tLost\t\t10.0\t10.0\tP\tPPL\tXX\t\t\t\t\t\t1\t\t0\tMars/Olympus\t2023-01-01\n";

// Built carries one run of the builder: whether every stage succeeded, the message of the stage
// that failed, and the city file bytes, which only mean something when ok is true.
struct Built {
    bool ok;
    std::string error;
    std::vector<unsigned char> bytes;
};

// The three stages run in order: the place list, then the GeoNames extract, then the city file.
// Because && short-circuits, the first stage that fails stops the rest, and its message stays in
// b.error.
Built build(const std::string& list, CodePage page) {
    Built b{false, "", {}};
    std::vector<ListEntry> entries;
    std::map<long, GeoPlace> places;
    b.ok = parse_place_list(list, entries, b.error) && parse_geonames(kGeoNames, entries, places, b.error) &&
           build_city_file(entries, places, page, b.bytes, b.error);
    return b;
}

TEST(CityBuilder, BuildsRecordsInListOrderFromGeoNames) {
    const Built b = build("# a comment\n\n3448439\tSão Paulo\tBR\r\n524901\tМосква\n", kCp1252);
    ASSERT_FALSE(b.ok);  // Москва is not in code page 1252
    EXPECT_NE(b.error.find("line 4"), std::string::npos) << b.error;

    const Built en = build("# a comment\n\n3448439\tSão Paulo\tBR\r\n1275004\tKolkata\n", kCp1252);
    ASSERT_TRUE(en.ok) << en.error;
    // This one table is refilled by each parse_city_bytes call below.
    static CityTable table;
    ASSERT_EQ(parse_city_bytes(en.bytes.data(), en.bytes.size(), table), kCityOk);
    ASSERT_EQ(table.nCities, 2);
    // Records keep the order of the list, not of the extract, and names are stored in the chosen
    // code page: the UTF-8 ã of São Paulo becomes the single byte 0xE3.
    EXPECT_EQ(table.asName[0], "S\xE3o Paulo");
    EXPECT_EQ(table.aiZone[0], -3);
    EXPECT_FLOAT_EQ(table.afLatitude[0], -23.5475f);
    EXPECT_EQ(table.asName[1], "Kolkata");
    // Kolkata's +5:30 is 5.5 hours, which rounds half up to 6.
    EXPECT_EQ(table.aiZone[1], 6);  // +5:30, half up

    // With code page 1251 the same Cyrillic name that failed above is accepted, and so is a third
    // field after the name.
    const Built ru = build("524901\tМосква\tRU, Moscow\n", kCp1251);
    ASSERT_TRUE(ru.ok) << ru.error;
    ASSERT_EQ(parse_city_bytes(ru.bytes.data(), ru.bytes.size(), table), kCityOk);
    // These six bytes are Москва in code page 1251, as the conversion back to UTF-8 below
    // confirms.
    EXPECT_EQ(table.asName[0], "\xCC\xEE\xF1\xEA\xE2\xE0");
    EXPECT_EQ(table.aiZone[0], 3);
    EXPECT_EQ(codepage_to_utf8(table.asName[0], kCp1251), "Москва");
}

TEST(CityBuilder, RefusesWhatTheSaverCouldNotShow) {
    const struct {
        const char* list;
        const char* error;
    } cases[] = {
        {"524901 Moscow\n", "line 1"},
        {"x524901\tMoscow\n", "line 1"},
        {"524901\t\n", "line 1"},
        {"524901\t Moscow\n", "line 1"},
        {"524901\tMoscow\n1234\tNowhere\n", "no place 1234"},
        {"524901\tMoscow\n1275004\tMOSCOW\n", "twice"},
        {"524901\tŁódź\n", "code page"},
        {"524901\tA name that is longer than thirty-six bytes\n", "longer"},
        {"9999999\tNowhere\n", "out of range"},
        {"8888888\tLost\n", "time zone"},
    };
    // Every case must fail, and its message must contain the expected words. The cases cover a
    // space instead of a tab, an id that is not a number, an empty or space-led name, an id the
    // extract lacks, a second name equal but for case, a letter outside the code page, a name over
    // 36 bytes, latitude 95, and an unknown time zone.
    for (const auto& c : cases) {
        const Built b = build(c.list, kCp1252);
        EXPECT_FALSE(b.ok) << c.list;
        EXPECT_NE(b.error.find(c.error), std::string::npos) << c.list << " -> " << b.error;
    }
}

// These are standard hours, without daylight saving, and half-hour offsets round half up. St Johns
// at -3:30 gives -3, Adelaide at +9:30 gives 10, and Kathmandu at +5:45 gives 6.
TEST(CityBuilder, StandardZones) {
    const struct {
        const char* zone;
        int hours;
    } cases[] = {{"Europe/Moscow", 3},     {"Asia/Kolkata", 6},    {"America/St_Johns", -3},
                 {"Europe/Dublin", 0},     {"Australia/Adelaide", 10}, {"Asia/Kathmandu", 6},
                 {"America/New_York", -5}, {"Pacific/Auckland", 12}, {"UTC", 0}};
    for (const auto& c : cases) {
        // The value 99 matches no case, so a call that returned true without writing hours would
        // fail.
        int hours = 99;
        ASSERT_TRUE(standard_zone_hours_of(c.zone, hours)) << c.zone;
        EXPECT_EQ(hours, c.hours) << c.zone;
    }
    int hours = 0;
    // An unknown zone, a path-like name that climbs with "..", and an empty name are all refused.
    EXPECT_FALSE(standard_zone_hours_of("Mars/Olympus", hours));
    EXPECT_FALSE(standard_zone_hours_of("../etc/passwd", hours));
    EXPECT_FALSE(standard_zone_hours_of("", hours));
}

}  // namespace
