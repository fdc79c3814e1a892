// The validation engine: records with nested, embedded, list and map
// members, maps, single values, tags, messages, custom rules and switches.
#include "util/yvalid/yvalid.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/rt/rt.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "i18n/yi18n/yi18n.h"
#include "os/ytime/ytime.h"
#include "util/ytag/ytag.h"
#include "util/yvalid/print_test.h"

namespace yvalidtest {

struct Address {
  YX_RECORD(Address, "example.com/app/model");
  YX_FIELD(City, R"(v:"required#The city is needed")", std::string);
  YX_FIELD(Zip, R"(v:"postcode")", std::string);
};

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, R"(v:"min:1")", rt::Int);
};

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::yvalidtest::Base);
  YX_FIELD(Name, R"(v:"name@required|length:3,8#Give a name|The name has 3 to 8 characters")", std::string);
  YX_FIELD(Home, "", ::yvalidtest::Address);
  YX_FIELD(Others, "", rt::Slice<::yvalidtest::Address>);
  YX_FIELD(ByName, "", rt::Map<std::string, ::yvalidtest::Address>);
};

struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
};
struct Unlisted : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Unlisted", "example.com/app/model");
};

struct Order {
  YX_RECORD(Order, "example.com/app/model");
  YX_FIELD(State, R"(v:"enums")", ::yvalidtest::Status);
  YX_FIELD(Other, R"(v:"enums")", ::yvalidtest::Unlisted);
};

namespace {

const rt::Context& Ctx() {
  static const rt::Context ctx = rt::Background();
  return ctx;
}

Address ValidAddress() {
  Address a{};
  a.City = "Paris";
  a.Zip = "750001";
  return a;
}

User ValidUser() {
  User u{};
  u.Base.Id = 7;
  u.Name = "john";
  u.Home = ValidAddress();
  return u;
}

TEST(Record, NestedEmbeddedListAndMapMembers) {
  EXPECT_FALSE(yvalid::New()->Data(ValidUser())->Run(Ctx()));

  User u{};
  const yvalid::Error err = yvalid::New()->Data(u)->Run(Ctx());
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Code(), ycode::CodeValidationFailed);
  // The embedded record's rules come first, the nested record's last; the
  // nested Zip is empty and not required, so its failure is dropped.
  EXPECT_EQ(err.Strings(), (rt::Strings{"The Id value `0` must be equal or greater than 1", "Give a name",
                                        "The name has 3 to 8 characters", "The city is needed"}));
  EXPECT_EQ(err.FirstItem().first, "Id");

  u = ValidUser();
  Address bad{};
  bad.Zip = "1";
  u.Others = rt::Slice<Address>{ValidAddress(), bad};
  EXPECT_EQ(yvalid::New()->Data(u)->Run(Ctx()).Strings(),
            (rt::Strings{"The city is needed", "The Zip value `1` is not a valid postcode format"}));

  u = ValidUser();
  u.ByName = rt::Map<std::string, Address>{{"work", Address{}}};
  const yvalid::Error in_map = yvalid::New()->Data(u)->Run(Ctx());
  EXPECT_EQ(in_map.Strings(), (rt::Strings{"The city is needed"}));
  EXPECT_EQ(in_map.Maps().Len(), 1u);  // nested fields are reported under their own names
  EXPECT_TRUE(in_map.Maps().Find("City"));
}

TEST(Record, ValuesOfTheAssociatedMap) {
  // The command runner's form: the record gives the rules, the map the values.
  const yvalid::Error err = yvalid::New()
                                ->Bail()
                                ->Data(User{})
                                ->Assoc(rt::AnyMap{{"id", rt::Int(3)}, {"name", "jo"}, {"home", rt::AnyMap{{"city", "x"}}}})
                                ->Run(Ctx());
  EXPECT_EQ(err.String(), "The name has 3 to 8 characters");
  EXPECT_EQ(testutil::ErrorText(err.Current()), "The name has 3 to 8 characters");
  EXPECT_EQ(yerror::Code(err.Current()), ycode::CodeValidationFailed);

  EXPECT_FALSE(yvalid::New()
                   ->Data(User{})
                   ->Assoc(rt::AnyMap{{"Id", "3"}, {"Name", "johnny"}, {"Home", rt::AnyMap{{"City", "Rome"}}}})
                   ->Run(Ctx()));
}

TEST(Record, BailStopsAtTheFirstFailure) {
  // The nested records are checked before the record's own rules.
  yvalid::Error err = yvalid::New()->Bail()->Data(User{})->Run(Ctx());
  ASSERT_EQ(err.Maps().Len(), 1u);
  EXPECT_EQ(err.Map().Len(), 1u);
  EXPECT_EQ(err.String(), "The city is needed");
  User u{};
  u.Home = ValidAddress();
  err = yvalid::New()->Bail()->Data(u)->Run(Ctx());
  ASSERT_EQ(err.Maps().Len(), 1u);
  EXPECT_EQ(err.String(), "The Id value `0` must be equal or greater than 1");
}

struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_FIELD(Tags, R"(v:"required")", rt::Strings);
  YX_FIELD(Attrs, R"(v:"required")", rt::Map<std::string, std::string>);
  YX_FIELD(Skipped, R"(nv:"")", ::yvalidtest::Address);
  YX_FIELD(When, "", ytime::Time);
  YX_FIELD(Note, R"(v:"length:3,5")", std::string);
};

TEST(Record, EmptyContainersAndSkippedFields) {
  // "[]" and "{}" read as empty; the field tagged nv and the time value
  // (which answers NoValidation) are not descended into; an empty value
  // whose rules do not ask for presence passes.
  const yvalid::Error err =
      yvalid::New()->Data(Tagged{})->Assoc(rt::AnyMap{{"Tags", "[]"}, {"Attrs", "{}"}, {"Note", ""}})->Run(Ctx());
  EXPECT_EQ(err.Strings(), (rt::Strings{"The Tags field is required", "The Attrs field is required"}));
  Tagged t{};
  t.Tags = rt::Strings{"a"};
  t.Attrs = rt::Map<std::string, std::string>{{"k", "v"}};
  EXPECT_FALSE(yvalid::New()->Data(t)->Run(Ctx()));
}

TEST(Record, EnumsOfTheFieldType) {
  ASSERT_EQ(ytag::SetGlobalEnums(R"({"example.com/app/model.Status": [0, 1]})"), nullptr);
  Order o{};
  o.State = 2;
  yvalid::Error err = yvalid::New()->Data(o)->Run(Ctx());
  EXPECT_EQ(err.Strings(), (rt::Strings{"The State value `2` should be in enums of: [0,1]",
                                        "no enums found for type \"example.com/app/model.Unlisted\""}));
  EXPECT_EQ(yerror::Code(err.Maps().Get("Other").Get("enums")), ycode::CodeInvalidOperation);

  // The command runner gives the parsed values as a map: the record's field
  // types still name the enumerations.
  // (Other is absent, and its failure dropped as it is not required.)
  EXPECT_FALSE(yvalid::New()->Data(Order{})->Assoc(rt::AnyMap{{"State", rt::Int(1)}})->Run(Ctx()));
  err = yvalid::New()->Data(Order{})->Assoc(rt::AnyMap{{"State", "5"}})->Run(Ctx());
  EXPECT_EQ(err.Strings()[0], "The State value `5` should be in enums of: [0,1]");

  // Outside a record there is no field type.
  err = yvalid::New()->Rules("enums")->Data("1")->Run(Ctx());
  EXPECT_EQ(err.String(), "\"enums\" validation rule can only be used in struct validation currently");
  EXPECT_EQ(yerror::Code(err.Current()), ycode::CodeInvalidOperation);
}

TEST(Record, RulesMapUnderTheTagAlias) {
  User u = ValidUser();
  u.Name = "jo";
  const yvalid::Error err =
      yvalid::New()->Rules(rt::Map<std::string, std::string>{{"Name", "min-length:5"}})->Data(u)->Run(Ctx());
  EXPECT_EQ(err.Strings(), (rt::Strings{"The name value `jo` length must be equal or greater than 5"}));
  EXPECT_TRUE(err.Maps().Find("name"));
}

TEST(Map, RulesPerName) {
  const rt::AnyMap data{{"a", ""}, {"b", "x"}, {"c", "abc"}};
  // A list of tag texts: alias, rules and messages.
  const yvalid::Error err = yvalid::New()
                                ->Rules(rt::Strings{"a@length:3", "b@integer|min:3#Whole numbers only", "c@size:3"})
                                ->Data(data)
                                ->Run(Ctx());
  EXPECT_EQ(err.Strings(), (rt::Strings{"Whole numbers only", "The b value `x` must be equal or greater than 3"}));
  EXPECT_FALSE(err.Maps().Find("a"));  // empty and not required

  const yvalid::Error with_messages = yvalid::New()
                                          ->Rules(rt::Map<std::string, std::string>{{"b", "integer"}})
                                          ->Messages(rt::AnyMap{{"b", rt::AnyMap{{"integer", "{attribute}: digits"}}}})
                                          ->Data(data)
                                          ->Run(Ctx());
  EXPECT_EQ(with_messages.String(), "b: digits");
  EXPECT_EQ(yvalid::New()->Rules(rt::Strings{"a@"})->Data(data)->Run(Ctx()).String(), "");
}

TEST(Value, PlaceholdersAreFilledInOnePass) {
  // A value that holds a placeholder goes into its message as it is.
  const rt::AnyMap data{{"name", "{field}{pattern}"}};
  const yvalid::Error err =
      yvalid::New()->Rules(rt::Map<std::string, std::string>{{"name", "length:3,6"}})->Data(data)->Run(Ctx());
  EXPECT_EQ(err.String(), "The name value `{field}{pattern}` length must be between 3 and 6");
  const yvalid::Error custom =
      yvalid::New()->Rules("in:a")->Messages("{value} is not {pattern} ({attribute})")->Data("{attribute}")->Run(Ctx());
  EXPECT_EQ(custom.String(), "{attribute} is not a ()");
}

TEST(Value, MessagesAndWhiteSpace) {
  // Positional messages count the decorators.
  EXPECT_EQ(yvalid::New()->Rules("bail|required|length:3,4")->Messages("m0|m1|m2")->Data("")->Run(Ctx()).String(),
            "m1");
  EXPECT_EQ(yvalid::New()->Rules("length:3,4")->Messages(rt::AnyMap{{"length", " {value}  is  short "}})->Data("ab")->Run(Ctx()).String(),
            " ab is short ");
  // Without a placeholder the text is kept as written; a positional message
  // is trimmed.
  EXPECT_EQ(yvalid::New()->Rules("length:3,4")->Messages(rt::AnyMap{{"length", "too   short  "}})->Data("ab")->Run(Ctx()).String(),
            "too   short  ");
  EXPECT_EQ(yvalid::New()->Rules("length:3,4")->Messages(" too   short  ")->Data("ab")->Run(Ctx()).String(),
            "too   short");
}

TEST(Value, InternalErrors) {
  yvalid::Error err = yvalid::New()->Run(Ctx());
  EXPECT_EQ(err.Code(), ycode::CodeInternalError);
  EXPECT_EQ(err.Strings(), (rt::Strings{"no data passed for validation"}));
  EXPECT_EQ(err.FirstRule().first, "InvalidParams");

  // An unknown item after a rule that is no expression fails the run; white
  // space around "|" belongs to the names.
  for (const char* rule : {"required|nosuch", "required | length:3", "nosuch |required"}) {
    err = yvalid::New()->Rules(rule)->Data("x")->Run(Ctx());
    EXPECT_EQ(err.Code(), ycode::CodeInternalError) << rule;
    EXPECT_TRUE(err.Maps().Find("__InternalError__")) << rule;
  }
  EXPECT_EQ(yvalid::New()->Rules("nosuch |required")->Data("x")->Run(Ctx()).String(), "InvalidRules: nosuch");

  // Inside a map check the failure stays with its field and the run goes on.
  err = yvalid::New()
            ->Rules(rt::Strings{"a@required|nosuch", "b@required", "c@nosuch"})
            ->Data(rt::AnyMap{{"a", "x"}, {"b", ""}, {"c", ""}})
            ->Run(Ctx());
  EXPECT_EQ(err.Code(), ycode::CodeValidationFailed);
  EXPECT_EQ(err.Strings(), (rt::Strings{"InvalidRules: nosuch", "The b field is required"}));
  EXPECT_EQ(err.FirstRule().first, "required");  // "InvalidRules" is passed over
  EXPECT_FALSE(err.Maps().Find("c"));             // empty: dropped
}

TEST(Value, SwitchesAndDecorators) {
  const rt::AnyList list{"a", "c", "d"};
  // foreach: each element, the last failing element's failure kept.
  EXPECT_EQ(yvalid::New()->Rules("foreach|in:a,b")->Data(list)->Run(Ctx()).String(),
            "The value `d` is not in acceptable range: a,b");
  EXPECT_EQ(yvalid::New()->Rules("foreach|in:a,b")->Data(rt::AnyList{})->Run(Ctx()).String(), "");
  EXPECT_EQ(yvalid::New()->Foreach()->Rules("in:a,c,d|length:1,1")->Data(list)->Run(Ctx()).String(),
            "The value `[\"a\",\"c\",\"d\"]` length must be between 1 and 1");
  // bail: the first element that fails ends the check.
  EXPECT_EQ(yvalid::New()->Bail()->Rules("foreach|in:a,b|length:9")->Data(list)->Run(Ctx()).String(),
            "The value `c` is not in acceptable range: a,b");
  EXPECT_EQ(yvalid::New()->Ci()->Rules("in:a")->Data("A")->Run(Ctx()).String(), "");
}

TEST(Value, CustomRules) {
  const yvalid::RuleFunc even = [](const rt::Context&, const yvalid::RuleFuncInput& in) -> rt::error {
    if (in.Value->Int() % 2 == 0) return nullptr;
    return rt::NewError(in.Message + " (" + in.Rule + ")");
  };
  const yvalid::ValidatorPtr base = yvalid::New();
  const yvalid::ValidatorPtr own = base->RuleFunc("even", even);
  EXPECT_EQ(own->Rules("even:x")->Data(rt::Int(3))->Run(Ctx()).String(), "The value `3` is invalid (even:x)");
  EXPECT_EQ(own->Rules("even")->Messages("{value} is odd")->Data(rt::Int(3))->Run(Ctx()).String(), "3 is odd (even)");
  EXPECT_EQ(base->Rules("even")->Data(rt::Int(3))->Run(Ctx()).Code(), ycode::CodeInternalError);  // unknown there

  // A custom rule replaces the built-in rule of its name and sees the raw data.
  const yvalid::ValidatorPtr strict = yvalid::New()->RuleFunc(
      "required", [](const rt::Context&, const yvalid::RuleFuncInput& in) -> rt::error {
        return in.Data->Map().Get("ok").IsNil() ? yerror::NewCode(ycode::CodeNotFound, "no ok") : nullptr;
      });
  const yvalid::Error err = strict->Rules("required")->Data("x")->Run(Ctx());
  EXPECT_EQ(err.String(), "no ok");
  EXPECT_EQ(yerror::Code(err.Current()), ycode::CodeNotFound);  // an error's own code is kept
  EXPECT_FALSE(strict->Rules("required")->Data("x")->Assoc(rt::AnyMap{{"ok", true}})->Run(Ctx()));

  // A globally registered rule keeps its failure for an empty value; the
  // validator's own rule does not.
  yvalid::RegisterRule("never", [](const rt::Context&, const yvalid::RuleFuncInput&) -> rt::error {
    return rt::NewError("never {field}");
  });
  const yvalid::ValidatorPtr never_own = yvalid::New()->RuleFunc(
      "never-own", [](const rt::Context&, const yvalid::RuleFuncInput&) -> rt::error { return rt::NewError("no"); });
  const rt::AnyMap empty{{"a", ""}};
  EXPECT_EQ(yvalid::New()->Rules(rt::Strings{"a@never"})->Data(empty)->Run(Ctx()).String(), "never a");
  EXPECT_FALSE(never_own->Rules(rt::Strings{"a@never-own"})->Data(empty)->Run(Ctx()));
}

TEST(Tag, ParseTagValue) {
  struct TagCase {
    std::string tag;
    std::string alias, rule, message;
  };
  const std::vector<TagCase> cases = {
      {"name@required|length:3,6#A|B", "name", "required|length:3,6", "A|B"},
      {" name @ required # needed ", "name", "required", "needed"},
      {" required ", "", "required", ""},
      {"my name@required", "", "my name@required", ""},  // an alias is made of word characters
      {"regex:^a|b$#one", "", "regex:^a|b$", "one"},
      {"", "", "", ""},
      {"##", "", "", ""},
  };
  for (const TagCase& c : cases) {
    const yvalid::TagValue got = yvalid::ParseTagValue(c.tag);
    EXPECT_EQ(got.Alias, c.alias) << c.tag;
    EXPECT_EQ(got.Rule, c.rule) << c.tag;
    EXPECT_EQ(got.Message, c.message) << c.tag;
  }
}

TEST(Validator, SettersLeaveTheReceiverUnchanged) {
  const yvalid::ValidatorPtr base = yvalid::New()->Rules("min:3");
  const yvalid::ValidatorPtr data = base->Data(rt::Int(1));
  EXPECT_EQ(base->Data(nullptr), base);  // an absent value gives the same validator
  EXPECT_EQ(base->Run(Ctx()).String(), "no data passed for validation");
  EXPECT_EQ(data->Run(Ctx()).String(), "The value `1` must be equal or greater than 3");
  EXPECT_EQ(data->Run(Ctx()).String(), "The value `1` must be equal or greater than 3");
  const yvalid::ValidatorPtr own = base->RuleFunc("x", nullptr);
  EXPECT_EQ(base->Rules("x")->Data("a")->Run(Ctx()).Code(), ycode::CodeInternalError);
}

TEST(Validator, RunsOnManyTasksAtOnce) {
  // One configured validator, shared: the rule table, the expression cache
  // and the parsed tags are read by every task.
  const yvalid::ValidatorPtr v = yvalid::New()->Bail();
  const User valid = ValidUser();
  std::vector<std::thread> tasks;
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        User u = valid;
        u.Name = i % 2 ? "jo" : "johnny";
        const std::string want = i % 2 ? "The name has 3 to 8 characters" : "";
        if (v->Data(u)->Run(Ctx()).String() != want) ++wrong[t];
      }
    });
  }
  for (std::thread& task : tasks) task.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

class Translation : public testutil::TempFolder {};

TEST_F(Translation, MessagesInTheLanguageOfTheContext) {
  Write("en.json", R"({"yx.yvalid.rule.required": "{field} is needed", "msg.short": "{field} is too short",
                      "yx.yvalid.rule.__default__": "{field} is wrong"})");
  Write("fr.json", R"({"yx.yvalid.rule.required": "{field} est requis"})");
  const rt::Ptr<yi18n::Manager> manager = yi18n::New({.Path = dir_.string(), .Language = "en"});
  const yvalid::ValidatorPtr v = yvalid::New()->I18n(manager);
  const rt::AnyMap data{{"name", ""}, {"nick", "a"}};
  const rt::Strings rules{"name@required", "nick@length:2,3#msg.short", "age@required#not.a.key"};
  EXPECT_EQ(v->Rules(rules)->Data(data)->Run(Ctx()).Strings(),
            (rt::Strings{"name is needed", "nick is too short", "not.a.key"}));
  const rt::Context fr = yi18n::WithLanguage(rt::Background(), "fr");
  EXPECT_EQ(v->Rules(rt::Strings{"name@required"})->Data(data)->Run(fr).String(), "name est requis");
  // A custom rule without a message of its own takes the translated default.
  EXPECT_EQ(v->RuleFunc("odd", [](const rt::Context&, const yvalid::RuleFuncInput& in) -> rt::error {
               return rt::NewError(in.Message);
             })->Rules("odd")->Data("x")->Run(Ctx()).String(),
            " is wrong");
}

}  // namespace
}  // namespace yvalidtest
