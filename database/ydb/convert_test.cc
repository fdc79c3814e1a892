/*
 * Checks the conversions both ways: column type text to kind, kind to local value, and program
 * values to the form that is written. The LocalType tests call free functions, while the Convert
 * tests build a database through the fixture, each under its own name, and query it or call the
 * conversions directly. The small types in convtest steer values into different branches of
 * ConvertDataForRecordValue. Results are compared through Shown where their type matters as much
 * as their value.
 */
#include "database/ydb/convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "database/ydb/commit_fixture_test.h"
#include "database/ydb/local_type.h"
#include "database/ydb/ydb.h"
#include "internal/rt/format.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/ytime.h"

namespace convtest {

// Supplies its own database form: N = 4 gives the text "n=4", both by value and through a pointer.
// A negative N makes Value fail.
struct Supplied {
  YX_RECORD(Supplied, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  rt::Result<rt::Any> Value() const {
    if (N < 0) return {{}, rt::NewError("negative")};
    return {rt::Any(std::string("n=") + std::to_string(N)), nullptr};
  }
  YX_METHOD(Value);
};

// A named number whose database form may fail.
struct Code : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Code", "example.com/app/model");
  // The kind is a number, which would be returned as it is if Value were not looked up first. 2
  // would give 20; -1 is the failure the record test relies on.
  rt::Result<rt::Any> Value() const {
    if (v < 0) return {{}, rt::NewError("negative")};
    return {rt::Any(v * 10), nullptr};
  }
  YX_METHOD(Value);
};

// Has IsNil but no String, so an unset one becomes an empty Any and a set one goes on to JSON.
struct Nullable {
  YX_RECORD(Nullable, "example.com/app/model");
  YX_FIELD(Set, "", bool);
  bool IsNil() const { return !Set; }
  YX_METHOD(IsNil);
};

// Has none of the methods the conversion looks for, so it ends as JSON: X = 2 gives {"X":2}.
struct Point {
  YX_RECORD(Point, "example.com/app/model");
  YX_FIELD(X, "", rt::Int);
};

// The orm tags give the map keys the test expects. The list and the time need converting, the
// number does not.
struct Article {
  YX_RECORD(Article, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Tags, R"(orm:"tags")", rt::Strings);
  YX_FIELD(Created, R"(orm:"created_at")", ytime::StdTime);
};

}  // namespace convtest

namespace {

using testutil::ErrorText;

// A value with its type, so that values of every type compare.
std::string Shown(const rt::Any& v) { return rt::Sprintf("%T %#v", v, v); }

// The kind follows from the type text in either letter case, and for bit(8) from the value too:
// without one it is int64-bytes, with the text "TRUE" it is bool. The table also pins results the
// name does not suggest, such as int for interval and float64 for float4.
TEST(LocalType, KindsOfColumnTypes) {
  struct Case {
    std::string type;
    rt::Any value;
    std::string kind;
  };
  const std::vector<Case> cases{
      {"tinyint(1)", {}, "int"},
      {"bit(1)", {}, "bool"},
      {"int(10) unsigned", {}, "uint"},
      {"BIGINT UNSIGNED", {}, "uint64"},
      {"int unsigned zerofill", {}, "uint"},
      {"character varying(255)", {}, "string"},
      {"double precision", {}, "float64"},
      {"timestamp with time zone", {}, "datetime"},
      {"decimal(10,2)", {}, "string"},
      {"numeric", {}, "string"},
      {"money", {}, "string"},
      {"float4", {}, "float64"},
      {"boolean", {}, "bool"},
      {"integer", {}, "int"},
      {"int8", {}, "int"},
      {"interval", {}, "int"},
      {"time", {}, "datetime"},
      {"enum('a','b')", {}, "string"},
      {"year", {}, "string"},
      {"uuid", {}, "string"},
      {"", {}, "string"},
      {"bit(8)", {}, "int64-bytes"},
      {"bit(8) unsigned", {}, "uint64-bytes"},
      {"bit(8)", rt::Any(std::string("TRUE")), "bool"},
      {"VARBINARY(16)", {}, "[]byte"},
      {"mediumtext", {}, "string"},
      {"real", {}, "float32"},
      {"timestamptz", {}, "datetime"},
      {"jsonb", {}, "jsonb"},
      {"DATE", {}, "date"},
      {"BigSerial", {}, "int64"},
  };
  for (const Case& c : cases) EXPECT_EQ(ydb::LocalTypeForField(c.type, c.value), c.kind) << c.type;
}

TEST(LocalType, SplitFollowsTheFirstMatchWithinALine) {
  struct Case {
    std::string type, name, pattern;
  };
  // The name is the shortest text before a "(", the pattern the longest up to a ")" on the same
  // line, so "(int(3))" gives "(int" and "3)". "a()" has nothing between its parentheses and is
  // passed over for bit(2) on the next line. Without a match the name ends at the first space and
  // the pattern is empty.
  const std::vector<Case> cases{
      {"decimal(10,2)", "decimal", "10,2"},
      {" enum ( 'a','b' ) ", "enum", "'a','b'"},
      {"set('a)','b')x", "set", "'a)','b'"},
      {"(int(3))", "(int", "3)"},
      {"int()", "int()", ""},
      {"a()\nbit(2)", "bit", "2"},
      {"int unsigned", "int", ""},
  };
  for (const Case& c : cases) {
    const ydb::FieldTypeParts parts = ydb::splitFieldType(c.type);
    EXPECT_EQ(parts.name, c.name) << c.type;
    EXPECT_EQ(parts.pattern, c.pattern) << c.type;
  }
}

TEST(LocalType, ValuesOfEachKind) {
  const rt::Bytes ff = rt::BytesOf(std::string(8, '\xff'));
  struct Case {
    std::string kind;
    rt::Any value;
    rt::Any want;
  };
  // "True" and "FALSE" must give an Int, but "0" and 2 a bool. The nine-byte case passes its
  // length because the literal starts with NUL bytes; its last byte, 03, must not count, which
  // leaves 0x102.
  const std::vector<Case> cases{
      {"bool", rt::Any(std::string("True")), rt::Any(rt::Int(1))},
      {"bool", rt::Any(std::string("FALSE")), rt::Any(rt::Int(0))},
      {"bool", rt::Any(std::string("0")), rt::Any(false)},
      {"bool", rt::Any(std::int64_t(2)), rt::Any(true)},
      {"int64-bytes", rt::Any(rt::Bytes{1}), rt::Any(std::int64_t(1))},
      {"int64-bytes", rt::Any(ff), rt::Any(std::int64_t(-1))},
      {"uint64-bytes", rt::Any(ff), rt::Any(std::numeric_limits<std::uint64_t>::max())},
      {"uint64-bytes", rt::Any(rt::BytesOf(std::string("\x00\x00\x00\x00\x00\x00\x01\x02\x03", 9))),
       rt::Any(std::uint64_t(0x102))},
      {"int", rt::Any(std::string("42")), rt::Any(rt::Int(42))},
      {"uint", rt::Any(std::string("7")), rt::Any(rt::Uint(7))},
      {"int64", rt::Any(std::string("-5")), rt::Any(std::int64_t(-5))},
      {"float32", rt::Any(std::string("1.5")), rt::Any(1.5f)},
      {"float64", rt::Any(std::int64_t(3)), rt::Any(3.0)},
      {"[]byte", rt::Any(std::string("ab")), rt::Any(rt::BytesOf("ab"))},
      {"date", rt::Any(ytime::StdTime::Date(2024, 3, 5, 13, 0, 0, 0, ytime::UTCLocation())), rt::Any(std::string("2024-03-05"))},
      {"date", rt::Any(std::string("2024-03-05 23:10:00")), rt::Any(std::string("2024-03-05"))},
      {"date", rt::Any(std::string("not a date")), rt::Any(std::string())},
      {"string", rt::Any(std::int64_t(9)), rt::Any(std::string("9"))},
      {"json", rt::Any(rt::BytesOf("{}")), rt::Any(std::string("{}"))},
  };
  // Shown includes the type, so an Int 1 does not pass for true or for an int64 1.
  for (const Case& c : cases) EXPECT_EQ(Shown(ydb::ConvertLocalValue(c.kind, c.value)), Shown(c.want)) << c.kind;

  const rt::Any time = ydb::ConvertLocalValue("datetime", rt::Any(std::string("2024-03-05 13:00:00")));
  ASSERT_NE(time.As<rt::Ptr<ytime::Time>>(), nullptr);
  EXPECT_EQ((*time.As<rt::Ptr<ytime::Time>>())->Format("Y-m-d H:i"), "2024-03-05 13:00");
  const rt::Any bad = ydb::ConvertLocalValue("datetime", rt::Any(std::string("never")));
  // A failed parse leaves a typed null: As finds a pointer in the value, and that pointer is null.
  ASSERT_NE(bad.As<rt::Ptr<ytime::Time>>(), nullptr);
  EXPECT_EQ(*bad.As<rt::Ptr<ytime::Time>>(), nullptr);
}

class Convert : public ydbtest::CommitStep {};

TEST_F(Convert, ReadRowsTakeTheLocalValueOfTheirColumnType) {
  rt::Ptr<ydb::DB> db = Build("convert_rows");
  MustExec(db, "CREATE TABLE t(id INTEGER, flags BIT(8), born DATE, seen DATETIME)");
  // The two bytes 00 ff read big-endian as 255. The DATE column is given a time of day, which its
  // local value has to lose.
  MustExec(db, "INSERT INTO t VALUES(1, x'00ff', '2024-03-05 13:00:00', '2024-03-05 13:00:00')");
  auto [rows, err] = db->Query(rt::Background(), "SELECT flags, born, seen FROM t");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  ASSERT_EQ(rows.Len(), 1);
  EXPECT_EQ(rows[0].Value(0)->Val(), rt::Any(std::int64_t(255)));
  EXPECT_EQ(rows[0].Value(1)->Val(), rt::Any(std::string("2024-03-05")));
  const rt::Any seen = rows[0].Value(2)->Val();
  ASSERT_NE(seen.As<rt::Ptr<ytime::Time>>(), nullptr);
  EXPECT_EQ((*seen.As<rt::Ptr<ytime::Time>>())->Format("Y-m-d H:i:s"), "2024-03-05 13:00:00");
  auto [same, serr] = db->ConvertValueForLocal(rt::Background(), "", rt::Any(std::int64_t(4)));
  EXPECT_EQ(same, rt::Any(std::int64_t(4)));
}

TEST_F(Convert, ValuesToBeWritten) {
  rt::Ptr<ydb::DB> db = Build("convert_values");
  ydb::Core& core = *db->GetCore();
  const ytime::StdTime when = ytime::StdTime::Date(2024, 3, 5, 13, 0, 0, 0, ytime::UTCLocation());
  ydb::Counter counter{};
  counter.Field = "views";
  counter.Value = -3;
  convtest::Supplied supplied{};
  supplied.N = 4;
  convtest::Point point{};
  point.X = 2;
  struct Case {
    std::string what;
    rt::Any value;
    rt::Any want;
  };
  // A zero time becomes an empty Any, but a null pointer keeps its type, since it is returned
  // before the record rules are reached. Bytes stay bytes while the other list and the map become
  // JSON, and a Counter passes through unchanged.
  const std::vector<Case> cases{
      {"zero time", rt::Any(ytime::StdTime{}), rt::Any()},
      {"time", rt::Any(when), rt::Any(when)},
      {"zero framework time", rt::Any(ytime::Time{}), rt::Any()},
      {"framework time", rt::Any(ytime::Time(when)), rt::Any(when)},
      {"null framework time", rt::Any(rt::Ptr<ytime::Time>()), rt::Any(rt::Ptr<ytime::Time>())},
      {"list", rt::Any(rt::Slice<rt::Int>{1, 2}), rt::Any(rt::BytesOf("[1,2]"))},
      {"map", rt::Any(rt::AnyMap{{"a", rt::Any(rt::Int(1))}}), rt::Any(rt::BytesOf(R"({"a":1})"))},
      {"bytes", rt::Any(rt::BytesOf("\x01\x02")), rt::Any(rt::BytesOf("\x01\x02"))},
      {"counter", rt::Any(counter), rt::Any(counter)},
      {"supplier", rt::Any(supplied), rt::Any(std::string("n=4"))},
      {"supplier by pointer", rt::Any(rt::New<convtest::Supplied>(supplied)), rt::Any(std::string("n=4"))},
      {"nil record", rt::Any(convtest::Nullable{}), rt::Any()},
      {"record", rt::Any(point), rt::Any(rt::BytesOf(R"({"X":2})"))},
      {"number", rt::Any(rt::Int(5)), rt::Any(rt::Int(5))},
  };
  for (const Case& c : cases) {
    auto [got, err] = core.ConvertDataForRecordValue(rt::Background(), c.value);
    EXPECT_EQ(err, nullptr) << c.what << ": " << ErrorText(err);
    EXPECT_EQ(Shown(got), Shown(c.want)) << c.what;
  }
  convtest::Nullable set{};
  set.Set = true;
  auto [json, jerr] = core.ConvertDataForRecordValue(rt::Background(), rt::Any(set));
  EXPECT_EQ(Shown(json), Shown(rt::Any(rt::BytesOf(R"({"Set":true})"))));
}

TEST_F(Convert, RecordsBecomeColumnsAndTheFirstFailureIsNamed) {
  rt::Ptr<ydb::DB> db = Build("convert_records");
  convtest::Article article{};
  article.Id = 3;
  article.Tags = rt::Strings{"a", "b"};
  auto [data, err] = db->ConvertDataForRecord(rt::Background(), rt::Any(article));
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(data.Get("id"), rt::Any(rt::Int(3)));
  EXPECT_EQ(Shown(data.Get("tags")), Shown(rt::Any(rt::BytesOf(R"(["a","b"])"))));
  // Contains is checked first to show that the column is kept: a zero time gives a key with an
  // empty value, not a missing key.
  ASSERT_TRUE(data.Contains("created_at"));
  EXPECT_EQ(data.Get("created_at"), rt::Any());

  // The message carries the value as it was before conversion, -1, followed by the cause, and the
  // map that comes with the error is empty.
  auto [none, ferr] = db->ConvertDataForRecord(rt::Background(), rt::Any(rt::AnyMap{{"n", rt::Any(convtest::Code{-1})}}));
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(ErrorText(ferr), "ConvertDataForRecordValue failed for value: -1: negative");
}

TEST_F(Convert, DataKeysMapToColumnsLooselyAndFilterOnRequest) {
  rt::Ptr<ydb::DB> db = Build("convert_mapping");
  MustExec(db, "CREATE TABLE user(id INTEGER, user_name TEXT)");
  ydb::Core& core = *db->GetCore();
  struct Case {
    std::string what;
    rt::AnyMap data;
    bool filter;
    rt::AnyMap want;
  };
  // Keys meet columns regardless of case and separators, so UserName and User-Name both stand for
  // user_name. Where the exact name is present too, its value wins. A key without a column stays
  // unless filter is set.
  const std::vector<Case> cases{
      {"renamed", {{"UserName", rt::Any(std::string("a"))}}, false, {{"user_name", rt::Any(std::string("a"))}}},
      {"column kept",
       {{"user_name", rt::Any(std::string("kept"))}, {"User-Name", rt::Any(std::string("lost"))}},
       false,
       {{"user_name", rt::Any(std::string("kept"))}}},
      {"unknown stays", {{"ID", rt::Any(rt::Int(1))}, {"extra", rt::Any(rt::Int(2))}}, false,
       {{"id", rt::Any(rt::Int(1))}, {"extra", rt::Any(rt::Int(2))}}},
      {"unknown filtered", {{"ID", rt::Any(rt::Int(1))}, {"extra", rt::Any(rt::Int(2))}}, true,
       {{"id", rt::Any(rt::Int(1))}}},
  };
  for (const Case& c : cases) {
    // The table is given quoted and with an alias, and the columns of user must still be found.
    auto [got, err] = core.mappingAndFilterData(rt::Background(), "", "`user` AS u", c.data, c.filter);
    EXPECT_EQ(err, nullptr) << c.what << ": " << ErrorText(err);
    EXPECT_EQ(got, c.want) << c.what;
    // The call rewrites the map it is given, so a row of the table serves for one call only.
    EXPECT_EQ(c.data, c.want) << c.what << ": changed in place";
  }
}

}  // namespace
