/*
 * Checks the record walks, the tag readers, the tag parser and the type lookup on small records
 * declared here. User embeds one record without a tag and one with a tag and repeats a field name,
 * so it alone shows expansion by option, the precedence of outer fields and the choice of tags.
 * Docs and Loose carry the tag texts for the readers. Placeholders are registered for the whole
 * process, so tests that need them first call RegisterPlaceholders, in whatever order they run.
 */
#include "os/ystructs/ystructs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "util/ytag/ytag.h"

namespace ystructstest {

// Embedded in User without a tag, so both expanding options open it. Its Name clashes with the one
// in User, and hidden is an unexported field that the map and tag walks must leave out.
struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, R"(json:"id" d:"1")", rt::Int);
  YX_FIELD(Name, R"(json:"base_name")", std::string);
  YX_FIELD(hidden, "", rt::Int);
};

// Embedded in User with a json tag, so RecursiveOptionEmbeddedNoTag keeps it closed. Level gets
// the key "lvl" when the priority list names p.
struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_FIELD(Level, R"(p:"lvl")", rt::Int);
};

// The order matters, as the tests compare positions: Base is 0, Tagged 1, Name 2, Email 3 and
// secret 4.
struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::ystructstest::Base);
  YX_EMBED(Tagged, R"(json:"tagged")", ::ystructstest::Tagged);
  YX_FIELD(Name, R"(json:"name,omitempty" d:"anon")", std::string);
  YX_FIELD(Email, R"(json:"-" default:"1")", std::string);
  YX_FIELD(secret, R"(json:"secret" d:"s")", std::string);
};

// A named integer: embedding it gives an embedded field that cannot be expanded.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
};

// Embeds a nil pointer to a record and a type that is no record.
struct Odd {
  // The tag on Level lets TagFields list it, and keeps RecursiveOptionEmbeddedNoTag from trying to
  // expand it.
  YX_RECORD(Odd, "example.com/app/model");
  YX_EMBED(Base, "", rt::Ptr<::ystructstest::Base>);
  YX_EMBED(Level, R"(d:"3")", ::ystructstest::Level);
};

// Keeps the order of the list, so comparing the names also checks the order of the walk.
std::vector<std::string> Names(const std::vector<ystructs::Field>& fields) {
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.Name());
  return names;
}

// Sorted, so that a comparison does not depend on the order in which the map is walked.
template <class V>
std::vector<std::string> Keys(const rt::Map<std::string, V>& map) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : map) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Gives the error carried by the panic, or null when f returns normally. Other exceptions are not
// caught and fail the test.
template <class F>
rt::error PanicError(F&& f) {
  try {
    f();
  } catch (const rt::Panic& p) {
    return p.value().AsError();
  }
  return nullptr;
}

using Strings = std::vector<std::string>;

// The placeholders that the tag tests mention, registered once per process.
void RegisterPlaceholders() {
  // A local static is initialised once, so several tests can call this. The text of dOuter holds a
  // placeholder itself, which tells one replacement pass from two.
  static const bool registered = [] {
    ytag::Sets({{"dBrief", "the brief"}, {"dOuter", "see {dInner}"}, {"dInner", "inner"}, {"ptName", "registered"}});
    return true;
  }();
  (void)registered;
}

TEST(RecordWalk, ReachesTheRecordThroughPointersAndLists) {
  User u{};
  struct Case {
    const char* name;
    ystructs::Object value;
  };
  // All rows lead to User, also those that hold no record to look at, such as the nil pointer and
  // the nil list.
  const Case cases[] = {
      {"record", u},
      {"pointer", rt::New<User>()},
      {"nil pointer", rt::Ptr<User>()},
      {"nil list of pointers", rt::Slice<rt::Ptr<User>>()},
      {"array", std::array<User, 2>{}},
      {"pointer to a list", rt::New<rt::Slice<User>>()},
      {"reflected value", rt::Value::AddrOf(&u)},
  };
  for (const auto& c : cases) {
    auto [fields, err] = ystructs::Fields({.Pointer = c.value});
    EXPECT_EQ(err, nullptr) << c.name;
    // Base and Tagged are absent because the default option neither expands an embedded record nor
    // lists it.
    EXPECT_EQ(Names(fields), (Strings{"Name", "Email", "secret"})) << c.name;
  }
}

TEST(RecordWalk, OtherKindsFail) {
  // The last two pass through a list and a nil pointer first and fail on what lies behind them, an
  // integer and a text.
  const ystructs::Object values[] = {1, rt::AnyMap::Make(), rt::Any(), rt::Slice<rt::Int>(), rt::Ptr<std::string>()};
  for (const auto& v : values) {
    auto [fields, err] = ystructs::Fields({.Pointer = v});
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(), "given value should be either type of struct/*struct/[]struct/[]*struct");
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
    // The other entry points start from the same reduction to a record, so they must refuse the
    // same values.
    EXPECT_NE(ystructs::FieldMap({.Pointer = v}).err, nullptr);
    EXPECT_NE(ystructs::TagFields(v, {"json"}).err, nullptr);
    EXPECT_NE(ystructs::TagMapName(v, {"json"}).err, nullptr);
  }
}

// With full expansion Base gives Id, Name and hidden, then Tagged gives Level; the own Name is not
// repeated when its turn comes. With RecursiveOptionEmbeddedNoTag, Level is missing because Tagged
// has a tag. The value 7 lies outside the enum and expands nothing.
TEST(Fields, ByRecursiveOption) {
  struct Case {
    ystructs::RecursiveOption option;
    Strings names;
  };
  const Case cases[] = {
      {ystructs::RecursiveOptionNone, {"Name", "Email", "secret"}},
      // The outer Name takes the place where the embedded one was met.
      {ystructs::RecursiveOptionEmbedded, {"Id", "Name", "hidden", "Level", "Email", "secret"}},
      {ystructs::RecursiveOptionEmbeddedNoTag, {"Id", "Name", "hidden", "Email", "secret"}},
      {static_cast<ystructs::RecursiveOption>(7), {"Name", "Email", "secret"}},
  };
  for (const auto& c : cases) {
    auto [fields, err] = ystructs::Fields({.Pointer = User{}, .RecursiveOption = c.option});
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(Names(fields), c.names) << "option " << c.option;
  }

  auto [fields, err] = ystructs::Fields({.Pointer = User{}, .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  EXPECT_EQ(fields[1].TagJsonName(), "name");  // the outer field
  // A single position: although listed among the fields of Base, this is the third field of User
  // itself.
  EXPECT_EQ(fields[1].Field.Index, (std::vector<int>{2}));
  // hidden is the third field of Base, which is the first field of User.
  EXPECT_EQ(fields[2].Field.Index, (std::vector<int>{0, 2}));
  EXPECT_EQ(fields[3].Field.Index, (std::vector<int>{1, 0}));
}

TEST(Fields, ValuesAreTheRecordsOwn) {
  User u{};
  // AddrOf hands over the address of u, so the writes below reach u itself and not a copy.
  auto [fields, err] = ystructs::Fields({.Pointer = rt::Value::AddrOf(&u),
                                         .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  ASSERT_EQ(err, nullptr);
  fields[0].Value.SetInt(5);
  fields[1].Value.SetString("ann");
  EXPECT_EQ(u.Base.Id, 5);
  // The write has to land in the outer Name, not in the one inside Base.
  EXPECT_EQ(u.Name, "ann");
  EXPECT_FALSE(fields[2].IsExported());
  // The value of an unexported field can be neither set nor, as the last check shows for secret,
  // taken out as an interface.
  EXPECT_FALSE(fields[2].Value.CanSet());
  EXPECT_FALSE(fields[5].Value.CanInterface());
}

TEST(Fields, ValuesOfACopyOutliveTheCall) {
  User u{};
  u.Name = "ann";
  u.Base.Id = 4;
  // The record is copied into the input, which is gone when the fields are read.
  auto [fields, err] = ystructs::Fields({.Pointer = u, .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(fields[0].Value.Int(), 4);
  EXPECT_EQ(fields[1].Value.Str(), "ann");
  // A nil pointer stands for a zero record made for the walk.
  auto [zero, zero_err] = ystructs::Fields({.Pointer = rt::Ptr<User>()});
  ASSERT_EQ(zero_err, nullptr);
  // Index 2 is secret: an unexported field can still be read as text.
  EXPECT_EQ(zero[2].Value.Str(), "");
}

TEST(Fields, EmbeddedPointersAndNonRecords) {
  // An embedded nil pointer to a record stands for a zero record.
  auto [fields, err] = ystructs::Fields({.Pointer = Odd{}, .RecursiveOption = ystructs::RecursiveOptionEmbeddedNoTag});
  ASSERT_EQ(err, nullptr);
  // Level is not expanded because of its tag, so the walk does not fail, and like other closed
  // embedded fields it is not listed either.
  EXPECT_EQ(Names(fields), (Strings{"Id", "Name", "hidden"}));
  // Expanding an embedded type that is no record fails; TagFields expands
  // records only.
  EXPECT_NE(ystructs::Fields({.Pointer = Odd{}, .RecursiveOption = ystructs::RecursiveOptionEmbedded}).err, nullptr);
  EXPECT_NE(ystructs::FieldMap({.Pointer = Odd{}, .RecursiveOption = ystructs::RecursiveOptionEmbedded}).err, nullptr);
  auto [tagged, tag_err] = ystructs::TagFields(Odd{}, {"d"});
  ASSERT_EQ(tag_err, nullptr);
  // Id comes from the record behind the nil Base pointer. Level is listed for its own tag, and the
  // walk does not try to enter it.
  EXPECT_EQ(Names(tagged), (Strings{"Id", "Level"}));
}

TEST(FieldMap, ByRecursiveOption) {
  struct Case {
    ystructs::RecursiveOption option;
    Strings keys;
  };
  // Without expansion, Base and Tagged stand under their own names. Full expansion replaces them
  // by their exported fields, with Level under its tag value "lvl". RecursiveOptionEmbeddedNoTag
  // opens only Base and keeps Tagged as an entry. The value 7 drops both, as they are neither
  // expanded nor kept.
  const Case cases[] = {
      {ystructs::RecursiveOptionNone, {"Base", "Email", "Name", "Tagged"}},
      {ystructs::RecursiveOptionEmbedded, {"Email", "Id", "Name", "lvl"}},
      {ystructs::RecursiveOptionEmbeddedNoTag, {"Email", "Id", "Name", "Tagged"}},
      {static_cast<ystructs::RecursiveOption>(7), {"Email", "Name"}},
  };
  for (const auto& c : cases) {
    auto [map, err] = ystructs::FieldMap({.Pointer = User{}, .PriorityTagArray = {"p"}, .RecursiveOption = c.option});
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(Keys(map), c.keys) << "option " << c.option;
    // Must hold before the next line uses the result of Find.
    ASSERT_TRUE(map.Contains("Name"));
    // When Base is expanded its Name is entered first, and the own field then replaces it;
    // position {2} proves that.
    EXPECT_EQ(map.Find("Name")->Field.Index, (std::vector<int>{2})) << "the outer Name wins, option " << c.option;
  }
  auto [map, err] = ystructs::FieldMap(
      {.Pointer = User{}, .PriorityTagArray = {"p"}, .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  // The entry carries the tag value that became its key, while its name stays the declared one.
  EXPECT_EQ(map.Find("lvl")->TagValue, "lvl");
  EXPECT_EQ(map.Find("lvl")->Name(), "Level");
}

TEST(FieldMap, KeysByTagPriority) {
  auto [map, err] = ystructs::FieldMap({.Pointer = User{}, .PriorityTagArray = {"json"}});
  // One name in the list means the first value is also the last one tried. Base has no tag and
  // falls back to its name; secret is unexported and missing.
  ASSERT_EQ(err, nullptr);
  // "-" stands when it is the last value tried; the whole value is the key.
  EXPECT_EQ(Keys(map), (Strings{"-", "Base", "name,omitempty", "tagged"}));
  EXPECT_EQ(map.Find("-")->Name(), "Email");

  auto [expanded, err2] = ystructs::FieldMap(
      {.Pointer = User{}, .PriorityTagArray = {"json", "default"}, .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  ASSERT_EQ(err2, nullptr);
  // Email goes past "-" to its default tag and gets the key "1". Tagged has a json tag and stays
  // one entry although expansion is asked for, so Level is missing. The two Name fields have
  // different tag values and are both kept.
  EXPECT_EQ(Keys(expanded), (Strings{"1", "base_name", "id", "name,omitempty", "tagged"}));
}

TEST(TagFields, ListsEveryTaggedField) {
  auto [fields, err] = ystructs::TagFields(User{}, {"default", "d"});
  ASSERT_EQ(err, nullptr);
  // Id is reached through Base, which has no such tag itself. Level has only a p tag, and secret
  // is left out as unexported despite its d tag.
  ASSERT_EQ(Names(fields), (Strings{"Id", "Name", "Email"}));
  // Id has no default tag, so the second name of the list is the one recorded.
  EXPECT_EQ(fields[0].TagName, "d");
  EXPECT_EQ(fields[0].TagValue, "1");
  EXPECT_EQ(fields[0].Field.Index, (std::vector<int>{0, 0}));
  EXPECT_EQ(fields[2].TagName, "default");
  EXPECT_EQ(fields[2].TagValue, "1");

  auto [names, err2] = ystructs::TagMapName(User{}, {"default", "d"});
  ASSERT_EQ(err2, nullptr);
  // Id and Email both have the value "1", so three fields give two keys.
  EXPECT_EQ(Keys(names), (Strings{"1", "anon"}));
  EXPECT_EQ(names.Get("1"), "Email");  // the later field wins
  EXPECT_EQ(names.Get("anon"), "Name");

  // An embedded record with a tag of the list is listed and then expanded.
  auto [with_embedded, err3] = ystructs::TagFields(User{}, {"json"});
  ASSERT_EQ(err3, nullptr);
  // Name appears twice because this walk does not drop repeated names: first the one in Base, then
  // the one in User. Level has no json tag, and Email is listed with the value "-".
  EXPECT_EQ(Names(with_embedded), (Strings{"Id", "Name", "Tagged", "Name", "Email"}));
}

// A has an empty default beside a filled d, and B mixes short and long names to test the order of
// choice. C holds the escapes, one of them malformed, and a nested placeholder.
struct Docs {
  YX_RECORD(Docs, "example.com/app/model");
  YX_FIELD(A, R"(json:"a,omitempty" default:"" d:"dv" dc:"{dBrief}" des:"x" summary:"s" additional:"ad1" eg:"e1" param:"pp" v:"required")", rt::Int);
  YX_FIELD(B, R"(p:"short" valid:"long" sm:"s2" ad:"a2" example:"e2" des:"d3" sum:"s3" json:"")", rt::Ptr<rt::Ptr<rt::Int>>);
  YX_FIELD(C, R"(x:"esc\"aped\\ \x41\u00e9" bad:"\q" t:"{dOuter}" raw:"a\\\"b")", rt::Int);
};

TEST(Field, TagReaders) {
  RegisterPlaceholders();
  auto [fields, err] = ystructs::Fields({.Pointer = Docs{}});
  ASSERT_EQ(err, nullptr);
  const auto& a = fields[0];
  const auto& b = fields[1];
  const auto& c = fields[2];
  struct Case {
    const char* what;
    std::string got;
    const char* want;
  };
  // Where several names of a reader are present, the earlier one wins: A has both dc and des and
  // gives the dc text, B has both sm and sum and gives "s2". The malformed value in C reads as
  // empty here and does not panic.
  const Case cases[] = {
      {"A json name", a.TagJsonName(), "a"},
      {"A default falls back to d", a.TagDefault(), "dv"},
      {"A description with a placeholder", a.TagDescription(), "the brief"},
      {"A summary", a.TagSummary(), "s"},
      {"A additional", a.TagAdditional(), "ad1"},
      {"A example", a.TagExample(), "e1"},
      {"A param", a.TagParam(), "pp"},
      {"A valid", a.TagValid(), "required"},
      {"B json name", b.TagJsonName(), ""},
      {"B param", b.TagParam(), "short"},
      {"B valid", b.TagValid(), "long"},
      {"B summary", b.TagSummary(), "s2"},
      {"B additional", b.TagAdditional(), "a2"},
      {"B example", b.TagExample(), "e2"},
      {"B description", b.TagDescription(), "d3"},
      {"C escapes", c.Tag("x"), "esc\"aped\\ A\u00e9"},
      {"C malformed value", c.Tag("bad"), ""},
      {"C placeholder replaced once", c.Tag("t"), "see {dInner}"},
      {"C absent", c.Tag("none"), ""},
  };
  for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.what;

  // Tag gives an empty text in both cases; only the flag tells an empty value from a missing key.
  EXPECT_EQ(b.TagLookup("json"), std::make_pair(std::string(), true));
  EXPECT_EQ(b.TagLookup("none"), std::make_pair(std::string(), false));
  // Kind looks at the value, which is a pointer, while OriginalKind follows both pointer types
  // down to the integer.
  EXPECT_EQ(b.Kind(), rt::Kind::Ptr);
  EXPECT_EQ(b.OriginalKind(), rt::Kind::Int);
  EXPECT_EQ(b.Type()->name, "**int");
  // The first 20 characters take in json:"a,omitempty", a space and the d of the next key, with
  // quotes and all.
  EXPECT_EQ(a.TagStr().substr(0, 20), R"(json:"a,omitempty" d)");
}

// Repeats two pairs of Docs.C without the malformed one, so that TagMap can return.
struct Loose {
  YX_RECORD(Loose, "example.com/app/model");
  YX_FIELD(D, R"(t:"{dOuter}" raw:"a\\\"b")", rt::Int);
};

TEST(Field, TagMapReplacesAgainAndStripsSlashes) {
  RegisterPlaceholders();
  auto [fields, err] = ystructs::Fields({.Pointer = Docs{}});
  ASSERT_EQ(err, nullptr);
  auto map = fields[1].TagMap();
  // B has eight pairs, and json counts although its value is empty.
  EXPECT_EQ(map.Len(), 8u);
  EXPECT_EQ(map.Get("sm"), "s2");
  // The malformed escape of C makes its TagMap panic.
  EXPECT_NE(PanicError([&fields = fields] { fields[2].TagMap(); }), nullptr);

  auto [loose, err2] = ystructs::Fields({.Pointer = Loose{}});
  ASSERT_EQ(err2, nullptr);
  auto loose_map = loose[0].TagMap();
  // Two passes of replacement, where Tag does one and stops at "see {dInner}".
  EXPECT_EQ(loose_map.Get("t"), "see inner");
  // Unquoting turns a\\\"b into a\"b, and stripping the slashes then leaves a"b.
  EXPECT_EQ(loose_map.Get("raw"), "a\"b");
}

TEST(ParseTag, PairsUntilASyntaxFault) {
  RegisterPlaceholders();
  struct Case {
    const char* tag;
    std::vector<std::pair<std::string, std::string>> want;
  };
  // Blanks before a pair are skipped. A missing closing quote, a blank after the colon, a value
  // without quotes or an empty key ends the parse, and the pairs read before it stay. \101 is
  // octal 65, "A", and \x42 is hexadecimal 66, "B". A placeholder that is not registered stays as
  // written, and a byte that is not valid UTF-8 becomes U+FFFD.
  const Case cases[] = {
      {R"(json:"name" v:"required")", {{"json", "name"}, {"v", "required"}}},
      {R"(   a:"1"    b:"2")", {{"a", "1"}, {"b", "2"}}},
      {R"(a:"x\ty\u00e9\101\x42")", {{"a", "x\ty\u00e9AB"}}},
      {R"(a:"1" b:"2)", {{"a", "1"}}},
      {R"(a:"1" b: "2")", {{"a", "1"}}},
      {R"(a:1)", {}},
      {R"(:"x")", {}},
      {R"(a:"1" a:"2")", {{"a", "2"}}},
      {R"(dc:"{ptName} and {ptOther}")", {{"dc", "registered and {ptOther}"}}},
      {"a:\"\xff\"", {{"a", "\uFFFD"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto map = ystructs::ParseTag(c.tag);
    std::vector<std::pair<std::string, std::string>> got(map.begin(), map.end());
    // Sorted for a stable comparison, so rows with several pairs must list them by key.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.tag;
  }
}

TEST(ParseTag, MalformedEscapePanics) {
  struct Case {
    const char* tag;
    const char* rest;
  };
  // The faults are an unknown escape, an octal value of 256 that does not fit a byte, half of a
  // surrogate pair, one hexadecimal digit where two are needed, and a bare line break. Only the
  // first row has text after the faulty pair, so the others expect an empty rest.
  const Case cases[] = {
      {R"(a:"1" b:"\q" c:"3")", R"( c:"3")"},
      {R"(a:"\400")", ""},
      {R"(a:"\uD800")", ""},
      {R"(a:"\x4")", ""},
      {"a:\"line\nbreak\"", ""},
  };
  for (const auto& c : cases) {
    rt::error err = PanicError([&] { ystructs::ParseTag(c.tag); });
    ASSERT_NE(err, nullptr) << c.tag;
    // The cause follows the message after a colon, so the text ends in "invalid syntax".
    EXPECT_EQ(err->Error(), std::string("error parsing tag \"") + c.rest + "\": invalid syntax") << c.tag;
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter) << c.tag;
  }
}

TEST(StructType, RecordTypeOrError) {
  struct Case {
    const char* name;
    ystructs::Object value;
    const rt::Type* type;
    const char* error;
  };
  // A failing row expects a null descriptor beside the error. The error names the kind that was
  // reached, so the pointer to a text reports "string" and not a pointer.
  const Case cases[] = {
      {"record", User{}, rt::TypeOf<User>(), ""},
      {"nil pointer", rt::Ptr<User>(), rt::TypeOf<User>(), ""},
      {"list of pointers", rt::Slice<rt::Ptr<User>>(), rt::TypeOf<User>(), ""},
      {"map", rt::AnyMap::Make(), nullptr, "invalid object kind \"map\", kind of \"struct\" is required"},
      {"pointer to a text", rt::New<std::string>(), nullptr,
       "invalid object kind \"string\", kind of \"struct\" is required"},
      {"nothing", rt::Any(), nullptr, "invalid object kind \"invalid\", kind of \"struct\" is required"},
  };
  for (const auto& c : cases) {
    auto [type, err] = ystructs::StructType(c.value);
    // Compares descriptor addresses: the type found must be the very one that TypeOf gives.
    EXPECT_EQ(type.get(), c.type) << c.name;
    EXPECT_EQ(err ? err->Error() : "", c.error) << c.name;
  }
  auto [type, err] = ystructs::StructType(User{});
  // The printed name brings its own package prefix, so "model" appears twice: the path, then "/",
  // then "model.User".
  EXPECT_EQ(type.Signature(), "example.com/app/model/model.User");
  // Embedded records appear under their own names and nothing is expanded; unexported fields are
  // included.
  EXPECT_EQ(type.FieldKeys(), (rt::Strings{"Base", "Tagged", "Name", "Email", "secret"}));
  EXPECT_EQ(type->kind, rt::Kind::Struct);
}

}  // namespace ystructstest
