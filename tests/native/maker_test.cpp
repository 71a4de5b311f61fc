// The About box's links to the maker.
#include "maker.h"

#include <gtest/gtest.h>

namespace {

TEST(MakerLinks, MailSubjectIsPercentEncoded) {
    EXPECT_EQ(mail_link(), "mailto:support@corvelle.example?Subject=%22Corvelle%201.4%22");
    EXPECT_EQ(web_link(), "http://www.corvelle.example");
}

TEST(MakerLinks, PercentEncoding) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b\"c", "a%20b%22c"},
        {"?&=#%/+:", "%3F%26%3D%23%25%2F%2B%3A"},
        {"\xC3\xBC\x7F\x01", "%C3%BC%7F%01"},  // every byte of a multibyte character
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

}  // namespace
