// Conversions against their baselines: the scalar conversions of exact
// types and numeric texts against std::to_chars / std::from_chars, record
// filling against hand-written assignment. Each pair runs the same inputs,
// so conversion time / baseline time is the ratio.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "util/yconv/plan.h"
#include "util/yconv/yconv.h"

namespace benchrecords {

// The tags are json ones, which StructTagPriority lists last, after yconv, param, c and p, so
// Struct matches the keys without being given a tag name.
struct Row {
  YX_RECORD(Row, "example.com/app/model");
  YX_FIELD(Id, R"(json:"id")", rt::Int);
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(Email, R"(json:"email")", std::string);
  YX_FIELD(Age, R"(json:"age")", rt::Int);
  YX_FIELD(Score, R"(json:"score")", double);
  YX_FIELD(Active, R"(json:"active")", bool);
  YX_FIELD(City, R"(json:"city")", std::string);
  YX_FIELD(Zip, R"(json:"zip")", std::string);
  YX_FIELD(Level, R"(json:"level")", std::int64_t);
  YX_FIELD(Note, R"(json:"note")", std::string);
};

}  // namespace benchrecords

namespace {

using benchrecords::Row;

// Nine of the ten values arrive in their field's own type; level is the exception, the text "7"
// for an integer field, so each fill also pays for one parse.
rt::AnyMap RowMap(int i) {
  return rt::AnyMap{{"id", i},         {"name", "user"},     {"email", "u@example.com"}, {"age", 30},
                    {"score", 1.5},    {"active", true},     {"city", "Paris"},          {"zip", "75001"},
                    {"level", "7"},    {"note", "a note"}};
}

// The baseline: what a hand-written filler of this record does.
void Assign(const rt::AnyMap& m, Row& r) {
  // Nothing is checked here: each key must be present and hold exactly the type asked for, as
  // RowMap builds them, since the results of Find and As are dereferenced at once.
  r.Id = *m.Find("id")->As<rt::Int>();
  r.Name = *m.Find("name")->As<std::string>();
  r.Email = *m.Find("email")->As<std::string>();
  r.Age = *m.Find("age")->As<rt::Int>();
  r.Score = *m.Find("score")->As<double>();
  r.Active = *m.Find("active")->As<bool>();
  r.City = *m.Find("city")->As<std::string>();
  r.Zip = *m.Find("zip")->As<std::string>();
  const std::string& level = *m.Find("level")->As<std::string>();
  // from_chars leaves r.Level as it was when the text is no number; "7" gives 7.
  std::from_chars(level.data(), level.data() + level.size(), r.Level);
  r.Note = *m.Find("note")->As<std::string>();
}

void Struct_Record(benchmark::State& state) {
  const rt::AnyMap m = RowMap(1);
  // One record is reused for the whole run, so after the first pass its texts are written over old
  // ones, in the baseline as well.
  Row r{};
  for (auto _ : state) {
    if (yconv::Struct(m, &r)) state.SkipWithError("fill failed");
    // Counts r as used, so that the compiler cannot drop a fill whose result nobody reads.
    benchmark::DoNotOptimize(r);
  }
}
void Struct_Record_HandWritten(benchmark::State& state) {
  const rt::AnyMap m = RowMap(1);
  Row r{};
  for (auto _ : state) {
    Assign(m, r);
    benchmark::DoNotOptimize(r);
  }
}

void Structs_Rows(benchmark::State& state) {
  rt::AnyList rows = rt::AnyList::Make(10000);
  for (int i = 0; i < 10000; ++i) rows[i] = RowMap(i);
  for (auto _ : state) {
    // A new list in each pass, so building it and letting it go are timed with the fill, as in the
    // baseline.
    rt::Slice<Row> out;
    if (yconv::Structs(rows, &out)) state.SkipWithError("fill failed");
    benchmark::DoNotOptimize(out);
  }
}
void Structs_Rows_HandWritten(benchmark::State& state) {
  rt::AnyList rows = rt::AnyList::Make(10000);
  for (int i = 0; i < 10000; ++i) rows[i] = RowMap(i);
  for (auto _ : state) {
    rt::Slice<Row> out = rt::Slice<Row>::Make(rows.Len());
    for (std::size_t i = 0; i < rows.Len(); ++i) Assign(*rows[i].As<rt::AnyMap>(), out[i]);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(Struct_Record);
BENCHMARK(Struct_Record_HandWritten);
// One pass fills 10000 rows, so a reported 5 ms means 500 ns a row.
BENCHMARK(Structs_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(Structs_Rows_HandWritten)->Unit(benchmark::kMillisecond);

// The integer needs more than 32 bits. The texts below spell the same two values, so the exact and
// the text runs convert equal inputs.
constexpr std::int64_t kInt = -1234567890123;
constexpr double kFloat = 3.14159;
const std::string kIntText = "-1234567890123";
const std::string kFloatText = "3.14159";

void String_Int64(benchmark::State& state) {
  const rt::Any v(kInt);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::String(v));
}
void String_Int64_ToChars(benchmark::State& state) {
  for (auto _ : state) {
    char buf[24];
    std::int64_t i = kInt;
    // Makes the compiler treat i as unknown; with a constant it could work out part of the
    // conversion ahead of time.
    benchmark::DoNotOptimize(i);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
    // A string is built because String returns one too, so both sides pay for it.
    benchmark::DoNotOptimize(std::string(buf, end));
  }
}
void String_Float64(benchmark::State& state) {
  const rt::Any v(kFloat);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::String(v));
}
void String_Float64_ToChars(benchmark::State& state) {
  double f = kFloat;
  for (auto _ : state) {
    // Enough for the 7 characters of 3.14159. Fixed notation has no exponent, so a value such as
    // 1e300 would take 301 characters and not fit.
    char buf[32];
    benchmark::DoNotOptimize(f);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    benchmark::DoNotOptimize(std::string(buf, end));
  }
}
void Int64_Exact(benchmark::State& state) {
  const rt::Any v(kInt);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Int64(v));
}
void Int64_Text(benchmark::State& state) {
  const rt::Any v(kIntText);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Int64(v));
}
void Int64_Text_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t out = 0;
    const std::string& s = kIntText;
    std::from_chars(s.data(), s.data() + s.size(), out);
    benchmark::DoNotOptimize(out);
  }
}
void Float64_Exact(benchmark::State& state) {
  const rt::Any v(kFloat);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Float64(v));
}
void Float64_Text(benchmark::State& state) {
  const rt::Any v(kFloatText);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Float64(v));
}
void Float64_Text_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    double out = 0;
    const std::string& s = kFloatText;
    std::from_chars(s.data(), s.data() + s.size(), out);
    benchmark::DoNotOptimize(out);
  }
}

// A conversion with a baseline is registered just before it, so that the two times print together;
// Int64_Exact and Float64_Exact have none.
BENCHMARK(String_Int64);
BENCHMARK(String_Int64_ToChars);
BENCHMARK(String_Float64);
BENCHMARK(String_Float64_ToChars);
BENCHMARK(Int64_Exact);
BENCHMARK(Int64_Text);
BENCHMARK(Int64_Text_FromChars);
BENCHMARK(Float64_Exact);
BENCHMARK(Float64_Text);
BENCHMARK(Float64_Text_FromChars);

}  // namespace

// An ORM's fill: 1000 rows of 5 columns into a list of records, by the
// filler, by a direct rt::Value walk (fields found once), and by hand.
namespace benchrecords {
// The tag name orm is not among the default ones, so StructsTag and PlanOf are given it below.
struct Person {
  YX_RECORD(Person, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"name")", std::string);
  YX_FIELD(Email, R"(orm:"email")", std::string);
  YX_FIELD(Age, R"(orm:"age")", rt::Int);
  YX_FIELD(Score, R"(orm:"score")", double);
};
}  // namespace benchrecords

namespace {

using benchrecords::Person;
constexpr int kRows = 1000;
// In the order of Person's fields: FillRows_ValueWalk takes column c to be field c, so swapping
// name and email here would put each text in the other field without an error.
const char* const kColumns[] = {"id", "name", "email", "age", "score"};

rt::AnyList PersonRows() {
  rt::AnyList rows = rt::AnyList::Make(kRows);
  for (int i = 0; i < kRows; ++i) {
    rows[i] = rt::AnyMap{{"id", i}, {"name", "user"}, {"email", "u@example.com"}, {"age", 30}, {"score", 1.5}};
  }
  return rows;
}

void FillRows_Structs(benchmark::State& state) {
  const rt::AnyList rows = PersonRows();
  for (auto _ : state) {
    rt::Slice<Person> out;
    if (yconv::StructsTag(rows, &out, "orm")) state.SkipWithError("fill failed");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FillRows_Structs)->Unit(benchmark::kMicrosecond);

// Appends one zero record per row to out, filled in place by fill(record, row).
template <class Fill>
void FillEachRow(const rt::AnyList& rows, rt::Slice<Person>& out, Fill fill) {
  // The handle stands for out itself, so AppendZero grows the caller's list. Each new record is
  // filled before the next append, so no handle to an element has to outlive a growth of the list.
  const rt::Value list = rt::Value::AddrOf(&out);
  for (std::size_t r = 0; r < rows.Len(); ++r) fill(list.AppendZero(), *rows[r].As<rt::AnyMap>());
}

// The ORM's way: the plan's targets found once per column.
void FillRows_Plan(benchmark::State& state) {
  const rt::AnyList rows = PersonRows();
  for (auto _ : state) {
    rt::Slice<Person> out;
    // Both start empty in each pass, so planning is measured once per 1000 rows: 5 lookups serve
    // 5000 fills.
    const yconv::FieldPlan* plan = nullptr;
    const yconv::FieldPlan::Target* targets[5] = {};
    FillEachRow(rows, out, [&](const rt::Value& record, const rt::AnyMap& row) {
      // PlanOf is given a record, and the first one exists only after the first append; later rows
      // reuse the plan because they are all Person.
      if (!plan) {
        plan = yconv::PlanOf(record, "orm").value;
        for (int c = 0; c < 5; ++c) targets[c] = plan->Find(kColumns[c]);
      }
      for (int c = 0; c < 5; ++c) {
        if (plan->Fill(record, *targets[c], *row.Find(kColumns[c]))) state.SkipWithError("fill failed");
      }
    });
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FillRows_Plan)->Unit(benchmark::kMicrosecond);

// The baseline: fields by their known indexes, values of the fields' own
// types assigned.
void FillRows_ValueWalk(benchmark::State& state) {
  const rt::AnyList rows = PersonRows();
  const rt::Type* t = rt::TypeOf<Person>();
  for (auto _ : state) {
    rt::Slice<Person> out;
    FillEachRow(rows, out, [&](const rt::Value& record, const rt::AnyMap& row) {
      for (int c = 0; c < 5; ++c) {
        const rt::Any& cell = *row.Find(kColumns[c]);
        const rt::Value field = record.Field(static_cast<std::size_t>(t->fields[c].index));
        // No conversion happens: a cell of another type is passed over and the field keeps its
        // zero value, so an age given as the text "30" would stay 0.
        if (cell.type() == field.type()) field.type()->assign(field.addr(), cell.data());
      }
    });
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FillRows_ValueWalk)->Unit(benchmark::kMicrosecond);

void FillRows_HandWritten(benchmark::State& state) {
  const rt::AnyList rows = PersonRows();
  for (auto _ : state) {
    rt::Slice<Person> out;
    for (std::size_t r = 0; r < rows.Len(); ++r) {
      const rt::AnyMap& row = *rows[r].As<rt::AnyMap>();
      Person p{};
      p.Id = *row.Find("id")->As<rt::Int>();
      p.Name = *row.Find("name")->As<std::string>();
      p.Email = *row.Find("email")->As<std::string>();
      p.Age = *row.Find("age")->As<rt::Int>();
      p.Score = *row.Find("score")->As<double>();
      // Moving p hands its texts to the list instead of copying them a second time.
      out.Append(std::move(p));
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FillRows_HandWritten)->Unit(benchmark::kMicrosecond);

}  // namespace
