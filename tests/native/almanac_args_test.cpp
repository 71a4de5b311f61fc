// Command line of the almanac tool: every bad argument is refused with a message.
#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program name goes first, as argv[0] would in main. words is taken by value, so the caller's
// list is left as it was.
bool parse(std::vector<const char*> words, AlmanacArgs& args, std::string& error) {
    words.insert(words.begin(), "corvelle-almanac");
    return parse_almanac_args(static_cast<int>(words.size()), words.data(), args, error);
}

TEST(AlmanacArgs, AcceptsAFullCommandLine) {
    AlmanacArgs args;
    std::string error;
    ASSERT_TRUE(parse({"--lat", "-33.9", "--lon", "151.2", "--utc", "2024-02-29T23:59:59",
                       "--offset", "10.5", "--json"},
                      args, error))
        << error;
    EXPECT_TRUE(args.has_latitude && args.has_longitude && args.has_utc && args.has_offset);
    EXPECT_DOUBLE_EQ(args.latitude, -33.9);
    EXPECT_DOUBLE_EQ(args.longitude, 151.2);
    EXPECT_EQ(args.year, 2024);
    EXPECT_EQ(args.day, 29);
    EXPECT_EQ(args.second, 59);
    EXPECT_DOUBLE_EQ(args.offset_hours, 10.5);
    EXPECT_TRUE(args.json);

    AlmanacArgs none;
    // An empty command line is accepted and sets none of the has_ flags or json.
    EXPECT_TRUE(parse({}, none, error));
    EXPECT_FALSE(none.has_latitude || none.has_utc || none.json);
    AlmanacArgs poles;
    // Latitude 90, longitude -180 and offset -14 are accepted. Together with the refusals of
    // 90.0001, 180.5, 14.01 and -15 in the next test, this makes the bounds inclusive.
    EXPECT_TRUE(parse({"--lat", "90", "--lon", "-180", "--offset", "-14"}, poles, error));
}

TEST(AlmanacArgs, RefusesBadValues) {
    // Each line is refused: out-of-range, non-finite or trailing-text numbers, an empty or missing
    // value, and impossible dates such as month 13, 2023-02-29 and hour 24. So are a space or Z in
    // the instant, an unpadded month, dates before 1901 or after 2099, an unknown option and
    // single-dash spelling.
    const std::vector<std::vector<const char*>> bad = {
        {"--lat", "90.0001"},       {"--lat", "-91"},         {"--lon", "180.5"},
        {"--lat", "nan"},           {"--lon", "inf"},         {"--lat", "12abc"},
        {"--lat", ""},              {"--lat"},                {"--offset", "14.01"},
        {"--offset", "-15"},        {"--utc", "2024-13-01T00:00:00"},
        {"--utc", "2023-02-29T00:00:00"}, {"--utc", "2024-01-01 00:00:00"},
        {"--utc", "2024-01-01T24:00:00"}, {"--utc", "2024-1-01T00:00:00"},
        {"--utc", "1900-12-31T23:59:59"}, {"--utc", "2100-01-01T00:00:00"},
        {"--utc", "2024-01-01T00:00:00Z"}, {"--frobnicate"},      {"-lat", "5"},
    };
    for (const auto& words : bad) {
        AlmanacArgs args;
        std::string error;
        std::string line;
        // The joined words serve only to name the failing case in the message.
        for (const char* w : words) line += std::string(w) + " ";
        EXPECT_FALSE(parse(words, args, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

}  // namespace
