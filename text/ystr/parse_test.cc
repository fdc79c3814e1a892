/*
 * Runs Parse on query texts and compares the whole result in printed form, so nesting, merging and
 * list order are checked in one string. Failing queries have a table of their own that checks the
 * message, the error code and that no partial map comes back. The last test reads values by type,
 * since the printed form shows the text "1" and a number 1 alike.
 */
#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "text/ystr/ystr.h"

namespace ystr {
namespace {

// Results are compared in Go's %v form, whose maps print with sorted keys.
TEST(Parse, Table) {
  struct Case {
    const char* query;
    const char* want;
  };
  // x[]= prints like an empty list, yet Build stores a list with one empty text; the printed form
  // cannot show the difference.
  const Case cases[] = {
      {"a=1&b=2", "map[a:1 b:2]"},
      {"a=1&a=2", "map[a:2]"},
      {"a[]=1&a[]=2", "map[a:[1 2]]"},
      {"a[b]=1&a[c]=2", "map[a:map[b:1 c:2]]"},
      {"a[b][c]=1", "map[a:map[b:map[c:1]]]"},
      {"a[][b]=1&a[][c]=2&a[][b]=3", "map[a:[map[b:1 c:2] map[b:3]]]"},
      {"a[b]c[d]=1", "map[a:map[b:1]]"},
      {"a['b']=1", "map[a:map[b:1]]"},
      {"a[\"b\"]=1", "map[a:map[b:1]]"},
      {"a[][]=1", "map[a:map[]]"},
      {"=1&[a]=1&a", "map[]"},
      {"a+b=1", "map[a_b:1]"},
      {"a.b=1&c d=2", "map[a_b:1 c_d:2]"},
      {"a[b=1", "map[a_b:1]"},
      {"a[b.c=1", "map[a_b.c:1]"},  // after an unclosed "[" the name stays as it is
      {"  a=1", "map[a:1]"},
      {" =1&  [x]=2", "map[]"},
      {"a=1&&b=2&", "map[a:1 b:2]"},
      {"%41=%42", "map[A:B]"},
      {"a=b=c", "map[a:b=c]"},
      {"a=x+y%20z", "map[a:x y z]"},
      {"a[b]=1&a=2", "map[a:2]"},
      {"a[]=1&a[][x]=2", "map[a:[1 map[x:2]]]"},
      {"[]=1&a[x][]=1&a[x][]=2", "map[a:map[x:[1 2]]]"},
      {"x[]=", "map[x:[]]"},
  };
  for (const Case& c : cases) {
    auto [m, err] = Parse(c.query);
    // The message is evaluated only when the assertion fails, so err is not read while it is null.
    ASSERT_EQ(err, nullptr) << c.query << ": " << err->Error();
    EXPECT_EQ(rt::Sprintf("%v", m), c.want) << c.query;
  }
}

TEST(Parse, EmptyTextGivesNilMap) {
  auto [m, err] = Parse("");
  // Among successful parses nil belongs to the empty text alone; a query whose parts are all
  // skipped, such as "=1", gives an empty map.
  EXPECT_TRUE(m.IsNil());
  EXPECT_EQ(err, nullptr);
}

TEST(Parse, Errors) {
  struct Case {
    const char* query;
    const char* text;
    // True for conflicts between stored kinds, which Build reports; unescape failures carry
    // another code.
    bool invalid_parameter;
  };
  // The error names the key at the level where the kinds clash, so a[b]=1&a[b][c]=2 reports b, not
  // a.
  const Case cases[] = {
      {"a=1&a[]=2", "expected type '[]interface{}' for key 'a', but got 'string'", true},
      {"a[b]=1&a[]=2", "expected type '[]interface{}' for key 'a', but got 'map[string]interface{}'", true},
      {"a=1&a[][x]=2", "expected type '[]interface{}' for key 'a', but got 'string'", true},
      {"a=1&a[b]=2", "expected type 'map[string]interface{}' for key 'a', but got 'string'", true},
      {"a[]=1&a[b]=2", "expected type 'map[string]interface{}' for key 'a', but got '[]interface{}'", true},
      {"'a'=1&a[b][c]=2", "expected type 'map[string]interface{}' for key 'a', but got 'string'", true},
      {"a[b]=1&a[b][c]=2", "expected type 'map[string]interface{}' for key 'b', but got 'string'", true},
      {"ok=1&a%zz=1", "url.QueryUnescape failed for string \"a%zz\": invalid URL escape \"%zz\"", false},
      {"a=%4", "url.QueryUnescape failed for string \"%4\": invalid URL escape \"%4\"", false},
  };
  for (const Case& c : cases) {
    auto [m, err] = Parse(c.query);
    EXPECT_TRUE(m.IsNil()) << c.query;
    ASSERT_NE(err, nullptr) << c.query;
    EXPECT_EQ(err->Error(), c.text) << c.query;
    EXPECT_EQ(yerror::Code(err) == ycode::CodeInvalidParameter, c.invalid_parameter) << c.query;
  }
}

TEST(Parse, ValuesAreTextsListsAndMaps) {
  auto [m, err] = Parse("s=1&l[]=2&n[k]=3");
  ASSERT_EQ(err, nullptr);
  const rt::Any s = m.Get("s"), l = m.Get("l"), n = m.Get("n");
  EXPECT_EQ(s.Get<std::string>(), "1");
  EXPECT_EQ(l.Get<rt::AnyList>().Len(), 1u);
  const rt::Any k = n.Get<rt::AnyMap>().Get("k");
  EXPECT_EQ(k.Get<std::string>(), "3");
}

}  // namespace
}  // namespace ystr
