/*
 * Checks the time package against written-out results: letter formats, reading of free text, Go
 * layouts, timestamps, durations, calendar periods, zones, and the hooks and method tables through
 * which other code reaches the types. Most tests are tables of cases walked by one loop. Where a
 * result depends on the local zone, the body runs in a child process, since the zone cannot be
 * changed once it has been read; the other tests build their times in UTC or a named zone, or
 * compare with the local zone whatever it is. Errors are checked by text, and in many places by
 * code too.
 */
#include "os/ytime/ytime.h"

#include <gtest/gtest.h>

#include <re2/re2.h>

#include <chrono>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/empty/empty.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/date_pattern.h"

namespace {

// The local zone is read once per process: a test that needs a given zone
// runs its body in a child process with TZ set.
#define ZONE_TEST(Suite, Name, Zone)                                                              \
  void Suite##_##Name##_Body();                                                                   \
  TEST(Suite, Name##InChild) {                                                                    \
    if (!testutil::InChild(#Suite "." #Name "InChild")) GTEST_SKIP() << "runs as a child of " #Name; \
    Suite##_##Name##_Body();                                                                      \
  }                                                                                               \
  TEST(Suite, Name) {                                                                             \
    const testutil::ChildRun run = testutil::RunThisTestInChild(#Suite "." #Name "InChild", {"TZ=" Zone}); \
    EXPECT_EQ(run.status, 0) << run.output;                                                       \
  }                                                                                               \
  void Suite##_##Name##_Body()

// ytime::Millisecond counts nanoseconds, so 45 * kMs is 45000000, the unit that Date takes as its
// last number.
constexpr std::int64_t kMs = ytime::Millisecond;

// Friday 3 March 2023, 09:05:07.045 on the local clock.
ytime::Time Sample() {
  // The wall clock is fixed and the instant is not: the same fields are 1677834307 in UTC and
  // 1677805507 in Shanghai, 28800 seconds (8 hours) earlier. Use it where the zone has been set,
  // or where it does not matter.
  return ytime::Time(ytime::StdTime::Date(2023, 3, 3, 9, 5, 7, 45 * kMs, ytime::LocalLocation()));
}

// Times built here do not depend on the machine's zone, so tests that use them need no child
// process.
ytime::Time UTCDate(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, std::int64_t ns = 0) {
  return ytime::Time(ytime::StdTime::Date(y, m, d, hh, mm, ss, ns, ytime::UTCLocation()));
}

std::string Text(const rt::Bytes& b) { return std::string(b.begin(), b.end()); }

// ---- letters -------------------------------------------------------------

struct LetterCase {
  // One format letter, or what it must print for Sample() when the local zone is the one the field
  // is named after.
  const char* letter;
  const char* utc;
  const char* shanghai;
};

// The columns differ just for U, O, P, T, c and r, the letters that depend on the instant or the
// zone. z counts from 0: 31 + 28 + 2 = 61 for 3 March. W is the ISO week: week 1 of 2023 starts on
// Monday 2 January, so week 9 covers days 58 to 64 of the year, and 3 March is day 62.
const LetterCase kLetters[] = {
    {"d", "03", "03"},        {"D", "Fri", "Fri"},       {"j", "3", "3"},
    {"l", "Friday", "Friday"}, {"N", "5", "5"},          {"S", "rd", "rd"},
    {"w", "5", "5"},          {"z", "61", "61"},         {"W", "9", "9"},
    {"F", "March", "March"},  {"m", "03", "03"},         {"M", "Mar", "Mar"},
    {"n", "3", "3"},          {"t", "31", "31"},         {"Y", "2023", "2023"},
    {"y", "23", "23"},        {"a", "am", "am"},         {"A", "AM", "AM"},
    {"g", "9", "9"},          {"G", "9", "9"},           {"h", "09", "09"},
    {"H", "09", "09"},        {"i", "05", "05"},         {"s", "07", "07"},
    {"u", "045", "045"},      {"U", "1677834307", "1677805507"},
    {"O", "+0000", "+0800"},  {"P", "+00:00", "+08:00"}, {"T", "UTC", "CST"},
    {"c", "2023-03-03T09:05:07+00:00", "2023-03-03T09:05:07+08:00"},
    {"r", "Fri, 03 Mar 23 09:05 UTC", "Fri, 03 Mar 23 09:05 CST"},
};

// The flag picks the column to compare with and does not set a zone. The caller has to run in a
// process whose TZ already matches.
void CheckLetters(bool shanghai) {
  const ytime::Time t = Sample();
  for (const LetterCase& c : kLetters) {
    EXPECT_EQ(t.Format(c.letter), shanghai ? c.shanghai : c.utc) << c.letter;
  }
  // The backslash keeps T as a plain character; without it the zone abbreviation would be printed
  // there.
  EXPECT_EQ(t.Format("Y-m-d \\T H:i"), "2023-03-03 T 09:05");
}

// Each use defines two tests. EveryLetterInUTC starts this binary again for
// EveryLetterInUTCInChild with TZ set and looks at the exit status, printing the child's output on
// failure; the InChild test skips itself in an ordinary run. A failed check in the body therefore
// shows up in the parent as a non-zero status.
ZONE_TEST(Letters, EveryLetterInUTC, "UTC") { CheckLetters(false); }
ZONE_TEST(Letters, EveryLetterInShanghai, "Asia/Shanghai") { CheckLetters(true); }

TEST(Letters, EscapesAndOtherCharacters) {
  const ytime::Time t = UTCDate(2023, 3, 3, 9, 5, 7);
  EXPECT_EQ(t.Format("Y\\"), "2023");               // a trailing backslash is dropped
  EXPECT_EQ(t.Format("\\Y\\\\"), "Y\\");            // an escaped backslash prints itself
  EXPECT_EQ(t.Format("Y年m月d日 #"), "2023年03月03日 #");  // characters above 255 print as they are
  EXPECT_EQ(t.Format("\\年Y"), "年2023");
  // Q has no meaning as a format letter and is printed unchanged.
  EXPECT_EQ(t.Format("Q=Y"), "Q=2023");
}

TEST(Letters, DayDependentLetters) {
  const ytime::Time sunday = UTCDate(2023, 3, 5);
  // The two day numbers part on a Sunday: N counts Monday as 1 up to Sunday as 7, while w starts
  // from Sunday as 0.
  EXPECT_EQ(sunday.Format("N w D"), "7 0 Sun");
  // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21 and 22 below go by their last
  // digit again.
  for (int day : {11, 12, 13}) EXPECT_EQ(UTCDate(2023, 3, day).Format("S"), "th") << day;
  EXPECT_EQ(UTCDate(2023, 3, 21).Format("jS"), "21st");
  EXPECT_EQ(UTCDate(2023, 3, 22).Format("jS"), "22nd");
  EXPECT_EQ(UTCDate(2023, 1, 1).Format("z W"), "0 52");  // a Sunday in the last ISO week of 2022
  EXPECT_EQ(UTCDate(2024, 2, 10).Format("t"), "29");
  EXPECT_EQ(UTCDate(2023, 2, 10).Format("t"), "28");
  // On the 12-hour clock both midnight and noon print as 12, not 0, so it takes a or A to tell
  // them apart.
  EXPECT_EQ(UTCDate(2023, 3, 3, 0, 0).Format("g h a"), "12 12 am");
  EXPECT_EQ(UTCDate(2023, 3, 3, 12, 0).Format("g h A"), "12 12 PM");
  EXPECT_EQ(UTCDate(2023, 3, 3, 23, 0).Format("g G A"), "11 23 PM");
}

TEST(Letters, FormatToLayout) {
  EXPECT_EQ(ytime::FormatToLayout("Y-m-d H:i:s"), "2006-01-02 15:04:05");
  // Go's fraction needs a dot before its zeros. The conversion puts one in for a bare u and does
  // not double one that is already there, so "s.u" and "su" give the same layout.
  EXPECT_EQ(ytime::FormatToLayout("H:i:s.u"), "15:04:05.000");
  EXPECT_EQ(ytime::FormatToLayout("H:i:su"), "15:04:05.000");
  // z, W, t and U leave nothing behind in the layout; what remains is the blank and "2/1/06".
  EXPECT_EQ(ytime::FormatToLayout("zWtU j/n/y"), " 2/1/06");
  // Some letters change meaning on the way: N becomes the day's name and S the two-digit day,
  // whereas Format prints "5" and "rd" for them on 3 March. A layout made from these letters does
  // not reproduce what Format prints.
  EXPECT_EQ(ytime::FormatToLayout("D, N S \\Y"), "Mon, Monday 02 Y");
  EXPECT_EQ(ytime::FormatToLayout("Y\\"), "2006");
}

// ---- StrToTime -----------------------------------------------------------

struct ShapeCase {
  const char* text;
  // The offset and abbreviation are part of the text, so a right instant in the wrong zone fails
  // as well.
  const char* want;  // as "Y-m-d H:i:s.u P T"
};

void CheckShapes(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    auto [t, err] = ytime::StrToTime(c.text);
    // The message is built after the check has failed, so err->Error() is not called on a null
    // error. A failure leaves this helper and with it the remaining cases.
    ASSERT_EQ(err, nullptr) << c.text << ": " << err->Error();
    EXPECT_EQ(t.Format("Y-m-d H:i:s.u P T"), c.want) << c.text;
  }
}

// A text without an offset is read in the local zone. One whose offset equals the local offset
// comes back in the local zone too, and with another offset the result is in UTC: 09:05:07-05:30
// becomes 14:35:07 UTC.
ZONE_TEST(StrToTime, ShapesInShanghai, "Asia/Shanghai") {
  // Fields past their range carry over. 30 February 2023 is two days after the 28th, so 2 March;
  // 95 hours from 3 March 00:00 reach 6 March 23:00, and 70 minutes more give 7 March 00:10. The
  // digits 20230303 are seconds: 234 days and 12703 seconds after 1970 began, which is 23 August
  // 03:31:43 UTC, or 11:31:43 in Shanghai.
  CheckShapes({
      {"2023-03-03", "2023-03-03 00:00:00.000 +08:00 CST"},
      {"2023/3/3", "2023-03-03 00:00:00.000 +08:00 CST"},
      {"2023.03.03", "2023-03-03 00:00:00.000 +08:00 CST"},
      {"2023-03-03 09:05:07.045", "2023-03-03 09:05:07.045 +08:00 CST"},
      {"2023-03-03T09:05:07+08:00", "2023-03-03 09:05:07.000 +08:00 CST"},
      {"2023-03-03T01:05:07Z", "2023-03-03 01:05:07.000 +00:00 UTC"},
      {"2023-03-03 09:05:07 ", "2023-03-03 09:05:07.000 +00:00 UTC"},
      {"2023-03-03 09:05:07-05:30", "2023-03-03 14:35:07.000 +00:00 UTC"},
      {"2023-03-03 09:05:07 0800", "2023-03-03 17:05:07.000 +00:00 UTC"},  // no sign: west of UTC
      {"on 03-Mar-2023 09:05:07", "2023-03-03 09:05:07.000 +08:00 CST"},
      {"03-Mar-2023 09:05:07 it rained", "2023-03-03 09:05:07.000 +00:00 UTC"},  // the blank reads as "Z"
      {"3/march/2023", "2023-03-03 00:00:00.000 +08:00 CST"},
      {"03.Sept.2023", "2023-09-03 00:00:00.000 +08:00 CST"},
      {"2023-03-03 9:5:7", "2023-03-07 00:10:00.000 +08:00 CST"},  // 95 hours and 70 minutes
      {"2023-02-30", "2023-03-02 00:00:00.000 +08:00 CST"},
      {"20230303", "1970-08-23 11:31:43.000 +08:00 CST"},  // digits only: a timestamp
  });
  // A clock time without a date gets year 0, and String then prints the clock alone.
  auto [t, err] = ytime::StrToTime("09:05:07");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(t.Year(), 0);
  EXPECT_EQ(t.String(), "09:05:07");
  EXPECT_EQ(t.Location(), ytime::LocalLocation());
}

ZONE_TEST(StrToTime, ShapesInUTC, "UTC") {
  CheckShapes({
      {"2023-03-03T01:05:07Z", "2023-03-03 01:05:07.000 +00:00 UTC"},
      {"2023-03-03 09:05:07+08:00", "2023-03-03 01:05:07.000 +00:00 UTC"},
  });
  auto [t, err] = ytime::StrToTime("2023-03-03T01:05:07Z");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(t.Location(), ytime::LocalLocation());  // the local offset is 0
}

// The offset compared is the local one at the instant read, not the one now.
ZONE_TEST(StrToTime, OffsetAcrossDaylightSaving, "Europe/Berlin") {
  const struct {
    const char* text;
    // Whether the result has to be in the local location. On 1 July Berlin is at +02:00, so a text
    // with +01:00 is not local although that is Berlin's winter offset.
    bool local;
    // The same instant in UTC. Berlin's clocks changed at 01:00 UTC on 26 March 2023, so the two
    // rows for that day lie half an hour after and before the change.
    const char* utc;
  } cases[] = {
      {"2023-01-15 12:00:00+01:00", true, "2023-01-15 11:00:00"},
      {"2023-07-01 12:00:00+02:00", true, "2023-07-01 10:00:00"},
      {"2023-03-26 03:30:00+02:00", true, "2023-03-26 01:30:00"},  // just after the change
      {"2023-03-26 01:30:00+01:00", true, "2023-03-26 00:30:00"},  // just before it
      {"2023-07-01 12:00:00+01:00", false, "2023-07-01 11:00:00"},
      {"2023-01-15 12:00:00+02:00", false, "2023-01-15 10:00:00"},
  };
  for (const auto& c : cases) {
    auto [t, err] = ytime::StrToTime(c.text);
    ASSERT_EQ(err, nullptr) << c.text;
    EXPECT_EQ(t.Location() == ytime::LocalLocation(), c.local) << c.text;
    EXPECT_EQ(t.UTC().String(), c.utc) << c.text;
  }
}

TEST(StrToTime, Errors) {
  // The messages show how far the reading got. A text with no date or time in it is "unsupported";
  // one that has the shape but an unknown month name, or zeros for month and day, is an invalid
  // time; an offset with 25 hours or 60 minutes is an invalid zone, quoted without its sign.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"hello", "unsupported time converting for string \"hello\""},
      {"null", "unsupported time converting for string \"null\""},
      {"03-Foo-2023", "invalid time string \"03-Foo-2023\""},
      {"0000-00-00 00:00:00", "invalid time string \"0000-00-00 00:00:00\""},
      {"2023-03-03 09:05:07+25:00", "invalid zone string \"25:00\""},
      {"2023-03-03 09:05:07+08:60", "invalid zone string \"08:60\""},
  };
  for (const auto& c : cases) {
    auto [t, err] = ytime::StrToTime(c.text);
    ASSERT_NE(err, nullptr) << c.text;
    EXPECT_EQ(err->Error(), c.error);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter) << c.text;
  }
}

// The year-first date pattern is read by hand; it must find what the
// regular expression finds, group for group.
TEST(StrToTime, DatePatternAsTheRegularExpression) {
  // Pointer and length are passed together, so the pattern does not have to end in a zero byte.
  const RE2 pattern(re2::StringPiece(ytime::detail::kYearFirstPattern.data(), ytime::detail::kYearFirstPattern.size()));
  ASSERT_TRUE(pattern.ok());
  // The expected groups are not written down here: the regular expression supplies them, so a text
  // can be added without working out its answer. The list leans on edges such as too many digits
  // before or after a number, missing parts, unusual blanks and bytes outside ASCII.
  const char* const texts[] = {
      "2023-03-03T09:05:07.045+08:00", "12023-123-4 2023-3-3", "2023-123-4", "x2023/03/3 \t9:5:7 Z-08:00",
      "2023.1.22::T--12:34:5.1234567890 +:1", "2023-03-03 09:05:07 ", "20231-03-03", "2023-03-033",
      "\xc3\xa92023-1-1Z", "2023-1-1\v1", "2023-1", "", "2023-01-01T1234567"};
  for (const char* text : texts) {
    const std::string_view s(text);
    // One more than the groups, because entry 0 is the whole match.
    re2::StringPiece want[ytime::detail::kDateGroups + 1];
    const bool matched = pattern.Match(re2::StringPiece(s.data(), s.size()), 0, s.size(), RE2::UNANCHORED, want,
                                       ytime::detail::kDateGroups + 1);
    ytime::detail::DateGroups got;
    // A text that does not match is a case of its own: both readers have to refuse it, and the
    // groups are then not compared.
    ASSERT_EQ(ytime::detail::MatchYearFirst(s, got), matched) << text;
    if (!matched) continue;
    for (int i = 0; i <= ytime::detail::kDateGroups; ++i) {
      EXPECT_EQ(got[i], std::string_view(want[i].data(), want[i].size())) << text << " group " << i;
      // Equal text is not enough, since month and day may both be "03"; the distance from the
      // start of the text shows that the same place was found. Empty groups are left out because a
      // group that took no part in the match has no position to compare.
      if (!got[i].empty()) EXPECT_EQ(got[i].data() - s.data(), want[i].data() - s.data()) << text << " group " << i;
    }
  }
}

// Empty text is accepted and not reported as an error. The zero time it gives prints as nothing
// and becomes an empty JSON string, not a date in year 1.
TEST(StrToTime, EmptyTextIsTheZeroTime) {
  auto [t, err] = ytime::StrToTime("");
  EXPECT_EQ(err, nullptr);
  EXPECT_TRUE(t.IsZero());
  EXPECT_EQ(t.String(), "");
  EXPECT_EQ(Text(t.MarshalJSON().value), "\"\"");
}

ZONE_TEST(StrToTime, ByFormatAndLayout, "Asia/Shanghai") {
  // The second argument is a letter format, and its presence means the text must follow that
  // format exactly. Without it "03/03/2023" would have to be one of the shapes that StrToTime
  // looks for by itself.
  auto [t, err] = ytime::StrToTime("03/03/2023 09:05:07.045", "d/m/Y H:i:s.u");
  ASSERT_EQ(err, nullptr) << err->Error();
  EXPECT_EQ(t.Format("Y-m-d H:i:s.u T"), "2023-03-03 09:05:07.045 CST");
  auto [r, rerr] = ytime::StrToTimeFormat("Fri, 03 Mar 23 09:05 UTC", "r");
  ASSERT_EQ(rerr, nullptr) << rerr->Error();
  EXPECT_EQ(r.Format("Y-m-d H:i P"), "2023-03-03 09:05 +00:00");
  // g with a reads "9pm" as 21:00. The text's offset is +0000, so the UTC clock shows 21:00 as
  // well.
  auto [p, perr] = ytime::StrToTimeFormat("Friday 3 March 2023 9pm +0000", "l j F Y ga O");
  ASSERT_EQ(perr, nullptr) << perr->Error();
  EXPECT_EQ(p.UTC().String(), "2023-03-03 21:00:00");

  // Unlike the free reading above, where 30 February moves on into March, reading by format
  // refuses a month of 13.
  auto [bad, berr] = ytime::StrToTimeFormat("2023-13-01", "Y-m-d");
  ASSERT_NE(berr, nullptr);
  EXPECT_EQ(yerror::Code(berr), ycode::CodeInvalidParameter);
  EXPECT_EQ(berr->Error(),
            "time.ParseInLocation failed for layout \"2006-01-02\" and value \"2023-13-01\": "
            "parsing time \"2023-13-01\": month out of range");
  auto [junk, jerr] = ytime::StrToTimeLayout("2023-03-03x", "2006-01-02");
  ASSERT_NE(jerr, nullptr);
  // Cause takes off the outer message, which names the call, its layout and its value, and leaves
  // the parser's own error.
  EXPECT_EQ(yerror::Cause(jerr)->Error(), "parsing time \"2023-03-03x\": extra text: \"x\"");
  auto [short_text, serr] = ytime::StrToTimeLayout("2023-3", "2006-01");
  ASSERT_NE(serr, nullptr);
  // "01" asks for two digits, so the single 3 is refused. A layout with "1" is the one for months
  // without a leading zero.
  EXPECT_EQ(yerror::Cause(serr)->Error(), "parsing time \"2023-3\" as \"2006-01\": cannot parse \"3\" as \"01\"");
}

// ---- Go's layouts --------------------------------------------------------

TEST(Layout, PrintsAndReadsGoLayouts) {
  const ytime::Time t(ytime::StdTime::Date(2023, 3, 3, 21, 5, 7, 45 * kMs, ytime::FixedZone("CST", 8 * 3600)));
  // "_2" pads the day with a blank, "3" is the 12-hour clock, and "-07:00" and "Z0700" both print
  // the offset here because it is not zero.
  EXPECT_EQ(t.Layout("Mon Jan _2 3:04:05.000 PM MST -07:00 Z0700 2006"),
            "Fri Mar  3 9:05:07.045 PM CST +08:00 +0800 2023");
  // Nines drop trailing zeros, so .045000000 prints as ".045". ",99" keeps the comma and cuts
  // after two digits without rounding: "04", not "05".
  EXPECT_EQ(t.Layout("January 02 06 15h .999999999 ,99"), "March 03 23 21h .045 ,04");
  EXPECT_EQ(t.time().String(), "2023-03-03 21:05:07.045 +0800 CST");
  // 21:05:07 less 8 hours is 13:05:07, and at offset 0 "Z07:00" prints a plain Z.
  EXPECT_EQ(t.UTC().Layout("2006-01-02T15:04:05Z07:00"), "2023-03-03T13:05:07Z");

  auto [p, err] = ytime::ParseInLocation("Jan _2 2006 3:04PM -07:00", "mar  3 2023 9:05pm +08:00",
                                         ytime::UTCLocation());
  EXPECT_NE(err, nullptr);  // "PM" is read in capitals only
  // Month names are read in either case, so "mar" is accepted here; the change from "pm" to "PM"
  // is what makes the text readable.
  auto [q, qerr] = ytime::ParseInLocation("Jan _2 2006 3:04PM -07:00", "mar  3 2023 9:05PM +08:00",
                                          ytime::UTCLocation());
  ASSERT_EQ(qerr, nullptr) << qerr->Error();
  // The text gave an offset and no abbreviation, so the offset is printed again in the
  // abbreviation's place.
  EXPECT_EQ(q.String(), "2023-03-03 21:05:00 +0800 +0800");
  // A fraction right after the seconds is read even though the layout does not mention one.
  auto [frac, ferr] = ytime::Parse("2006-01-02 15:04:05", "2023-03-03 09:05:07.123456789");
  ASSERT_EQ(ferr, nullptr);
  EXPECT_EQ(frac.Nanosecond(), 123456789);
  auto [day, derr] = ytime::Parse("2006-01-02", "2023-02-29");
  ASSERT_NE(derr, nullptr);
  EXPECT_EQ(derr->Error(), "parsing time \"2023-02-29\": day out of range");
}

// Results as Go's time package gives them.
TEST(Layout, AsGoFormats) {
  const ytime::Location kathmandu = ytime::LoadLocation("Asia/Kathmandu").value;
  // "002" pads the day of the year with zeros and "__2" with blanks: 3 March is 31 + 28 + 3 = 62.
  // "06" takes its two digits from the year without its sign, so -101 gives "01". A zone without a
  // name prints its offset for "MST". At -(100 * 3600 + 61) seconds the offset is 100 hours, 1
  // minute and 1 second, and "-0700" leaves out the seconds: "-10001".
  const struct {
    ytime::StdTime t;
    const char* layout;
    const char* want;
  } cases[] = {
      {ytime::StdTime::Date(2023, 3, 3, 0, 0, 0, 0, ytime::UTCLocation()), "002|__2", "062| 62"},
      {ytime::StdTime::Date(2023, 1, 5, 0, 0, 0, 0, ytime::UTCLocation()), "002|__2", "005|  5"},
      {ytime::StdTime::Date(2023, 12, 31, 0, 0, 0, 0, ytime::UTCLocation()), "002|__2", "365|365"},
      {ytime::StdTime::Date(-1, 1, 1, 0, 0, 0, 0, ytime::UTCLocation()), "06|2006", "01|-0001"},
      {ytime::StdTime::Date(-101, 1, 1, 0, 0, 0, 0, ytime::UTCLocation()), "06", "01"},
      {ytime::StdTime::Date(2023, 1, 1, 0, 0, 0, 0, ytime::FixedZone("", 25 * 3600)), "MST -07:00 Z07:00:00 -07",
       "+2500 +25:00 +25:00:00 +25"},
      {ytime::StdTime::Date(2023, 1, 1, 0, 0, 0, 0, ytime::FixedZone("", -100 * 3600 - 61)), "-0700 -07:00:00",
       "-10001 -100:01:01"},
      {ytime::StdTime::Date(2023, 1, 1, 0, 0, 0, 0, kathmandu), "MST", "+0545"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.t.Format(c.layout), c.want) << c.layout;
}

TEST(Layout, AsGoParses) {
  const ytime::Location ny = ytime::LoadLocation("America/New_York").value;
  const ytime::Location sao_paulo = ytime::LoadLocation("America/Sao_Paulo").value;
  const ytime::Location xyz = ytime::FixedZone("XYZ", 3600);
  // Day 60 of 2024 is 31 + 29, so 29 February; in 2023 it is 1 March, which contradicts month 04.
  // New York does use EST, at -05:00, so 12:00 EST in July is 17:00 UTC and prints as 13:00 EDT.
  // Nine nines in the layout take nine digits and leave the tenth as extra text, while a layout
  // without a fraction reads the whole run of digits and keeps nine.
  const struct {
    const char* layout;
    const char* value;
    ytime::Location loc;
    const char* want;  // RFC 3339 and the zone abbreviation, or the error
  } cases[] = {
      {"002 2006", "060 2024", ytime::UTCLocation(), "2024-02-29T00:00:00Z UTC"},
      {"__2 2006", "  6 2023", ytime::UTCLocation(), "2023-01-06T00:00:00Z UTC"},
      {"2006 002", "2023 366", ytime::UTCLocation(), "parsing time \"2023 366\": day-of-year out of range"},
      {"002 2006 01", "060 2023 04", ytime::UTCLocation(),
       "parsing time \"060 2023 04\": day-of-year does not match month"},
      // Numeric abbreviations: a zone of that name, at the offset the
      // location gives it, else at 0.
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 -05", ny, "2023-07-01T12:00:00Z -05"},
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 +0000", ny, "2023-07-01T12:00:00Z +0000"},
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 -03", sao_paulo, "2023-07-01T12:00:00-03:00 -03"},
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 +24", ny,
       "parsing time \"2023-07-01 12:00 +24\" as \"2006-01-02 15:04 MST\": cannot parse \"+24\" as \"MST\""},
      // A fixed zone's own name; a name the location uses at other times.
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 XYZ", xyz, "2023-07-01T12:00:00+01:00 XYZ"},
      {"2006-01-02 15:04 MST", "2023-07-01 12:00 EST", ny, "2023-07-01T13:00:00-04:00 EDT"},
      // A wall clock that the change skips or repeats.
      {"2006-01-02 15:04", "2023-03-12 02:30", ny, "2023-03-12T01:30:00-05:00 EST"},
      {"2006-01-02 15:04", "2023-11-05 01:30", ny, "2023-11-05T01:30:00-04:00 EDT"},
      {"15:04:05.999999999", "10:00:00.1234567891", ytime::UTCLocation(),
       "parsing time \"10:00:00.1234567891\": extra text: \"1\""},
      {"15:04:05", "10:00:00.1234567891", ytime::UTCLocation(), "0000-01-01T10:00:00.123456789Z UTC"},
      {"15:04:05.000", "10:00:00.-12", ytime::UTCLocation(), "parsing time \"10:00:00.-12\": fractional second out of range"},
      {"15:04:05 MST", "10:00:00 \xc3\xa9\x01\"", ytime::UTCLocation(),
       "parsing time \"10:00:00 \\xc3\\xa9\\x01\\\"\" as \"15:04:05 MST\": cannot parse \"\\xc3\\xa9\\x01\\\"\" as \"MST\""},
      {"Z070000", "Z", ytime::UTCLocation(), "parsing time \"Z\" as \"Z070000\": cannot parse \"Z\" as \"Z070000\""},
  };
  for (const auto& c : cases) {
    auto [t, err] = ytime::ParseInLocation(c.layout, c.value, c.loc);
    // Location and abbreviation are printed along with the time because several rows differ in
    // nothing but the zone that was chosen.
    const std::string got = err ? err->Error() : t.Format("2006-01-02T15:04:05.999999999Z07:00 MST");
    EXPECT_EQ(got, c.want) << c.layout << " " << c.value;
  }
}

// Go's time.Date: the offset at the wall clock read as UTC, corrected once.
TEST(Layout, DateInAChangeOfOffset) {
  const ytime::Location ny = ytime::LoadLocation("America/New_York").value;
  const ytime::Location berlin = ytime::LoadLocation("Europe/Berlin").value;
  // New York moves to -04:00 at 07:00 UTC that day. 02:30 read as UTC is before that, so -05:00 is
  // tried and gives 07:30 UTC; this is past the change, so -04:00 is used instead: 06:30 UTC,
  // which is 01:30 EST. In November the first offset, -04:00, gives 05:30 UTC, still before the
  // change at 06:00, and stands.
  EXPECT_EQ(ytime::StdTime::Date(2023, 3, 12, 2, 30, 0, 0, ny).String(), "2023-03-12 01:30:00 -0500 EST");
  EXPECT_EQ(ytime::StdTime::Date(2023, 11, 5, 1, 30, 0, 0, ny).String(), "2023-11-05 01:30:00 -0400 EDT");
  // Berlin comes out on the other side of its gap. The change is at 01:00 UTC; 02:30 read as UTC
  // is already after it, so +02:00 is tried and gives 00:30 UTC, before the change. With +01:00
  // the result is 01:30 UTC, which is 03:30 CEST. In October +01:00 is found at once and holds, so
  // the second 02:30 is chosen.
  EXPECT_EQ(ytime::StdTime::Date(2023, 3, 26, 2, 30, 0, 0, berlin).String(), "2023-03-26 03:30:00 +0200 CEST");
  EXPECT_EQ(ytime::StdTime::Date(2023, 10, 29, 2, 30, 0, 0, berlin).String(), "2023-10-29 02:30:00 +0100 CET");
}

TEST(Layout, GMTWithHours) {
  // An hour up to 23 is taken as part of the name: 12:00 read as UTC shows as 14:00 at +02:00, and
  // as 13:00 the day before at -23:00. From 24 on just "GMT" is read and the rest is reported as
  // extra text, however many digits follow.
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      // A zone made up for the name: the wall clock is read as UTC.
      {"GMT+2", "2023-07-01T14:00:00+02:00"},
      {"GMT-23", "2023-06-30T13:00:00-23:00"},
      {"GMT+24", "parsing time \"GMT+24\": extra text: \"+24\""},
      {"GMT+100", "parsing time \"GMT+100\": extra text: \"+100\""},
      {"GMT-655555", "parsing time \"GMT-655555\": extra text: \"-655555\""},
      {"GMT+99999999999999999999", "parsing time \"GMT+99999999999999999999\": extra text: \"+99999999999999999999\""},
  };
  for (const auto& c : cases) {
    const std::string value = std::string("2023-07-01 12:00 ") + c.text;
    auto [t, err] = ytime::ParseInLocation("2006-01-02 15:04 MST", value, ytime::UTCLocation());
    const std::string got = err ? err->Error() : t.Format("2006-01-02T15:04:05Z07:00");
    std::string want = c.want;
    // Replacing zero characters is an insertion. It puts the date in front of the first full
    // "GMT+24", where the message quotes the whole value; the later "+24" has no GMT and stays as
    // it is.
    if (err) want.replace(want.find(c.text), 0, "2023-07-01 12:00 ");
    EXPECT_EQ(got, want) << c.text;
  }
  // The letter T becomes the layout's "MST", so the same rule is reached through the letter
  // formats, with this package's code on the error.
  auto [t, err] = ytime::StrToTimeFormat("GMT-655555", "T");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  EXPECT_EQ(yerror::Cause(err)->Error(), "parsing time \"GMT-655555\": extra text: \"-655555\"");
}

TEST(Duration, ErrorsQuoteAsGoDoes) {
  // Bytes outside printable ASCII are written one by one as \x escapes. That includes \xc3\xa9,
  // which is a valid UTF-8 character and would be kept whole by an ordinary Go quote.
  auto [d, err] = ytime::ParseStdDuration("1\x01\xc3\xa9\xff\"h");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(),
            "time: unknown unit \"\\x01\\xc3\\xa9\\xff\\\"h\" in duration \"1\\x01\\xc3\\xa9\\xff\\\"h\"");
}

TEST(Layout, TextAndJSONOfTheStdTime) {
  // The zone has an offset and no name, which is why String prints "+0100" twice.
  const ytime::StdTime t = ytime::StdTime::Date(2023, 3, 3, 9, 5, 7, 45 * kMs, ytime::FixedZone("", 3600));
  EXPECT_EQ(Text(t.MarshalText().value), "2023-03-03T09:05:07.045+01:00");
  EXPECT_EQ(Text(t.MarshalJSON().value), "\"2023-03-03T09:05:07.045+01:00\"");
  ytime::StdTime back;
  const std::string json = "\"2023-03-03T09:05:07.045+01:00\"";
  ASSERT_EQ(back.UnmarshalJSON(rt::Bytes(json.begin(), json.end())), nullptr);
  // Equal looks at the instant alone, so the offset that was read needs its own check.
  EXPECT_TRUE(back.Equal(t));
  EXPECT_EQ(back.Zone().offset, 3600);
  EXPECT_EQ(t.String(), "2023-03-03 09:05:07.045 +0100 +0100");
}

// ---- timestamps ----------------------------------------------------------

ZONE_TEST(Timestamp, ByMagnitude, "Asia/Shanghai") {
  // With ten digits or more, the first ten are the seconds and the rest a decimal fraction:
  // 1677805507045 is 1677805507.045 seconds. That is why lengths between the usual units work too.
  // Shorter numbers and the negative one here are whole seconds.
  const struct {
    std::int64_t n;
    std::int64_t unix_nano;
  } cases[] = {
      {1677805507, 1677805507000000000},            // 10 digits: seconds
      {1677805507045, 1677805507045000000},         // 13 digits: milliseconds
      {1677805507045123, 1677805507045123000},      // 16 digits: microseconds
      {1677805507045123456, 1677805507045123456},   // 19 digits: nanoseconds
      {16778055070, 1677805507000000000},           // 11 digits: tenths of a second
      {1000000000, 1000000000000000000},            // seconds
      {999999999, 999999999000000000},              // seconds
      {-86400, -86400000000000},                    // seconds before 1970
  };
  for (const auto& c : cases) {
    const ytime::Time t = ytime::NewFromTimeStamp(c.n);
    EXPECT_EQ(t.UnixNano(), c.unix_nano) << c.n;
    EXPECT_EQ(t.Location(), ytime::LocalLocation()) << c.n;
  }
  // 0 gives the zero time, not the start of 1970.
  EXPECT_TRUE(ytime::NewFromTimeStamp(0).IsZero());
  const ytime::Time ms = ytime::NewFromTimeStamp(1677805507045);
  EXPECT_EQ(ms.Format("Y-m-d H:i:s.u"), "2023-03-03 09:05:07.045");
  EXPECT_EQ(ms.Millisecond(), 45);
  EXPECT_EQ(ms.TimestampMilliStr(), "1677805507045");
  EXPECT_EQ(ms.TimestampMicro(), 1677805507045000);
  EXPECT_EQ(ms.TimestampStr(), "1677805507");
  // Text made of digits alone goes by the same magnitude rule as the number.
  auto [t, err] = ytime::StrToTime("1677805507045");
  ASSERT_EQ(err, nullptr);
  EXPECT_TRUE(t.Equal(ms));
}

// The current time lies between two readings of the system clock taken
// around it, however long the machine keeps the test waiting.
TEST(Timestamp, NowIsBetweenTwoReadingsOfTheClock) {
  const auto unix_nanos = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const std::int64_t before = unix_nanos();
  const ytime::Time now = ytime::Now();
  // These are taken between the same two readings. Whole units drop the remainder, so the bounds
  // below are divided in the same way: before itself may be larger than the current second
  // expressed in nanoseconds.
  const std::int64_t seconds = ytime::Timestamp(), millis = ytime::TimestampMilli();
  const std::string seconds_text = ytime::TimestampStr(), nanos_text = ytime::TimestampNanoStr();
  const std::int64_t after = unix_nanos();
  EXPECT_LE(before, now.UnixNano());
  EXPECT_LE(now.UnixNano(), after);
  EXPECT_EQ(now.Location(), ytime::LocalLocation());
  EXPECT_LE(before / ytime::Second, seconds);
  EXPECT_LE(seconds, after / ytime::Second);
  EXPECT_LE(before / ytime::Millisecond, millis);
  EXPECT_LE(millis, after / ytime::Millisecond);
  EXPECT_LE(before / ytime::Second, std::stoll(seconds_text));
  EXPECT_LE(std::stoll(seconds_text), after / ytime::Second);
  EXPECT_LE(before, std::stoll(nanos_text));
  EXPECT_LE(std::stoll(nanos_text), after);
}

// ---- durations -----------------------------------------------------------

TEST(Duration, ParseWithDays) {
  // A bare whole number is nanoseconds. A day is 24 hours, in either case of the letter, and may
  // be followed by smaller units: 2D3h is 48 + 3 = 51 hours. The micro sign and a plain u mean the
  // same unit.
  const struct {
    const char* text;
    std::int64_t want;
  } cases[] = {
      {"100", 100},
      {"-100", -100},
      {"1d", 24 * ytime::Hour},
      {"2D3h", 51 * ytime::Hour},
      {"-1d", -24 * ytime::Hour},
      {"1.5h", 90 * ytime::Minute},
      {"1h30m", 90 * ytime::Minute},
      {"-1.5h", -90 * ytime::Minute},
      {"300ms", 300 * kMs},
      {"1us", 1000},
      {"1\u00b5s", 1000},
      {"0", 0},
      {"+5s", 5 * ytime::Second},
  };
  for (const auto& c : cases) {
    auto [d, err] = ytime::ParseDuration(c.text);
    ASSERT_EQ(err, nullptr) << c.text << ": " << err->Error();
    EXPECT_EQ(d.v, c.want) << c.text;
  }
}

TEST(Duration, ParseErrors) {
  // Text without a unit goes to the integer parser, so "1.5" fails there. Days are rewritten as
  // hours before the duration is parsed, which is why the message for "1dx" quotes "24hx". That
  // product is 64 bits wide: 1111111111111111122 * 24 is 26666666666666666928, and less 2^64 it is
  // the 8219922592957115312 in the last row, too many hours for a duration.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1.5", "strconv.ParseInt failed for string \"1.5\": strconv.ParseInt: parsing \"1.5\": invalid syntax"},
      {"-", "strconv.ParseInt failed for string \"-\": strconv.ParseInt: parsing \"-\": invalid syntax"},
      {"99999999999999999999",
       "strconv.ParseInt failed for string \"99999999999999999999\": strconv.ParseInt: parsing "
       "\"99999999999999999999\": value out of range"},
      {"", "time.ParseDuration failed for string \"\": time: invalid duration \"\""},
      {"1dx", "time.ParseDuration failed for string \"24hx\": time: unknown unit \"hx\" in duration \"24hx\""},
      {"3x", "time.ParseDuration failed for string \"3x\": time: unknown unit \"x\" in duration \"3x\""},
      {"1h5", "time.ParseDuration failed for string \"1h5\": time: missing unit in duration \"1h5\""},
      {"h", "time.ParseDuration failed for string \"h\": time: invalid duration \"h\""},
      {"1111111111111111122d",
       "time.ParseDuration failed for string \"8219922592957115312h\": time: invalid duration \"8219922592957115312h\""},
  };
  for (const auto& c : cases) {
    auto [d, err] = ytime::ParseDuration(c.text);
    ASSERT_NE(err, nullptr) << c.text;
    EXPECT_EQ(err->Error(), c.error);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter) << c.text;
  }
}

TEST(Duration, GoText) {
  // From one second up, the smaller units are kept even when zero ("1h30m0s"); below that a single
  // unit with a fraction is chosen, so 1500 ns is 1.5 microseconds.
  const struct {
    std::int64_t d;
    const char* text;
  } cases[] = {
      {0, "0s"},
      {90 * ytime::Minute, "1h30m0s"},
      {1500 * kMs, "1.5s"},
      {300 * kMs, "300ms"},
      {1500, "1.5\u00b5s"},
      {-7, "-7ns"},
      {61 * ytime::Second + 1, "1m1.000000001s"},
  };
  for (const auto& c : cases) EXPECT_EQ(ytime::Duration(c.d).String(), c.text) << c.d;
  // Printing through rt::Any has to find the String method, or the raw count of nanoseconds would
  // appear.
  EXPECT_EQ(rt::Sprint(rt::Any(ytime::Duration(ytime::Second))), "1s");
  EXPECT_EQ(rt::TypeOf<ytime::Duration>()->name, "time.Duration");
}

// ---- calendar, arithmetic and periods -------------------------------------

TEST(Calendar, LeapAndCommonYears) {
  // Counted from 0, so the value is the number of days already past: 31 + 28 = 59 on 1 March, and
  // 60 in a leap year.
  EXPECT_EQ(UTCDate(2023, 3, 1).DayOfYear(), 59);
  EXPECT_EQ(UTCDate(2024, 3, 1).DayOfYear(), 60);
  EXPECT_EQ(UTCDate(2024, 1, 1).DayOfYear(), 0);
  EXPECT_TRUE(UTCDate(2024, 1, 1).IsLeapYear());
  // Century years are leap years when 400 divides them: 2000 is one, 1900 is not, though 4 divides
  // both.
  EXPECT_TRUE(UTCDate(2000, 1, 1).IsLeapYear());
  EXPECT_FALSE(UTCDate(1900, 1, 1).IsLeapYear());
  EXPECT_EQ(UTCDate(2024, 2, 1).DaysInMonth(), 29);
  EXPECT_EQ(UTCDate(2023, 2, 1).DaysInMonth(), 28);
  EXPECT_EQ(UTCDate(2023, 4, 1).DaysInMonth(), 30);
  // This is the ISO week the day falls in, not the number of weeks in its year: Sunday 3 January
  // 2021 still belongs to week 53 of 2020.
  EXPECT_EQ(UTCDate(2021, 1, 3).WeeksOfYear(), 53);
}

TEST(Periods, StartsAndEnds) {
  const ytime::Time t = UTCDate(2024, 5, 17, 13, 45, 30, 123456789);  // a Friday
  // Weeks run from Sunday to Saturday here, so this Friday lies in 12 to 18 May, and a Sunday
  // starts its own week. An end falls on the last whole second unless true is passed, which moves
  // it to the last nanosecond.
  const struct {
    ytime::Time got;
    const char* want;  // "Y-m-d H:i:s" and the nanoseconds
  } cases[] = {
      {t.StartOfMinute(), "2024-05-17 13:45:00 0"},
      {t.StartOfHour(), "2024-05-17 13:00:00 0"},
      {t.StartOfDay(), "2024-05-17 00:00:00 0"},
      {t.StartOfWeek(), "2024-05-12 00:00:00 0"},
      {t.StartOfMonth(), "2024-05-01 00:00:00 0"},
      {t.StartOfQuarter(), "2024-04-01 00:00:00 0"},
      {t.StartOfHalf(), "2024-01-01 00:00:00 0"},
      {t.StartOfYear(), "2024-01-01 00:00:00 0"},
      {t.EndOfMinute(), "2024-05-17 13:45:59 0"},
      {t.EndOfHour(), "2024-05-17 13:59:59 0"},
      {t.EndOfDay(), "2024-05-17 23:59:59 0"},
      {t.EndOfDay(true), "2024-05-17 23:59:59 999999999"},
      {t.EndOfWeek(), "2024-05-18 23:59:59 0"},
      {t.EndOfMonth(), "2024-05-31 23:59:59 0"},
      {t.EndOfQuarter(), "2024-06-30 23:59:59 0"},
      {t.EndOfHalf(true), "2024-06-30 23:59:59 999999999"},
      {t.EndOfYear(), "2024-12-31 23:59:59 0"},
      {UTCDate(2024, 2, 10).EndOfMonth(true), "2024-02-29 23:59:59 999999999"},
      {UTCDate(2023, 2, 10).EndOfMonth(true), "2023-02-28 23:59:59 999999999"},
      {UTCDate(2023, 3, 5, 10).StartOfWeek(), "2023-03-05 00:00:00 0"},  // a Sunday
      {UTCDate(2023, 3, 5, 10).EndOfWeek(), "2023-03-11 23:59:59 0"},
      {UTCDate(2023, 11, 30).StartOfHalf(), "2023-07-01 00:00:00 0"},
  };
  for (const auto& c : cases) {
    // String stops at seconds, so the nanoseconds are added to tell the two kinds of end apart.
    EXPECT_EQ(c.got.String() + " " + std::to_string(c.got.Nanosecond()), c.want);
    EXPECT_EQ(c.got.Location(), t.Location());
  }
}

TEST(Arithmetic, AddRoundAndCompare) {
  const ytime::Time t = UTCDate(2023, 1, 31, 10, 30, 0, 600 * kMs);
  // A month after 31 January is 31 February, which carries over: February 2023 has 28 days, so the
  // day is 3 March.
  EXPECT_EQ(t.AddDate(0, 1, 0).String(), "2023-03-03 10:30:00");
  EXPECT_EQ(t.Add(-ytime::Hour * 11).String(), "2023-01-30 23:30:00");
  // 600 ms is past the half second, so the time goes up to :01, while Truncate drops what is below
  // its unit.
  EXPECT_EQ(t.Round(ytime::Second).String(), "2023-01-31 10:30:01");
  EXPECT_EQ(t.Truncate(ytime::Hour).String(), "2023-01-31 10:00:00");
  auto [later, err] = t.AddStr("1h30m");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(later.String(), "2023-01-31 12:00:00");
  EXPECT_EQ(later.Sub(t).v, 90 * ytime::Minute);
  EXPECT_TRUE(later.After(t));
  EXPECT_TRUE(t.Before(later));
  // AddStr knows Go's units alone. "1d" is an error here although ParseDuration above reads it as
  // 24 hours, and the error has no invalid-parameter code.
  auto [bad, berr] = t.AddStr("1d");
  ASSERT_NE(berr, nullptr);
  EXPECT_EQ(berr->Error(), "time.ParseDuration failed for string \"1d\": time: unknown unit \"d\" in duration \"1d\"");
  EXPECT_EQ(yerror::Code(berr), ycode::CodeNil);
}

TEST(Arithmetic, NilSides) {
  // A null side is allowed. Two nulls are equal, a time is after null but null is not after a
  // time, and a difference with a null side is 0.
  const rt::Ptr<ytime::Time> nil;
  const rt::Ptr<ytime::Time> t = rt::New<ytime::Time>(UTCDate(2023, 1, 1));
  EXPECT_TRUE(ytime::Equal(nil, nil));
  EXPECT_FALSE(ytime::Equal(nil, t));
  EXPECT_FALSE(ytime::After(nil, t));
  EXPECT_TRUE(ytime::After(t, nil));
  EXPECT_EQ(ytime::Sub(t, nil).v, 0);
}

// ---- zones ---------------------------------------------------------------

TEST(Zones, ToZoneAndItsCache) {
  const ytime::Time t = UTCDate(2023, 3, 3, 1, 5, 7);
  auto [sh, err] = t.ToZone("Asia/Shanghai");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(sh.Format("Y-m-d H:i:s T"), "2023-03-03 09:05:07 CST");
  // Changing the zone moves the clock display by 8 hours and leaves the instant alone.
  EXPECT_TRUE(sh.Equal(t));
  auto [again, err2] = t.ToZone("Asia/Shanghai");
  ASSERT_EQ(err2, nullptr);
  // Asking again for the same name must give an equal location, since comparing time values by ==
  // takes the location into account.
  EXPECT_EQ(again.Location(), sh.Location());
  EXPECT_EQ(sh.Location().String(), "Asia/Shanghai");
  auto [bad, berr] = t.ToZone("Mars/Olympus");
  ASSERT_NE(berr, nullptr);
  EXPECT_EQ(berr->Error(), "time.LoadLocation failed for name \"Mars/Olympus\": unknown time zone Mars/Olympus");
  // The message has this package's wording but no code of its own, in contrast to the reading
  // functions, which report an invalid parameter.
  EXPECT_EQ(yerror::Code(berr), ycode::CodeNil);
  EXPECT_EQ(sh.UTC().Location(), ytime::UTCLocation());
}

// ---- New, hooks and type identity ----------------------------------------

ZONE_TEST(New, FromValues, "Asia/Shanghai") {
  // No argument gives a pointer to the zero time. Null is kept for text that cannot be read, as
  // with "hello" below, so a caller that passes text has to test the pointer.
  EXPECT_TRUE(ytime::New()->IsZero());
  EXPECT_EQ(ytime::New("2023-03-03")->String(), "2023-03-03 00:00:00");
  EXPECT_EQ(ytime::New("03/03/2023", "d/m/Y")->String(), "2023-03-03 00:00:00");
  const std::string text = "2023-03-03";
  EXPECT_EQ(ytime::New(rt::Bytes(text.begin(), text.end()))->String(), "2023-03-03 00:00:00");
  EXPECT_EQ(ytime::New("hello"), nullptr);
  // Integers go by magnitude as in NewFromTimeStamp: ten digits are seconds, and the thirteen on
  // the next line are milliseconds.
  EXPECT_EQ(ytime::New(1677805507)->String(), "2023-03-03 09:05:07");
  EXPECT_EQ(ytime::New(std::int64_t{1677805507045})->Millisecond(), 45);
  // An rt::Int32 is not taken as a timestamp, even with a value that works as a plain integer; the
  // result is the zero time.
  EXPECT_TRUE(ytime::New(rt::Int32(1677805507))->IsZero());
  // A pointer comes back as the same pointer, so changes through one are seen through the other.
  // Passing *p makes a separate time.
  const rt::Ptr<ytime::Time> p = ytime::New(1677805507);
  EXPECT_EQ(ytime::New(p), p);
  EXPECT_NE(ytime::New(*p), p);
  EXPECT_TRUE(ytime::New(p->time())->Equal(*p));
}

TEST(Hooks, TextJSONAndSQL) {
  ytime::Time t = UTCDate(2023, 3, 3, 9, 5, 7);
  // JSON uses the plain "Y-m-d H:i:s" form, without an offset, while MarshalText below writes RFC
  // 3339. JSON text read back is therefore taken in the reader's local zone.
  EXPECT_EQ(Text(t.MarshalJSON().value), "\"2023-03-03 09:05:07\"");
  EXPECT_EQ(rt::Sprint(rt::Any(t)), "2023-03-03 09:05:07");
  EXPECT_EQ(Text(t.MarshalText().value), "2023-03-03T09:05:07Z");

  ytime::Time u;
  const std::string json = "\"2023-03-03T01:05:07Z\"";
  ASSERT_EQ(u.UnmarshalJSON(rt::Bytes(json.begin(), json.end())), nullptr);
  EXPECT_EQ(u.UTC().String(), "2023-03-03 01:05:07");
  // A JSON null is an error here and is not skipped, whereas empty input is accepted and resets
  // the time to zero.
  const std::string null = "null";
  const rt::error err = u.UnmarshalJSON(rt::Bytes(null.begin(), null.end()));
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "unsupported time converting for string \"null\"");
  ASSERT_EQ(u.UnmarshalJSON(rt::Bytes()), nullptr);
  EXPECT_TRUE(u.IsZero());

  const std::string bad = "hello";
  const rt::error terr = u.UnmarshalText(rt::Bytes(bad.begin(), bad.end()));
  ASSERT_NE(terr, nullptr);
  EXPECT_EQ(terr->Error(), "invalid time value: hello");
  EXPECT_EQ(yerror::Code(terr), ycode::CodeInvalidParameter);

  // The zero time goes to the database as nil, and scanning nil gives the zero time again, so an
  // unset time survives the round trip. Other times travel as a StdTime.
  EXPECT_TRUE(ytime::Time().Value().IsNil());
  const rt::Any v = t.Value();
  ASSERT_NE(v.As<ytime::StdTime>(), nullptr);
  ytime::Time scanned;
  ASSERT_EQ(scanned.Scan(v), nullptr);
  EXPECT_TRUE(scanned.Equal(t));
  ASSERT_EQ(scanned.Scan(rt::Any()), nullptr);
  EXPECT_TRUE(scanned.IsZero());

  // The copy comes back as a pointer inside the Any, although DeepCopy was called on a value. Code
  // that unpacks it has to ask for rt::Ptr<ytime::Time>.
  const rt::Any copy = t.DeepCopy();
  const auto* p = copy.As<rt::Ptr<ytime::Time>>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE((*p)->Equal(t));
}

TEST(Hooks, TypeNamesAndHooksFound) {
  EXPECT_EQ(rt::TypeOf<ytime::Time>()->name, "ytime.Time");
  EXPECT_EQ(rt::TypeOf<rt::Ptr<ytime::Time>>()->name, "*ytime.Time");
  EXPECT_EQ(rt::TypeOf<ytime::StdTime>()->name, "time.Time");
  // Hooks that read the time are found on the value type. Those that change it are looked up on
  // the pointer type, since they need the original to write to.
  const rt::Hooks& h = rt::TypeOf<ytime::Time>()->hooks;
  EXPECT_NE(h.String, nullptr);
  EXPECT_NE(h.MarshalJSON, nullptr);
  EXPECT_NE(h.MarshalText, nullptr);
  EXPECT_NE(h.IsZero, nullptr);
  const rt::Hooks& ph = rt::TypeOf<rt::Ptr<ytime::Time>>()->hooks;
  EXPECT_NE(ph.UnmarshalJSON, nullptr);
  EXPECT_NE(ph.UnmarshalText, nullptr);
  EXPECT_NE(ph.UnmarshalValue, nullptr);
  EXPECT_NE(ph.DeepCopy, nullptr);
  // Go's == on time values: the same instant in the same location.
  const ytime::Time t = UTCDate(2023, 1, 1);
  EXPECT_TRUE(rt::Any(t) == rt::Any(t.Clone()));
  // Equal is true across zones, as with ToZone above, but == through rt::Any is not: the location
  // counts, even one with offset 0.
  EXPECT_FALSE(rt::Any(t) == rt::Any(t.ToLocation(ytime::FixedZone("X", 0))));
}

// Callers that look methods up by name (templates: {{.Created.Format "Y-m-d"}})
// find them in the method tables.
std::string CallText(const rt::Type* type, const void* receiver, const char* name, std::initializer_list<rt::Any> args) {
  // A missing method is returned as text, so the comparison fails with the method's name in view
  // and no null pointer is followed. Just the first result is printed; a second one, such as an
  // error, would go unseen.
  const rt::Method* m = type->MethodByName(name);
  if (!m) return std::string("no method ") + name;
  const rt::Slice<rt::Any> out = m->Call(receiver, args);
  return out.Len() == 0 ? "" : rt::Sprint(out[0]);
}

TEST(Methods, ByNameOnTheTimeTypes) {
  const ytime::Time t = UTCDate(2023, 3, 3, 9, 5, 7, 45 * kMs);
  const rt::Type* time_type = rt::TypeOf<ytime::Time>();
  EXPECT_EQ(CallText(time_type, &t, "Format", {std::string("Y-m-d")}), "2023-03-03");
  EXPECT_EQ(CallText(time_type, &t, "Layout", {std::string("2006-01-02 15:04")}), "2023-03-03 09:05");
  // Month on this type is a plain number. The StdTime method further down returns a time.Month,
  // which prints as "March".
  EXPECT_EQ(CallText(time_type, &t, "Month", {}), "3");
  EXPECT_EQ(CallText(time_type, &t, "Weekday", {}), "Friday");
  EXPECT_EQ(CallText(time_type, &t, "Millisecond", {}), "45");
  EXPECT_EQ(CallText(time_type, &t, "TimestampMilli", {}), "1677834307045");
  EXPECT_EQ(CallText(time_type, &t, "Add", {ytime::Duration(ytime::Hour)}), "2023-03-03 10:05:07");
  EXPECT_EQ(CallText(time_type, &t, "AddDate", {rt::Int(0), rt::Int(1), rt::Int(0)}), "2023-04-03 09:05:07");
  EXPECT_EQ(CallText(time_type, &t, "EndOfDay", {false}), "2023-03-03 23:59:59");
  EXPECT_EQ(time_type->MethodByName("Format")->type->name, "func(string) string");
  EXPECT_EQ(time_type->MethodByName("FormatNew")->type->name, "func(string) *ytime.Time");
  // Callers pick arguments and results by these signatures, so a change of type in the C++ method
  // shows up here as a changed name.
  EXPECT_EQ(time_type->MethodByName("AddStr")->type->name, "func(string) (ytime.Time, error)");
  // Pointer receivers are in the pointer's method set only.
  EXPECT_EQ(time_type->MethodByName("UnmarshalJSON"), nullptr);
  const rt::Type* ptr_type = rt::TypeOf<rt::Ptr<ytime::Time>>();
  const rt::Ptr<ytime::Time> p = rt::New<ytime::Time>();
  const std::string json = "\"2024-05-17 10:00:00\"";
  // The receiver is the address of the pointer, not of the time. The call writes through it, which
  // is why p itself is read next; "<nil>" is how the absent error prints.
  EXPECT_EQ(CallText(ptr_type, &p, "UnmarshalJSON", {rt::Bytes(json.begin(), json.end())}), "<nil>");
  EXPECT_EQ(p->Format("Y-m-d H:i"), "2024-05-17 10:00");
  // The pointer type also offers the methods of the value type, so its table is the larger one.
  EXPECT_EQ(CallText(ptr_type, &p, "Format", {std::string("d/m/Y")}), "17/05/2024");
  EXPECT_GT(ptr_type->NumMethod(), time_type->NumMethod());

  const ytime::StdTime& st = t.time();
  const rt::Type* std_type = rt::TypeOf<ytime::StdTime>();
  EXPECT_EQ(CallText(std_type, &st, "Format", {std::string("2006-01-02")}), "2023-03-03");
  EXPECT_EQ(CallText(std_type, &st, "Month", {}), "March");
  EXPECT_EQ(std_type->MethodByName("Month")->type->name, "func() time.Month");
  EXPECT_EQ(std_type->MethodByName("Sub")->type->name, "func(time.Time) time.Duration");
  EXPECT_EQ(CallText(std_type, &st, "UnixMilli", {}), "1677834307045");
  EXPECT_EQ(std_type->MethodByName("UnmarshalText"), nullptr);
  EXPECT_NE(rt::TypeOf<rt::Ptr<ytime::StdTime>>()->MethodByName("UnmarshalText"), nullptr);

  // 90 minutes are 5400 seconds, so the half second shows as 5400.5 and 5400500 ms. Rounded to
  // hours, 1h30m0.5s lies just past the half and goes up to 2h.
  const ytime::Duration d(90 * ytime::Minute + 500 * kMs);
  const rt::Type* duration_type = rt::TypeOf<ytime::Duration>();
  EXPECT_EQ(CallText(duration_type, &d, "String", {}), "1h30m0.5s");
  EXPECT_EQ(CallText(duration_type, &d, "Seconds", {}), "5400.5");
  EXPECT_EQ(CallText(duration_type, &d, "Milliseconds", {}), "5400500");
  EXPECT_EQ(CallText(duration_type, &d, "Round", {ytime::Duration(ytime::Hour)}), "2h0m0s");
  // An argument of the wrong type is not converted: the call panics, with the message Go's reflect
  // package uses.
  EXPECT_EQ(testutil::PanicText([&] { (void)time_type->MethodByName("Format")->Call(&t, {rt::Int(1)}); }),
            "reflect: Call using int as type string");
}

TEST(Empty, ZeroTimesAreEmpty) {
  // Zero values, pointers to zero values and null pointers count as empty alike, for both time
  // types.
  EXPECT_TRUE(empty::IsEmpty(rt::Any(ytime::Time())));
  EXPECT_TRUE(empty::IsEmpty(rt::Any(ytime::StdTime())));
  EXPECT_TRUE(empty::IsEmpty(rt::Any(rt::New<ytime::Time>())));
  EXPECT_TRUE(empty::IsEmpty(rt::Any(rt::Ptr<ytime::Time>())));
  EXPECT_TRUE(empty::IsEmpty(rt::Any(rt::Ptr<ytime::StdTime>())));
  EXPECT_FALSE(empty::IsEmpty(rt::Any(UTCDate(2023, 1, 1))));
  // The zero instant is 1 January of year 1, 00:00:00 UTC. One second later is already a set time.
  EXPECT_FALSE(empty::IsEmpty(rt::Any(rt::New<ytime::StdTime>(UTCDate(1, 1, 1, 0, 0, 1).time()))));
  // Zero is the instant, whatever the location.
  EXPECT_TRUE(empty::IsEmpty(rt::Any(ytime::Time().ToLocation(ytime::FixedZone("X", 3600)))));
}

}  // namespace
