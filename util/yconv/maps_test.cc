/*
 * Runs records, maps, lists and JSON texts through Map, MapStrStr, Maps and their deep forms, and
 * compares what comes out. The record types in mapstest each set up a rule about tags, embedding,
 * hooks or fieldless records, and the tests feed them in as plain values or pointers. Contents are
 * compared as "%#v" texts, while Identity and writes through the result show whether the input
 * itself came back or a new container was made.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal/json/json.h"
#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace mapstest {

struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_FIELD(A, "", rt::Int);
  YX_FIELD(B, R"(json:"b,omitempty")", std::string);
  YX_FIELD(X, R"(json:"-")", rt::Int);
  YX_FIELD(D, R"(json:",omitempty")", rt::Int);
  YX_FIELD(lower, "", rt::Int);
};

// Each field carries a different mix of tag names, so the key chosen shows which tag name was
// consulted first and which ones count only when the caller asks for them.
struct Options {
  YX_RECORD(Options, "example.com/app/model");
  YX_FIELD(N, R"(json:"n,string,omitempty")", std::string);
  YX_FIELD(P, R"(json:"y" yconv:"x")", rt::Int);
  YX_FIELD(O, R"(json:"y2" orm:"o")", rt::Int);
  YX_FIELD(Q, R"(db:"q")", rt::Int);
};

struct Empty {
  YX_RECORD(Empty, "example.com/app/model");
};

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
};

// Base and Outer share Id and Name on purpose: the embedded record is spread into the same map at
// its place in the field order, so a later field overwrites an earlier one.
struct Outer {
  YX_RECORD(Outer, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);  // declared before the embedded record: loses
  YX_EMBED(Base, "", ::mapstest::Base);
  YX_FIELD(Name, "", std::string);  // declared after it: wins
  YX_FIELD(Inner, "", ::mapstest::Base);
  YX_FIELD(List, "", rt::Slice<::mapstest::Base>);
  YX_FIELD(Nothing, "", ::mapstest::Empty);
};

struct Tagged_embed {
  YX_RECORD(Tagged_embed, "example.com/app/model");
  YX_EMBED(Base, R"(json:"base")", ::mapstest::Base);
};

// The key "k" differs from the field name, so a result shows whether the hook or the field walk
// produced it.
struct Custom {
  YX_RECORD(Custom, "example.com/app/model");
  YX_FIELD(Hidden, "", rt::Int);
  rt::AnyMap MapStrAny() const { return rt::AnyMap{{"k", Hidden}}; }
};

struct Stamp {
  YX_RECORD(Stamp, "example.com/app/model");
  YX_FIELD(At, "", ytime::StdTime);
};

}  // namespace mapstest

namespace yconv {
namespace {

using namespace mapstest;

std::string Text(const rt::Any& v) { return rt::Sprintf("%#v", v); }

TEST(Map, NoMapNewMapAndTheInputItself) {
  // A bracketed text must begin with the bracket itself, so the blank in " {}" already rules it
  // out, and "{" fails because its last character is not "}".
  for (const rt::Any& in : {rt::Any(), rt::Any(""), rt::Any(" {}"), rt::Any("{"), rt::Any(5), rt::Any(rt::Ptr<Base>())}) {
    EXPECT_TRUE(Map(in).IsNil()) << Text(in);
  }
  for (const rt::Any& in : {rt::Any("{}"), rt::Any(rt::AnyList::Make(0)),
                            rt::Any(rt::Map<std::string, std::string>::Make())}) {
    const rt::AnyMap m = Map(in);
    EXPECT_FALSE(m.IsNil()) << Text(in);
    EXPECT_TRUE(m.Empty()) << Text(in);
  }
  // A nil map comes back nil from Map, but MapDeep builds a new map and so returns an empty one
  // that is not nil.
  EXPECT_TRUE(Map(rt::AnyMap()).IsNil());
  EXPECT_FALSE(MapDeep(rt::AnyMap()).IsNil());

  // Map hands back the same map, not a copy: the key set through the result shows up in the input.
  // Given a pointer to a map, it makes a new one.
  const rt::AnyMap in{{"a", 1}};
  rt::AnyMap same = Map(in);
  same.Set("b", 2);
  EXPECT_TRUE(in.Contains("b"));
  EXPECT_NE(Map(rt::New<rt::AnyMap>(in)).Identity(), in.Identity());
}

TEST(Map, JSONListsAndKeys) {
  const rt::AnyMap json = Map(R"({"a":1})");
  const rt::Any a = json.Get("a");
  EXPECT_EQ(a.type(), rt::TypeOf<json::Number>());
  EXPECT_EQ(String(a), "1");
  // A list is read as alternating keys and values; the last key of an odd list, "b" here, gets
  // nil.
  EXPECT_EQ(Text(Map(rt::AnyList{"a", 1, "b"})), Text(rt::AnyMap{{"a", 1}, {"b", nullptr}}));
  EXPECT_EQ(Text(Map(rt::Map<rt::Int, rt::Int>{{1, 10}, {2, 20}})), Text(rt::AnyMap{{"1", 10}, {"2", 20}}));
}

TEST(Map, RecordsByTagPriority) {
  // B is empty and dropped by omitempty, X is excluded by "-", D has no name in its tag and keeps
  // its own, and lower is not public. That leaves A and D.
  EXPECT_EQ(Text(Map(Tagged{1, "", 2, 3, 4})), Text(rt::AnyMap{{"A", 1}, {"D", 3}}));
  // The yconv tag beats json, giving "x" and not "y". The orm and db tags are not in the default
  // list, so O falls to its json name and Q to its field name. N stays although empty: its
  // omitempty comes after "string".
  EXPECT_EQ(Text(Map(Options{"", 1, 2, 3})), Text(rt::AnyMap{{"n", ""}, {"x", 1}, {"y2", 2}, {"Q", 3}}));
  EXPECT_TRUE(Map(Options{}, {"orm"}).Contains("o"));
  // One caller text splits at commas and keeps the blanks: " db" is no tag.
  const rt::AnyMap split = Map(Options{}, {"orm, db"});
  EXPECT_TRUE(split.Contains("o"));
  EXPECT_TRUE(split.Contains("Q"));
  EXPECT_TRUE(Map(Options{}, {"orm", "db"}).Contains("q"));
}

TEST(Map, EmbeddedNestedAndHooks) {
  Outer o{};
  o.Id = 1;
  o.Base = Base{2, "base"};
  o.Name = "outer";
  o.Inner = Base{3, "inner"};
  o.List = {Base{4, "l"}};
  const rt::AnyMap top = Map(o);
  // The embedded Id 2 replaces the outer 1 written before it, while the outer Name replaces the
  // embedded "base".
  EXPECT_EQ(Text(top.Get("Id")), Text(rt::Int(2)));
  EXPECT_EQ(String(top.Get("Name")), "outer");
  EXPECT_EQ(top.Get("Inner").type(), rt::TypeOf<Base>());
  EXPECT_FALSE(top.Contains("Base"));
  EXPECT_EQ(top.Get("Nothing").type(), rt::TypeOf<Empty>());

  // Deep mode turns Inner and the elements of List into maps and drops Nothing, a record without
  // fields, which the shallow call kept as a value.
  const rt::AnyMap deep = MapDeep(o);
  EXPECT_EQ(Text(deep.Get("Inner")), Text(rt::AnyMap{{"Id", 3}, {"Name", "inner"}}));
  EXPECT_EQ(Text(deep.Get("List")), Text(rt::AnyList{rt::AnyMap{{"Id", 4}, {"Name", "l"}}}));
  EXPECT_FALSE(deep.Contains("Nothing"));

  // A tag on the embedded record makes it an entry of its own, converted to a map even without
  // deep mode.
  EXPECT_EQ(Text(Map(Tagged_embed{Base{5, "t"}})),
            Text(rt::AnyMap{{"base", rt::AnyMap{{"Id", 5}, {"Name", "t"}}}}));
  EXPECT_EQ(Text(Map(Custom{9})), Text(rt::AnyMap{{"k", 9}}));
  EXPECT_EQ(Text(Map(rt::New<Custom>(Custom{8}))), Text(rt::AnyMap{{"k", 8}}));
  // A record without public fields gives no map, and stays itself when nested.
  EXPECT_TRUE(Map(ytime::StdTime()).IsNil());
  EXPECT_EQ(MapDeep(Stamp{}).Get("At").type(), rt::TypeOf<ytime::StdTime>());
}

TEST(MapStrStr, TextsOfValues) {
  // An empty map gives nil here, unlike Map, which returns an empty map for empty input.
  EXPECT_TRUE(MapStrStr(rt::AnyMap::Make()).IsNil());
  EXPECT_TRUE(MapStrStr("x").IsNil());
  const rt::Map<std::string, std::string> same{{"a", "b"}};
  EXPECT_EQ(MapStrStr(same).Identity(), same.Identity());
  EXPECT_EQ(MapStrStr(Base{1, "n"}), (rt::Map<std::string, std::string>{{"Id", "1"}, {"Name", "n"}}));
  // Values must end as text, so the nested record arrives as its JSON.
  EXPECT_EQ(MapStrStrDeep(rt::AnyMap{{"in", Base{2, "m"}}}).Get("in"), R"({"Id":2,"Name":"m"})");
}

TEST(Maps, ListsTextsAndRecords) {
  const rt::Slice<rt::AnyMap> empty = Maps("[]");
  EXPECT_FALSE(empty.IsNil());
  EXPECT_TRUE(empty.Empty());
  // A JSON list whose elements are not objects gives nil as a whole, whereas a list value with one
  // unusable element, as in the last check, keeps its length and holds nil at that place.
  EXPECT_TRUE(Maps("[1,2]").IsNil());
  EXPECT_TRUE(Maps(nullptr).IsNil());
  EXPECT_EQ(Text(Maps(Base{1, "a"})), Text(rt::Slice<rt::AnyMap>{rt::AnyMap{{"Id", 1}, {"Name", "a"}}}));
  const rt::Slice<rt::AnyMap> list{rt::AnyMap{{"a", Base{}}}};
  EXPECT_EQ(Maps(list).Identity(), list.Identity());
  EXPECT_EQ(MapsDeep(list)[0].Get("a").type(), rt::TypeOf<rt::AnyMap>());
  EXPECT_EQ(Text(Maps(rt::AnyList{rt::AnyMap{{"x", 1}}, 5})), Text(rt::Slice<rt::AnyMap>{rt::AnyMap{{"x", 1}}, nullptr}));
}

}  // namespace
}  // namespace yconv
