/*
 * Checks that a record's field count and registration are not upset by a nested record or by stray
 * uses of __COUNTER__ in the same body. Counts are checked at compile time; names, tags, types and
 * addresses at run time.
 */
#include "internal/rt/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/typeof.h"

namespace recordtest {

struct Crowded {
  YX_RECORD(Crowded, "example.com/app/model");
  YX_FIELD(First, R"(json:"first")", std::string);
  struct Point {
    YX_RECORD(Point, "example.com/app/model");
    YX_FIELD(X, "", rt::Int);
    YX_FIELD(Y, "", rt::Int);
  };
  // Moves __COUNTER__ on between two fields; At must still get index 1, right after First.
  static constexpr int kUnrelated = __COUNTER__;
  YX_FIELD(At, "", Point);
  static constexpr int kAlsoUnrelated = __COUNTER__ + __COUNTER__;
  YX_FIELD(last, "", bool);
};

static_assert(rt::kFieldCount<Crowded> == 3);
static_assert(rt::kFieldCount<Crowded::Point> == 2);

TEST(Records, EveryDeclaredFieldIsRegisteredInOrder) {
  std::vector<std::string> names;
  for (const auto& f : rt::TypeOf<Crowded>()->fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "At", "last"}));

  const auto& fields = rt::TypeOf<Crowded>()->fields;
  EXPECT_EQ(fields[0].tag, R"(json:"first")");
  EXPECT_EQ(fields[1].type(), rt::TypeOf<Crowded::Point>());
  EXPECT_FALSE(fields[2].IsExported());
  EXPECT_EQ(rt::TypeOf<Crowded::Point>()->fields.size(), 2u);

  Crowded c{};
  c.At.Y = 4;
  // The inner addr goes from c to its At, the outer one from that Point to Y.
  EXPECT_EQ(*static_cast<rt::Int*>(rt::TypeOf<Crowded::Point>()->fields[1].addr(fields[1].addr(&c))), 4);
}

}  // namespace recordtest
