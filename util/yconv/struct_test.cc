/*
 * Checks the record, list and Scan conversions through the public calls, using small records
 * declared with the YX macros. The records differ in what they exercise: bare names, tags, hooks,
 * an embedded pointer and named types. Filling works on top of what a record already holds, so
 * tests that reuse one depend on the order of their steps. A returned error converts to true, so
 * ASSERT_FALSE around a conversion means that it succeeded.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/test_types.h"
#include "util/yconv/yconv.h"

namespace filltest {

// No field has a tag, so keys can reach them by name or by a caller's mapping alone.
struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(UserName, "", std::string);
  YX_FIELD(UserId, "", rt::Int);
  YX_FIELD(User2, "", std::string);
};

// The tag name differs from the field Name in case alone, so a map can hold both keys for one
// field.
struct Named {
  YX_RECORD(Named, "example.com/app/model");
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(N, R"(json:"n,omitempty")", rt::Int);
};

// Takes any value whole, as the containers and the variant value do.
struct Bag {
  YX_RECORD(Bag, "example.com/app/model");
  YX_FIELD(Got, "", rt::Any);
  // Keeps the value as received and never reports an error, so a test can see that nothing was
  // converted on the way.
  rt::error UnmarshalValue(const rt::Any& v) {
    Got = v;
    return nullptr;
  }
};

// Receives text as JSON.
struct Raw {
  YX_RECORD(Raw, "example.com/app/model");
  YX_FIELD(Data, "", std::string);
  rt::error UnmarshalJSON(const rt::Bytes& b) {
    Data = rt::ToString(b);
    return nullptr;
  }
};

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, R"(json:"id")", rt::Int);
};

// A command's input: tags, an embedded record, pointers and hook fields.
struct BuildInput {
  YX_RECORD(BuildInput, "example.com/app/cmd");
  // Embedded through a pointer that starts nil, so filling Id first needs a Base to be created.
  YX_EMBED(Base, "", rt::Ptr<::filltest::Base>);
  YX_FIELD(Name, R"(short:"n" name:"name" json:"name")", std::string);
  YX_FIELD(Arch, R"(c:"arch")", std::string);
  YX_FIELD(Jobs, "", rt::Ptr<rt::Int>);
  YX_FIELD(Tags, "", rt::Strings);
  YX_FIELD(Verbose, "", bool);
  YX_FIELD(Level, "", ::yconvtest::Status);
  YX_FIELD(Start, "", rt::Ptr<ytime::Time>);
  YX_FIELD(When, "", ytime::StdTime);
  YX_FIELD(Extra, "", ::filltest::Bag);
  YX_FIELD(Raw, "", ::filltest::Raw);
  YX_FIELD(Owner, "", rt::Ptr<::filltest::User>);
  YX_FIELD(Env, "", rt::Map<std::string, rt::Int>);
  YX_FIELD(Stamp, "", ytime::Time);
  YX_FIELD(Any, "", rt::Any);
  YX_FIELD(Users, "", rt::Slice<rt::Ptr<::filltest::User>>);
};

// Id answers to uid just when the caller asks for the orm tag; the json tag gives it the key id.
struct Ormed {
  YX_RECORD(Ormed, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"uid" json:"id")", rt::Int);
};

}  // namespace filltest

namespace yconv {
namespace {

using namespace filltest;

TEST(Struct, NilPointersAndNonPointers) {
  User u{};
  EXPECT_FALSE(Struct(nullptr, &u));
  const rt::error nil = Struct(rt::AnyMap{{"a", 1}}, nullptr);
  ASSERT_TRUE(nil);
  EXPECT_EQ(nil->Error(), "parameter pointer should not be nil");
  EXPECT_EQ(yerror::Code(nil), ycode::CodeInvalidParameter);
  // Any(u) holds the record and not a pointer to it, so there is no target to write back to.
  const rt::error value = Struct(rt::AnyMap{{"a", 1}}, rt::Any(u));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Error(), "params should be type of pointer, but got type: model.User");
}

TEST(Struct, LooseKeysReachFields) {
  for (const char* key : {"user_name", "UserName", "USERNAME", "user-name"}) {
    User u{};
    ASSERT_FALSE(Struct(rt::AnyMap{{key, "x"}}, &u)) << key;
    EXPECT_EQ(u.UserName, "x") << key;
  }
  User u{};
  // Digits count in the loose match: user1 must not reach User2.
  ASSERT_FALSE(Struct(rt::AnyMap{{"user1", "y"}}, &u));
  EXPECT_EQ(u.User2, "");
  // Two keys for one field: exactly one of them is bound.
  ASSERT_FALSE(Struct(rt::AnyMap{{"user_name", "a"}, {"UserName", "b"}}, &u));
  // Which key wins depends on the map's order, so either value is accepted.
  EXPECT_TRUE(u.UserName == "a" || u.UserName == "b");
}

TEST(Struct, TagWinsAndTheCallersMapStaysAsItWas) {
  for (int round = 0; round < 4; ++round) {
    const rt::AnyMap in{{"name", "t"}, {"Name", "f"}};
    Named n{};
    ASSERT_FALSE(Struct(in, &n));
    EXPECT_EQ(n.Name, "t");
    EXPECT_EQ(String(in.Get("Name")), "f");
  }
  Named n{};
  ASSERT_FALSE(Struct(rt::AnyMap{{"n", 3}}, &n));
  EXPECT_EQ(n.N, 3);
}

TEST(Struct, MappingFirst) {
  User u{};
  // The key x maps to a field that does not exist; it is ignored and causes no error.
  ASSERT_FALSE(Struct(rt::AnyMap{{"id", 7}, {"x", 1}}, &u, {{"id", "UserId"}, {"x", "Missing"}}));
  EXPECT_EQ(u.UserId, 7);
}

TEST(Struct, TextInputs) {
  User u{};
  ASSERT_FALSE(Struct(R"({"UserId":1})", &u));
  EXPECT_EQ(u.UserId, 1);
  // JSON text goes straight to the decoder, so user_name misses UserName here although the same
  // key in a map reaches it.
  ASSERT_FALSE(Struct(R"({"user_name":"x"})", &u));
  EXPECT_EQ(u.UserName, "");  // the JSON decoder's own matching
  const rt::error abc = Struct("abc", &u);
  ASSERT_TRUE(abc);
  // The doubled quotes are expected: %#v quotes the text and the format adds its own pair.
  EXPECT_EQ(abc->Error(), R"(convert params from ""abc"" to "map[string]interface{}" failed)");
  EXPECT_TRUE(Struct("123", &u));
  ASSERT_FALSE(Struct(rt::AnyMap::Make(), &u));
}

TEST(Struct, HookFieldsGetTheRawValueAndQuotedText) {
  BuildInput in{};
  ASSERT_FALSE(Struct(rt::AnyMap{{"extra", rt::AnyList{1, 2}}, {"raw", "a\"b"}}, &in));
  EXPECT_EQ(rt::Sprintf("%v", in.Extra.Got), "[1 2]");
  // The text a"b arrives as a JSON string, with outer quotes added and the inner one escaped.
  EXPECT_EQ(in.Raw.Data, R"("a\"b")");
  // No text: the hook is not asked and the conversion fails for a record.
  BuildInput other{};
  EXPECT_TRUE(Struct(rt::AnyMap{{"raw", 5}}, &other));
  EXPECT_EQ(other.Raw.Data, "");
}

TEST(Struct, CommandInput) {
  const rt::AnyMap params{
      {"n", "x"},  // no tag of the priority list: does not reach Name
      {"name", "app"},
      {"arch", "amd64"},
      {"jobs", "4"},
      {"tags", "a"},
      {"verbose", "true"},
      {"level", "3"},
      {"start", "2024-05-01 10:00:00"},
      {"when", "2024-05-02"},
      {"id", 9},
      {"owner", rt::AnyMap{{"user_name", "me"}}},
      {"env", rt::AnyMap{{"A", "1"}}},
      {"stamp", "2024-05-03 01:02:03"},
      {"any", rt::AnyList{1}},
      {"users", rt::AnyList{rt::AnyMap{{"UserId", 1}}, rt::AnyMap{{"UserId", 2}}}},
  };
  BuildInput in{};
  ASSERT_FALSE(Struct(params, &in));
  EXPECT_EQ(in.Name, "app");
  EXPECT_EQ(in.Arch, "amd64");
  ASSERT_FALSE(in.Jobs.IsNil());
  // Jobs starts nil; the text "4" is converted and stored in a new Int.
  EXPECT_EQ(*in.Jobs, 4);
  EXPECT_EQ(in.Tags, (rt::Strings{"a"}));
  EXPECT_TRUE(in.Verbose);
  EXPECT_EQ(in.Level, 3);
  ASSERT_FALSE(in.Start.IsNil());
  EXPECT_EQ(in.Start->Hour(), 10);
  EXPECT_EQ(in.When.Day(), 2);
  ASSERT_FALSE(in.Base.IsNil());
  // The flat key id reaches the embedded record, with no nested map under Base.
  EXPECT_EQ(in.Base->Id, 9);
  ASSERT_FALSE(in.Owner.IsNil());
  EXPECT_EQ(in.Owner->UserName, "me");
  EXPECT_EQ(in.Env.Get("A"), 1);
  EXPECT_EQ(in.Stamp.Day(), 3);  // through its UnmarshalText
  EXPECT_EQ(rt::Sprintf("%v", in.Any), "[1]");
  ASSERT_EQ(in.Users.Len(), 2u);
  EXPECT_EQ(in.Users[1]->UserId, 2);

  // A non-nil pointer field keeps its record; fields not given stay.
  const rt::Ptr<User> owner = in.Owner;
  owner->UserId = 5;
  ASSERT_FALSE(Struct(rt::AnyMap{{"owner", rt::AnyMap{{"user2", "z"}}}}, &in));
  // Filling must reuse the record behind the pointer: same address, UserId still 5, and just User2
  // new.
  EXPECT_EQ(in.Owner, owner);
  EXPECT_EQ(owner->UserId, 5);
  EXPECT_EQ(owner->User2, "z");
}

TEST(StructTag, CallerTagsComeFirst) {
  Ormed o{};
  ASSERT_FALSE(StructTag(rt::AnyMap{{"uid", 4}}, &o, "orm"));
  EXPECT_EQ(o.Id, 4);
  Ormed plain{};
  ASSERT_FALSE(Struct(rt::AnyMap{{"uid", 4}}, &plain));
  // Without the orm tag the key uid matches nothing, so Id stays 0.
  EXPECT_EQ(plain.Id, 0);
  rt::Slice<Ormed> list;
  ASSERT_FALSE(StructsTag(rt::AnyList{rt::AnyMap{{"uid", 5}}}, &list, "orm"));
  EXPECT_EQ(list[0].Id, 5);
}

TEST(Structs, FillsInPlaceAndReusesPointers) {
  rt::Slice<User> users{User{"a", 1, "x"}, User{"b", 2, "y"}, User{"c", 3, "z"}};
  ASSERT_FALSE(Structs(rt::Slice<rt::AnyMap>{rt::AnyMap{{"UserId", 10}}, rt::AnyMap{{"UserId", 20}}}, &users));
  // Three elements meet two items, so the list shrinks to two; the kept ones hold on to fields the
  // items do not give.
  ASSERT_EQ(users.Len(), 2u);
  EXPECT_EQ(users[0].UserName, "a");
  EXPECT_EQ(users[1].UserId, 20);

  rt::Slice<rt::Ptr<User>> ptrs{rt::New<User>()};
  const rt::Ptr<User> first = ptrs[0];
  ASSERT_FALSE(Structs(rt::AnyList{rt::AnyMap{{"UserId", 1}}, rt::AnyMap{{"UserId", 2}}}, &ptrs));
  ASSERT_EQ(ptrs.Len(), 2u);
  EXPECT_EQ(ptrs[0], first);
  EXPECT_EQ(ptrs[1]->UserId, 2);

  const rt::Any not_pointer(rt::Slice<User>{});
  const rt::error kind = StructsTag(rt::AnyList{rt::AnyMap{{"UserId", 1}}}, not_pointer, "");
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->Error(), "pointer should be type of pointer, but got: slice");
  EXPECT_TRUE(StructsTag("[]", not_pointer, ""));  // the decoder's own error

  rt::Slice<User> from_json;
  ASSERT_FALSE(Structs(R"([{"UserId":4}])", &from_json));
  EXPECT_EQ(from_json[0].UserId, 4);
}

// Used by the test below and by no other test here, so its first fill happens among the running
// tasks.
struct Fresh {
  YX_RECORD(Fresh, "example.com/app/model");
  YX_FIELD(Value, R"(json:"v")", rt::Int);
};

TEST(Struct, TasksFillTheSameTypeAtOnce) {
  std::vector<std::thread> tasks;
  std::atomic<int> filled{0};
  for (int t = 0; t < 4; ++t) {
    tasks.emplace_back([t, &filled] {
      for (int i = 0; i < 50; ++i) {
        Fresh f{};
        // Values are distinct across tasks (task 3, step 49 gives 349), so a result mixed up
        // between tasks would not be counted; 4 tasks of 50 steps give 200.
        if (!Struct(rt::AnyMap{{"v", t * 100 + i}}, &f) && f.Value == t * 100 + i) ++filled;
      }
    });
  }
  for (auto& task : tasks) task.join();
  EXPECT_EQ(filled.load(), 200);
}

TEST(Scan, ByTargetKind) {
  rt::Slice<rt::AnyMap> maps;
  // The element type is a map, so each record becomes a map keyed by field name.
  ASSERT_FALSE(Scan(rt::Slice<User>{User{"a", 1, ""}}, &maps));
  EXPECT_EQ(String(maps[0].Get("UserName")), "a");
  rt::Map<std::string, rt::Int> ints;
  ASSERT_FALSE(Scan(rt::AnyMap{{"a", "1"}}, &ints));
  EXPECT_EQ(ints.Get("a"), 1);
  User same{};
  ASSERT_FALSE(Scan(User{"q", 2, ""}, &same));
  EXPECT_EQ(same.UserName, "q");
  const rt::Ptr<User> p = rt::New<User>();
  ASSERT_FALSE(Scan(rt::AnyMap{{"UserId", 3}}, p));
  EXPECT_EQ(p->UserId, 3);
}

}  // namespace
}  // namespace yconv
