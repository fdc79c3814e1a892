/*
 * Compares the exact text that the dump functions write for scalars, lists, maps, records and
 * cycles. The model types differ in what decides the form of a record: exported or unexported
 * fields, an embedded record, and hooks such as String or MarshalJSON. Tables of cases go through
 * CheckAll, which dumps each value without and with types, while the other tests call DumpText
 * directly. Tests that build a cycle break it again at their end, because the references in it
 * would otherwise keep the objects alive.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>

#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/yutil/yutil.h"

namespace model {

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(Id, R"(json:"id" orm:"id")", rt::Int);
  YX_FIELD(Name, R"(json:"name")", std::string);
};

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
};

// The dump lists the fields of the embedded Base in place of the Base itself, so this record shows
// Id and Role and counts two fields.
struct Admin {
  YX_RECORD(Admin, "example.com/app/model");
  YX_EMBED(Base, "", ::model::Base);
  YX_FIELD(Role, "", std::string);
};

// One exported field and five unexported ones, each of another kind, to show what the dump can
// still read behind an unexported field.
struct Mixed {
  YX_RECORD(Mixed, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(age, "", rt::Int);
  YX_FIELD(ratio, "", float);
  YX_FIELD(owner, "", rt::Ptr<::model::User>);
  YX_FIELD(tags, "", rt::Map<std::string, rt::Int>);
  YX_FIELD(held, "", rt::Any);
};

// With neither an exported field nor a hook there is no text to stand for the record, so its
// fields are listed although they are unexported.
struct Hidden {
  YX_RECORD(Hidden, "example.com/app/model");
  YX_FIELD(code, "", std::string);
};

// No exported field: the record speaks for itself.
struct Secret {
  YX_RECORD(Secret, "example.com/app/model");
  YX_FIELD(code, "", std::string);
  // The quote in the text shows that a record's own text is counted after escaping: 7 bytes become
  // 8.
  std::string String() const { return "se\"cret"; }
};

struct Raw {
  YX_RECORD(Raw, "example.com/app/model");
  YX_FIELD(n, "", rt::Int);
  // Returns bytes and an error together, as the dump uses the bytes whatever the error says. The
  // two quotes in the 7 bytes are escaped, which gives the length 9.
  rt::Result<rt::Bytes> MarshalJSON() const { return {rt::BytesOf(R"({"n":1})"), rt::NewError("ignored")}; }
};

// With no fields and no hooks the record's text counts as empty, and it is written as {} on one
// line.
struct Empty {
  YX_RECORD(Empty, "example.com/app/model");
};

// Exported fields: the hook is not asked.
struct Shown {
  YX_RECORD(Shown, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  std::string String() const { return "never"; }
};

// Can point to its own type, which lets the tests build cycles of one or two records.
struct Node {
  YX_RECORD(Node, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Next, "", rt::Ptr<::model::Node>);
};

struct Pair {
  YX_RECORD(Pair, "example.com/app/model");
  YX_FIELD(A, "", rt::Ptr<::model::Node>);
  YX_FIELD(B, "", rt::Ptr<::model::Node>);
};

// A number with a String hook is dumped as quoted text with its byte length, but only where the
// value may be read as an interface; behind an unexported field the plain number appears.
struct Status : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Status", "example.com/app/model");
  std::string String() const { return v == 1 ? "active" : "off"; }
};

// Without a hook a named number takes the default form, and only the type name tells it from an
// int.
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
};

}  // namespace model

namespace {

using yutil::DumpOption;
using model::Node;

// DumpTo adds no line end, unlike Dump and DumpWithOption, so the expected texts end with the
// value itself.
std::string DumpText(const rt::Any& value, DumpOption option = {}) {
  std::ostringstream out;
  yutil::DumpTo(out, value, option);
  return out.str();
}

// Must match the form of the address in the cycle marker: 0x and lowercase hex digits without
// leading zeros.
std::string Address(const void* p) { return rt::Sprintf("0x%x", reinterpret_cast<std::uintptr_t>(p)); }

// The name is printed when a comparison fails, since the line reported is the same for every case.
struct Case {
  const char* name;
  rt::Any value;
  const char* plain;  // without types
  const char* typed;  // with types
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to keep in
// step.
template <std::size_t N>
void CheckAll(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(DumpText(c.value), c.plain) << c.name;
    EXPECT_EQ(DumpText(c.value, {.WithType = true}), c.typed) << c.name;
  }
}

TEST(Dump, Scalars) {
  // No value at all gives <nil>, but a nil pointer gives nil, because the default form trims < and
  // > from the ends of its text. The length of a text counts its bytes before escaping: the
  // escaped text has 9 bytes though more characters are shown. Bytes are escaped only without
  // types; with types they are written as they are.
  const Case cases[] = {
      {"nothing", nullptr, "<nil>", "<nil>"},
      {"true", true, "true", "bool(true)"},
      {"false", false, "false", "bool(false)"},
      {"int", 42, "42", "int(42)"},
      {"negative int8", static_cast<signed char>(-8), "-8", "int8(-8)"},
      {"uint64", std::uint64_t{18446744073709551615u}, "18446744073709551615", "uint64(18446744073709551615)"},
      {"float64", 1.5, "1.5", "float64(1.5)"},
      {"float64 with exponent", 1e21, "1e+21", "float64(1e+21)"},
      {"float32", 0.1f, "0.1", "float32(0.1)"},
      {"complex", std::complex<double>(1, 2), "(1+2i)", "complex128((1+2i))"},
      {"named number", model::Level(3), "3", "model.Level(3)"},
      {"number with String", model::Status(1), R"("active")", R"(model.Status(6) "active")"},
      {"text", std::string("x"), R"("x")", R"(string(1) "x")"},
      {"escaped text", std::string("a\"b\tc\nd\re"), R"("a\"b\tc\nd\re")", R"(string(9) "a\"b\tc\nd\re")"},
      {"backslash stays", std::string("a\\b"), R"("a\b")", R"(string(3) "a\b")"},
      {"empty text", std::string(), R"("")", R"(string(0) "")"},
      {"bytes", rt::BytesOf("a\"b"), R"("a\"b")", R"([]byte(3) "a"b")"},
      {"nil bytes", rt::Bytes(), R"("")", R"([]byte(0) "")"},
      {"pointer to int", rt::New<rt::Int>(5), "5", "*int(5)"},
      {"nil pointer to int", rt::Ptr<rt::Int>(), "nil", "*int(nil)"},
      {"nil pointer to a record", rt::Ptr<model::User>(), "nil", "*model.User(nil)"},
      {"nil function", rt::Func<void()>(), "<nil>", "<nil>"},
      {"function", rt::Func<void()>([] {}), "<func()>", "<func()>"},
      {"error", rt::NewError("bo\"om"), R"("bo\"om")", R"(*errors.errorString(6) "bo\"om")"},
  };
  CheckAll(cases);
}

TEST(Dump, ListsAndMaps) {
  // Empty lists and maps stay on one line. Padding after a key's colon is the longest key's length
  // minus its own plus one, without quotes or type: beside bb, the key a gets two blanks. The dump
  // does not sort keys, so the expected texts rely on the map yielding its entries in the order
  // shown.
  const Case cases[] = {
      {"empty list", rt::AnyList::Make(0), "[]", "[]interface {}(0) []"},
      {"nil list", rt::Slice<rt::Int>(), "[]", "[]int(0) []"},
      {"nested list", rt::AnyList{1, rt::AnyList{"a"}},
       "[\n    1,\n    [\n        \"a\",\n    ],\n]",
       "[]interface {}(2) [\n    int(1),\n    []interface {}(1) [\n        string(1) \"a\",\n    ],\n]"},
      {"array", std::array<rt::Int, 2>{1, 2}, "[\n    1,\n    2,\n]", "[2]int(2) [\n    int(1),\n    int(2),\n]"},
      {"list holding nothing", rt::AnyList{nullptr}, "[\n    <nil>,\n]", "[]interface {}(1) [\n    <nil>,\n]"},
      {"empty map", rt::AnyMap::Make(), "{}", "map[string]interface {}(0) {}"},
      {"nil map", rt::Map<rt::Int, rt::Int>(), "{}", "map[int]int(0) {}"},
      {"text keys padded", rt::AnyMap{{"a", 1}, {"bb", "x"}},
       "{\n    \"a\":  1,\n    \"bb\": \"x\",\n}",
       "map[string]interface {}(2) {\n    string(\"a\"):  int(1),\n    string(\"bb\"): string(1) \"x\",\n}"},
      {"number keys unquoted", rt::Map<rt::Int, std::string>{{1, "x"}, {10, "y"}},
       "{\n    1:  \"x\",\n    10: \"y\",\n}",
       "map[int]string(2) {\n    int(1):  string(1) \"x\",\n    int(10): string(1) \"y\",\n}"},
      {"byte lists named []byte", rt::Map<std::string, rt::Bytes>{{"k", rt::BytesOf("v")}},
       "{\n    \"k\": \"v\",\n}",
       "map[string][]byte(1) {\n    string(\"k\"): []byte(1) \"v\",\n}"},
      {"map in a list", rt::AnyList{rt::AnyMap{{"k", true}}},
       "[\n    {\n        \"k\": true,\n    },\n]",
       "[]interface {}(1) [\n    map[string]interface {}(1) {\n        string(\"k\"): bool(true),\n    },\n]"},
  };
  CheckAll(cases);
}

TEST(Dump, Records) {
  // Behind a pointer the type written is the pointer's, *model.User, while the fields are those of
  // the record it points to. The number after a record's type counts its fields, but when the
  // record gives its own text it is the length of that text after escaping.
  const Case cases[] = {
      {"fields padded", model::User{.Id = 1, .Name = "x"},
       "{\n    Id:   1,\n    Name: \"x\",\n}",
       "model.User(2) {\n    Id:   int(1),\n    Name: string(1) \"x\",\n}"},
      {"through a pointer", rt::New<model::User>(model::User{.Id = 1, .Name = "x"}),
       "{\n    Id:   1,\n    Name: \"x\",\n}",
       "*model.User(2) {\n    Id:   int(1),\n    Name: string(1) \"x\",\n}"},
      {"embedded record expanded", model::Admin{.Base = {.Id = 7}, .Role = "r"},
       "{\n    Id:   7,\n    Role: \"r\",\n}",
       "model.Admin(2) {\n    Id:   int(7),\n    Role: string(1) \"r\",\n}"},
      {"String of a record without exported fields", model::Secret{.code = "c"}, R"("se\"cret")",
       R"(model.Secret(8) "se\"cret")"},
      {"MarshalJSON's bytes, its error ignored", model::Raw{}, R"("{\"n\":1}")", R"(model.Raw(9) "{\"n\":1}")"},
      {"no fields and no hooks", model::Empty{}, "{}", "model.Empty(0) {}"},
      {"hooks not asked when fields are exported", model::Shown{.N = 2}, "{\n    N: 2,\n}",
       "model.Shown(1) {\n    N: int(2),\n}"},
      {"unexported fields without hooks", model::Hidden{.code = "c"}, "{\n    code: \"c\",\n}",
       "model.Hidden(1) {\n    code: string(1) \"c\",\n}"},
      {"nil pointer field", Node{.Name = "a"}, "{\n    Name: \"a\",\n    Next: nil,\n}",
       "model.Node(2) {\n    Name: string(1) \"a\",\n    Next: *model.Node(nil),\n}"},
  };
  CheckAll(cases);
}

// Unexported fields are read as the scalars they hold; records and maps
// behind them keep their structure, but their hooks and keys cannot be read.
TEST(Dump, UnexportedFields) {
  model::Mixed m{.Name = "n", .age = 30, .ratio = 0.5f};
  m.owner = rt::New<model::User>(model::User{.Id = 1, .Name = "x"});
  m.tags = rt::Map<std::string, rt::Int>{{"k", 1}};
  m.held = model::Status(1);
  // The map holds one entry but is written as {}, because its keys cannot be read here. The Status
  // gives 1 and not "active", as its hook is not called. The owner is still listed in full, since
  // listing fields needs no hook. Names are padded to the longest, ratio and owner with 5 letters,
  // so age gets three blanks.
  EXPECT_EQ(DumpText(m),
            "{\n"
            "    Name:  \"n\",\n"
            "    age:   30,\n"
            "    ratio: 0.5,\n"
            "    owner: {\n"
            "        Id:   1,\n"
            "        Name: \"x\",\n"
            "    },\n"
            "    tags:  {},\n"
            "    held:  1,\n"
            "}");
  // The unreadable map counts 0 entries, not 1, and the Status takes the default form, its type
  // around the number, in place of a length and a quoted text.
  EXPECT_EQ(DumpText(m, {.WithType = true}),
            "model.Mixed(6) {\n"
            "    Name:  string(1) \"n\",\n"
            "    age:   int(30),\n"
            "    ratio: float32(0.5),\n"
            "    owner: *model.User(2) {\n"
            "        Id:   int(1),\n"
            "        Name: string(1) \"x\",\n"
            "    },\n"
            "    tags:  map[string]int(0) {},\n"
            "    held:  model.Status(1),\n"
            "}");
}

TEST(Dump, ExportedOnly) {
  const model::Mixed m{.Name = "n", .age = 30};
  // The padding is measured over the shown fields only: Name gets a single blank although ratio is
  // longer.
  EXPECT_EQ(DumpText(m, {.ExportedOnly = true}), "{\n    Name: \"n\",\n}");
  // The count is of every listed field.
  EXPECT_EQ(DumpText(m, {.WithType = true, .ExportedOnly = true}), "model.Mixed(6) {\n    Name: string(1) \"n\",\n}");
  // A record whose fields are all left out still takes the multi-line form, so its braces stand on
  // two lines, unlike the {} of a record without fields.
  EXPECT_EQ(DumpText(model::Hidden{.code = "c"}, {.ExportedOnly = true}), "{\n}");
}

// The pointer is noted as being written before its record is, so Next already finds it. The marker
// follows the field name directly and carries no type.
TEST(Dump, RecordPointingToItself) {
  auto node = rt::New<Node>(Node{.Name = "a"});
  node->Next = node;
  EXPECT_EQ(DumpText(node), "{\n    Name: \"a\",\n    Next: <cycle dump " + Address(node.get()) + ">,\n}");
  node->Next = nullptr;  // the cycle holds the node alive
}

TEST(Dump, CycleThroughTwoRecords) {
  auto a = rt::New<Node>(Node{.Name = "a"});
  auto b = rt::New<Node>(Node{.Name = "b", .Next = a});
  a->Next = b;
  // While b is written both pointers are on the path, and the marker names a, the one met again,
  // not the b that holds it.
  EXPECT_EQ(DumpText(a),
            "{\n    Name: \"a\",\n    Next: {\n        Name: \"b\",\n        Next: <cycle dump " + Address(a.get()) +
                ">,\n    },\n}");
  a->Next = nullptr;
}

// A record reached twice on separate branches is no cycle: both are written.
TEST(Dump, SharedPointerWrittenEachTime) {
  auto shared = rt::New<Node>(Node{.Name = "s"});
  // Already indented for one level down, with fields at 8 blanks and the closing brace at 4, so
  // the same text fits both a field of Pair and an item of a list.
  const std::string node = "{\n        Name: \"s\",\n        Next: nil,\n    }";
  // A pointer leaves the path once its record is written, so B no longer finds what A has shown.
  EXPECT_EQ(DumpText(model::Pair{.A = shared, .B = shared}), "{\n    A: " + node + ",\n    B: " + node + ",\n}");
  EXPECT_EQ(DumpText(rt::AnyList{shared, shared}), "[\n    " + node + ",\n    " + node + ",\n]");
}

TEST(Dump, MapContainingItself) {
  auto m = rt::AnyMap::Make();
  m.Set("n", 1);
  m.Set("self", m);
  // The marker shows the map's identity, the address under which the dump notes a map. The key n
  // is padded to the length of self, which gives four blanks.
  EXPECT_EQ(DumpText(m), "{\n    \"n\":    1,\n    \"self\": <cycle dump " + Address(m.Identity()) + ">,\n}");
  // The same map twice side by side is written twice.
  auto inner = rt::AnyMap{{"k", 1}};
  EXPECT_EQ(DumpText(rt::AnyList{inner, inner}),
            "[\n    {\n        \"k\": 1,\n    },\n    {\n        \"k\": 1,\n    },\n]");
  m.Delete("self");
}

TEST(Dump, ListContainingItself) {
  auto list = rt::AnyList::Make(2);
  list[0] = 1;
  list[1] = list;
  // A list is noted by the address of its elements and its length. The item has the same address
  // and the same length 2 as the list around it, so the marker is written.
  EXPECT_EQ(DumpText(list), "[\n    1,\n    <cycle dump " + Address(list.data()) + ">,\n]");
  // A shorter view of the same elements is another list, which holds the
  // whole one again.
  list[1] = list.Sub(0, 1);
  // The outer list is noted with length 2 and the view with length 1, so they do not match. The
  // view ends before the item that holds it, so the dump stops after its single 1.
  EXPECT_EQ(DumpText(list), "[\n    1,\n    [\n        1,\n    ],\n]");
  list[1] = nullptr;
}

// The pointer leads to an interface that holds the same pointer. Interfaces write nothing of their
// own, so the marker is the whole text. The dump has to note pointers to interfaces as well as to
// records, or it would go round without end.
TEST(Dump, PointerToAnInterfaceHoldingItself) {
  auto p = rt::New<rt::Any>();
  *p = p;
  EXPECT_EQ(DumpText(p), "<cycle dump " + Address(p.get()) + ">");
  *p = nullptr;
}

TEST(Dump, WritesALineToStandardOutput) {
  testing::internal::CaptureStdout();
  yutil::Dump(nullptr);
  yutil::DumpWithOption(rt::AnyList{1}, {.WithType = true});
  // Both calls land in one captured text, each closed by its own line end.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "<nil>\n[]interface {}(1) [\n    int(1),\n]\n");
}

}  // namespace
