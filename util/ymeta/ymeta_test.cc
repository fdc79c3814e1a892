/*
 * Checks which Meta field decides a record's data and what comes back when there is none. Small
 * record types each set up one case of the lookup: direct, embedded, through a pointer, doubled or
 * of another type. The table test runs Data over them and over pointers, a list and values that
 * are no record; the second test reads single keys through Get.
 */
#include "util/ymeta/ymeta.h"

#include <gtest/gtest.h>

namespace ymeta {
namespace {

struct Command {
  YX_RECORD(Command, "example.com/app/cmd");
  YX_EMBED(Meta, R"(name:"build" brief:"build the project" usage:"")", ::ymeta::Meta);
  YX_FIELD(Output, "", std::string);
};

struct Table {
  YX_RECORD(Table, "example.com/app/dao");
  YX_FIELD(Meta, R"(orm:"table:user, do:true")", ::ymeta::Meta);
  YX_FIELD(Id, "", std::int64_t);
};

struct Plain {
  YX_RECORD(Plain, "example.com/app/dao");
  YX_FIELD(Id, "", std::int64_t);
};

// A field named Meta of another type carries nothing.
struct OtherMeta {
  YX_RECORD(OtherMeta, "example.com/app/dao");
  YX_FIELD(Meta, R"(orm:"table:x")", std::string);
};

// Meta one level down, through a value and through a pointer.
struct Outer {
  YX_RECORD(Outer, "example.com/app/cmd");
  YX_EMBED(Command, "", ::ymeta::Command);
};
struct OuterPtr {
  // OuterPtr{} holds a nil pointer, and its meta data is found all the same, because the lookup
  // goes through the types and reads no field value.
  YX_RECORD(OuterPtr, "example.com/app/cmd");
  YX_EMBED(Table, "", rt::Ptr<::ymeta::Table>);
};

// Two at the same depth count as none; a shallower one wins over both.
struct Twice {
  YX_RECORD(Twice, "example.com/app/cmd");
  YX_EMBED(Command, "", ::ymeta::Command);
  YX_EMBED(Table, "", ::ymeta::Table);
};
// Its own Meta is found at depth 0, so the search ends before it reaches the two at depth 2, which
// would cancel each other.
struct Shallow {
  YX_RECORD(Shallow, "example.com/app/cmd");
  YX_EMBED(Twice, "", ::ymeta::Twice);
  YX_FIELD(Meta, R"(name:"own")", ::ymeta::Meta);
};

using TextMap = rt::Map<std::string, std::string>;

TEST(Data, Table) {
  struct Case {
    const char* name;
    ystructs::Object object;
    TextMap want;
  };
  const Case cases[] = {
      {"embedded marker", Command{}, TextMap{{"name", "build"}, {"brief", "build the project"}, {"usage", ""}}},
      {"named marker", Table{}, TextMap{{"orm", "table:user, do:true"}}},
      {"pointer to a record", rt::New<Table>(), TextMap{{"orm", "table:user, do:true"}}},
      {"nil pointer to a record", rt::Ptr<Table>(), TextMap{{"orm", "table:user, do:true"}}},
      {"list of records", rt::Slice<Command>(), TextMap{{"name", "build"}, {"brief", "build the project"}, {"usage", ""}}},
      {"no Meta field", Plain{}, TextMap::Make()},
      {"Meta of another type", OtherMeta{}, TextMap::Make()},
      {"embedded one level down", Outer{}, TextMap{{"name", "build"}, {"brief", "build the project"}, {"usage", ""}}},
      {"through an embedded pointer", OuterPtr{}, TextMap{{"orm", "table:user, do:true"}}},
      {"two at one depth", Twice{}, TextMap::Make()},
      {"shallowest wins", Shallow{}, TextMap{{"name", "own"}}},
      {"a text", rt::Any("text"), TextMap()},
      {"nothing", rt::Any(), TextMap()},
  };
  for (const Case& c : cases) {
    const TextMap data = Data(c.object);
    // Nil is compared apart from the content because nil (no record) and empty (a record without
    // meta data) are different answers.
    EXPECT_EQ(data.IsNil(), c.want.IsNil()) << c.name;
    EXPECT_EQ(data, c.want) << c.name;
  }
}

TEST(Get, PresentAndAbsentKeys) {
  EXPECT_EQ(Get(Command{}, "name")->Val(), rt::Any("build"));
  EXPECT_EQ(Get(Command{}, "usage")->Val(), rt::Any(""));  // present with an empty text
  // Nil comes about in three ways: a key the tag lacks, a record without Meta (empty map), and a
  // value that is no record (nil map).
  EXPECT_TRUE(Get(Command{}, "missing").IsNil());
  EXPECT_TRUE(Get(Plain{}, "name").IsNil());
  EXPECT_TRUE(Get(rt::Any(5), "name").IsNil());
}

}  // namespace
}  // namespace ymeta
