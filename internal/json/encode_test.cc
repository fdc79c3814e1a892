/*
 * Checks the exact text that json::Marshal gives for scalars, strings, lists, maps, records and
 * values with a MarshalJSON of their own, and the texts of its errors. Most tests hand Check a
 * table of values and wanted texts; Check passes each value through Text, which folds a failure
 * into the same string, so results and errors fit one table. The records declared between the
 * tests are fixtures, shaped to set off a rule of field promotion, quoting or hook lookup. The
 * tests share no changing state of their own.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/json/test_records.h"
#include "internal/rt/format.h"

namespace jsontest {
namespace {

// The JSON text of v, or the error's text.
std::string Text(const rt::Any& v) {
  auto [b, err] = json::Marshal(v);
  // Marshal wraps its errors, so a wanted failure reads "error: json.Marshal failed: " and then
  // the cause.
  if (err) return "error: " + err->Error();
  return rt::ToString(b);
}

struct Case {
  rt::Any value;
  std::string want;
};

void Check(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Every row fails on this one line, so the index, counted from 0, is what tells them apart.
    // EXPECT lets the rows after a mismatch still run.
    EXPECT_EQ(Text(cases[i].value), cases[i].want) << "case " << i;
  }
}

TEST(Marshal, Scalars) {
  // 18446744073709551615 is 2^64 - 1: a detour through a signed or floating type would change it.
  // The signed char must come out as a number, not as a character.
  Check({
      {true, "true"},
      {42, "42"},
      {static_cast<signed char>(-8), "-8"},
      {rt::Uint32(7), "7"},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615"},
      {std::string("x"), "\"x\""},
      {rt::Any(), "null"},
  });
}

TEST(Marshal, FloatsInGoForm) {
  // The rows stand on both sides of the switches to exponent form: 1e20 is plain and 1e21 is not,
  // 0.000001 is plain and 1e-7 is not. 0.1f gives "0.1" only if digits are sought at float width;
  // as a double the same value is 0.10000000149011612.
  Check({
      {0.1, "0.1"},
      {0.1f, "0.1"},
      {3.0, "3"},
      {-0.0, "-0"},
      {123.456, "123.456"},
      {1e20, "100000000000000000000"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e21, "1e+21"},
      {1e300, "1e+300"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {1e-7f, "1e-7"},
      {16777216.0f, "16777216"},
  });
}

// Floats of every magnitude have the digits of strconv's shortest form, as
// the runtime's FormatFloat writes them.
TEST(Marshal, FloatsHaveTheShortestDigits) {
  // The fixed seed makes each run draw the same numbers, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = rng();
    double f;
    // Random bits read as a double reach all exponents, which a draw from a numeric range would
    // hardly do. Some are NaN or infinite and are skipped below.
    std::memcpy(&f, &bits, sizeof f);
    // Every other one a short decimal: digits and a scale.
    if (i % 4 < 2) f = static_cast<double>(bits % 10000000000) / std::pow(10.0, static_cast<double>(rng() % 20));
    if (!std::isfinite(f)) continue;
    // The parity of i and the i % 4 above give four kinds in turn: short decimal as float, short
    // decimal as double, raw bits as float, raw bits as double.
    const bool small = i % 2 == 0;
    const double v = small ? static_cast<double>(static_cast<float>(f)) : f;
    // A finite double such as 1e300 becomes infinite when narrowed to float, so finiteness is
    // tested again.
    if (!std::isfinite(v)) continue;
    const double abs = std::fabs(v);
    // Zero is below 1e-6 but is written in plain form, hence the separate test.
    const bool exponent_form = abs != 0 && (abs < 1e-6 || abs >= 1e21);
    std::string want = rt::FormatFloat(v, exponent_form ? 'e' : 'f', -1, small ? 32 : 64);
    // FormatFloat pads the exponent to two digits: "1e-07" loses the character two after the 'e'
    // and becomes "1e-7". Positive exponents need no such step, as they start at 21.
    if (const std::size_t e = want.find("e-0"); e != std::string::npos) want.erase(e + 2, 1);
    ASSERT_EQ(Text(small ? rt::Any(static_cast<float>(v)) : rt::Any(v)), want) << bits;
  }
}

TEST(Marshal, StringsEscapedAsGoDoes) {
  Check({
      {std::string("<a&b>"), R"("\u003ca\u0026b\u003e")"},
      {std::string("line\nfeed\r\ttab"), R"("line\nfeed\r\ttab")"},
      {std::string("\x01\x1f"), R"("\u0001\u001f")"},
      {std::string("q\"b\\"), R"("q\"b\\")"},
      {std::string("\u2028\u2029"), R"("\u2028\u2029")"},
      {std::string("bad\xffutf8"), R"("bad\ufffdutf8")"},
      {std::string("\xed\xa0\x80"), R"("\ufffd\ufffd\ufffd")"},
      {std::string("\xc3\xa9\xf0\x9f\x98\x80\x7f/"), "\"\xc3\xa9\xf0\x9f\x98\x80\x7f/\""},
  });
}

// Texts are read a word of eight bytes at a time: each character that
// needs an escape is found wherever it falls in a word.
TEST(Marshal, StringsEscapedAtEveryOffset) {
  // The last pair is the counter-example: its bytes are above 0x7F like those of U+2028, yet it
  // must be copied as it is.
  const std::vector<std::pair<std::string, std::string>> specials = {
      {"<", "\\u003c"}, {"&", "\\u0026"}, {"\n", "\\n"}, {"\x1f", "\\u001f"}, {"\"", "\\\""},
      {"\\", "\\\\"}, {"\u2028", "\\u2028"}, {"\xff", "\\ufffd"}, {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const auto& [raw, written] : specials) {
    // Offsets 0 to 16 cover two whole words and the start of a third. At 6 and 7 the three bytes
    // of U+2028 lie across a word boundary. The padding totals 20 bytes, so at least four follow.
    for (std::size_t before = 0; before < 17; ++before) {
      const std::string pad_before(before, 'a'), pad_after(20 - before, 'z');
      EXPECT_EQ(Text(pad_before + raw + pad_after), "\"" + pad_before + written + pad_after + "\"")
          << "after " << before << " bytes";
    }
  }
}

TEST(Marshal, NilDiffersFromEmpty) {
  // Length alone cannot tell a nil list, map or byte string from an empty one, so the encoder has
  // to ask for nil first.
  Check({
      {rt::AnyList(), "null"},
      {rt::AnyList::Make(0), "[]"},
      {rt::AnyMap(), "null"},
      {rt::AnyMap::Make(), "{}"},
      {rt::Ptr<rt::Int>(), "null"},
      {rt::Bytes(), "null"},
      {rt::Bytes::Make(0), "\"\""},
      {rt::Any(rt::error()), "null"},
  });
}

TEST(Marshal, BytesAsBase64) {
  // The slash in "aGk/Pg==" pins the standard base64 alphabet; the URL one has '_' there. A
  // fixed-size array of bytes stays a list of numbers.
  Check({
      {rt::BytesOf("hello"), "\"aGVsbG8=\""},
      {rt::BytesOf("hi?>"), "\"aGk/Pg==\""},
      {rt::BytesOf("ab"), "\"YWI=\""},
      {std::array<unsigned char, 2>{1, 2}, "[1,2]"},
  });
}

TEST(Marshal, MapKeysSorted) {
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("b", 1);
  m.Set("a", rt::AnyList{true, nullptr});
  m.Set("c", rt::AnyMap::Make());
  m.Set("<", "x");
  // Integer keys are ordered as text, so "10" comes before "2". The map with bool keys holds
  // nothing and still fails, because the key type is refused whatever the map contains.
  Check({
      {m, R"({"\u003c":"x","a":[true,null],"b":1,"c":{}})"},
      {rt::Map<rt::Int, std::string>{{10, "a"}, {2, "b"}, {-1, "c"}}, R"({"-1":"c","10":"a","2":"b"})"},
      {rt::Map<Level, rt::Int>{{Level(2), 1}}, R"({"level-2":1})"},
      {rt::Map<bool, rt::Int>(), "error: json.Marshal failed: json: unsupported type: map[bool]int"},
  });
}

TEST(Marshal, MapKeysSortedByEveryByte) {
  // Names that agree in their first eight bytes, that end inside them,
  // that hold a zero byte or a byte above 0x7F.
  rt::AnyMap m = rt::AnyMap::Make();
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes; a plain literal turned into a string would stop at the
  // first one.
  for (const std::string& key : {"abcdefgh2"s, "abcdefgh"s, "abcdefgh10"s, "abcdefg"s, "a\0"s, "a"s, "\xc3\xa9"s, "b"s,
                                 "abcdefgh\0"s, ""s}) {
    m.Set(key, 1);
  }
  Check({{m, "{\"\":1,\"a\":1,\"a\\u0000\":1,\"abcdefg\":1,\"abcdefgh\":1,\"abcdefgh\\u0000\":1,\"abcdefgh10\":1,"
             "\"abcdefgh2\":1,\"b\":1,\"\xc3\xa9\":1}"}});
}

TEST(Marshal, RecordsByTags) {
  User u{};
  u.Base.ID = 1;
  u.Base.Note = "n";
  u.Name = "Ann";
  u.Password = "hidden";
  u.Dash = 2;
  u.Count = 3;
  u.secret = "s";
  // Password and secret were given values, so their absence here shows that they are dropped, not
  // merely left out as empty. Email, Age and Next are missing because they are still empty.
  const std::string flat = R"({"id":1,"Note":"n","name":"Ann","-":2,"count":"3","tags":null)";
  Check({{u, flat + "}"}});

  // Filling the empty fields must make their members appear at their declared places, not at the
  // end.
  u.Email = "a@b";
  u.Age = 30;
  u.Tags = rt::Slice<std::string>{"x"};
  u.Next = rt::New<User>(User{});
  u.Next->Name = "Bob";
  Check({{rt::New<User>(u),
          R"({"id":1,"Note":"n","name":"Ann","email":"a@b","Age":30,"-":2,"count":"3","tags":["x"],)"
          R"("next":{"id":0,"Note":"","name":"Bob","-":0,"count":"0","tags":null}})"}});
}

struct Left {
  YX_RECORD(Left, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(L, "", rt::Int);
};
struct Right {
  YX_RECORD(Right, "example.com/app/model");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(R, "", rt::Int);
};
struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_FIELD(Other, R"(json:"Name")", std::string);
};
struct Both {
  YX_RECORD(Both, "example.com/app/model");
  YX_EMBED(Left, "", ::jsontest::Left);
  YX_EMBED(Right, "", ::jsontest::Right);
};
// Name has index {1} and the promoted L has {0, 1}, so L is written first although it lies deeper.
struct Shallow {
  YX_RECORD(Shallow, "example.com/app/model");
  YX_EMBED(Left, "", ::jsontest::Left);
  YX_FIELD(Name, "", std::string);
};
struct TagWins {
  YX_RECORD(TagWins, "example.com/app/model");
  YX_EMBED(Left, "", ::jsontest::Left);
  YX_EMBED(Tagged, "", ::jsontest::Tagged);
};
struct PtrEmbed {
  YX_RECORD(PtrEmbed, "example.com/app/model");
  YX_EMBED(Left, "", rt::Ptr<::jsontest::Left>);
  YX_FIELD(X, "", rt::Int);
};
struct NamedEmbed {
  YX_RECORD(NamedEmbed, "example.com/app/model");
  YX_EMBED(Left, R"(json:"left")", ::jsontest::Left);
};
struct HiddenEmbed {
  YX_RECORD(HiddenEmbed, "example.com/app/model");
  YX_EMBED(base, "", ::jsontest::Base);
};

TEST(Marshal, EmbeddedFieldsPromotedByGoRules) {
  Shallow shallow{};
  // The names that must lose are set to "hidden", so a wrong winner shows up in the output.
  shallow.Name = "top";
  shallow.Left.Name = "hidden";
  TagWins tag_wins{};
  tag_wins.Left.Name = "hidden";
  tag_wins.Tagged.Other = "tagged";
  PtrEmbed with_ptr{};
  with_ptr.Left = rt::New<Left>(Left{});
  with_ptr.Left->Name = "l";
  HiddenEmbed hidden{};
  hidden.base.ID = 4;
  Check({
      {Both{}, R"({"L":0,"R":0})"},                       // two Names at one depth hide each other
      {shallow, R"({"L":0,"Name":"top"})"},               // the shallower Name wins
      {tag_wins, R"({"L":0,"Name":"tagged"})"},           // the tagged Name wins
      {PtrEmbed{}, R"({"X":0})"},                         // fields of a nil embedded pointer are left out
      {with_ptr, R"({"Name":"l","L":0,"X":0})"},
      {NamedEmbed{}, R"({"left":{"Name":"","L":0}})"},    // a tag name makes it a plain field
      {hidden, R"({"id":4,"Note":""})"},                  // exported fields of an unexported embedded record
  });
}

struct Quoted {
  YX_RECORD(Quoted, "example.com/app/model");
  YX_FIELD(N, R"(json:"n,string")", rt::Int);
  YX_FIELD(S, R"(json:"s,string")", std::string);
  YX_FIELD(P, R"(json:"p,string")", rt::Ptr<rt::Int>);
  YX_FIELD(F, R"(json:"f,string")", double);
  YX_FIELD(B, R"(json:"b,string")", bool);
  // A list cannot be quoted, so the option has no effect here.
  YX_FIELD(L, R"(json:"l,string")", rt::Slice<rt::Int>);
};

TEST(Marshal, StringOptionQuotesScalars) {
  Quoted q{};
  q.N = 1;
  q.S = "x<";
  q.P = rt::New<rt::Int>(5);
  q.F = 1.5;
  q.B = true;
  q.L = rt::Slice<rt::Int>{1};
  Check({{q, R"({"n":"1","s":"\"x\\u003c\"","p":"5","f":"1.5","b":"true","l":[1]})"}});
}

struct Broken {
  YX_RECORD(Broken, "example.com/app/model");
  // Reports success with malformed text, so the failure has to come from the encoder's own check
  // of what a hook returns.
  rt::Result<rt::Bytes> MarshalJSON() const { return {rt::BytesOf("{bad"), nullptr}; }
};
struct Failing {
  YX_RECORD(Failing, "example.com/app/model");
  rt::Result<rt::Bytes> MarshalJSON() const { return {nullptr, rt::NewError("no way")}; }
};
struct Html {
  YX_RECORD(Html, "example.com/app/model");
  // The spaces and the raw < must not reach the output: hook text is compacted and escaped too.
  rt::Result<rt::Bytes> MarshalJSON() const { return {rt::BytesOf(R"( {"a" : "<b>"} )"), nullptr}; }
};

// MarshalJSON with a pointer receiver: called only where the value is
// reached through a pointer.
struct PtrOnly {
  YX_RECORD(PtrOnly, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  rt::Result<rt::Bytes> MarshalJSON() { return {rt::BytesOf("\"ptr\""), nullptr}; }
};
// Holds PtrOnly by value, so In is addressable only when the Holder is.
struct Holder {
  YX_RECORD(Holder, "example.com/app/model");
  YX_FIELD(In, "", ::jsontest::PtrOnly);
};

TEST(Marshal, PointerReceiverHooksNeedAnAddress) {
  // Marshal views the value in an Any as not addressable, so a bare PtrOnly falls back to its
  // fields. Following a pointer makes the record addressable, and its fields with it.
  Check({
      {PtrOnly{}, R"({"N":0})"},
      {rt::New<PtrOnly>(PtrOnly{}), R"("ptr")"},
      {Holder{}, R"({"In":{"N":0}})"},
      {rt::New<Holder>(Holder{}), R"({"In":"ptr"})"},
      {rt::Slice<PtrOnly>{PtrOnly{}}, R"(["ptr"])"},  // list elements are addressable
  });
}

// A record that embeds Point takes over its MarshalJSON, as Go promotes methods.
struct Located {
  YX_RECORD(Located, "example.com/app/model");
  YX_EMBED(Point, "", ::jsontest::Point);
  YX_FIELD(Name, "", std::string);
};

TEST(Marshal, Hooks) {
  // A nil pointer is null without a call of the hook. The Name of Located is lost, since the
  // promoted MarshalJSON speaks for the whole record.
  Check({
      {Point{1, 2}, "[1,2]"},
      {rt::New<Point>(Point{3, 4}), "[3,4]"},
      {rt::Ptr<Point>(), "null"},
      {Html{}, R"({"a":"\u003cb\u003e"})"},
      {Level(3), "\"level-3\""},
      {rt::AnyList{Level(1), rt::Ptr<Level>()}, R"(["level-1",null])"},
      {Broken{},
       "error: json.Marshal failed: json: error calling MarshalJSON for type model.Broken: "
       "invalid character 'b' looking for beginning of object key string"},
      {rt::AnyList{Failing{}}, "error: json.Marshal failed: json: error calling MarshalJSON for type model.Failing: no way"},
      {yerror::New("bad \"x\""), R"("bad \"x\"")"},
      {Located{{5, 6}, "here"}, "[5,6]"},
  });
}

// MarshalJSON that marshals again, while the outer Marshal is writing.
struct Nested {
  YX_RECORD(Nested, "example.com/app/model");
  rt::Result<rt::Bytes> MarshalJSON() const { return json::Marshal(rt::AnyList{"in", 1}); }
};

TEST(Marshal, EachTextIsWholeAndOnlyItsOwn) {
  const std::string big(100000, 'x');
  // The order of rows matters: the long text grows the buffer the thread keeps, Nested marshals
  // while that buffer is in use, and the short last row must show nothing left over.
  Check({
      {rt::AnyList{big}, "[\"" + big + "\"]"},
      {rt::AnyList{1, Nested{}, 2}, R"([1,["in",1],2])"},
      {true, "true"},
  });
}

TEST(Marshal, FailsOnValuesJsonCannotHold) {
  // An unset function fails as well, since its type decides. A bad element fails the whole list,
  // with no partial text returned.
  Check({
      {rt::Func<void()>(), "error: json.Marshal failed: json: unsupported type: func()"},
      {rt::AnyList{1, rt::Func<rt::Int(std::string)>()}, "error: json.Marshal failed: json: unsupported type: func(string) int"},
      {std::complex<double>(1, 2), "error: json.Marshal failed: json: unsupported type: complex128"},
      {std::numeric_limits<double>::quiet_NaN(), "error: json.Marshal failed: json: unsupported value: NaN"},
      {-std::numeric_limits<double>::infinity(), "error: json.Marshal failed: json: unsupported value: -Inf"},
      {json::Number("abc"), R"(error: json.Marshal failed: json: invalid number literal "abc")"},
  });
}

TEST(Marshal, NumbersWrittenBare) {
  // Number text is copied, not parsed: "1.10" keeps its last zero, and 1e400 passes although no
  // double can hold it.
  Check({
      {json::Number("1.10"), "1.10"},
      {json::Number(""), "0"},
      {rt::AnyList{json::Number("-0"), json::Number("1e400")}, "[-0,1e400]"},
  });
}

TEST(Marshal, CycleIsAnError) {
  auto u = rt::New<User>();
  // The record now points to itself, so following pointers without a cycle check would never end.
  u->Next = u;
  EXPECT_EQ(Text(u), "error: json.Marshal failed: json: unsupported value: encountered a cycle via *model.User");
  u->Next = nullptr;  // lets the record go
}

TEST(Marshal, ErrorKeepsCodecCause) {
  auto [b, err] = json::Marshal(std::numeric_limits<double>::infinity());
  // These two are ASSERTs because the lines after them use the pointers.
  ASSERT_TRUE(err);
  const rt::error cause = yerror::Unwrap(err);
  ASSERT_TRUE(cause);
  // The text alone would not prove the class, which callers need in order to tell kinds of failure
  // apart.
  EXPECT_NE(dynamic_cast<json::UnsupportedValueError*>(cause.get()), nullptr);
  EXPECT_EQ(cause->Error(), "json: unsupported value: +Inf");
}

}  // namespace
}  // namespace jsontest
