/*
 * Checks query escaping both ways and the exact message for each malformed escape. The first test
 * compares the encoded text and then decodes the expected form back. The second feeds Decode input
 * that Encode does not write, such as lower-case digits and raw bytes.
 */
#include "encoding/yurl/yurl.h"

#include <gtest/gtest.h>

namespace {

TEST(Encode, QueryComponentEscaping) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b"},
      {"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
      {"100%", "100%25"},
      {"é", "%C3%A9"},
      {std::string("\x00\xff", 2), "%00%FF"},
      {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(yurl::Encode(in), want) << in;
    auto [back, err] = yurl::Decode(want);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(back, in);
  }
}

TEST(Decode, PlusHexAndMalformedEscapes) {
  struct Case {
    std::string in;
    std::string want;
    std::string err;
  };
  // The message quotes at most three bytes from the percent sign, so %G1rest reports %G1. The a
  // decoded before %2g is dropped.
  const Case cases[] = {
      {"a+b%20c", "a b c", ""},
      {"%e2%82%ac", "\xe2\x82\xac", ""},
      {"%41%4a%4B", "AJK", ""},
      {"raw é/?", "raw é/?", ""},
      {"%zz", "", R"(invalid URL escape "%zz")"},
      {"ok%4", "", R"(invalid URL escape "%4")"},
      {"%", "", R"(invalid URL escape "%")"},
      {"a%2g%41", "", R"(invalid URL escape "%2g")"},
      {"%G1rest", "", R"(invalid URL escape "%G1")"},
  };
  for (const auto& c : cases) {
    auto [got, err] = yurl::Decode(c.in);
    EXPECT_EQ(got, c.want) << c.in;
    if (c.err.empty()) {
      EXPECT_EQ(err, nullptr) << c.in;
    } else {
      // ASSERT ends the test on failure, as the next line reads through err.
      ASSERT_NE(err, nullptr) << c.in;
      EXPECT_EQ(err->Error(), c.err);
    }
  }
}

}  // namespace
