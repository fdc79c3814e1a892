/*
 * Checks the four encodings with tables of inputs, then the package functions built on the
 * standard one. The encoding table is run in both directions, while the decoding table also covers
 * malformed input, comparing the error position and the bytes returned with it. The last test
 * looks at the wrapped error text and at the panics of the Must functions.
 */
#include "encoding/ybase64/ybase64.h"

#include <gtest/gtest.h>

#include "internal/rt/panic.h"

namespace {

TEST(Encode, FourEncodings) {
  // In groups of six bits these bytes are 62, 63, 62, 63, the two values for which the standard
  // and URL alphabets differ. A further 0xfb leaves 62 and 48, hence the "-w" at the end of the
  // raw case.
  const std::string bytes = "\xfb\xff\xbf";
  struct Case {
    const ybase64::Encoding& enc;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {ybase64::StdEncoding(), "", ""},
      {ybase64::StdEncoding(), "h", "aA=="},
      {ybase64::StdEncoding(), "hi", "aGk="},
      {ybase64::StdEncoding(), "hello", "aGVsbG8="},
      {ybase64::StdEncoding(), "hello!", "aGVsbG8h"},
      {ybase64::StdEncoding(), bytes, "+/+/"},
      {ybase64::URLEncoding(), bytes, "-_-_"},
      {ybase64::URLEncoding(), "hi", "aGk="},
      {ybase64::RawStdEncoding(), "h", "aA"},
      {ybase64::RawStdEncoding(), "hi", "aGk"},
      {ybase64::RawURLEncoding(), bytes + "\xfb", "-_-_-w"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.enc.EncodeToString(c.in), c.want) << c.in;
    // The length must be exact, not just an upper bound, with padding and without.
    EXPECT_EQ(c.enc.EncodedLen(c.in.size()), c.want.size());
    auto [back, err] = c.enc.Decode(c.want);
    EXPECT_EQ(err, nullptr) << c.want;
    EXPECT_EQ(rt::ToString(back), c.in) << c.want;
  }
}

TEST(Decode, ErrorPositionsAndBytesBeforeTheFault) {
  struct Case {
    const ybase64::Encoding& enc;
    std::string in;
    std::string want;
    int err_at;  // -1: no error
  };
  // Positions count every input byte, newlines included: in "aGk=\n\nx" the x is at 6. A quantum
  // cut short is reported at its start, so "aGVsb" without padding fails at 5 - 1 = 4, whereas a
  // foreign character is reported where it stands. Bytes of a broken quantum are not returned,
  // which is why "aGk!" gives nothing and "aGVsbG8!" only "hel".
  const Case cases[] = {
      {ybase64::StdEncoding(), "aG\r\nk=\n", "hi", -1},
      {ybase64::StdEncoding(), "aG==", "h", -1},
      {ybase64::StdEncoding(), "aG=\n=", "h", -1},
      {ybase64::StdEncoding(), "aGk", "", 0},         // unpadded end
      {ybase64::StdEncoding(), "aGVsbGk", "hel", 4},  // after a full quantum
      {ybase64::StdEncoding(), "a", "", 0},
      {ybase64::StdEncoding(), "aGk!", "", 3},        // foreign character
      {ybase64::StdEncoding(), "aGVsbG8!", "hel", 7},
      {ybase64::StdEncoding(), "=aGk", "", 0},        // padding too early
      {ybase64::StdEncoding(), "a===", "", 1},
      {ybase64::StdEncoding(), "aG=", "", 3},         // "=" where "==" is due
      {ybase64::StdEncoding(), "aG=a", "", 2},
      {ybase64::StdEncoding(), "aGk=aGk=", "hi", 4},  // data after the padding
      {ybase64::StdEncoding(), "aGk=\n\nx", "hi", 6},
      {ybase64::StdEncoding(), "-_-_", "", 0},
      {ybase64::URLEncoding(), "+/+/", "", 0},
      {ybase64::RawStdEncoding(), "aGk", "hi", -1},
      {ybase64::RawStdEncoding(), "aGk=", "", 3},
      {ybase64::RawStdEncoding(), "aGVsb", "hel", 4}, // a lone last character
      {ybase64::RawURLEncoding(), "-_-_-w", "\xfb\xff\xbf\xfb", -1},
  };
  for (const auto& c : cases) {
    auto [got, err] = c.enc.Decode(c.in);
    EXPECT_EQ(rt::ToString(got), c.want) << c.in;
    if (c.err_at < 0) {
      EXPECT_EQ(err, nullptr) << c.in;
    } else {
      // Must stop the test on failure, since the next line dereferences err.
      ASSERT_NE(err, nullptr) << c.in;
      EXPECT_EQ(err->Error(), "illegal base64 data at input byte " + std::to_string(c.err_at)) << c.in;
    }
  }
}

TEST(Package, StandardAlphabetAndWrappedErrors) {
  EXPECT_EQ(ybase64::EncodeString("hi"), "aGk=");
  EXPECT_EQ(ybase64::EncodeToString(rt::BytesOf("hi")), "aGk=");
  EXPECT_EQ(ybase64::Encode(rt::BytesOf("hi")), rt::BytesOf("aGk="));
  EXPECT_EQ(ybase64::Encode(rt::Bytes()), rt::Bytes::Make(0));

  auto [ok, no_err] = ybase64::DecodeString("aGk=");
  EXPECT_EQ(no_err, nullptr);
  EXPECT_EQ(ok, rt::BytesOf("hi"));
  auto [empty, empty_err] = ybase64::Decode(rt::Bytes());
  EXPECT_EQ(empty_err, nullptr);
  EXPECT_EQ(empty, rt::Bytes::Make(0));

  // "aGVs" is complete and gives "hel"; the "!" at 7 spoils the second quantum.
  auto [part, err] = ybase64::Decode(rt::BytesOf("aGVsbG8!"));
  EXPECT_EQ(part, rt::BytesOf("hel"));
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "base64.StdEncoding.Decode failed: illegal base64 data at input byte 7");

  EXPECT_EQ(ybase64::MustDecodeString("aGk="), rt::BytesOf("hi"));
  EXPECT_EQ(ybase64::MustDecode(rt::BytesOf("aA==")), rt::BytesOf("h"));
  try {
    ybase64::MustDecodeString("aGk");
    FAIL() << "no panic";
  } catch (const rt::Panic& p) {
    // The panic must carry the error itself, so that whoever catches it can read the same wrapped
    // text that DecodeString returns.
    ASSERT_NE(p.value().AsError(), nullptr);
    EXPECT_EQ(p.value().AsError()->Error(), "base64.StdEncoding.Decode failed: illegal base64 data at input byte 0");
  }
  EXPECT_THROW(ybase64::MustDecode(rt::BytesOf("*")), rt::Panic);
}

}  // namespace
