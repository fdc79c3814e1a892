/*
 * Checks the source parser and writer without a server. Accepted sources are compared pair by pair
 * and once more after a round trip through String(), broken ones by their message, and
 * PgSourceValue by the exact text it writes.
 */
#include "database/ysql/pg_source.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(PgSource, ReadsPairs) {
  struct Case {
    std::string source;
    Pairs pairs;
  };
  // The "host=evil" rows guard the value's boundary: an escaped or quoted blank must leave it
  // inside the password and not start a host pair. "options=a=b" shows that only the first "="
  // splits, and the sslmode row that repeated keys are both kept, in order.
  const std::vector<Case> cases = {
      {"user=u password=p host=h port=5432 dbname=d sslmode=disable",
       {{"user", "u"}, {"password", "p"}, {"host", "h"}, {"port", "5432"}, {"dbname", "d"}, {"sslmode", "disable"}}},
      {"  user = u\tpassword=  'a b'  ", {{"user", "u"}, {"password", "a b"}}},
      {R"(password='it\'s \\ here')", {{"password", R"(it's \ here)"}}},
      {R"(password=x\ host=evil)", {{"password", "x host=evil"}}},
      {"password='x host=evil'", {{"password", "x host=evil"}}},
      {"password='' dbname=d", {{"password", ""}, {"dbname", "d"}}},
      {"options=a=b", {{"options", "a=b"}}},
      {"", {}},
      {"sslmode=disable sslmode=require", {{"sslmode", "disable"}, {"sslmode", "require"}}},
  };
  for (const Case& c : cases) {
    auto [s, err] = ParsePgSource(c.source);
    ASSERT_EQ(err, nullptr) << c.source << ": " << testutil::ErrorText(err);
    EXPECT_EQ(s.pairs, c.pairs) << c.source;
    // Compares pairs and not text, since String() normalises blanks and quoting: "user = u" comes
    // back as "user=u".
    auto [again, aerr] = ParsePgSource(s.String());
    ASSERT_EQ(aerr, nullptr) << s.String();
    EXPECT_EQ(again.pairs, c.pairs) << s.String();
  }
}

TEST(PgSource, RefusesBrokenText) {
  struct Case {
    std::string source;
    std::string message;
  };
  // The offset is where "=" was expected: "user=u password" is 15 characters long, so the place is
  // its end. In the last row the backslash escapes the final apostrophe, which leaves the quote
  // open.
  const std::vector<Case> cases = {
      {"user=u password", R"(missing "=" after a key at offset 15)"},
      {"password=a b", R"(missing "=" after a key at offset 12)"},
      {"user=u =x", "empty key"},
      {"password='open", "unterminated quoted value"},
      {R"(password='ends in \')", "unterminated quoted value"},
  };
  for (const Case& c : cases) {
    auto [s, err] = ParsePgSource(c.source);
    ASSERT_NE(err, nullptr) << c.source;
    EXPECT_NE(err->Error().find(c.message), std::string::npos) << c.source << ": " << err->Error();
  }
}

TEST(PgSource, LastValueWinsAndValuesQuoteOnlyWhenNeeded) {
  auto [s, err] = ParsePgSource("sslmode=disable user=u sslmode=require");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(s.Get("sslmode"), "require");
  EXPECT_EQ(s.Get("missing"), "");
  // "a=b" stays bare because "=" has no special meaning once the value has begun.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"plain", "plain"},     {"", "''"},           {"a b", "'a b'"},
      {"it's", R"('it\'s')"}, {R"(a\b)", R"('a\\b')"}, {"x host=evil", "'x host=evil'"},
      {"a=b", "a=b"},
  };
  for (const auto& [value, written] : values) EXPECT_EQ(PgSourceValue(value), written) << value;
}

}  // namespace
}  // namespace ysql
