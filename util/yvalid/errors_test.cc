// The validation Error: failures answered in rule order, and the map's own
// order where the rule list says nothing.
#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/rt/rt.h"
#include "internal/testutil/testutil.h"
#include "util/yvalid/print_test.h"
#include "util/yvalid/yvalid.h"

namespace yvalidtest {

struct Place {
  YX_RECORD(Place, "example.com/app/model");
  YX_FIELD(City, R"(v:"required")", std::string);
};

namespace {

yvalid::Error RunMap(const rt::Strings& rules, const rt::AnyMap& data, bool bail = false) {
  yvalid::ValidatorPtr v = yvalid::New()->Rules(rules)->Data(data);
  if (bail) v = v->Bail();
  return v->Run(rt::Background());
}

TEST(Error, RuleOrder) {
  const yvalid::Error err = RunMap({"b@required", "a@required"}, rt::AnyMap{{"a", ""}, {"b", ""}});
  EXPECT_EQ(err.Code(), ycode::CodeValidationFailed);
  EXPECT_EQ(err.Error(), "The b field is required; The a field is required");
  EXPECT_EQ(err.String(), err.Error());
  EXPECT_EQ(err.Strings(), (rt::Strings{"The b field is required", "The a field is required"}));
  EXPECT_EQ(err.FirstItem().first, "b");
  EXPECT_EQ(err.FirstRule().first, "required");
  EXPECT_EQ(testutil::ErrorText(err.FirstError()), "The b field is required");
  EXPECT_EQ(err.Current(), err.FirstError());
  const rt::Slice<yvalid::ErrorMap> items = err.Items();
  ASSERT_EQ(items.Len(), 2u);
  EXPECT_TRUE(items[0].Find("b"));
  EXPECT_TRUE(items[1].Find("a"));
  // As the framework's error value it carries the code and the first failure.
  const rt::error as_error = err;
  EXPECT_EQ(yerror::Code(as_error), ycode::CodeValidationFailed);
  EXPECT_EQ(yerror::Current(as_error), err.Current());
  EXPECT_EQ(as_error->Error(), err.Error());
}

TEST(Error, OneNameKeepsTheFirstPlace) {
  const yvalid::Error err =
      RunMap({"a@length:3,4", "b@size:9", "a@min-length:5"}, rt::AnyMap{{"a", "xx"}, {"b", "y"}});
  ASSERT_EQ(err.Items().Len(), 2u);
  EXPECT_TRUE(err.Items()[0].Find("a"));
  EXPECT_EQ(err.Maps().Get("a").Len(), 2u);
  // The texts follow the pieces of the name's first rule.
  EXPECT_EQ(err.Strings(),
            (rt::Strings{"The a value `xx` length must be between 3 and 4", "The b value `y` length must be 9"}));
}

TEST(Error, MapOrderWhereTheRulesSayNothing) {
  // A record inside a map is checked with no rule list of its own: its
  // failure is answered by the map, and by the first item and rule when no
  // rule of the list failed.
  const rt::AnyMap data{{"place", Place{}}, {"x", "5"}};
  yvalid::Error err = RunMap({"x@integer"}, data);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Strings().Len(), 0u);
  EXPECT_EQ(err.Items().Len(), 0u);
  EXPECT_EQ(err.FirstItem().first, "City");
  EXPECT_EQ(err.FirstRule().first, "required");
  EXPECT_EQ(testutil::ErrorText(err.Current()), "The City field is required");

  // With bail the nested failure ends the run with no rule list at all.
  err = RunMap({"x@integer"}, data, true);
  EXPECT_EQ(err.Strings(), (rt::Strings{"The City field is required"}));
  ASSERT_EQ(err.Items().Len(), 1u);
  EXPECT_TRUE(err.Items()[0].Find("City"));

  // The first item is found once and kept.
  EXPECT_EQ(err.Map().Identity(), err.FirstItem().second.Identity());
}

TEST(Error, Absent) {
  const yvalid::Error none = yvalid::New()->Rules("required")->Data("x")->Run(rt::Background());
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Code(), ycode::CodeNil);
  EXPECT_EQ(none.Current(), nullptr);
  EXPECT_EQ(none.FirstError(), nullptr);
  EXPECT_EQ(none.FirstItem().first, "");
  EXPECT_EQ(none.FirstItem().second.Len(), 0u);
  EXPECT_EQ(none.FirstRule().first, "");
  EXPECT_EQ(none.Items().Len(), 0u);
  EXPECT_EQ(none.Map().Len(), 0u);
  EXPECT_TRUE(none.Maps().IsNil());
  EXPECT_EQ(none.Strings().Len(), 0u);
  EXPECT_EQ(none.Error(), "");
  EXPECT_EQ(rt::error(none), nullptr);
}

}  // namespace
}  // namespace yvalidtest
