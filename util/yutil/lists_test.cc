/*
 * Pins down how the yutil helpers for keys, item lookup, lists, maps and text order behave. Most
 * tests walk a table of cases, and many stream the case name into the expectation so that a
 * failing row can be told apart. The records in listmodel give the key and lookup tests embedded,
 * pointer-embedded and unexported fields to reach. Several tests also tell nil from empty and
 * check whether a result shares storage with its input, since callers can observe both.
 */
#include <gtest/gtest.h>

#include <array>

#include "internal/rt/format.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/yutil/yutil.h"

namespace listmodel {

// Embedded in both records below; its lower-case field shows that Keys lists unexported names as
// well.
struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(created, "", std::string);
};

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::listmodel::Base);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(secret, "", std::string);
};

// Embeds Base through a pointer that is nil by default, so Keys has to make a zero Base to learn
// its field names.
struct Linked {
  YX_RECORD(Linked, "example.com/app/model");
  YX_EMBED(Base, "", rt::Ptr<::listmodel::Base>);
  YX_FIELD(Score, "", double);
};

}  // namespace listmodel

namespace {

using listmodel::User;

// Lists cannot be compared as interface values; their type and text can.
std::string TypeAndText(const rt::Any& v) { return rt::Sprintf("%T %v", v, v); }

rt::Strings Texts(std::initializer_list<std::string> items) { return rt::Strings(items); }

// Keys gives an empty list, never nil, for a value that has no keys, such as 5 or nil.
TEST(Keys, Table) {
  struct Case {
    const char* name;
    rt::Any value;
    rt::Strings want;
  };
  // An rt::AnyMap has its own branch in Keys, while the Int-keyed maps go through MapRange and
  // have their keys turned into text. The order expected is the one in which entries were written,
  // not a sorted one.
  const Case cases[] = {
      {"text-keyed map in its order", rt::AnyMap{{"b", 1}, {"a", 2}}, Texts({"b", "a"})},
      {"other keys as texts", rt::Map<rt::Int, bool>{{10, true}, {2, false}}, Texts({"10", "2"})},
      {"empty map", rt::Map<rt::Int, bool>::Make(), rt::Strings::Make(0)},
      {"record with an embedded one in its place", User{}, Texts({"Id", "created", "Name", "secret"})},
      {"pointer to a record", rt::New<User>(), Texts({"Id", "created", "Name", "secret"})},
      {"nil pointer to a record", rt::Ptr<User>(), Texts({"Id", "created", "Name", "secret"})},
      {"nil embedded pointer", listmodel::Linked{}, Texts({"Id", "created", "Score"})},
      {"an integer", 5, rt::Strings::Make(0)},
      {"nothing", nullptr, rt::Strings::Make(0)},
  };
  for (const Case& c : cases) {
    const rt::Strings keys = yutil::Keys(c.value);
    EXPECT_FALSE(keys.IsNil()) << c.name;
    EXPECT_EQ(keys, c.want) << c.name;
  }
}

// Covers the map, record and list branches of the lookup. In the rows that expect nothing to be
// found, the value must be nil as well.
TEST(ItemValue, Table) {
  User user{};
  user.Base.Id = 7;
  user.Name = "ann";
  user.secret = "s";
  struct Case {
    const char* name;
    rt::Any item;
    rt::Any key;
    rt::Any want;
    bool found;
  };
  // "map entry holding nothing" and "absent entry" both give nil and differ just in found. In the
  // same way a list without matches is found as an empty list, while an empty list is not found.
  const Case cases[] = {
      {"map entry", rt::AnyMap{{"id", 1}}, "id", 1, true},
      {"map entry holding nothing", rt::AnyMap{{"id", nullptr}}, "id", nullptr, true},
      {"absent entry", rt::AnyMap{{"id", 1}}, "name", nullptr, false},
      {"key of another type", rt::Map<rt::Int, std::string>{{1, "x"}}, "1", nullptr, false},
      {"key of the map's type", rt::Map<rt::Int, std::string>{{1, "x"}}, 1, "x", true},
      {"any key of an interface-keyed map", rt::Map<rt::Any, rt::Any>{{2, "two"}}, 2, "two", true},
      {"field", user, "Name", "ann", true},
      {"promoted field", user, "Id", rt::Int(7), true},
      {"unexported field read as its text", user, "secret", "s", true},
      {"no such field", user, "Age", nullptr, false},
      {"key that is no text", user, 1, nullptr, false},
      {"through a pointer", rt::New<User>(user), "Name", "ann", true},
      {"nil pointer", rt::Ptr<User>(), "Name", nullptr, false},
      {"list of maps", rt::AnyList{rt::AnyMap{{"id", 1}}}, "id", rt::AnyList{1}, true},
      {"list where nothing matches", rt::AnyList{rt::AnyMap{{"id", 1}}}, "no", rt::AnyList::Make(0), true},
      {"empty list", rt::AnyList::Make(0), "id", nullptr, false},
      {"a text", "text", "id", nullptr, false},
  };
  for (const Case& c : cases) {
    auto [value, found] = yutil::ItemValue(c.item, c.key);
    EXPECT_EQ(found, c.found) << c.name;
    // The type is part of the text compared, so 1 and "1", which print alike with %v, still count
    // as different.
    EXPECT_EQ(TypeAndText(value), TypeAndText(c.want)) << c.name;
  }
}

TEST(ListItemValues, Table) {
  // The second map has neither id nor tags and must be skipped. The tags are a list in the first
  // map and a plain text in the third, to show that just the list is spread.
  const rt::AnyList users{rt::AnyMap{{"id", 1}, {"tags", rt::AnyList{"a", "b"}}}, rt::AnyMap{{"name", "x"}},
                          rt::AnyMap{{"id", 2}, {"tags", "c"}}};
  rt::Slice<User> records = rt::Slice<User>::Make(2);
  records[0].Name = "ann";
  records[1].Name = "bob";
  // With the key "user" and the sub-key "id", the second map fails at the sub-key and the third at
  // the key, which leaves 1 and 3.
  const rt::AnyList nested{rt::AnyMap{{"user", rt::AnyMap{{"id", 1}}}}, rt::AnyMap{{"user", rt::AnyMap{}}},
                           rt::AnyMap{{"other", 1}}, rt::AnyMap{{"user", rt::AnyMap{{"id", 3}}}}};
  struct Case {
    const char* name;
    rt::Any list;
    rt::Any key;
    rt::Any sub_key;
    rt::AnyList want;
  };
  const Case cases[] = {
      {"values in list order, maps without the key skipped", users, "id", nullptr, rt::AnyList{1, 2}},
      {"a found []interface {} gives its elements", users, "tags", nullptr, rt::AnyList{"a", "b", "c"}},
      {"nothing matches", users, "none", nullptr, rt::AnyList::Make(0)},
      {"fields of records", records, "Name", nullptr, rt::AnyList{"ann", "bob"}},
      {"through a pointer to the list", rt::New<rt::AnyList>(users), "id", nullptr, rt::AnyList{1, 2}},
      {"array", std::array<rt::AnyMap, 1>{rt::AnyMap{{"id", 5}}}, "id", nullptr, rt::AnyList{5}},
      {"sub-key", nested, "user", "id", rt::AnyList{1, 3}},
      {"empty list", rt::AnyList::Make(0), "id", nullptr, nullptr},
      {"no list", rt::AnyMap{{"id", 1}}, "id", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const rt::AnyList got = yutil::ListItemValues(c.list, c.key, c.sub_key);
    // Nil is checked apart from the contents: a list without matches gives an empty list, while an
    // empty list or a value that is no list gives nil.
    EXPECT_EQ(got.IsNil(), c.want.IsNil()) << c.name;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// Equality needs the same type as well as the same value, so 1, std::int64_t{1} and "1" all stay,
// while the second 1 and the second 2 go.
TEST(ListItemValuesUnique, FirstOccurrencesStayInOrder) {
  rt::AnyList list;
  for (const rt::Any& id : rt::AnyList{1, 2, 1, 3, 2, std::int64_t{1}, "1"}) list.Append(rt::AnyMap{{"id", id}});
  EXPECT_EQ(yutil::ListItemValuesUnique(list, "id"), (rt::AnyList{1, 2, 3, std::int64_t{1}, "1"}));
  // Values that cannot be compared all stay.
  const rt::AnyList lists{rt::AnyMap{{"id", rt::AnyMap{}}}, rt::AnyMap{{"id", rt::AnyMap{}}}};
  // Both entries hold an empty map; maps have no equality, so neither counts as a repeat of the
  // other.
  EXPECT_EQ(yutil::ListItemValuesUnique(lists, "id").Len(), 2u);
  EXPECT_TRUE(yutil::ListItemValuesUnique(rt::AnyList::Make(0), "id").IsNil());
}

// Values are ordered by their text, not as numbers: 10 sorts before "9", 1.5 equals "1.5" and nil
// equals the empty text.
TEST(ComparatorString, Table) {
  struct Case {
    rt::Any a, b;
    rt::Int want;
  };
  const Case cases[] = {
      {10, "9", -1},  // "10" < "9" byte by byte
      {"b", "a", 1},
      {1.5, "1.5", 0},
      {nullptr, "", 0},
      {"\xff", "a", 1},  // bytes compare unsigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yutil::ComparatorString(c.a, c.b), c.want) << yutil::ComparatorString(c.a, c.b);
  }
}

TEST(GetOrDefaultStr, FirstNonEmptyOptionalText) {
  EXPECT_EQ(yutil::GetOrDefaultStr("def"), "def");
  EXPECT_EQ(yutil::GetOrDefaultStr("def", ""), "def");
  EXPECT_EQ(yutil::GetOrDefaultStr("def", "x", "y"), "x");
  // Just the first optional text is looked at: when it is empty the default is returned, even
  // though "y" follows.
  EXPECT_EQ(yutil::GetOrDefaultStr("def", "", "y"), "def");
}

// The copy is shallow: adding a key leaves the source alone, but a list held as a value is the
// same list in both maps.
TEST(MapCopy, NewMapSharingValues) {
  const rt::AnyList shared{1};
  const rt::AnyMap src{{"a", 1}, {"list", shared}};
  const rt::AnyMap copy = yutil::MapCopy(src);
  EXPECT_EQ(TypeAndText(copy), TypeAndText(src));
  // copy is const as a handle, yet Set still changes the map it refers to.
  copy.Set("b", 2);
  EXPECT_FALSE(src.Contains("b"));
  // Writes through the copied map and reads the change back through shared, which proves that the
  // list's storage was not duplicated.
  copy.Find("list")->As<rt::AnyList>()->operator[](0) = 9;
  EXPECT_TRUE(shared[0] == rt::Any(9));
  EXPECT_FALSE(yutil::MapCopy(nullptr).IsNil());
}

// b goes from 1 to 2 by the first source and c from 2 to 3 by the last; the nil map between them
// adds nothing.
TEST(MapMerge, LaterSourcesWin) {
  const rt::AnyMap dst{{"a", 1}, {"b", 1}};
  yutil::MapMerge(dst, rt::AnyMap{{"b", 2}, {"c", 2}}, rt::AnyMap(), rt::AnyMap{{"c", 3}});
  EXPECT_TRUE(dst == (rt::AnyMap{{"a", 1}, {"b", 2}, {"c", 3}}));
  yutil::MapMerge(rt::AnyMap(), rt::AnyMap{{"a", 1}});  // a nil destination takes nothing, and does not panic

  const rt::AnyMap first{{"a", 1}};
  // The first argument is a source here, not the destination, so first must keep a at 1 while the
  // result has 2.
  const rt::AnyMap merged = yutil::MapMergeCopy(first, rt::AnyMap{{"a", 2}, {"b", 2}});
  EXPECT_TRUE(merged == (rt::AnyMap{{"a", 2}, {"b", 2}}));
  EXPECT_TRUE(first == (rt::AnyMap{{"a", 1}}));
  EXPECT_TRUE(yutil::MapMergeCopy().Empty());
  EXPECT_FALSE(yutil::MapMergeCopy().IsNil());
}

// The new values go behind the element at index, so nothing can be put in front of the first one:
// -1 is out of range and gives the list back as it was.
TEST(SliceInsertAfter, Table) {
  const rt::AnyList list{1, 2, 3};
  struct Case {
    const char* name;
    rt::Int index;
    rt::AnyList want;
  };
  const Case cases[] = {
      {"after the first", 0, rt::AnyList{1, "x", "y", 2, 3}},
      {"after the last", 2, rt::AnyList{1, 2, 3, "x", "y"}},
      {"negative index", -1, list},
      {"index at the length", 3, list},
  };
  for (const Case& c : cases) EXPECT_EQ(yutil::SliceInsertAfter(list, c.index, "x", "y"), c.want) << c.name;
  const rt::AnyList inserted = yutil::SliceInsertAfter(list, 0, 9);
  EXPECT_TRUE(list == (rt::AnyList{1, 2, 3})) << "the input list is unchanged";
  // The result has its own storage, so later writes to its elements do not reach list.
  EXPECT_NE(inserted.data(), list.data());
}

// An index outside the list leaves it whole. The first and last elements are cut off by narrowing
// the list, while a middle one makes later elements move.
TEST(SliceDelete, Table) {
  struct Case {
    const char* name;
    rt::Int index;
    rt::AnyList want;
  };
  const Case cases[] = {
      {"first", 0, rt::AnyList{2, 3, 4}},
      {"last", 3, rt::AnyList{1, 2, 3}},
      {"middle", 1, rt::AnyList{1, 3, 4}},
      {"negative index", -1, rt::AnyList{1, 2, 3, 4}},
      {"index at the length", 4, rt::AnyList{1, 2, 3, 4}},
  };
  // Each case gets a fresh list because deleting from the middle overwrites elements of the input.
  for (const Case& c : cases) EXPECT_EQ(yutil::SliceDelete(rt::AnyList{1, 2, 3, 4}, c.index), c.want) << c.name;

  // In the middle, the later elements move down in the list's own storage.
  const rt::AnyList list{1, 2, 3, 4};
  const rt::AnyList rest = yutil::SliceDelete(list, 1);
  EXPECT_EQ(rest.data(), list.data());
  // Removing index 1 moves 3 and 4 down one place. list still has length 4, so it shows the old
  // last element again: 1, 3, 4, 4.
  EXPECT_TRUE(list == (rt::AnyList{1, 3, 4, 4}));
}

}  // namespace
