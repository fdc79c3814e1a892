#include <gtest/gtest.h>

#include "util/yconv/yconv.h"

namespace yconv {
namespace {

TEST(Duration, NumbersTextsAndDays) {
  EXPECT_EQ(Duration(90).v, 90);
  EXPECT_EQ(Duration("90").v, 90);
  EXPECT_EQ(Duration("1.5").v, 1);
  EXPECT_EQ(Duration("1d2h").v, 26 * ytime::Hour);
  EXPECT_EQ(Duration("1.5h").v, 90 * ytime::Minute);
  EXPECT_EQ(Duration("").v, 0);
  EXPECT_EQ(Duration("abc").v, 0);
  const ytime::Duration d(5);
  EXPECT_EQ(Duration(d).v, 5);
}

TEST(Time, TimestampsTextsAndFormats) {
  EXPECT_TRUE(Time("0").IsZero());
  EXPECT_TRUE(Time("").IsZero());
  EXPECT_TRUE(Time(nullptr).IsZero());
  EXPECT_EQ(Time("1700000000"), Time("1700000000000"));
  EXPECT_EQ(Time(std::int64_t{1700000000}).Unix(), 1700000000);
  const ytime::StdTime date = Time("2024-05-01 12:30:45");
  EXPECT_EQ(date.Year(), 2024);
  EXPECT_EQ(date.Second(), 45);
  EXPECT_TRUE(Time("not a date").IsZero());
  // With a format the text must fit it.
  EXPECT_EQ(Time("01/05/2024", {"d/m/Y"}).Month(), 5);
  EXPECT_TRUE(Time("2024-05-01", {"d/m/Y"}).IsZero());
  // Without a format a platform time is returned unchanged.
  const ytime::StdTime t = ytime::StdTime::Date(2024, 5, 1, 1, 2, 3, 456, ytime::UTCLocation());
  EXPECT_EQ(Time(t), t);
  // With one it goes through its text, which this format does not fit.
  EXPECT_TRUE(Time(t, {"Y-m-d"}).IsZero());
}

TEST(YTime, PointersEmptyTextAndValues) {
  EXPECT_TRUE(YTime(nullptr).IsNil());
  const rt::Ptr<ytime::Time> p = ytime::New(ytime::StdTime::Now());
  EXPECT_EQ(YTime(p), p);
  const rt::Ptr<ytime::Time> empty = YTime("");
  ASSERT_FALSE(empty.IsNil());
  EXPECT_TRUE(empty->IsZero());
  EXPECT_TRUE(YTime("not a date").IsNil());
  EXPECT_TRUE(YTime("2024-05-01", {"d/m/Y"}).IsNil());
  // A platform time keeps its instant; a framework time by value goes
  // through its text and loses the fraction.
  const ytime::StdTime t = ytime::StdTime::Date(2024, 5, 1, 1, 2, 3, 456, ytime::LocalLocation());
  EXPECT_EQ(YTime(t)->time(), t);
  EXPECT_EQ(YTime(rt::New<ytime::StdTime>(t))->time(), t);
  EXPECT_EQ(YTime(ytime::Time(t))->Nanosecond(), 0);
  EXPECT_EQ(YTime(ytime::Time(t))->Unix(), t.Unix());
}

}  // namespace
}  // namespace yconv
