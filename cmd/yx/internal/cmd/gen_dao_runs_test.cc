/*
 * Checks the pure list and name helpers, which need neither a configuration nor a database. The
 * cases fix the order of results, the handling of duplicates and the parallel lists that the
 * generators depend on.
 */
#include "cmd/yx/internal/cmd/gen_dao_runs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cmd::gendao {
namespace {

using ::testing::HasSubstr;

TEST(GenDaoRuns, SplitNamesKeepsOrderAndDuplicates) {
  // The empty piece between the commas is dropped and the blank before "c" is trimmed.
  EXPECT_EQ(SplitNames("a,,b, c"), (rt::Strings{"a", "b", "c"}));
  EXPECT_EQ(SplitNames("b,a,b"), (rt::Strings{"b", "a", "b"}));
  EXPECT_TRUE(SplitNames("").Empty());
}

TEST(GenDaoRuns, NewTableNames) {
  struct Case {
    std::string table, remove, prefix, want;
  };
  // "user_" is the edge case: removal leaves nothing, so the new name is empty without a prefix
  // and just "p_" with one.
  const Case cases[] = {
      {"sys_t_user", "sys_,t_", "app_", "app_user"},
      {"t_t_user", "t_", "", "t_user"},
      {"t_sys_user", "sys_,t_", "", "sys_user"},  // each prefix once, in list order
      {"user", "sys_", "app_", "app_user"},
      {"user_", "user_", "", ""},
      {"user_", "user_", "p_", "p_"},
      {"Sys_user", "sys_", "", "Sys_user"},  // exact comparison
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewTableNames({c.table}, c.remove, c.prefix), rt::Strings{c.want}) << c.table << " " << c.remove;
  }
}

TEST(GenDaoRuns, DropEmptyNamesKeepsListsParallel) {
  // The dropped entry sits in the middle, so lists that slipped against each other would show up.
  rt::Strings tables{"a_x", "user_", "b_y"};
  rt::Strings names{"x", "", "y"};
  DropEmptyNames(tables, names);
  EXPECT_EQ(tables, (rt::Strings{"a_x", "b_y"}));
  EXPECT_EQ(names, (rt::Strings{"x", "y"}));
}

TEST(GenDaoRuns, FindSharedNameNamesBothTables) {
  EXPECT_EQ(FindSharedName({"a", "b"}, {"a", "b"}), nullptr);
  // The clash is between the first and third keys, so the message has to use the remembered index
  // and not the neighbour's.
  rt::error err = FindSharedName({"a_user", "c", "b_user"}, {"user", "c", "user"});
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(err->Error(), HasSubstr("\"a_user\""));
  EXPECT_THAT(err->Error(), HasSubstr("\"b_user\""));
  EXPECT_THAT(err->Error(), HasSubstr("\"user\""));
}

}  // namespace
}  // namespace cmd::gendao
