// Run of a ten-field record with email, regular-expression and length
// rules, against hand-written checks of the same rules, on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/rt/rt.h"
#include "internal/rt/utf8.h"
#include "text/yregex/yregex.h"
#include "util/yvalid/yvalid.h"

namespace {

constexpr std::string_view kEmail = R"(^[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-]+(\.[a-zA-Z0-9_\-]+)+$)";

struct Contact {
  YX_RECORD(Contact, "example.com/app/bench");
  YX_FIELD(Name, R"(v:"length:3,16")", std::string);
  YX_FIELD(Email, R"(v:"email")", std::string);
  YX_FIELD(Code, R"(v:"regex:^[A-Z]{3}-\d{4}$")", std::string);
  YX_FIELD(Nick, R"(v:"length:2,10")", std::string);
  YX_FIELD(Work, R"(v:"email")", std::string);
  YX_FIELD(Phone, R"(v:"regex:^\+?\d{7,15}$")", std::string);
  YX_FIELD(City, R"(v:"length:2,32")", std::string);
  YX_FIELD(Zip, R"(v:"regex:^\d{5}$")", std::string);
  YX_FIELD(Backup, R"(v:"email")", std::string);
  YX_FIELD(Label, R"(v:"length:1,8")", std::string);
};

// Both benchmarks report a failed check as an error, so each value here has to satisfy its field's
// rule: "jd" sits on the lower limit of 2, and "+331234567" has 9 digits, within 7 to 15.
Contact Valid() {
  Contact c{};
  c.Name = "Jane Doe";
  c.Email = "jane@example.com";
  c.Code = "ABC-1234";
  c.Nick = "jd";
  c.Work = "jane.doe@work.example.org";
  c.Phone = "+331234567";
  c.City = "Lyon";
  c.Zip = "69001";
  c.Backup = "j_d@example.net";
  c.Label = "vip";
  return c;
}

// Both limits are inclusive, and the count is of runes, not bytes.
bool Length(const std::string& s, std::size_t min, std::size_t max) {
  const std::size_t n = rt::RuneCount(s);
  return min <= n && n <= max;
}

// The same rules, written by hand over the same expression cache.
bool HandChecked(const Contact& c) {
  // The chain stops at the first failed check, so only a valid record pays for all ten. Limits and
  // patterns repeat the tags of Contact and must change together with them.
  return Length(c.Name, 3, 16) && yregex::IsMatchString(kEmail, c.Email) &&
         yregex::IsMatchString(R"(^[A-Z]{3}-\d{4}$)", c.Code) && Length(c.Nick, 2, 10) &&
         yregex::IsMatchString(kEmail, c.Work) && yregex::IsMatchString(R"(^\+?\d{7,15}$)", c.Phone) &&
         Length(c.City, 2, 32) && yregex::IsMatchString(R"(^\d{5}$)", c.Zip) &&
         yregex::IsMatchString(kEmail, c.Backup) && Length(c.Label, 1, 8);
}

void BM_Run(benchmark::State& state) {
  const Contact contact = Valid();
  // Built before the loop, so the timing covers Run alone; each benchmark thread has its own
  // record and validator.
  const yvalid::ValidatorPtr v = yvalid::New()->Data(contact);
  const rt::Context ctx = rt::Background();
  for (auto _ : state) {
    const yvalid::Error err = v->Run(ctx);
    if (err) state.SkipWithError(err.String().c_str());
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_Run)->Threads(1)->Threads(8)->UseRealTime();

void BM_HandWritten(benchmark::State& state) {
  const Contact contact = Valid();
  for (auto _ : state) {
    // The outcome is a plain bool, with no error object to build.
    const bool ok = HandChecked(contact);
    if (!ok) state.SkipWithError("hand-written checks failed");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_HandWritten)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
