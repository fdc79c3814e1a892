/*
 * Feeds JSON text to json::Unmarshal and json::UnmarshalUseNumber and compares the decoded values
 * and the exact error texts with what Go gives. Many tests are tables: DecodeAs flattens the error
 * and the value left behind into one string, and Check compares it with the wanted one. Since that
 * value is shown by encoding it again, those rows lean on json::Marshal too. Other tests look into
 * the decoded C++ objects directly, where the type, a pointer or shared storage matters. The tests
 * share constants but no mutable state, so their order does not matter.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/json/test_records.h"

namespace jsontest {
namespace {

// A nil error gives the empty string, so a table row can write success as "".
std::string ErrorText(const rt::error& err) { return err ? err->Error() : ""; }

// Decodes json into a T that starts as start, and reports the error (if
// any) and what the T then holds, as JSON.
template <class T>
std::string DecodeAs(std::string_view json, T start = T{}) {
  // Starting from a given value lets a row show what decoding leaves alone: null into a string
  // that starts as "kept" still gives "kept".
  T v = start;
  const rt::error err = json::Unmarshal(rt::BytesOf(json), &v);
  // Encoding runs even when decoding failed, because a mismatch still leaves a value worth
  // checking. 300 into a signed char gives the error text, then " | ", then 0. If encoding fails
  // too, its error text takes the place of the value, as for a map with bool keys.
  auto [b, merr] = json::Marshal(v);
  std::string out = err ? err->Error() + " | " : "";
  return out + (merr ? merr->Error() : rt::ToString(b));
}

// Only the error of decoding json into a zero T.
template <class T>
std::string ErrorOf(std::string_view json) {
  // The decoded value is dropped here. This suits large records such as User, where the message is
  // the point and the encoded rest would only clutter the row.
  T v{};
  return ErrorText(json::Unmarshal(rt::BytesOf(json), &v));
}

// Both strings are worked out while the table is being built, so the decoding of a whole table is
// done before its first comparison.
struct Case {
  std::string got;
  std::string want;
};

// EXPECT_EQ lets the later rows run after a failure. A row does not hold its JSON input, so the
// index, counted from 0, is what leads back to it.
void Check(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// Unmarshal puts this text before the underlying error, so tests that need the typed error call
// yerror::Unwrap first. UnmarshalUseNumber has a prefix of its own.
const std::string kFail = "json.Unmarshal failed: ";

TEST(Unmarshal, IntoAnyGivesGoTypes) {
  rt::Any v;
  // The key "a" comes twice, so the object has two members but the map must end up with a single
  // entry.
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(R"({"a":[1,"x",true,null,{"b":2.5}],"a":[1,"x",true,null,{"b":2.5}]})"), &v));
  const rt::AnyMap* m = v.As<rt::AnyMap>();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Len(), 1u);
  // As gives a pointer, so the Any it is taken from is kept in a local for as long as the pointer
  // is used.
  const rt::Any held_a = m->Get("a");
  const rt::AnyList* a = held_a.As<rt::AnyList>();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Len(), 5u);
  EXPECT_EQ(*(*a)[0].As<double>(), 1.0);
  EXPECT_EQ(*(*a)[1].As<std::string>(), "x");
  EXPECT_EQ(*(*a)[2].As<bool>(), true);
  EXPECT_TRUE((*a)[3].IsNil());
  const rt::Any b = (*a)[4].As<rt::AnyMap>()->Get("b");
  EXPECT_EQ(*b.As<double>(), 2.5);
}

// Strings are scanned a word of eight bytes at a time: an escape, a
// character above 0x7F or a control character is found wherever it falls.
TEST(Unmarshal, StringsReadAtEveryOffset) {
  // Offsets 0 to 16 put the special character at every position of two whole eight-byte words and
  // at the start of a third.
  for (std::size_t before = 0; before < 17; ++before) {
    // The two pads add up to 20 bytes, so at least four plain characters follow the special one,
    // and text after it has to be copied correctly as well.
    const std::string pad_before(before, 'a'), pad_after(20 - before, 'z');
    const std::pair<std::string, std::string> specials[] = {
        {"\\n", "\n"}, {"\\u00e9", "\xc3\xa9"}, {"\xff", "\xef\xbf\xbd"}, {"\xc3\xa9", "\xc3\xa9"}};
    for (const auto& [written, read] : specials) {
      std::string got;
      ASSERT_FALSE(json::Unmarshal(rt::BytesOf("\"" + pad_before + written + pad_after + "\""), &got));
      EXPECT_EQ(got, pad_before + read + pad_after) << written << " after " << before << " bytes";
    }
    rt::Any any;
    const rt::error err = json::Unmarshal(rt::BytesOf("[\"" + pad_before + "\x01" + pad_after + "\"]"), &any);
    EXPECT_EQ(ErrorText(err), kFail + "invalid character '\\x01' in string literal") << "after " << before << " bytes";
    const auto* syntax = dynamic_cast<json::SyntaxError*>(yerror::Unwrap(err).get());
    ASSERT_NE(syntax, nullptr);
    // Offset counts the bytes read up to and including the bad one. With before at 0 the text
    // starts with a bracket, a quote and then \x01, which is the third byte, so the offset is 3.
    EXPECT_EQ(syntax->Offset(), static_cast<std::int64_t>(before + 3));
  }
}

TEST(UnmarshalUseNumber, KeepsNumberTextThroughARoundTrip) {
  // Several of these texts would not survive a double: 1.10 would come back as 1.1,
  // 12345678901234567890 would lose its last digits and 1e400 is out of range.
  // -9223372036854775809 is one below the smallest int64.
  for (const char* text : {"1.10", "-0", "12345678901234567890", "1e400", "2E+3", "-9223372036854775809", "0.0"}) {
    const std::string json = std::string("[") + text + "]";
    rt::Any v;
    ASSERT_FALSE(json::UnmarshalUseNumber(rt::BytesOf(json), &v)) << text;
    const json::Number* n = (*v.As<rt::AnyList>())[0].As<json::Number>();
    ASSERT_NE(n, nullptr) << text;
    EXPECT_EQ(n->v, text);
    auto [b, err] = json::Marshal(v);
    EXPECT_EQ(rt::ToString(b), json);
  }
}

// The two ends of the double range differ. 1e-400 quietly becomes 0, while 1e400 is a mismatch
// that leaves its list element nil, hence [null] after the error. Negative zero keeps its sign.
TEST(Unmarshal, NumbersIntoAnyAreFloat64) {
  Check({
      {DecodeAs<rt::Any>("[1.10, -0, 1e2, 0.000001, 1e-400]"), "[1.1,-0,100,0.000001,0]"},
      {DecodeAs<rt::Any>("[1e400]"),
       kFail + "json: cannot unmarshal number 1e400 into Go value of type float64 | [null]"},
  });
}

TEST(Unmarshal, TrailingDataOnlyForUnmarshal) {
  struct Trail {
    std::string json;
    std::string unmarshal;  // error of Unmarshal
    std::string use_number; // what UnmarshalUseNumber gives
  };
  // Unmarshal allows only white space after the value, while UnmarshalUseNumber takes the first
  // value and ignores what follows. In 123abc the number simply ends at the letter, so the
  // complaint is about trailing data and not about a bad number.
  const Trail cases[] = {
      {"1 2", "invalid character '2' after top-level value", "1"},
      {"{}x", "invalid character 'x' after top-level value", "{}"},
      {"[1]]", "invalid character ']' after top-level value", "[1]"},
      {"123abc", "invalid character 'a' after top-level value", "123"},
      {" 7 \n", "", "7"},
  };
  for (const Trail& c : cases) {
    rt::Any v;
    const std::string err = ErrorText(json::Unmarshal(rt::BytesOf(c.json), &v));
    EXPECT_EQ(err, c.unmarshal.empty() ? "" : kFail + c.unmarshal) << c.json;
    rt::Any w;
    EXPECT_FALSE(json::UnmarshalUseNumber(rt::BytesOf(c.json), &w)) << c.json;
    EXPECT_EQ(rt::ToString(json::Marshal(w).value), c.use_number) << c.json;
  }
}

TEST(Unmarshal, SyntaxErrorsInGoWords) {
  // Text that stops early is judged as if a space followed it. Where a space cannot stand, as in
  // "tru", "1." or after a backslash, the error names that space; where it can, as inside a string
  // or an open array, the error is the unexpected end. A byte such as 0xFF is named by its value
  // as a code point, U+00FF, written in UTF-8 as C3 BF. In 01 the zero is already a whole number,
  // so the 1 counts as trailing data.
  const std::pair<std::string, std::string> cases[] = {
      {"", "unexpected end of JSON input"},
      {"  \n", "unexpected end of JSON input"},
      {"[1", "unexpected end of JSON input"},
      {"{\"a\":", "unexpected end of JSON input"},
      {"\"abc", "unexpected end of JSON input"},
      {"x", "invalid character 'x' looking for beginning of value"},
      {"'a'", "invalid character '\\'' looking for beginning of value"},
      {"\xff", "invalid character '\xc3\xbf' looking for beginning of value"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"{\"a\":1 \"b\":2}", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"{1:2}", "invalid character '1' looking for beginning of object key string"},
      {"{\"a\":1,}", "invalid character '}' looking for beginning of object key string"},
      {"\"a\x01\"", "invalid character '\\x01' in string literal"},
      {"\"a\tb\"", "invalid character '\\t' in string literal"},
      {"\"\\x\"", "invalid character 'x' in string escape code"},
      {"\"\\u12g4\"", "invalid character 'g' in \\u hexadecimal character escape"},
      {"-x", "invalid character 'x' in numeric literal"},
      {"01", "invalid character '1' after top-level value"},
      {"1.x", "invalid character 'x' after decimal point in numeric literal"},
      {"1ex", "invalid character 'x' in exponent of numeric literal"},
      {"1.", "invalid character ' ' after decimal point in numeric literal"},
      {"-", "invalid character ' ' in numeric literal"},
      {"\"\\", "invalid character ' ' in string escape code"},
      {"trux", "invalid character 'x' in literal true (expecting 'e')"},
      {"tru", "invalid character ' ' in literal true (expecting 'e')"},
      {"fals", "invalid character ' ' in literal false (expecting 'e')"},
      {"nil", "invalid character 'i' in literal null (expecting 'u')"},
  };
  for (const auto& [json, want] : cases) {
    rt::Any v;
    const rt::error err = json::Unmarshal(rt::BytesOf(json), &v);
    EXPECT_EQ(ErrorText(err), kFail + want) << json;
    EXPECT_NE(dynamic_cast<json::SyntaxError*>(yerror::Unwrap(err).get()), nullptr) << json;
    // Valid must reject whatever Unmarshal rejects for its syntax, so both are held to the same
    // table.
    EXPECT_FALSE(json::Valid(rt::BytesOf(json))) << json;
  }
}

TEST(UnmarshalUseNumber, EndOfInputAsAStreamDecoderSaysIt) {
  // Blank input is a plain EOF, and input that stops inside a value is an unexpected EOF, even for
  // "tru" and "1.", where Unmarshal names a space instead. A wrong character that is really there
  // reads the same in both.
  const std::pair<std::string, std::string> cases[] = {
      {"", "EOF"},
      {"  \n", "EOF"},
      {"[1,", "unexpected EOF"},
      {"tru", "unexpected EOF"},
      {"1.", "unexpected EOF"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
  };
  for (const auto& [json, want] : cases) {
    rt::Any v;
    EXPECT_EQ(ErrorText(json::UnmarshalUseNumber(rt::BytesOf(json), &v)), "json.UnmarshalUseNumber failed: " + want)
        << json;
  }
}

TEST(Unmarshal, BadTextBecomesReplacementCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"a\xff" "b\"", "a\xef\xbf\xbd" "b"},
      {"\"\xed\xa0\x80\"", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {R"("\ud83d")", "\xef\xbf\xbd"},
      {R"("\ud83dx")", "\xef\xbf\xbdx"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\ude00\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {R"("\ud83d\u0041")", "\xef\xbf\xbd" "A"},
      {R"("\u00e9\/\b\f\n\r\t\"\\")", "\xc3\xa9/\b\f\n\r\t\"\\"},
  };
  for (const auto& [json, want] : cases) {
    std::string s;
    EXPECT_FALSE(json::Unmarshal(rt::BytesOf(json), &s)) << json;
    EXPECT_EQ(s, want) << json;
    // The same text is decoded again as an object key, which must be unescaped and repaired
    // exactly like a string value.
    rt::Any key;
    EXPECT_FALSE(json::Unmarshal(rt::BytesOf("{" + json + ":1}"), &key)) << json;
    EXPECT_TRUE(key.As<rt::AnyMap>()->Contains(want)) << json;
  }
}

TEST(Unmarshal, LongTextsWithEscapesAndBadBytes) {
  std::string json = "\"", want;
  // Each round adds 23 bytes of JSON that decode to 12 bytes, so the long text mixes replacement,
  // escapes and plain letters over and over.
  for (int i = 0; i < 400; ++i) {
    json += "\xff\\u00e9\\ud83d\\ude00\\\"ab";
    want += "\xef\xbf\xbd\xc3\xa9\xf0\x9f\x98\x80\"ab";
  }
  json += "\"";
  std::string s;
  EXPECT_FALSE(json::Unmarshal(rt::BytesOf(json), &s));
  EXPECT_EQ(s, want);
  rt::Any any;
  EXPECT_FALSE(json::Unmarshal(rt::BytesOf("{" + json + ":[" + json + "]}"), &any));
  const rt::AnyMap* m = any.As<rt::AnyMap>();
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->Contains(want));
  const rt::Any value = m->Get(want);
  const rt::AnyList* list = value.As<rt::AnyList>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Len(), 1u);
  EXPECT_EQ(list->data()[0], rt::Any(want));
  // Here the result is longer than the input: 1000 bad bytes become 3000 bytes of U+FFFD. The
  // string s still holds the previous result, which must be replaced and not added to.
  const std::string bad_bytes(1000, '\xff');
  EXPECT_FALSE(json::Unmarshal(rt::BytesOf("\"" + bad_bytes + "\""), &s));
  std::string replacements;
  for (int i = 0; i < 1000; ++i) replacements += "\xef\xbf\xbd";
  EXPECT_EQ(s, replacements);
}

TEST(Unmarshal, NestingDeeperThanTenThousandFails) {
  const auto nested = [](std::size_t depth, bool closed) {
    return std::string(depth, '[') + (closed ? std::string(depth, ']') : "");
  };
  rt::Any v;
  const std::string deepest = nested(10000, true);
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(deepest), &v));
  EXPECT_EQ(rt::ToString(json::Marshal(v).value), deepest);
  // One level past 10000 fails although the brackets match. The second text is never closed, yet
  // the error is about depth, because the limit is met long before the end of the text.
  for (const std::string& json : {nested(10001, true), nested(100000, false)}) {
    EXPECT_EQ(ErrorText(json::Unmarshal(rt::BytesOf(json), &v)), kFail + "invalid character '[' exceeded max depth");
    EXPECT_FALSE(json::Valid(rt::BytesOf(json)));
  }
}

TEST(Unmarshal, DeepRecordChainsBothWays) {
  std::string json;
  // 9999 nested objects stay just inside the limit of 10000. The innermost "next" is null, which
  // ends the chain.
  for (int i = 0; i < 9999; ++i) json += R"({"name":"n","next":)";
  json += "null" + std::string(9999, '}');
  User u{};
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(json), &u));
  int depth = 1;
  for (const User* p = &u; !p->Next.IsNil(); p = p->Next.get()) ++depth;
  EXPECT_EQ(depth, 9999);
  auto [b, err] = json::Marshal(u);
  ASSERT_FALSE(err);
  const std::string text = rt::ToString(b);
  const std::string level = R"({"id":0,"Note":"","name":"n","-":0,"count":"0","tags":null)";
  EXPECT_EQ(text.substr(0, level.size() + 8), level + R"(,"next":)");
  // The innermost record has a nil Next, which is left out of the output, so the "next" key
  // appears 9998 times for 9999 records. The last 9999 bytes are the closing braces.
  EXPECT_EQ(text.size(), 9999 * level.size() + 9998 * std::string(R"(,"next":)").size() + 9999);
}

TEST(Unmarshal, ScalarsOfEveryWidth) {
  const std::string into = kFail + "json: cannot unmarshal ";
  // Integers must fit their width and be written without a fraction or exponent, so 1e2 is refused
  // although it equals 100. The message quotes the number when its text does not fit a numeric
  // type, but not when the target is no number at all, as with bool. A null leaves strings and
  // integers as they were. A Number also accepts a string, provided it holds a valid number.
  Check({
      {DecodeAs<signed char>("-128"), "-128"},
      {DecodeAs<signed char>("300"), into + "number 300 into Go value of type int8 | 0"},
      {DecodeAs<short>("-32769"), into + "number -32769 into Go value of type int16 | 0"},
      {DecodeAs<rt::Int32>("2147483647"), "2147483647"},
      {DecodeAs<rt::Int>("1.5"), into + "number 1.5 into Go value of type int | 0"},
      {DecodeAs<rt::Int>("1e2"), into + "number 1e2 into Go value of type int | 0"},
      {DecodeAs<rt::Int>("\"5\""), into + "string into Go value of type int | 0"},
      {DecodeAs<rt::Int>("3000000000"), "3000000000"},
      {DecodeAs<rt::Int>("9223372036854775807"), "9223372036854775807"},
      {DecodeAs<rt::Int>("-9223372036854775808"), "-9223372036854775808"},
      {DecodeAs<rt::Int>("9223372036854775808"), into + "number 9223372036854775808 into Go value of type int | 0"},
      {DecodeAs<rt::Uint>("18446744073709551615"), "18446744073709551615"},
      {DecodeAs<long>("9223372036854775807"), "9223372036854775807"},
      {DecodeAs<long>("9223372036854775808"), into + "number 9223372036854775808 into Go value of type int64 | 0"},
      {DecodeAs<unsigned char>("255"), "255"},
      {DecodeAs<unsigned short>("-1"), into + "number -1 into Go value of type uint16 | 0"},
      {DecodeAs<rt::Uint32>("4294967296"), into + "number 4294967296 into Go value of type uint32 | 0"},
      {DecodeAs<unsigned long>("18446744073709551615"), "18446744073709551615"},
      {DecodeAs<float>("3.4e38"), "3.4e+38"},
      {DecodeAs<float>("1e39"), into + "number 1e39 into Go value of type float32 | 0"},
      {DecodeAs<double>("-0"), "-0"},
      {DecodeAs<bool>("true"), "true"},
      {DecodeAs<bool>("1"), into + "number into Go value of type bool | false"},
      {DecodeAs<std::string>("true"), into + "bool into Go value of type string | \"\""},
      {DecodeAs<std::string>("null", "kept"), "\"kept\""},
      {DecodeAs<rt::Int>("null", 7), "7"},
      {DecodeAs<json::Number>("\"12\""), "12"},
      {DecodeAs<json::Number>("\"abc\""),
       kFail + R"(json: invalid number literal, trying to unmarshal "\"abc\"" into Number | 0)"},
  });
}

TEST(Unmarshal, RecordFieldsByNameTagAndCase) {
  User u{};
  // These two fields start with a known value so that the checks below can tell that the
  // "Password" and "secret" members of the JSON did not reach them.
  u.Password = "old";
  u.secret = "old";
  // Keys match regardless of case, as ID and NAME show, and the fields of Base are filled from the
  // same object level. "count" carries its number inside a string. Unknown keys are skipped
  // together with their nested values.
  const std::string json =
      R"({"ID":7,"note":"n","NAME":"Ann","email":"e","age":3,"Password":"p","-":4,"count":"12",)"
      R"("tags":["a"],"next":{"name":"Bob"},"secret":"s","unknown":[1,{"x":2}]})";
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(json), &u));
  EXPECT_EQ(u.Base.ID, 7);
  EXPECT_EQ(u.Base.Note, "n");
  EXPECT_EQ(u.Name, "Ann");
  EXPECT_EQ(u.Email, "e");
  EXPECT_EQ(u.Age, 3);
  EXPECT_EQ(u.Password, "old");
  EXPECT_EQ(u.Dash, 4);
  EXPECT_EQ(u.Count, 12);
  EXPECT_EQ(u.Tags, rt::Slice<std::string>{"a"});
  ASSERT_FALSE(u.Next.IsNil());
  EXPECT_EQ(u.Next->Name, "Bob");
  EXPECT_EQ(u.secret, "old");
}

TEST(Unmarshal, RecordErrorsNameTheField) {
  const std::string into = kFail + "json: cannot unmarshal ";
  // In the first row Note is stored although id failed before it, since a mismatch does not stop
  // the decoding. In the second row both members are wrong, and the one that comes first in the
  // text is reported. For nested records the message gives the path of keys, as in User.next.id.
  Check({
      {DecodeAs<Base>(R"({"id":[1],"Note":"kept"})"),
       into + R"(array into Go struct field Base.id of type int | {"id":0,"Note":"kept"})"},
      {DecodeAs<Base>(R"({"Note":1,"id":"x"})"),
       into + R"(number into Go struct field Base.Note of type string | {"id":0,"Note":""})"},
      {DecodeAs<Base>("[1]"), into + R"(array into Go value of type model.Base | {"id":0,"Note":""})"},
      {ErrorOf<User>(R"({"next":{"id":"s"}})"), into + "string into Go struct field User.next.id of type int"},
      {ErrorOf<User>(R"({"count":"x"})"),
       kFail + R"(json: invalid use of ,string struct tag, trying to unmarshal "x" into int64)"},
      {ErrorOf<User>(R"({"count":5})"),
       kFail + "json: invalid use of ,string struct tag, trying to unmarshal unquoted value into int64"},
  });
}

// The string option wraps a value in a JSON string. For S, which is text already, this means two
// layers: the value x is written as "\"x\"".
struct Quoted {
  YX_RECORD(Quoted, "example.com/app/model");
  YX_FIELD(N, R"(json:"n,string")", rt::Int);
  YX_FIELD(S, R"(json:"s,string")", std::string);
  YX_FIELD(P, R"(json:"p,string")", rt::Ptr<rt::Int>);
  YX_FIELD(B, R"(json:"b,string")", bool);
};

TEST(Unmarshal, QuotedFieldsRoundTrip) {
  const std::string json = R"({"n":"1","s":"\"x\"","p":"5","b":"true"})";
  // The nil pointer is the exception to the quoting: it is read and written as a bare null, while
  // the zero values of the other fields come out quoted.
  Check({{DecodeAs<Quoted>(json), json}, {DecodeAs<Quoted>(R"({"p":null})"), R"({"n":"0","s":"\"\"","p":null,"b":"false"})"}});
}

TEST(Unmarshal, MapsWithTextAndIntegerKeys) {
  rt::AnyMap existing = rt::AnyMap::Make();
  existing.Set("old", 1);
  // Keys are encoded in the order of their text, so "10" comes before "2". An entry whose key does
  // not parse or fit is dropped and decoding goes on. An object is merged into a map that already
  // has entries, while null makes the map nil. A bool key type is refused both ways, even for an
  // empty object.
  Check({
      {DecodeAs<rt::Map<rt::Int, std::string>>(R"({"2":"b","10":"a"})"), R"({"10":"a","2":"b"})"},
      {DecodeAs<rt::Map<rt::Int, std::string>>(R"({"x":"b","3":"c"})"),
       kFail + R"(json: cannot unmarshal number x into Go value of type int | {"3":"c"})"},
      {DecodeAs<rt::Map<unsigned char, rt::Int>>(R"({"256":1})"),
       kFail + "json: cannot unmarshal number 256 into Go value of type uint8 | {}"},
      {DecodeAs<rt::AnyMap>(R"({"new":2})", existing), R"({"new":2,"old":1})"},
      {DecodeAs<rt::AnyMap>("null", existing), "null"},
      {DecodeAs<rt::Map<bool, rt::Int>>("{}"), kFail + "json: cannot unmarshal object into Go value of type map[bool]int | " +
                                               "json.Marshal failed: json: unsupported type: map[bool]int"},
  });
}

TEST(Unmarshal, ListsArraysAndPointers) {
  rt::Slice<User> people{User{}};
  people[0].Name = "a";
  people[0].Age = 3;
  rt::Slice<User> decoded = people;
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(R"([{"name":"b"},{"name":"c"}])"), &decoded));
  ASSERT_EQ(decoded.Len(), 2u);
  EXPECT_EQ(decoded[0].Name, "b");
  EXPECT_EQ(decoded[0].Age, 3);  // decoded into the element already there
  EXPECT_EQ(decoded[1].Age, 0);

  // Within its capacity the list keeps its buffer, so a view of the same
  // buffer sees the decoded elements.
  rt::Slice<rt::Int> roomy = rt::Slice<rt::Int>::Make(3, 10);
  const rt::Slice<rt::Int> alias = roomy;
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf("[7,8]"), &roomy));
  EXPECT_EQ(roomy, (rt::Slice<rt::Int>{7, 8}));
  EXPECT_EQ(alias, (rt::Slice<rt::Int>{7, 8, 0}));
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf("[1,2,3,4]"), &roomy));
  EXPECT_EQ(alias, (rt::Slice<rt::Int>{1, 2, 3}));

  // Both pointer levels start nil, so decoding has to allocate each of them to reach the integer.
  rt::Ptr<rt::Ptr<rt::Int>> pp;
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf("5"), &pp));
  EXPECT_EQ(**pp, 5);

  // A fixed array has its unfilled tail set to zero, so 9,9,9 becomes 1,2,0, and surplus elements
  // are dropped without an error. For a slice, [] gives an empty list but null gives a nil one,
  // and the two encode differently. A mismatched element keeps its place as 0.
  Check({
      {DecodeAs<std::array<rt::Int, 3>>("[1,2]", {9, 9, 9}), "[1,2,0]"},
      {DecodeAs<std::array<rt::Int, 3>>("[1,2,3,4]"), "[1,2,3]"},
      {DecodeAs<rt::Slice<rt::Int>>("[]"), "[]"},
      {DecodeAs<rt::Slice<rt::Int>>("null", {1}), "null"},
      {DecodeAs<rt::Slice<rt::Int>>(R"([1,"x",3])"), kFail + "json: cannot unmarshal string into Go value of type int | [1,0,3]"},
      {DecodeAs<rt::Slice<rt::Int>>("{}"), kFail + "json: cannot unmarshal object into Go value of type []int | null"},
      {DecodeAs<rt::Ptr<rt::Int>>("null", rt::New<rt::Int>(1)), "null"},
      {DecodeAs<rt::AnyList>("[1,[2]]"), "[1,[2]]"},
  });
}

TEST(Unmarshal, BytesFromBase64) {
  // Line breaks inside the base64 text are skipped, and an array of numbers is taken as the bytes
  // themselves. Data after the padding is reported at its own position, 4 in aGk=x, but missing
  // padding at the start of the unfinished group, 0 in aGk. After an error the target is still
  // nil.
  Check({
      {DecodeAs<rt::Bytes>(R"("aGVsbG8=")"), R"("aGVsbG8=")"},
      {DecodeAs<rt::Bytes>(R"("aGVs\nbG8=")"), R"("aGVsbG8=")"},
      {DecodeAs<rt::Bytes>(R"("")"), R"("")"},
      {DecodeAs<rt::Bytes>("[104,105]"), R"("aGk=")"},
      {DecodeAs<rt::Bytes>(R"("!!")"), kFail + "illegal base64 data at input byte 0 | null"},
      {DecodeAs<rt::Bytes>(R"("aGk")"), kFail + "illegal base64 data at input byte 0 | null"},
      {DecodeAs<rt::Bytes>(R"("aGk=x")"), kFail + "illegal base64 data at input byte 4 | null"},
  });
}

// Puts types with their own decoding into a field and into map keys. The type names are fully
// qualified because the member Level hides the type of the same name inside the struct.
struct Shape {
  YX_RECORD(Shape, "example.com/app/model");
  YX_FIELD(At, R"(json:"at")", ::jsontest::Point);
  YX_FIELD(Level, R"(json:"level")", ::jsontest::Level);
  YX_FIELD(Levels, R"(json:"levels")", rt::Map<::jsontest::Level, rt::Int>);
};

TEST(Unmarshal, Hooks) {
  Shape s{};
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf(R"({"at":[3,4],"level":"level-7","levels":{"level-2":5}})"), &s));
  EXPECT_EQ(s.At.X, 3);
  EXPECT_EQ(s.At.Y, 4);
  EXPECT_EQ(s.Level.v, 7);
  EXPECT_EQ(s.Levels.Get(Level(2)), 5);
  // An error from a type's own method comes back with its own words after the prefix. A bare 7
  // does not get that far: Level is read from a string, so a number is an ordinary type mismatch.
  // For a nil pointer to Point, the Point is allocated first and then decoded.
  Check({
      {DecodeAs<Point>("[1]"), kFail + "a point needs two numbers | [0,0]"},
      {DecodeAs<Level>("7"), kFail + "json: cannot unmarshal number into Go value of type model.Level | \"level-0\""},
      {DecodeAs<Level>("\"seven\""), kFail + "bad level seven | \"level-0\""},
      {DecodeAs<rt::Ptr<Point>>("[5,6]"), "[5,6]"},
  });
}

TEST(Unmarshal, TargetMustBeANonNilPointer) {
  // The JSON used with these targets is valid, so the error can come only from the target: a value
  // that is no pointer, a typed nil pointer and an empty Any, each with its own wording.
  const std::pair<rt::Any, std::string> cases[] = {
      {5, "json: Unmarshal(non-pointer int)"},
      {rt::Ptr<rt::Int>(), "json: Unmarshal(nil *int)"},
      {rt::Any(), "json: Unmarshal(nil)"},
  };
  for (const auto& [target, want] : cases) {
    const rt::error err = json::Unmarshal(rt::BytesOf("1"), target);
    EXPECT_EQ(ErrorText(err), kFail + want);
    EXPECT_NE(dynamic_cast<json::InvalidUnmarshalError*>(yerror::Unwrap(err).get()), nullptr);
  }
  // Syntax comes first.
  EXPECT_EQ(ErrorText(json::Unmarshal(rt::BytesOf("x"), rt::Any(5))),
            kFail + "invalid character 'x' looking for beginning of value");

  // A pointer held in an Any and an address made with Value::AddrOf are both accepted as targets,
  // and the result is written to the caller's own integer.
  auto p = rt::New<rt::Int>(1);
  ASSERT_FALSE(json::Unmarshal(rt::BytesOf("42"), rt::Any(p)));
  EXPECT_EQ(*p, 42);
  rt::Int direct = 0;
  ASSERT_FALSE(json::UnmarshalUseNumber(rt::BytesOf("43"), rt::Value::AddrOf(&direct)));
  EXPECT_EQ(direct, 43);
}

}  // namespace
}  // namespace jsontest
