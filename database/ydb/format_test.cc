/*
 * Compares filled-in statements with the expected text over one table of cases, from null, numbers
 * and raw text to pointers, lists, maps and records, and with fewer arguments than placeholders.
 */
#include "database/ydb/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/quote.h"
#include "os/ytime/ytime.h"

namespace {

// Its String method supplies the written text. The apostrophe in it shows that converted values
// are escaped too: 3 gives 'it\'s 3'.
struct Labelled {
  YX_RECORD(Labelled, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  std::string String() const { return "it's " + std::to_string(N.v); }
};

TEST(FormatSqlWithArgs, EachKindOfArgument) {
  const ytime::StdTime when = ytime::StdTime::Date(2024, 5, 6, 7, 8, 9, 0, ytime::UTCLocation());
  const std::string name = "O'Hara";
  struct Case {
    std::string sql;
    rt::AnyList args;
    std::string want;
  };
  // The digits in $2, :v1 and @p7 choose nothing: that case takes 1, 2.5 and true by position, and
  // the lone $ stays.
  const std::vector<Case> cases = {
      {"SELECT * FROM t WHERE name=? AND id=? AND x=? AND y=?", {"O'Hara", 5, nullptr},
       R"(SELECT * FROM t WHERE name='O\'Hara' AND id=5 AND x=null AND y=?)"},
      {"a=$1 AND b=$2", {1, "x"}, "a=1 AND b='x'"},
      {"a=$2 AND b=:v1 AND c=@p7 AND d=$", {1, 2.5, true}, "a=1 AND b=2.5 AND c=true AND d=$"},
      {"t=?", {when}, "t='2024-05-06 07:08:09'"},
      {"t=?", {ydb::Raw("NOW()")}, "t=NOW()"},
      {"s=?", {rt::New<std::string>(name)}, R"(s='O\'Hara')"},
      {"l=? m=?", {rt::Slice<rt::Int>{1, 2}, rt::AnyMap{{"k", "it's"}}}, R"(l='[1,2]' m='{"k":"it\'s"}')"},
      {"r=?", {Labelled{3}}, R"(r='it\'s 3')"},
      {"a=? AND b=?", {}, "a=? AND b=?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ydb::FormatSqlWithArgs(c.sql, c.args), c.want) << c.sql;
}

}  // namespace
