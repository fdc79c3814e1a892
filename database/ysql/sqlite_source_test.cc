/*
 * Checks the source parser against tables of inputs: those it reads, and those it refuses with
 * their exact error text. Each source it reads is also written out by String and parsed again, so
 * reader and writer must agree. The escaping pair is tested over all 256 byte values.
 */
#include "database/ysql/sqlite_source.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace ysql {
namespace {

TEST(SqliteSource, ReadsPathAndPragmasInOrder) {
  struct Case {
    const char* source;
    const char* path;
    std::vector<std::string> pragmas;
    bool uri;
  };
  const Case cases[] = {
      {"a.db", "a.db", {}, false},
      {"/x/a b.db", "/x/a b.db", {}, false},
      {"/x/a.db?_pragma=busy_timeout(5000)", "/x/a.db", {"busy_timeout(5000)"}, false},
      {"a.db?_pragma=busy_timeout%285000%29&_pragma=journal_mode(WAL)", "a.db", {"busy_timeout(5000)", "journal_mode(WAL)"}, false},
      {"a.db?_pragma=main.cache_size(-2000)&&", "a.db", {"main.cache_size(-2000)"}, false},
      {"a.db?_pragma=encoding('UTF-8')", "a.db", {"encoding('UTF-8')"}, false},
      {"file:a.db?mode=ro&_pragma=query_only(1)", "file:a.db?mode=ro", {"query_only(1)"}, true},
      {"%41.db", "%41.db", {}, false},
  };
  for (const Case& c : cases) {
    auto [s, err] = ParseSqliteSource(c.source);
    ASSERT_EQ(err, nullptr) << c.source << ": " << testutil::ErrorText(err);
    // The path is compared as written: %41.db keeps its escape, since only the text after the
    // question mark is unescaped.
    EXPECT_EQ(s.path, c.path) << c.source;
    EXPECT_EQ(s.pragmas, c.pragmas) << c.source;
    EXPECT_EQ(s.uri, c.uri) << c.source;
    // The plain form can differ from the input, so it is parsed in its own right:
    // busy_timeout(5000) is written as busy_timeout%285000%29.
    auto [again, aerr] = ParseSqliteSource(s.String());
    ASSERT_EQ(aerr, nullptr) << s.String();
    EXPECT_EQ(again.path, s.path);
    EXPECT_EQ(again.pragmas, s.pragmas);
  }
}

TEST(SqliteSource, RefusesWhatItCannotUse) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"", "sqlite: the source names no database file"},
      {"?_pragma=x(1)", "sqlite: the source names no database file"},
      {"a.db?cache=shared", "sqlite: unknown option \"cache\" in source"},
      {"a.db?_pragma=busy_timeout(1);drop+table+t", "sqlite: refused pragma \"busy_timeout(1);drop table t\" in source"},
      {"a.db?_pragma=busy_timeout", "sqlite: refused pragma \"busy_timeout\" in source"},
      {"a.db?_pragma=x(1)%20--", "sqlite: refused pragma \"x(1) --\" in source"},
      {"a.db?_pragma=x('a'')", "sqlite: refused pragma \"x('a'')\" in source"},
      {"a.db?_pragma=x(a)(b)", "sqlite: refused pragma \"x(a)(b)\" in source"},
      {"a.db?_pragma=1x(1)", "sqlite: refused pragma \"1x(1)\" in source"},
      {"a.db?_pragma=x(1)%2", "invalid URL escape \"%2\""},
      {"a.db?_pragma=x(%zz)", "invalid URL escape \"%zz\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testutil::ErrorText(ParseSqliteSource(c.source).err), c.error) << c.source;
  }
}

TEST(SqliteSource, QueryEscapeRoundTrips) {
  const std::string all = [] {
    std::string s;
    // The cast keeps the byte for values above 127, where char may be signed.
    for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
  }();
  EXPECT_EQ(QueryEscape("a b(1)&=%"), "a+b%281%29%26%3D%25");
  auto [back, err] = QueryUnescape(QueryEscape(all));
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace ysql
