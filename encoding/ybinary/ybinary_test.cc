/*
 * Checks the packers and decoders of ybinary against exact bytes. A table covers one value of each
 * kind, and further tests cover lists, the limits of each width, padding and cutting, and round
 * trips. The log entry for a value that cannot be packed is checked from outside: one test starts
 * another in a child process and searches its output.
 */
#include "encoding/ybinary/ybinary.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cmath>
#include <limits>

#include "internal/testutil/testutil.h"

namespace {

using rt::Bytes;

// Fields of 4, 1 and 2x2 bytes, which must pack to exactly 9 bytes with no alignment gap after b.
struct Pair {
  YX_RECORD(Pair, "example.com/bin");
  YX_FIELD(A, "", rt::Int32);
  YX_FIELD(b, "", std::uint8_t);
  YX_FIELD(C, "", std::array<std::int16_t, 2>);
};

// A single rt::Int field is enough to make the record unpackable, so it comes out as the text
// "{5}".
struct Loose {
  YX_RECORD(Loose, "example.com/bin");
  YX_FIELD(N, "", rt::Int);
};

// Shows that a named type over rt::Int is not treated as an rt::Int: it misses the exact-type
// cases and, having no fixed size, is written as text.
struct Count : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Count", "example.com/bin");
};
// The counterpart of Count: its underlying type has a fixed width, so it packs as two bytes.
struct Small : rt::Named<std::int16_t> {
  YX_NAMED_TYPE("Small", "example.com/bin");
};

TEST(LeEncode, EachKindOfValue) {
  Pair pair;
  pair.A = -2;
  pair.b = 7;
  pair.C = {1, -1};
  struct Case {
    const char* name;
    rt::Any value;
    Bytes want;
  };
  // Plain int and unsigned literals take the shortest width, while rt::Int32 and rt::Uint32 always
  // take four bytes. The integer rows sit on both sides of the width limits: 127 fits one byte and
  // 128 needs two, because a lone 0x80 is already the packing of -128. Likewise 32768 is one past
  // the 16-bit maximum and takes four.
  const Case cases[] = {
      {"int 0", 0, {0x00}},
      {"int 127", 127, {0x7F}},
      {"int 128", 128, {0x80, 0x00}},
      {"int -128", -128, {0x80}},
      {"int 300", 300, {0x2C, 0x01}},
      {"int -1", -1, {0xFF}},
      {"int -300", -300, {0xD4, 0xFE}},
      {"int 32768", 32768, {0x00, 0x80, 0x00, 0x00}},
      {"int -2147483648", std::numeric_limits<int>::min(), {0x00, 0x00, 0x00, 0x80}},
      {"uint 255", 255u, {0xFF}},
      {"uint 256", 256u, {0x00, 0x01}},
      {"uint 65536", 65536u, {0x00, 0x00, 0x01, 0x00}},
      {"int8", static_cast<signed char>(-2), {0xFE}},
      {"uint8", static_cast<std::uint8_t>(200), {0xC8}},
      {"int16", static_cast<short>(1), {0x01, 0x00}},
      {"uint16", static_cast<unsigned short>(0x0102), {0x02, 0x01}},
      {"int32", rt::Int32(1), {0x01, 0x00, 0x00, 0x00}},
      {"uint32", rt::Uint32(0x01020304), {0x04, 0x03, 0x02, 0x01}},
      {"int64", std::int64_t{1}, {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {"uint64", std::uint64_t{0x0102030405060708}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float32", 1.0f, {0x00, 0x00, 0x80, 0x3F}},
      {"float64", 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"true", true, {0x01}},
      {"false", false, {0x00}},
      {"text", std::string("ab"), {'a', 'b'}},
      {"bytes", Bytes{1, 2, 3}, {1, 2, 3}},
      {"nil bytes", Bytes(), Bytes::Make(0)},
      {"record of fixed fields", pair, {0xFE, 0xFF, 0xFF, 0xFF, 7, 1, 0, 0xFF, 0xFF}},
      {"array", std::array<rt::Uint32, 2>{1, 2}, {1, 0, 0, 0, 2, 0, 0, 0}},
      {"slice of fixed", rt::Slice<std::int16_t>{1, 2}, {1, 0, 2, 0}},
      {"pointer to fixed", [] { auto p = rt::New<rt::Int32>(); *p = 5; return rt::Any(p); }(),
       {5, 0, 0, 0}},
      {"named over int16", Small(3), {3, 0}},
      {"complex64", std::complex<float>(1, 0), {0, 0, 0x80, 0x3F, 0, 0, 0, 0}},
      // Not of fixed size: written as the "%v" text.
      {"named over int", Count(42), {'4', '2'}},
      {"slice of int", rt::Slice<rt::Int>{1, 2}, {'[', '1', ' ', '2', ']'}},
      {"record with an int", Loose{5}, {'{', '5', '}'}},
      {"nil pointer", rt::Ptr<rt::Int32>(), {'<', 'n', 'i', 'l', '>'}},
  };
  for (const auto& c : cases) {
    // The value is already an rt::Any, so this runs the template with a list of one.
    EXPECT_EQ(ybinary::LeEncode(c.value), c.want) << c.name;
    EXPECT_EQ(ybinary::Encode(c.value), c.want) << c.name;
  }
}

TEST(LeEncode, ValuesFollowEachOtherAndNilEndsThePacking) {
  // Nothing separates the values: 1 takes one byte, 300 (0x012C) takes 2C 01, then the letter and
  // the bool follow directly.
  EXPECT_EQ(ybinary::LeEncode(1, 300, "x", true), (Bytes{1, 0x2C, 0x01, 'x', 1}));
  // A nil in the middle stops the packing rather than being skipped, so the 2 is lost.
  EXPECT_EQ(ybinary::LeEncode(1, nullptr, 2), (Bytes{1}));
  EXPECT_EQ(ybinary::LeEncode(rt::Any(), 2), Bytes());
  EXPECT_EQ(ybinary::LeEncode(), Bytes());
  EXPECT_EQ(ybinary::LeEncode(rt::AnyList{1, 2, rt::Any(), 3}), (Bytes{1, 2}));
  EXPECT_EQ(ybinary::Encode(rt::AnyList{1, "a"}), (Bytes{1, 'a'}));
}

TEST(LeEncode, FixedWidthPackers) {
  EXPECT_EQ(ybinary::LeEncodeInt(INT64_MIN), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80}));
  // One above INT32_MAX, and below it one under INT32_MIN: the first values on either side that
  // need eight bytes.
  EXPECT_EQ(ybinary::LeEncodeInt(2147483648LL).Len(), 8u);
  EXPECT_EQ(ybinary::LeEncodeInt(-2147483649LL).Len(), 8u);
  EXPECT_EQ(ybinary::LeEncodeUint(4294967295ULL).Len(), 4u);
  EXPECT_EQ(ybinary::LeEncodeUint(4294967296ULL).Len(), 8u);
  EXPECT_EQ(ybinary::LeEncodeInt8(-1), (Bytes{0xFF}));
  EXPECT_EQ(ybinary::LeEncodeInt16(-2), (Bytes{0xFE, 0xFF}));
  EXPECT_EQ(ybinary::LeEncodeInt32(1), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(ybinary::LeEncodeInt64(1).Len(), 8u);
  EXPECT_EQ(ybinary::LeEncodeUint16(1), (Bytes{1, 0}));
  EXPECT_EQ(ybinary::LeEncodeUint32(1).Len(), 4u);
  EXPECT_EQ(ybinary::LeEncodeUint64(1).Len(), 8u);
  // -2.5 is -1.25 * 2, so the sign bit is set, the biased exponent is 128 and the fraction is
  // 0.25: 0xC0200000, written low byte first.
  EXPECT_EQ(ybinary::LeEncodeFloat32(-2.5f), (Bytes{0, 0, 0x20, 0xC0}));
  EXPECT_EQ(ybinary::LeEncodeFloat64(-2.5), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
  EXPECT_EQ(ybinary::LeEncodeBool(true), (Bytes{1}));
  EXPECT_EQ(ybinary::LeEncodeString("hé"), rt::BytesOf("hé"));
  EXPECT_EQ(ybinary::EncodeInt8(-1), ybinary::LeEncodeInt8(-1));
  // 258 is 0x0102; its two low bytes differ, so packing in the opposite order would not compare
  // equal.
  EXPECT_EQ(ybinary::EncodeInt16(258), ybinary::LeEncodeInt16(258));
  EXPECT_EQ(ybinary::EncodeInt32(258), ybinary::LeEncodeInt32(258));
  EXPECT_EQ(ybinary::EncodeInt64(258), ybinary::LeEncodeInt64(258));
  EXPECT_EQ(ybinary::EncodeUint16(258), ybinary::LeEncodeUint16(258));
  EXPECT_EQ(ybinary::EncodeUint32(258), ybinary::LeEncodeUint32(258));
  EXPECT_EQ(ybinary::EncodeUint64(258), ybinary::LeEncodeUint64(258));
}

TEST(FillUpSize, ShortInputIsPaddedAtTheHighEnd) {
  const Bytes b{0x01, 0x02};
  EXPECT_EQ(ybinary::LeFillUpSize(b, 8), (Bytes{1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ybinary::BeFillUpSize(b, 8), (Bytes{0, 0, 0, 0, 0, 0, 1, 2}));
  // The same two bytes read as 1 + 2 * 256 = 513 here and as 1 * 256 + 2 = 258 below.
  EXPECT_EQ(ybinary::LeDecodeToInt64(b), 513);
  EXPECT_EQ(ybinary::BeDecodeToInt64(b), 258);
  // Long enough input is cut, and shares its buffer.
  const Bytes long_one{1, 2, 3};
  const Bytes cut = ybinary::LeFillUpSize(long_one, 2);
  EXPECT_EQ(cut, (Bytes{1, 2}));
  // Equal data pointers show that cutting makes no copy.
  EXPECT_EQ(cut.data(), long_one.data());
  EXPECT_EQ(ybinary::BeFillUpSize(long_one, 2), (Bytes{1, 2}));
  EXPECT_EQ(ybinary::LeFillUpSize(Bytes(), 2), (Bytes{0, 0}));
}

TEST(Decode, ReadsBackWhatIsPacked) {
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{-300}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(ybinary::LeDecodeToInt64(ybinary::LeEncodeInt64(v)), v);
    EXPECT_EQ(ybinary::DecodeToInt64(ybinary::LeEncodeInt64(v)), v);
  }
  EXPECT_EQ(ybinary::LeDecodeToUint64(ybinary::LeEncodeUint64(UINT64_MAX)), UINT64_MAX);
  EXPECT_EQ(ybinary::DecodeToUint64(Bytes{1, 1}), 257u);
  // Only the first eight of the nine bytes count; the trailing 9 is dropped.
  EXPECT_EQ(ybinary::BeDecodeToUint64(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}), 0x0102030405060708u);
  // A short packing is widened with zeros, not sign-extended.
  EXPECT_EQ(ybinary::LeDecodeToInt64(ybinary::LeEncodeInt(-1)), 255);
  EXPECT_EQ(ybinary::LeDecodeToFloat32(ybinary::LeEncodeFloat32(-2.5f)), -2.5f);
  // The double 1.0 is six zero bytes, then F0 3F. The float decoder takes the first four bytes,
  // all zero, and so returns 0 rather than a converted 1.0.
  EXPECT_EQ(ybinary::DecodeToFloat32(ybinary::LeEncodeFloat64(1.0)), 0.0f);
  EXPECT_EQ(ybinary::LeDecodeToFloat64(ybinary::LeEncodeFloat64(0.1)), 0.1);
  EXPECT_EQ(ybinary::DecodeToFloat64(Bytes()), 0.0);
  // NaN compares unequal even to itself, so EXPECT_EQ could not be used.
  EXPECT_TRUE(std::isnan(ybinary::LeDecodeToFloat64(ybinary::LeEncodeFloat64(NAN))));
}

// Runs in a child process with the internal log on.
TEST(LeEncode, UnpackableValueChild) {
  // The name must equal this test's own full name and the one passed to RunThisTestInChild; in an
  // ordinary run the test skips itself.
  if (!testutil::InChild("LeEncode.UnpackableValueChild")) GTEST_SKIP() << "runs as a child of UnpackableValueIsLogged";
  EXPECT_EQ(ybinary::LeEncode(Count(42)), (Bytes{'4', '2'}));
}

TEST(LeEncode, UnpackableValueIsLogged) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("LeEncode.UnpackableValueChild", {"YX_DEBUG=1"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The digits after encode.cc are left open, so moving code there does not break the match, but
  // rewording PackFixed's error or logging it from another source does.
  EXPECT_TRUE(RE2::PartialMatch(
      run.output,
      R"(\[INTE\] encode\.cc:\d+ binary\.Write: some values are not fixed-sized in type bin\.Count\n)"
      R"(Caller Stack:\n1\.  \S[^\n]*\n    \S*/encoding/ybinary/encode\.cc:\d+\n)"))
      << run.output;
}

}  // namespace
