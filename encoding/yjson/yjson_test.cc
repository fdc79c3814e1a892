/*
 * Tests the document object through its public interface, mostly by comparing its JSON text after
 * a change with the text expected. Tables of cases cover writes and removals; the other tests
 * follow reading, appending, construction from values and the conversion hooks. An empty start
 * text in a table stands for a document with no value, which is built by New because Doc expects
 * text that loads as JSON.
 */
#include "encoding/yjson/yjson.h"

#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"

namespace yjsontest {

std::string JsonOf(const yjson::JsonPtr& j) { return j->MustToJsonString(); }

yjson::JsonPtr Doc(std::string_view json) {
  auto [j, err] = yjson::LoadContentType("json", json);
  // A failed load is only recorded here, as a fatal assertion cannot be used in a function that
  // returns a value; the text is printed to identify the case.
  EXPECT_EQ(err, nullptr) << json;
  return j;
}

TEST(Set, CreatesMapsAndListsOnTheWay) {
  struct Case {
    std::string_view start, pattern;
    rt::Any value;
    std::string_view want;
  };
  // In the "a.1.5" case the list grows to two elements, and place 1 becomes a list of six whose
  // last element is the value, hence five nulls before it.
  const Case cases[] = {
      {"", "a.0.b", 1, R"({"a":[{"b":1}]})"},
      {"", "0", "x", R"(["x"])"},
      {R"({"a":[1]})", "a.3", 9, R"({"a":[1,null,null,9]})"},
      {R"({"a":[1,2]})", "a.b", 2, R"({"a":{"b":2}})"},
      {R"({"a":1})", "a.b", 2, R"({"a":{"b":2}})"},
      {R"({"a":[1]})", "a.1.5", 1, R"({"a":[1,[null,null,null,null,null,1]]})"},
      {R"({"a":[1]})", "a.b.c", 1, R"({"a":{"b":{"c":1}}})"},  // the key meeting the list is kept
      {R"({"a":{"b":1}})", "a.c", rt::AnyList{1, 2}, R"({"a":{"b":1,"c":[1,2]}})"},
      {R"({"a":[{"x":1}]})", "a.0.y", true, R"({"a":[{"x":1,"y":true}]})"},
      {R"({"a":"s"})", "a.1", 7, R"({"a":[null,7]})"},
      {R"({"m":{"-1":0}})", "m.-1", 5, R"({"m":{"-1":5}})"},  // a numeric key of a map is a key
  };
  for (const Case& c : cases) {
    yjson::JsonPtr j = c.start.empty() ? yjson::New(rt::Any()) : Doc(c.start);
    // Stops at the first refused write, since comparing the document afterwards would tell nothing
    // more.
    ASSERT_EQ(j->Set(c.pattern, c.value), nullptr) << c.pattern;
    EXPECT_EQ(JsonOf(j), c.want) << c.start << " " << c.pattern;
  }
}

TEST(Set, RefusesIndexesOutsideTheListsAndChangesNothing) {
  struct Case {
    std::string_view start, pattern, error;
  };
  // The cases reach the check by different ways: a list already there, a list the write would
  // create under a new key, and one below two new keys. The first fails as no integer, the others
  // by range, such as 99999999 against a limit of 16777216.
  const Case cases[] = {
      {R"({"a":[1]})", "a.-", "convert segment \"-\" to an integer failed: strconv.Atoi: parsing \"-\": invalid syntax"},
      {R"({"a":[1]})", "a.-1", "list index \"-1\" of pattern \"a.-1\" is outside the indexes 0 to 16777216"},
      {R"({"a":[1]})", "a.99999999", "list index \"99999999\" of pattern \"a.99999999\" is outside the indexes 0 to 16777216"},
      {R"({"a":1})", "b.x.-3", "list index \"-3\" of pattern \"b.x.-3\" is outside the indexes 0 to 16777216"},
      {R"({"a":1})", "b.-2.c", "list index \"-2\" of pattern \"b.-2.c\" is outside the indexes 0 to 16777216"},
  };
  for (const Case& c : cases) {
    yjson::JsonPtr j = Doc(c.start);
    const rt::error err = j->Set(c.pattern, 1);
    EXPECT_EQ(testutil::ErrorText(err), c.error);
    // Both refusals carry the same code, although one wraps a parse error and the other is made
    // directly.
    EXPECT_EQ(yerror::Code(err).Code(), 53);
    // The new keys of the last two cases must not appear either, which shows that the check comes
    // before the first write.
    EXPECT_EQ(JsonOf(j), c.start) << c.pattern;
  }
}

TEST(Remove, DeletesEntriesAndElementsOrNothing) {
  struct Case {
    std::string_view start, pattern, want;
  };
  // Missing keys and indexes, "a.-1" among them, are successes without a change. The last case
  // shows an empty document turning into an empty map.
  const Case cases[] = {
      {R"({"a":[1,2,3]})", "a.1", R"({"a":[1,3]})"},
      {R"({"a":[1]})", "a.x", R"({"a":[1]})"},
      {R"({"a":[1]})", "a.5.b", R"({"a":[1]})"},
      {R"({"a":[1]})", "a.-1", R"({"a":[1]})"},
      {R"({"a":{"b":1,"c":2}})", "a.b", R"({"a":{"c":2}})"},
      {"", "x", "{}"},
  };
  for (const Case& c : cases) {
    yjson::JsonPtr j = c.start.empty() ? yjson::New(rt::Any()) : Doc(c.start);
    ASSERT_EQ(j->Remove(c.pattern), nullptr) << c.pattern;
    EXPECT_EQ(JsonOf(j), c.want) << c.pattern;
  }
}

TEST(Get, ReadsByPatternWithDefaults) {
  yjson::JsonPtr j = Doc(R"({"a":null,"b":"x","l":[1,{"k":"v"}],"m":{}})");
  // The empty pattern gives a null result even with a default, unlike a key that is merely
  // missing.
  EXPECT_FALSE(j->Get("", 7));
  EXPECT_EQ(j->Get(".")->Map().Len(), 4u);
  EXPECT_EQ(j->Get("l.1.k")->String(), "v");
  // A negative index does not count from the end, and 2 is one past the last of two elements.
  EXPECT_FALSE(j->Get("l.-1"));
  EXPECT_FALSE(j->Get("l.2"));
  EXPECT_EQ(j->Get("nope", 7)->Int(), 7);
  // A key holding null is present: the lookup finds the entry, and only its value is empty.
  EXPECT_TRUE(j->Contains("a"));
  EXPECT_TRUE(j->Get("a")->IsNil());
  // A scalar and a missing key both give -1, which keeps them apart from an empty map with length
  // 0.
  EXPECT_EQ(j->Len("b"), -1);
  EXPECT_EQ(j->Len("l"), 2);
  EXPECT_EQ(j->Len("m"), 0);
  EXPECT_EQ(j->Len("zz"), -1);
}

TEST(Get, TheViolenceCheckLetsKeysHoldTheSplitCharacter) {
  // Two paths spell "a.b.c" here. The longest matching run, "a.b", is taken first, so the answer
  // is 1 and not the 2 stored under "b.c".
  yjson::JsonPtr j = Doc(R"({"a.b":{"c":1},"a":{"b.c":2},"x.y":3})");
  EXPECT_FALSE(j->Get("a.b.c"));  // segment by segment: a, then no key b
  j->SetViolenceCheck(true);
  EXPECT_EQ(j->Get("a.b.c")->String(), "1");
  EXPECT_EQ(j->Get("x.y")->String(), "3");
  EXPECT_FALSE(j->Get("x.y."));
  j->SetViolenceCheck(false);
  EXPECT_FALSE(j->Get("x.y"));
  j->SetSplitChar('/');
  // With another split character the dot is ordinary text, so "a.b" is one segment even without
  // the violence check.
  EXPECT_EQ(j->Get("a.b/c")->String(), "1");
}

TEST(Get, MapsAndListsHandedOutAreTheDocumentsOwn) {
  yjson::JsonPtr j = Doc(R"({"m":{"a":1},"l":[1]})");
  j->Get("m")->Map().Set("b", 2);
  const rt::AnyList l = j->Get("l")->Interfaces();
  // The handle is const but its elements are not; the assignment reaches the list inside the
  // document.
  l[0] = "changed";
  EXPECT_EQ(JsonOf(j), R"({"l":["changed"],"m":{"a":1,"b":2}})");
}

TEST(Append, AddsAtTheEndOrMakesTheList) {
  yjson::JsonPtr j = yjson::New(rt::Any());
  ASSERT_EQ(j->Append("list", 1), nullptr);
  ASSERT_EQ(j->Append("list", 2), nullptr);
  EXPECT_EQ(JsonOf(j), R"({"list":[1,2]})");
  yjson::JsonPtr k = Doc(R"({"a":"x"})");
  // Append refuses a scalar, where Set would replace it.
  EXPECT_EQ(testutil::ErrorText(k->Append("a", 1)), "invalid variable type of a");
  yjson::JsonPtr root = yjson::New(rt::Any());
  // The pattern "." addresses the root, which becomes the list itself.
  ASSERT_EQ(root->Append(".", "first"), nullptr);
  EXPECT_EQ(JsonOf(root), R"(["first"])");
}

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(Age, R"(json:"age")", rt::Int);
};

// Has both a field and a Val hook, to show which one New uses: the expected text holds only the
// hook's map and no trace of Inner.
struct Wrapped {
  YX_RECORD(Wrapped, "example.com/app/model");
  YX_FIELD(Inner, "", std::string);
  rt::Any Val() const { return rt::AnyMap{{"from", "val"}}; }
  YX_METHOD(Val);
};

TEST(New, ConvertsValuesAndKeepsTextThatDoesNotLoad) {
  EXPECT_EQ(JsonOf(yjson::New(User{"ann", 7})), R"({"age":7,"name":"ann"})");
  EXPECT_EQ(JsonOf(yjson::New(Wrapped{})), R"({"from":"val"})");
  EXPECT_EQ(JsonOf(yjson::New(rt::Slice<rt::Int>{1, 2})), "[1,2]");
  yjson::JsonPtr text = yjson::New(R"("just text")");
  // A lone JSON string is not unpacked: the root keeps the text as given, quotes included.
  EXPECT_EQ(text->Interface(), rt::Any(R"("just text")"));
  yjson::JsonPtr broken = yjson::New("{not json");
  EXPECT_EQ(broken->Interface(), rt::Any("{not json"));
  EXPECT_TRUE(yjson::New(rt::Any())->IsNil());
  // A document with no value prints as empty text, not as "null".
  EXPECT_EQ(yjson::New(rt::Any())->String(), "");
}

// A record without fields has nothing to become a map from, which Set must report as an
// unsupported type.
struct Empty {
  YX_RECORD(Empty, "example.com/app/model");
};

TEST(Set, StoresRecordsAsMapsAndRefusesThoseWithoutOne) {
  yjson::JsonPtr j = yjson::New(rt::Any());
  ASSERT_EQ(j->Set("u", User{"bob", 3}), nullptr);
  EXPECT_EQ(JsonOf(j), R"({"u":{"age":3,"name":"bob"}})");
  EXPECT_EQ(testutil::ErrorText(j->Set("e", Empty{})), "unsupported value type \"model.Empty\"");
}

}  // namespace yjsontest

namespace yjsontest {

// Holds a document as a field, so that conversion and encoding meet it nested inside a record.
struct Config {
  YX_RECORD(Config, "example.com/app/model");
  YX_FIELD(Doc, R"(json:"doc")", yjson::JsonPtr);
};

TEST(Hooks, ConversionsAndTheCodecSeeTheDocument) {
  const yjson::JsonPtr j = Doc(R"({"a":[1,2]})");
  EXPECT_EQ(yconv::Map(rt::Any(j)).Len(), 1u);
  EXPECT_EQ(rt::Sprintf("%v", j), R"({"a":[1,2]})");
  Config c;
  // The field starts out null, so the conversion has to create the document before filling it from
  // the inner map.
  ASSERT_EQ(yconv::Struct(rt::AnyMap{{"doc", rt::AnyMap{{"k", "v"}}}}, &c), nullptr);
  ASSERT_TRUE(c.Doc);
  EXPECT_EQ(c.Doc->Get("k")->String(), "v");
  // The nested document is written as a JSON object in place, not as a quoted string.
  EXPECT_EQ(yjson::MustEncodeString(c), R"({"doc":{"k":"v"}})");
}

}  // namespace yjsontest
