// The city database format: loading damaged files, adding and deleting places, the
// default city of a zone, angles and the message texts that carry a place's name.
#include "city_file.h"
#include "city_messages.h"
#include "settings_store.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<unsigned char>;

// Place gives one record's fields as the tests supply them; the zone is 16 bits, like the zone
// field of the file.
struct Place {
    const char* name;
    float latitude;
    float longitude;
    std::int16_t zone;
};

// The function reserves two count bytes, appends each record with put_city_record, then writes the
// count low byte first. A count of -1 writes the real number of records. Any other count is kept
// as given, so a test can make the count disagree with the records.
Bytes city_file(std::initializer_list<Place> places, int count = -1) {
    Bytes out = {0, 0};
    for (const Place& p : places) put_city_record(out, p.zone, p.latitude, p.longitude, p.name);
    const auto n = static_cast<std::uint16_t>(count < 0 ? static_cast<int>(places.size()) : count);
    out[0] = static_cast<unsigned char>(n & 0xFF);
    out[1] = static_cast<unsigned char>(n >> 8);
    return out;
}

// Counts are stored as 16 bits: -1 becomes 0xFF 0xFF and -32768 becomes 0x00 0x80. A loader
// reading the field as signed sees them as negative.
Bytes with_count(Bytes b, int count) {
    const auto n = static_cast<std::uint16_t>(count);
    b[0] = static_cast<unsigned char>(n & 0xFF);
    b[1] = static_cast<unsigned char>(n >> 8);
    return b;
}

// Removing bytes from the end cuts into the last record; drop must not exceed the size.
Bytes cut(Bytes b, std::size_t drop) {
    b.resize(b.size() - drop);
    return b;
}

Bytes append(Bytes b, const Bytes& tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// A table is large; the tests share one.
CityTable& table() {
    static CityTable t;
    return t;
}

// The test's name is appended, so tests that use the same prefix never share a file.
std::string temp_path(const char* name) {
    return ::testing::TempDir() + "corvelle_" + name + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// This is true when the path can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Tests use this to occupy the path where a rewrite puts its temporary file, so that writing there
// fails.
bool make_folder(const std::string& path) {
#if defined(_WIN32)
    return _mkdir(path.c_str()) == 0;
#else
    return mkdir(path.c_str(), 0700) == 0;
#endif
}

void remove_folder(const std::string& path) {
#if defined(_WIN32)
    _rmdir(path.c_str());
#else
    rmdir(path.c_str());
#endif
}

// Paris, Lima and Oslo serve as the clean three-record file of most tests. Paris's record starts
// at offset 2 and is 14 + 6 bytes long.
const Bytes kThree = city_file({{"Paris", 48.85f, 2.35f, 1}, {"Lima", -12.04f, -77.03f, -5}, {"Oslo", 59.91f, 10.75f, 1}});

// ---------------------------------------------------------------- format and loading

TEST(CityFile, RecordLayoutIsLittleEndianWithoutPadding) {
    const Bytes b = city_file({{"Ab", 1.0f, -2.0f, -5}});
    // After the two count bytes, each record holds a 16-bit zone, then latitude, longitude and a
    // reserved field as 4-byte floats, then the name and its zero, all little-endian with no
    // padding.
    const Bytes expected = {1, 0,                    // count
                            0xFB, 0xFF,              // zone -5
                            0x00, 0x00, 0x80, 0x3F,  // 1.0f
                            0x00, 0x00, 0x00, 0xC0,  // -2.0f
                            0x00, 0x00, 0x00, 0x00,  // reserved
                            'A',  'b',  0};
    EXPECT_EQ(b, expected);
    ASSERT_EQ(parse_city_bytes(b.data(), b.size(), table()), kCityOk);
    EXPECT_EQ(table().nCities, 1);
    EXPECT_EQ(table().aiZone[0], -5);
    EXPECT_EQ(table().afLatitude[0], 1.0f);
    EXPECT_EQ(table().afLongitude[0], -2.0f);
    EXPECT_EQ(table().asName[0], "Ab");
    // The slot after the last record holds an empty name, so the loader clears the slots it does
    // not fill.
    EXPECT_EQ(table().asName[1], "");
}

TEST(CityFile, DamagedFilesLoadTheWholeRecordsBeforeTheDamage) {
    // The count claims a fourth record, but the fourth record's name has no terminating zero. In
    // long_name, 14 zero header bytes are followed by 600 'x' bytes with no zero.
    const Bytes nameless = append(with_count(kThree, 4), Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 'o'});
    const Bytes long_name = append(with_count(kThree, 4), append(Bytes(14, 0), Bytes(600, 'x')));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Bytes bytes;
        CityFileResult result;
        std::vector<std::string> names;
    } cases[] = {
        {"clean", kThree, kCityOk, {"Paris", "Lima", "Oslo"}},
        {"empty file", {}, kCityDamaged, {}},
        {"half a count", {3}, kCityDamaged, {}},
        {"no places", {0, 0}, kCityOk, {}},
        {"negative count", with_count(kThree, -1), kCityDamaged, {}},
        {"most negative count", with_count(kThree, -32768), kCityDamaged, {}},
        {"count lies high", with_count(kThree, 9), kCityDamaged, {"Paris", "Lima", "Oslo"}},
        {"count lies low", with_count(kThree, 2), kCityDamaged, {"Paris", "Lima"}},
        {"record cut in its numbers", cut(kThree, 10), kCityDamaged, {"Paris", "Lima"}},
        {"name cut before its zero", cut(kThree, 1), kCityDamaged, {"Paris", "Lima"}},
        {"name without a zero", nameless, kCityDamaged, {"Paris", "Lima", "Oslo"}},
        {"name over 512 bytes", long_name, kCityDamaged, {"Paris", "Lima", "Oslo"}},
        {"trailing bytes", append(kThree, {1, 2, 3}), kCityDamaged, {"Paris", "Lima", "Oslo"}},
        {"latitude not a number", city_file({{"A", nan, 1, 0}, {"B", 1, 1, 0}}), kCityOk, {"B"}},
        {"longitude infinite", city_file({{"A", 1, inf, 0}, {"B", 1, 1, 0}}), kCityOk, {"B"}},
        {"latitude out of range", city_file({{"A", 90.5f, 1, 0}, {"B", -90, 180, 0}}), kCityOk, {"B"}},
        {"longitude out of range", city_file({{"A", 1, -180.5f, 0}, {"B", 90, -180, 0}}), kCityOk, {"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is set to 77 beforehand, so each case proves that parsing sets the count
        // itself, even on a damaged file.
        table().nCities = 77;
        // A damaged file still yields every whole, valid record before the damage. Cutting 10
        // bytes removes "Oslo" with its zero (5 bytes) and 5 bytes of Oslo's numbers, so only
        // Paris and Lima remain. Records with non-finite or out-of-range coordinates are skipped,
        // but the file counts as sound, and -90/180 and 90/-180 are accepted as bounds.
        EXPECT_EQ(parse_city_bytes(c.bytes.data(), c.bytes.size(), table()), c.result);
        ASSERT_EQ(table().nCities, static_cast<int>(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(table().asName[i], c.names[i]);
        EXPECT_EQ(table().asName[c.names.size()], "");
    }
}

TEST(CityFile, LongestNameIsReadBack) {
    // A name of kCityNameLimit - 1 bytes is the longest that reads back whole.
    const std::string name(kCityNameLimit - 1, 'n');
    const Bytes b = city_file({{name.c_str(), 1, 1, 0}});
    ASSERT_EQ(parse_city_bytes(b.data(), b.size(), table()), kCityOk);
    EXPECT_EQ(table().asName[0], name);
}

TEST(CityFile, NeverMoreThanTheCapacity) {
    Bytes b = {0, 0};
    // Fifty records more than the capacity are written, and the count claims them all.
    for (int i = 0; i < kCityCapacity + 50; ++i) put_city_record(b, 0, 1, 1, ("P" + std::to_string(i)).c_str());
    b = with_count(b, kCityCapacity + 50);
    EXPECT_EQ(parse_city_bytes(b.data(), b.size(), table()), kCityDamaged);
    EXPECT_EQ(table().nCities, kCityCapacity);
    // Loading stops at the capacity and reports damage. The last slot holds P1349, the record at
    // index kCityCapacity - 1 in file order.
    EXPECT_EQ(table().asName[kCityCapacity - 1], "P1349");
}

// An empty path, a null path and an absent file each give their own result. Each leaves the table
// empty, even after the earlier load filled it.
TEST(CityFile, LoadingMissingFilesAndPathsGivesAnEmptyList) {
    const std::string path = temp_path("load");
    write_bytes(path, kThree);
    EXPECT_EQ(load_city_file(path.c_str(), table()), kCityOk);
    EXPECT_EQ(table().nCities, 3);
    EXPECT_EQ(load_city_file("", table()), kCityEmptyPath);
    EXPECT_EQ(table().nCities, 0);
    EXPECT_EQ(table().asName[0], "");
    EXPECT_EQ(load_city_file(nullptr, table()), kCityEmptyPath);
    EXPECT_EQ(load_city_file((path + ".absent").c_str(), table()), kCityNoFile);
    EXPECT_EQ(table().nCities, 0);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- adding

TEST(CityAdd, AppendsOneRecordAndRaisesTheCount) {
    Bytes b = kThree;
    // The new record is appended with zone 0, its coordinates narrowed to float, and the count
    // rises by one.
    ASSERT_EQ(city_bytes_with_place(b, "Quito", -0.22, -78.5), kCityOk);
    const Bytes expected = with_count(append(kThree, [] {
                                          Bytes r;
                                          put_city_record(r, 0, -0.22f, -78.5f, "Quito");
                                          return r;
                                      }()),
                                      4);
    EXPECT_EQ(b, expected);
    Bytes fresh;
    // An empty byte vector is treated as a list with no places, so it gains a count and one
    // record.
    ASSERT_EQ(city_bytes_with_place(fresh, "Quito", -0.22, -78.5), kCityOk);
    EXPECT_EQ(fresh, city_file({{"Quito", -0.22f, -78.5f, 0}}));
}

TEST(CityAdd, RefusalsLeaveTheBytesAlone) {
    // This file holds exactly kCityCapacity one-letter records.
    Bytes full = {0, 0};
    for (int i = 0; i < kCityCapacity; ++i) put_city_record(full, 0, 1, 1, "x");
    full = with_count(full, kCityCapacity);
    const std::string too_long(kCityNameLimit, 'n');
    const struct {
        const char* what;
        Bytes bytes;
        const char* name;
        double latitude, longitude;
        CityFileResult result;
    } cases[] = {
        {"full list", full, "New", 1, 1, kCityListFull},
        {"count says less than the records", with_count(full, 10), "New", 1, 1, kCityDamaged},
        {"negative count", with_count(kThree, -2), "New", 1, 1, kCityDamaged},
        {"cut file", cut(kThree, 3), "New", 1, 1, kCityDamaged},
        {"empty name", kThree, "", 1, 1, kCityBadName},
        {"no name", kThree, nullptr, 1, 1, kCityBadName},
        {"name the loader cannot read back", kThree, too_long.c_str(), 1, 1, kCityBadName},
        {"latitude 91", kThree, "New", 91, 1, kCityBadPlace},
        {"longitude -181", kThree, "New", 1, -181, kCityBadPlace},
        {"latitude not a number", kThree, "New", std::nan(""), 1, kCityBadPlace},
    };
    // Every refusal must return its reason and leave the bytes exactly as they were. The cases
    // include a name of kCityNameLimit bytes, one longer than the loader reads back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = c.bytes;
        EXPECT_EQ(city_bytes_with_place(b, c.name, c.latitude, c.longitude), c.result);
        EXPECT_EQ(b, c.bytes);
    }
}

TEST(CityAdd, CreatesAMissingFileAndKeepsTheOldOneWhenWritingFails) {
    const std::string path = temp_path("add");
    std::remove(path.c_str());
    // A missing file is created. Each write goes through path + kCityTempSuffix, which must not
    // remain afterwards.
    ASSERT_EQ(add_city_to_file(path.c_str(), "Quito", -0.22, -78.5), kCityOk);
    EXPECT_EQ(read_bytes(path), city_file({{"Quito", -0.22f, -78.5f, 0}}));
    ASSERT_EQ(add_city_to_file(path.c_str(), "Lima", -12.04, -77.03), kCityOk);
    ASSERT_EQ(load_city_file(path.c_str(), table()), kCityOk);
    EXPECT_EQ(table().nCities, 2);
    EXPECT_FALSE(exists(path + kCityTempSuffix));

    // The new contents cannot be written beside the file: the old list stands.
    const Bytes before = read_bytes(path);
    // With a folder at the temporary path, the new contents cannot be written. Both adding and
    // deleting then report kCityWriteFailed, and the file keeps its old bytes.
    ASSERT_TRUE(make_folder(path + kCityTempSuffix));  // where the new contents would go
    EXPECT_EQ(add_city_to_file(path.c_str(), "Oslo", 59.9, 10.7), kCityWriteFailed);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(delete_city_from_file(path.c_str(), "Lima", kCp1252), kCityWriteFailed);
    EXPECT_EQ(read_bytes(path), before);
    remove_folder(path + kCityTempSuffix);
    std::remove(path.c_str());

    EXPECT_EQ(add_city_to_file("", "Oslo", 1, 1), kCityEmptyPath);
}

TEST(CityFile, ADamagedFileIsWrittenAnewFromThePlacesThatLoaded) {
    const std::string path = temp_path("rewrite");
    // Paris keeps its zone and a reserved field the saver never wrote; the count lies.
    Bytes damaged = with_count(kThree, 5);
    // Offset 12 is 2 count bytes plus Paris's zone (2) and its two coordinates (8), so it falls
    // inside Paris's reserved field.
    damaged[2 + 10] = 0x40;  // a byte of Paris' reserved field
    write_bytes(path, damaged);
    ASSERT_EQ(load_city_file(path.c_str(), table()), kCityDamaged);
    const float reserved = table().afReserved[0];

    // The rewrite stores exactly the three records that loaded, with a true count, and keeps the
    // reserved field as loaded.
    ASSERT_EQ(write_city_table(path.c_str(), table()), kCityOk);
    Bytes expected = kThree;
    expected[2 + 10] = 0x40;
    EXPECT_EQ(read_bytes(path), expected);
    ASSERT_EQ(load_city_file(path.c_str(), table()), kCityOk);
    EXPECT_EQ(table().nCities, 3);
    EXPECT_EQ(table().afReserved[0], reserved);
    EXPECT_FALSE(exists(path + kCityTempSuffix));

    // A rewrite that cannot be written leaves the old file.
    ASSERT_TRUE(make_folder(path + kCityTempSuffix));
    // Even writing an empty table fails while the temporary path is occupied, and the old file
    // stays as it was.
    clear_city_table(table());
    EXPECT_EQ(write_city_table(path.c_str(), table()), kCityWriteFailed);
    EXPECT_EQ(read_bytes(path), expected);
    remove_folder(path + kCityTempSuffix);
    std::remove(path.c_str());
    EXPECT_EQ(write_city_table("", table()), kCityEmptyPath);
}

// ---------------------------------------------------------------- a rewrite cut off

// What a rewrite killed half-way leaves: the old list whole, half the new one beside it.
TEST(CityKilledWrite, TheHalfWrittenListIsNeitherShownNorKept) {
    const std::string path = temp_path("leftover");
    const std::string part = path + kCityTempSuffix;
    const Bytes four = city_file({{"Paris", 48.85f, 2.35f, 1}, {"Lima", -12.04f, -77.03f, -5},
                                  {"Oslo", 59.91f, 10.75f, 1}, {"Quito", -0.22f, -78.5f, 0}});
    const Bytes half(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(four.size() / 2));
    write_bytes(path, kThree);
    // This stands for a rewrite cut off after half its bytes: the old file is whole, and half of
    // the new one lies at the temporary path.
    write_bytes(part, half);
    ASSERT_EQ(load_city_file(path.c_str(), table()), kCityOk);
    EXPECT_EQ(table().nCities, 3);
    // Loading shows the old list and removes the leftover.
    EXPECT_FALSE(exists(part));

    // Written again over what was left: the new list, whole.
    write_bytes(part, half);
    // A later add writes its new contents over the leftover half file and replaces the list with
    // the four-record list.
    ASSERT_EQ(add_city_to_file(path.c_str(), "Quito", -0.22, -78.5), kCityOk);
    EXPECT_EQ(read_bytes(path), four);
    EXPECT_FALSE(exists(part));
    std::remove(path.c_str());
}

#if !defined(_WIN32)
// Rewrites killed at moments spread over their length, as a crash would: the list loads
// whole every time, as the old one or the new, and what a kill left beside it goes.
TEST(CityKilledWrite, AKilledRewriteLeavesTheOldListOrTheNew) {
    // The two lists differ in count, kCityCapacity against 1000, and in names of 300 'a' or 'b'
    // bytes plus a number. This keeps each rewrite long and tells the lists apart.
    static CityTable lists[2];
    for (int l = 0; l < 2; ++l) {
        clear_city_table(lists[l]);
        // Large lists: most kills land inside a write.
        for (int i = 0; i < (l == 0 ? kCityCapacity : 1000); ++i)
            append_city(lists[l], (std::string(300, l == 0 ? 'a' : 'b') + std::to_string(i)).c_str(), 1, 1);
    }
    const std::string path = temp_path("killed");
    const std::string part = path + kCityTempSuffix;
    ASSERT_EQ(write_city_table(path.c_str(), lists[0]), kCityOk);
    int leftovers = 0;
    for (int round = 0; round < 20; ++round) {
        // The child rewrites the file forever, alternating between the lists. The parent kills it
        // after a delay that varies from round to round.
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
            for (int i = 1;; ++i) write_city_table(path.c_str(), lists[i % 2]);
        // The % binds before the +, so the delay is 1000 + (round * 7919 mod 30000) microseconds;
        // round 3 gives 1000 + 23757 = 24757.
        usleep(static_cast<useconds_t>(1000 + round * 7919 % 30000));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        // The leftover is counted before loading, because loading removes it.
        leftovers += exists(part) ? 1 : 0;

        ASSERT_EQ(load_city_file(path.c_str(), table()), kCityOk) << "round " << round;
        // The loaded count picks the expected list, and every name must then match that list in
        // order.
        const CityTable& shown = table().nCities == lists[0].nCities ? lists[0] : lists[1];
        ASSERT_EQ(table().nCities, shown.nCities);
        for (int i = 0; i < shown.nCities; ++i) ASSERT_EQ(table().asName[i], shown.asName[i]) << i;
        EXPECT_FALSE(exists(part));
    }
    std::printf("%d of 20 kills left a half-written list beside the whole one\n", leftovers);
    // If no kill ever left a temporary file, no kill interrupted a write, and the rounds proved
    // nothing.
    EXPECT_GT(leftovers, 0) << "no kill landed inside a write";
    std::remove(path.c_str());
}
#endif

// ---------------------------------------------------------------- deleting

TEST(CityDelete, RemovesTheFirstMatchAndKeepsTheOthersByteForByte) {
    const Bytes paris = city_file({{"Paris", 48.85f, 2.35f, 1}});
    const Bytes lima = city_file({{"Lima", -12.04f, -77.03f, -5}});
    const Bytes oslo = city_file({{"Oslo", 59.91f, 10.75f, 1}});
    // This strips the two count bytes from a one-record file, leaving that record's bytes.
    auto body = [](const Bytes& one) { return Bytes(one.begin() + 2, one.end()); };
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"PARIS", with_count(append(append({0, 0}, body(lima)), body(oslo)), 2)},
        {"lima", with_count(append(append({0, 0}, body(paris)), body(oslo)), 2)},
        {"Oslo", with_count(append(append({0, 0}, body(paris)), body(lima)), 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = kThree;
        // The first record whose name equals the given one, case aside, is removed. The records
        // after it move up unchanged, and the count drops by one.
        ASSERT_EQ(city_bytes_without_place(b, c.name, kCp1252), kCityOk);
        EXPECT_EQ(b, c.expected);
    }
    Bytes b = kThree;
    EXPECT_EQ(city_bytes_without_place(b, "Rome", kCp1252), kCityNotFound);
    // Names must match in full: the prefix "Pari" does not match Paris, and a miss leaves the
    // bytes unchanged.
    EXPECT_EQ(city_bytes_without_place(b, "Pari", kCp1252), kCityNotFound);
    EXPECT_EQ(b, kThree);
}

// Upper and lower case are paired by each page's own letters. 0xD7 and 0xF7 are 0x20 apart like
// the letter pairs, but they are not letters, so they must not match.
TEST(CityDelete, NamesMatchWithoutRegardToCaseInTheirCodePage) {
    const struct {
        const char* stored;
        const char* typed;
        CodePage page;
        bool same;
    } cases[] = {
        {"S\xE3o Paulo", "S\xC3O PAULO", kCp1252, true},      // São Paulo
        {"\x8A" "ibenik", "\x9A" "IBENIK", kCp1252, true},      // Šibenik
        {"Z\xFCrich", "Z\xDCRICH", kCp1252, true},              // Zürich
        {"\xCC\xEE\xF1\xEA\xE2\xE0", "\xEC\xCE\xD1\xCA\xC2\xC0", kCp1251, true},  // Москва
        {"\xA8\xEB\xEA\xE8", "\xB8\xCB\xCA\xC8", kCp1251, true},                  // Ёлки
        {"\xCC\xEE\xF1\xEA\xE2\xE0", "\xEC\xCE\xD1\xCA\xC2", kCp1251, false},
        {"a\xD7", "A\xF7", kCp1252, false},  // × and ÷ are no pair
        {"Lima", "Lime", kCp1252, false},
    };
    for (const auto& c : cases) EXPECT_EQ(city_names_equal(c.stored, c.typed, c.page), c.same) << c.typed;
}

TEST(CityDelete, OnlyPlacesTheListShowsAndOnlyCleanFiles) {
    // A record loading skips is not what the user picked from the list.
    Bytes b = city_file({{"Lima", 99.0f, 1, 0}, {"Lima", -12.04f, -77.03f, -5}});
    ASSERT_EQ(city_bytes_without_place(b, "Lima", kCp1252), kCityOk);
    EXPECT_EQ(b, city_file({{"Lima", 99.0f, 1, 0}}));

    // A count that lies, a cut file, trailing bytes and a negative count are each refused, and the
    // bytes are left untouched.
    for (const Bytes& damaged : {with_count(kThree, 4), cut(kThree, 2), append(kThree, {7}), with_count(kThree, -3)}) {
        Bytes d = damaged;
        EXPECT_EQ(city_bytes_without_place(d, "Paris", kCp1252), kCityDamaged);
        EXPECT_EQ(d, damaged);
    }
}

TEST(CityDelete, OnFile) {
    const std::string path = temp_path("delete");
    write_bytes(path, kThree);
    EXPECT_EQ(delete_city_from_file(path.c_str(), "Rome", kCp1252), kCityNotFound);
    EXPECT_EQ(read_bytes(path), kThree);
    ASSERT_EQ(delete_city_from_file(path.c_str(), "lima", kCp1252), kCityOk);
    ASSERT_EQ(load_city_file(path.c_str(), table()), kCityOk);
    ASSERT_EQ(table().nCities, 2);
    EXPECT_EQ(table().asName[1], "Oslo");
    EXPECT_FALSE(exists(path + kCityTempSuffix));
    std::remove(path.c_str());
    // Once the file is removed, a delete reports kCityNoFile.
    EXPECT_EQ(delete_city_from_file(path.c_str(), "Oslo", kCp1252), kCityNoFile);
}

TEST(CityDelete, NeighbourToSelectAfterwards) {
    const struct {
        int position, remaining, selected;
    } cases[] = {{0, 5, 0}, {3, 5, 2}, {5, 5, 4}, {9, 5, 4}, {0, 0, -1}, {2, 0, -1}, {-1, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(position_after_delete(c.position, c.remaining), c.selected) << c.position << " of " << c.remaining;
}

TEST(CityTable, AppendStopsAtTheCapacity) {
    clear_city_table(table());
    // Each append succeeds until the table holds kCityCapacity records. The next append is refused
    // and leaves the count as it was.
    for (int i = 0; i < kCityCapacity; ++i) ASSERT_TRUE(append_city(table(), "x", 1, 2));
    EXPECT_FALSE(append_city(table(), "y", 1, 2));
    EXPECT_EQ(table().nCities, kCityCapacity);
    clear_city_table(table());
    EXPECT_EQ(table().asName[0], "");
}

// ---------------------------------------------------------------- angles and zones

TEST(SplitDms, DegreesMinutesSecondsRoundedHalfUp) {
    // The sign is dropped and the angle is rounded half up to whole seconds, with the carry passed
    // up: 59.99999 becomes 60°0'0". A fraction of 29.5 seconds gives 30, and 29.4 gives 29. NaN,
    // infinity and 1e300 give all zeros.
    const struct {
        double value;
        Dms dms;
    } cases[] = {
        {59.99999, {60, 0, 0}},          {55.13333333333333, {55, 8, 0}}, {60.13333333333333, {60, 8, 0}},
        {-37.5, {37, 30, 0}},            {0.0, {0, 0, 0}},                {10.0 + 29.5 / 3600, {10, 0, 30}},
        {10.0 + 29.4 / 3600, {10, 0, 29}}, {179.999999, {180, 0, 0}},     {-0.0001, {0, 0, 0}},
        {NAN, {0, 0, 0}},                {INFINITY, {0, 0, 0}},           {1e300, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Dms d = split_dms(c.value);
        EXPECT_EQ(d.degrees, c.dms.degrees) << c.value;
        EXPECT_EQ(d.minutes, c.dms.minutes) << c.value;
        EXPECT_EQ(d.seconds, c.dms.seconds) << c.value;
    }
}

TEST(Zones, HoursRoundHalfUp) {
    const struct {
        long seconds_west;
        int hours;
    } cases[] = {{-7200, 2}, {3600, -1}, {0, 0}, {-19800, 6}, {12600, -3}, {-20700, 6},
                 {34200, -9}, {-45900, 13}, {18000, -5}, {-3599, 1}};
    for (const auto& c : cases) EXPECT_EQ(zone_hours_from_seconds_west(c.seconds_west), c.hours) << c.seconds_west;
    EXPECT_EQ(round_hours_half_up(NAN), 0);
    // NaN gives 0, and a huge value is held at 1000000.
    EXPECT_EQ(round_hours_half_up(1e300), 1000000);
}

TEST(Zones, SceneLongitudeFromTheBias) {
    const struct {
        long bias;
        double longitude;
    } cases[] = {{-120, 30}, {300, -75}, {-330, 90}, {210, -45}, {-840, 180}, {720, -180}, {0, 0}, {-765, 180}};
    for (const auto& c : cases) EXPECT_EQ(longitude_from_bias(c.bias), c.longitude) << c.bias;
}

TEST(Zones, DefaultCityOfEachZone) {
    const struct {
        int hours;
        const char* english;
        const char* russian;  // UTF-8
    } cases[] = {
        {-13, "", ""},          {-12, "", ""},       {-10, "Honolulu", "Гонолулу"},
        {-9, "Barrow (s)", "Барроу"}, {-8, "Los Angeles Ap (s)", "Лос Анжелес"}, {-7, "Williston", ""},
        {-6, "Chicago Co", "Чикаго"}, {-1, "", ""},  {0, "London", "Лондон"},
        {2, "Athens", "Киев"},  {7, "Bangkok", "Красноярск"}, {12, "Auckland", "Оклэнд"},
        {13, "", ""},
    };
    // Zones without a default city, and zones beyond ±12, give an empty name. Each block has its
    // own set of zones.
    for (const auto& c : cases) {
        EXPECT_STREQ(default_city_name(c.hours, kEnglishBlock), c.english) << c.hours;
        char russian[64];
        // The UTF-8 Russian names are converted to code page 1251 before comparing, and an empty
        // name converts to an empty string.
        ASSERT_GE(utf8_to_codepage(c.russian, russian, sizeof russian, kCp1251), 0);
        EXPECT_STREQ(default_city_name(c.hours, kRussianBlock), russian) << c.hours;
    }
}

TEST(Settings, ShapesAndLanguageCodes) {
    const struct {
        const char* name;
        std::size_t size;
        bool path;
    } values[] = {{"Language", 4, false},  {"ShowStar", 1, false},  {"ShowText", 1, false},
                  {"PlaceOther", 1, false}, {"Latitude", 8, false}, {"Longitude", 8, false},
                  {"CityCurrent_en", 4, false}, {"CityCurrent_ru", 4, false},
                  {"places00", kSettingPathSize, true}, {"places01", kSettingPathSize, true},
                  {"textures00", kSettingPathSize, true}, {"textures01", kSettingPathSize, true}};
    // The assertion makes the table list every setting of the store, so a setting added to the
    // store without a row here fails to compile.
    static_assert(sizeof values / sizeof values[0] == kSettingCount, "every value of the store");
    for (const auto& v : values) {
        Setting setting;
        ASSERT_TRUE(setting_named(v.name, setting)) << v.name;
        const SettingShape& shape = setting_shape(setting);
        EXPECT_STREQ(shape.szName, v.name);
        EXPECT_EQ(shape.size, v.size) << v.name;
        EXPECT_EQ(shape.type == SettingType::kPath, v.path) << v.name;
    }
    Setting setting;
    // Names match exactly and with case: "language" is refused, and so are an empty name and a
    // null pointer.
    for (const char* stranger : {"Other", "language", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(setting_named(stranger, setting)) << (stranger ? stranger : "null");
    // Language 0 selects English and 1 selects Russian. Any other value keeps the current block.
    EXPECT_EQ(text_block_for_language(0, kRussianBlock), kEnglishBlock);
    EXPECT_EQ(text_block_for_language(1, kEnglishBlock), kRussianBlock);
    EXPECT_EQ(text_block_for_language(2, kRussianBlock), kRussianBlock);
    EXPECT_EQ(text_block_for_language(-1, kEnglishBlock), kEnglishBlock);
}

// ---------------------------------------------------------------- message texts

class CityMessages : public ::testing::Test {
protected:
    // The global text_block is saved and set to English, and TearDown restores it, so a test that
    // switches language does not affect the next test.
    void SetUp() override {
        init_texts();
        saved_ = text_block;
        text_block = kEnglishBlock;
    }
    void TearDown() override { text_block = saved_; }
    int saved_ = 0;
};

TEST_F(CityMessages, ConfirmationOfANewPlace) {
    char out[kCityMessageSize];
    // Angles appear as degrees, minutes and seconds through split_dms, with 0xB0 as the degree
    // sign. 55.1333 becomes 55°8'0" N.
    format_add_confirmation(gTexts, text_block, out, sizeof out, "Chelyabinsk", 55.13333333333333, 60.13333333333333);
    EXPECT_STREQ(out,
                 "In the list the new location will be added:\n\rName: Chelyabinsk\n\r"
                 "Latitude: 55\xB0" "8'0\" N  Longitude: 60\xB0" "8'0\" E \n\r");
    // Zero latitude prints S and zero longitude prints W, so only positive values count as north
    // or east.
    format_add_confirmation(gTexts, text_block, out, sizeof out, "Null Island", 0.0, 0.0);
    EXPECT_STREQ(out,
                 "In the list the new location will be added:\n\rName: Null Island\n\r"
                 "Latitude: 0\xB0" "0'0\" S  Longitude: 0\xB0" "0'0\" W \n\r");
    format_add_confirmation(gTexts, text_block, out, sizeof out, "Lima", -12.5, -77.0);
    EXPECT_NE(std::string(out).find("Latitude: 12\xB0" "30'0\" S  Longitude: 77\xB0" "0'0\" W"), std::string::npos);
}

TEST_F(CityMessages, NamesAreInsertedVerbatim) {
    char out[kCityMessageSize];
    EXPECT_STREQ(format_name_message(gTexts, text_block, out, sizeof out, 29, "Rome"),
                 "The name: Rome already is in the list,\n\r the location will not be added!");
    // Message 34 with a name full of printf directives comes back with them literally, so a name
    // is always text and never a format.
    EXPECT_STREQ(format_name_message(gTexts, text_block, out, sizeof out, 34, "%s%n%x"),
                 "The Name '%s%n%x' is absent in the list!");
    EXPECT_STREQ(format_delete_question(gTexts, text_block, out, sizeof out, "Rome"),
                 "Are you sure, that you want to delete the location - Rome");
}

TEST_F(CityMessages, LongestNameNeverOverflows) {
    // A name of kCityNameInput bytes, the longest to be inserted, fits whole in a kCityMessageSize
    // buffer: the longitude's W ending is still present.
    const std::string name(kCityNameInput, 'W');
    for (int language : {kEnglishBlock, kRussianBlock}) {
        text_block = language;
        char big[kCityMessageSize];
        format_name_message(gTexts, text_block, big, sizeof big, 29, name.c_str());
        EXPECT_NE(std::string(big).find(name), std::string::npos);
        format_add_confirmation(gTexts, text_block, big, sizeof big, name.c_str(), -89.99, -179.99);
        EXPECT_NE(std::string(big).find(" W \n\r"), std::string::npos);  // nothing cut

        // A caller's 300-byte message buffer: cut, terminated, nothing written past it.
        std::vector<char> small(kMessageSize + 16, '#');
        // With only kMessageSize bytes given, each message is cut to kMessageSize - 1 characters
        // and a zero, and the '#' guard bytes after the buffer stay untouched.
        format_name_message(gTexts, text_block, small.data(), kMessageSize, 29, name.c_str());
        EXPECT_EQ(std::string(small.data()).size(), kMessageSize - 1);
        format_add_confirmation(gTexts, text_block, small.data(), kMessageSize, name.c_str(), 1, 1);
        EXPECT_EQ(std::string(small.data()).size(), kMessageSize - 1);
        format_delete_question(gTexts, text_block, small.data(), kMessageSize, name.c_str());
        EXPECT_EQ(std::string(small.data()).size(), kMessageSize - 1);
        for (std::size_t i = kMessageSize; i < small.size(); ++i) ASSERT_EQ(small[i], '#');
    }
}

}  // namespace
