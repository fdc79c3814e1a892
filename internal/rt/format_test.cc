/*
 * Checks the formatter's output, byte for byte, against literal texts in Go's form. The records at
 * the top supply fields and hooks; most tests then hand a table of Case rows to ExpectAll, which
 * formats each row through SprintfList with its operands held as Any. The variadic Sprintf, Sprint
 * and Sprintln are called directly where the reading of plain C++ arguments matters. Addresses
 * differ between runs, so expectations with pointers are built with Hex while the test runs.
 * FormatFloat has its own table and is also compared with std::to_chars over many values.
 */
#include "internal/rt/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/rt/rt.h"

namespace fmttest {

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
};

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
};

// Brings together an embedded record, a slice, an interface, bytes and a pointer, so that one zero
// value shows the nil form of each: {{0} [] <nil> [] <nil>}.
struct Profile {
  YX_RECORD(Profile, "example.com/app/model");
  YX_EMBED(Base, "", ::fmttest::Base);
  YX_FIELD(Tags, "", rt::Slice<std::string>);
  YX_FIELD(Extra, "", rt::Any);
  YX_FIELD(Raw, "", rt::Bytes);
  YX_FIELD(Owner, "", rt::Ptr<User>);
};

// A named float with a value-receiver String hook.
struct Celsius : rt::Named<double> {
  YX_NAMED_TYPE("Celsius", "example.com/app/unit");
  // Hands over the plain double v and not the Celsius itself, so 21.5 becomes 21.5°C whatever verb
  // the outer call used.
  std::string String() const { return rt::Sprintf("%.1f°C", v); }
};

struct Reading {
  YX_RECORD(Reading, "example.com/app/unit");
  YX_FIELD(Shown, "", Celsius);
  YX_FIELD(hidden, "", Celsius);  // unexported: printed, but without its hook
};

// String needs a mutable receiver: a hook of *Counter only.
struct Counter {
  YX_RECORD(Counter, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  std::string String() { return "counter " + std::to_string(N); }
};

// Error wins over String.
struct Failure {
  YX_RECORD(Failure, "example.com/app/model");
  YX_FIELD(Code, "", rt::Int);
  std::string Error() const { return "failure " + std::to_string(Code); }
  std::string String() const { return "not this"; }
};

// Format wins over everything and sees the verb's flags.
struct Money {
  YX_RECORD(Money, "example.com/app/model");
  YX_FIELD(Cents, "", rt::Int);
  void Format(rt::FmtState& s, char32_t verb) const {
    std::string flags;
    // The probe order fixes the order of the flags in the brackets. The printer moves the '+' and
    // '#' of a v verb into plus_v and sharp_v, yet Flag must still report them: %#v of Money{5}
    // starts with v[#].
    for (char c : std::string("-+# 0")) {
      if (s.Flag(c)) flags += c;
    }
    // -1 stands for a width or precision that the verb did not give, so %-x of Money{6} prints
    // x[-] w=-1 p=-1 6. The verb is cast to a Rune for %c to write it as a character.
    s.Write(rt::Sprintf("%c[%s] w=%d p=%d %d", rt::Rune(static_cast<std::int32_t>(verb)), flags,
                        s.Width().value_or(-1), s.Precision().value_or(-1), Cents));
  }
  // Would show up under %#v if Format did not come first there too.
  std::string GoString() const { return "not this"; }
};

// Has both text hooks: %#v must take GoString, giving model.NewToken(1), while %v takes String.
struct Token {
  YX_RECORD(Token, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  std::string GoString() const { return "model.NewToken(" + std::to_string(Id) + ")"; }
  std::string String() const { return "token"; }
};

// Std picks what the hook throws: a standard C++ exception, or an rt error raised with rt::Throw.
// The printer has to catch both and report the message.
struct Broken {
  YX_RECORD(Broken, "example.com/app/model");
  YX_FIELD(Std, "", bool);
  std::string String() const {
    if (Std) throw std::runtime_error("bad state");
    rt::Throw(rt::NewError("boom"));
  }
};

// An error class of its own Go type.
struct Timeout : rt::ErrorBase {
  std::string Error() const override { return "timeout"; }
  // The name given here is what %T prints for the error, not the C++ class name.
  const rt::Type* GoType() const override { return rt::ErrorTypeOf<Timeout>("*net.Timeout"); }
};

// One row of a table. Operands are converted to Any when the row is built, so a row tests what an
// Any holds and not how a variadic call reads its arguments.
struct Case {
  std::string format;
  std::vector<rt::Any> args;
  std::string want;
};

// EXPECT_EQ does not stop the test, so the rows after a failing one still run. The format is added
// to the message because a failure is reported at this shared line and not at the row.
void ExpectAll(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(rt::SprintfList(c.format, c.args), c.want) << "format " << c.format;
  }
}

// Builds the text that %p gives for a pointer. The digits go in after the 0x already in the
// buffer; std::to_chars writes no terminator, so the string is cut at r.ptr.
std::string Hex(const void* p) {
  char text[32] = "0x";
  auto r = std::to_chars(text + 2, text + sizeof(text), reinterpret_cast<std::uintptr_t>(p), 16);
  return std::string(text, r.ptr);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// %v of a float takes the shortest digits and turns to an exponent below 1e-4 or from 1e6 on:
// 123456 and 0.0001 stay plain, while 1e6 gives 1e+06 and 1e-5 gives 1e-05. Nil and empty slices
// look alike under %v; only %#v tells them apart, as []int(nil) and []int{}.
TEST(Sprintf, DefaultForms) {
  ExpectAll({
      {"%v %v", {true, false}, "true false"},
      {"%v %v %v", {42, std::int64_t{-7}, 255u}, "42 -7 255"},
      {"%v", {static_cast<unsigned char>(200)}, "200"},
      {"%v", {rt::Int32(-3)}, "-3"},
      {"%v %v %v %v", {1e6, 123456.0, 1.5, 1e-5}, "1e+06 123456 1.5 1e-05"},
      {"%v %v %v", {1234567.0, 0.0001, -0.0}, "1.234567e+06 0.0001 -0"},
      {"%v %v", {0.1f, 16777216.0f}, "0.1 1.6777216e+07"},
      {"%v", {std::complex<double>(1, 2)}, "(1+2i)"},
      {"%v", {std::complex<float>(-1.5f, -0.5f)}, "(-1.5-0.5i)"},
      {"%v|%s", {"hi", ""}, "hi|"},
      {"%v %v", {rt::Slice<rt::Int>{1, 2}, std::array<rt::Int, 2>{3, 4}}, "[1 2] [3 4]"},
      {"%v %v", {rt::Slice<rt::Int>(), rt::Slice<rt::Int>::Make(0)}, "[] []"},
      {"%#v %#v", {rt::Slice<rt::Int>(), rt::Slice<rt::Int>::Make(0)}, "[]int(nil) []int{}"},
      {"%#v", {rt::Slice<std::string>{"a", "b"}}, R"([]string{"a", "b"})"},
      {"%#v", {std::array<double, 2>{1, 2.5}}, "[2]float64{1, 2.5}"},
      {"%v", {rt::AnyList{1, "x", nullptr, rt::AnyList{true}}}, "[1 x <nil> [true]]"},
      {"%v %v", {rt::Map<std::string, rt::Int>{{"b", 2}, {"a", 1}}, rt::Map<std::string, rt::Int>()}, "map[a:1 b:2] map[]"},
      {"%#v", {rt::Map<std::string, rt::Int>{{"b", 2}, {"a", 1}}}, R"(map[string]int{"a":1, "b":2})"},
      {"%#v", {rt::Map<std::string, rt::Int>()}, "map[string]int(nil)"},
      {"%#v", {rt::AnyMap{{"k", rt::Any()}}}, R"(map[string]interface {}{"k":interface {}(nil)})"},
      {"%v", {rt::AnyMap{{"b", rt::AnyList{1, "x"}}, {"a", rt::AnyMap{{"k", 1.5}}}}}, "map[a:map[k:1.5] b:[1 x]]"},
      {"%v|%T|%6v|", {rt::Any(), rt::Any(), rt::Any()}, "<nil>|<nil>| <nil>|"},
  });
}

// %s, %q, %x and %X take the bytes as one text, while %v, %d and %c go element by element. With
// %-4x the hex digits already fill the width, so nothing is padded.
TEST(Sprintf, Bytes) {
  const rt::Bytes hi = rt::BytesOf("hi");
  ExpectAll({
      {"%s|%q|%x|%X|% x", {hi, hi, hi, hi, hi}, R"(hi|"hi"|6869|6869|68 69)"},
      {"%v %d", {hi, hi}, "[104 105] [104 105]"},
      {"%#v %#v", {hi, rt::Bytes()}, "[]byte{0x68, 0x69} []byte(nil)"},
      {"%s", {std::array<unsigned char, 2>{'o', 'k'}}, "ok"},
      {"%c", {rt::BytesOf("ab")}, "[a b]"},
      {"%5s|%-4x|", {hi, hi}, "   hi|6869|"},
  });
}

// %+v and %#v name an embedded record by its type, as in Base:{Id:7}. Bytes in a field print as
// []uint8{0x1} under %#v, although the same type as a direct operand prints as []byte{...}.
TEST(Sprintf, Records) {
  // Extra and Owner stay unset so that their nil forms appear: <nil> under %v, and typed forms
  // such as (*model.User)(nil) under %#v.
  Profile p{};
  p.Base.Id = 7;
  p.Tags = {"a"};
  p.Raw = rt::Bytes{1};
  ExpectAll({
      {"%v", {User{1, "x"}}, "{1 x}"},
      {"%+v", {User{1, "x"}}, "{Id:1 Name:x}"},
      {"%#v", {User{1, "x"}}, R"(model.User{Id:1, Name:"x"})"},
      {"%v", {p}, "{{7} [a] <nil> [1] <nil>}"},
      {"%+v", {p}, "{Base:{Id:7} Tags:[a] Extra:<nil> Raw:[1] Owner:<nil>}"},
      {"%#v", {p},
       R"(model.Profile{Base:model.Base{Id:7}, Tags:[]string{"a"}, Extra:interface {}(nil), Raw:[]uint8{0x1}, )"
       R"(Owner:(*model.User)(nil)})"},
      {"%s", {User{1, "x"}}, "{%!s(int=1) x}"},
      {"%v", {rt::Slice<User>{{1, "a"}, {2, "b"}}}, "[{1 a} {2 b}]"},
  });
}

// Only a pointer that is itself the operand is followed, and only to a record, slice or map: user
// gives &{1 x}. A pointer to a number or to another pointer, and a pointer inside a slice or a
// field, print as addresses. %#p drops the 0x.
TEST(Sprintf, Pointers) {
  auto user = rt::New<User>(User{1, "x"});
  auto num = rt::New<rt::Int>(5);
  auto ptr_to_ptr = rt::New<rt::Ptr<User>>(user);
  Profile p{};
  p.Owner = user;
  ExpectAll({
      {"%v %+v", {user, user}, "&{1 x} &{Id:1 Name:x}"},
      {"%#v", {user}, R"(&model.User{Id:1, Name:"x"})"},
      {"%v", {rt::New<rt::Slice<rt::Int>>(rt::Slice<rt::Int>{1, 2})}, "&[1 2]"},
      {"%v", {rt::New<rt::Map<std::string, rt::Int>>(rt::Map<std::string, rt::Int>{{"a", 1}})}, "&map[a:1]"},
      {"%v", {num}, Hex(num.get())},
      {"%v", {ptr_to_ptr}, Hex(ptr_to_ptr.get())},
      {"%v", {rt::Slice<rt::Ptr<User>>{user}}, "[" + Hex(user.get()) + "]"},
      {"%v", {p}, "{{0} [] <nil> [] " + Hex(user.get()) + "}"},
      {"%#v", {rt::Slice<rt::Ptr<User>>{user}}, "[]*model.User{(*model.User)(" + Hex(user.get()) + ")}"},
      {"%p %#p", {user, user}, Hex(user.get()) + " " + Hex(user.get()).substr(2)},
      {"%v|%d|%p|%#v", {rt::Ptr<rt::Int>(), rt::Ptr<rt::Int>(), rt::Ptr<rt::Int>(), rt::Ptr<rt::Int>()}, "<nil>|0|0x0|(*int)(nil)"},
      {"%p", {1}, "%!p(int=1)"},
  });
}

// Keys print in a fixed order whatever the map's own: NaN before the numbers, false before true,
// and strings by bytes, so B, a, b, é. Keys held as Any put nil first and then group by type,
// which is why the int64 key 1 comes after the int key 2. Records compare field by field: {1 b},
// {1 z}, {2 a}.
TEST(Sprintf, MapKeysSorted) {
  auto a = rt::New<rt::Int>(1), b = rt::New<rt::Int>(2);
  // Pointer keys sort by address, and which of two allocations lies lower is not known beforehand,
  // so the expected text is picked at run time.
  const bool a_first = reinterpret_cast<std::uintptr_t>(a.get()) < reinterpret_cast<std::uintptr_t>(b.get());
  const std::string pointers = a_first ? "map[" + Hex(a.get()) + ":a " + Hex(b.get()) + ":b]"
                                       : "map[" + Hex(b.get()) + ":b " + Hex(a.get()) + ":a]";
  ExpectAll({
      {"%v", {rt::Map<rt::Int, std::string>{{3, "c"}, {-1, "a"}, {2, "b"}}}, "map[-1:a 2:b 3:c]"},
      {"%v", {rt::Map<unsigned long, rt::Int>{{10, 1}, {9, 2}}}, "map[9:2 10:1]"},
      {"%v", {rt::Map<std::string, rt::Int>{{"b", 2}, {"a", 1}, {"B", 3}, {"é", 4}}}, "map[B:3 a:1 b:2 é:4]"},
      {"%v", {rt::Map<bool, rt::Int>{{true, 1}, {false, 0}}}, "map[false:0 true:1]"},
      {"%v", {rt::Map<double, rt::Int>{{kNaN, 0}, {2.5, 1}, {-1, 2}}}, "map[NaN:0 -1:2 2.5:1]"},
      {"%v", {rt::Map<rt::Any, rt::Int>{{2, 2}, {"a", 3}, {1, 1}, {rt::Any(), 0}, {std::int64_t{1}, 4}}}, "map[<nil>:0 1:1 2:2 1:4 a:3]"},
      {"%v", {rt::Map<rt::Any, rt::Int>{{User{2, "a"}, 2}, {User{1, "z"}, 1}, {User{1, "b"}, 3}}}, "map[{1 b}:3 {1 z}:1 {2 a}:2]"},
      {"%v", {rt::Map<rt::Any, std::string>{{a, "a"}, {b, "b"}}}, pointers},
  });
}

// Zero padding counts the sign but not a base prefix: %05d of -42 gives -0042, five characters,
// while %#08x of 255 gives 0x and eight digits. '-' turns zero padding off. Precision is a minimum
// digit count, and a zero under precision 0 prints no digits at all, so %3.0d leaves three blanks.
TEST(Sprintf, IntegerFlags) {
  ExpectAll({
      {"%5d|%-5d|%05d|%+d|% d", {42, 42, -42, 5, 5}, "   42|42   |-0042|+5| 5"},
      {"%.3d|%6.3d|%.0d|%3.0d|", {7, 7, 0, 0}, "007|   007||   |"},
      {"%-05d|", {3}, "3    |"},
      {"%x %X %#x %#X %x", {255, 255, 255, 255, -255}, "ff FF 0xff 0XFF -ff"},
      {"%o %#o %O %b %#b", {8, 8, 8, 5, 5}, "10 010 0o10 101 0b101"},
      {"%#08x|%+.2x", {255, 10}, "0x000000ff|+0a"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"%x", {std::numeric_limits<std::uint64_t>::max()}, "ffffffffffffffff"},
      {"%#v %#v", {42, static_cast<unsigned char>(10)}, "42 0xa"},
      {"%c%c|%c|%3c|", {72, 0x4E16, -1, 65}, "H世|\xEF\xBF\xBD|  A|"},
      {"%q %q %+q %q", {65, 0x4E16, 0x4E16, 10}, R"('A' '世' '\u4e16' '\n')"},
      {"%U %U %#U %.6U", {65, 0x1F600, 0x4E16, 65}, "U+0041 U+1F600 U+4E16 '世' U+000041"},
      {"%t %v", {true, false}, "true false"},
  });
}

// A negative width from an operand means left alignment: -3 with operand 1 gives the digit and two
// blanks. A negative precision is refused instead. A width that is no integer or is too large,
// such as 10000000, gives BADWIDTH but still uses up its operand, so the next one is printed
// without a width.
TEST(Sprintf, StarWidthAndPrecision) {
  ExpectAll({
      {"%*d|%-*d|%*d|", {5, 42, 3, 1, -3, 1}, "   42|1  |1  |"},
      {"%.*f|%*.*f|", {2, 3.14159, 6, 1, 2.25}, "3.14|   2.2|"},
      {"%*d", {rt::Uint32(4), 1}, "   1"},
      {"%*d", {"x", 1}, "%!(BADWIDTH)1"},
      {"%*d", {10000000, 1}, "%!(BADWIDTH)1"},
      {"%.*d", {"x", 1}, "%!(BADPREC)1"},
      {"%.*d", {-1, 1}, "%!(BADPREC)1"},
  });
}

// An index also moves the sequence: after %[2]d a plain %d takes operand 3. Width, precision and
// value can each carry an index; %[3]*.[2]*[1]f over 12.0, 2, 6 reads width 6, precision 2 and
// value 12.0, giving one blank and 12.00.
TEST(Sprintf, ArgumentIndexes) {
  ExpectAll({
      {"%[1]d", {1}, "1"},
      {"%[2]d", {2, 1}, "1"},
      {"%[2]d %[1]d", {1, 2}, "2 1"},
      {"%[2]d %d", {1, 2, 3}, "2 3"},
      {"%d %d %d %#[1]o %#o %#o", {11, 12, 13}, "11 12 13 013 014 015"},
      {"%[1]d", {1, 2}, "1"},  // no EXTRA once an index is used
      {"%[1]*d", {5, 42}, "   42"},
      {"%[2]*[1]d", {2, 5}, "    2"},
      {"%[2]*[1]d|", {1, -4}, "1   |"},
      {"%[3]*.[2]*[1]f", {12.0, 2, 6}, " 12.00"},
      {"%[1]*.[2]*[3]f", {6, 2, 12.0}, " 12.00"},
      {"%[1]*[3]f", {10, 99, 12.0}, " 12.000000"},
      {"%.[1]*[3]f", {6, 99, 12.0}, "12.000000"},
      {"%[1]*.[3]f", {6, 3, 12.0}, "    12"},
  });
}

// An index must stand directly before the verb or a star, so %[1]2d is bad although operand 1
// exists. A lone ] is no index but an unknown verb: it takes operand 2, the d after it is plain
// text, and operand 1 is left as EXTRA. In %[2]*d the index moves the sequence to "x", which is no
// width, and no third operand is left for the d.
TEST(Sprintf, BadArgumentIndexes) {
  ExpectAll({
      {"%[d", {2, 1}, "%!d(BADINDEX)"},
      {"%]d", {2, 1}, "%!](int=2)d%!(EXTRA int=1)"},
      {"%[]d", {2, 1}, "%!d(BADINDEX)"},
      {"%[-3]d", {2, 1}, "%!d(BADINDEX)"},
      {"%[0]d", {1}, "%!d(BADINDEX)"},
      {"%[99]d", {2, 1}, "%!d(BADINDEX)"},
      {"%[99999999999]d", {1}, "%!d(BADINDEX)"},
      {"%[3]*d", {1, 2}, "%!d(BADINDEX)"},
      {"%[1].2d", {5, 6}, "%!d(BADINDEX)"},
      {"%[1]2d", {2, 1}, "%!d(BADINDEX)"},
      {"%3.[2]d", {7}, "%!d(BADINDEX)"},
      {"%.[2]d", {7}, "%!d(BADINDEX)"},
      {"%.[]", {}, "%!](BADINDEX)"},
      {"%[5]d %[2]d %d", {1, 2, 3}, "%!d(BADINDEX) 2 3"},
      {"%d %[3]d %d", {1, 2}, "1 %!d(BADINDEX) 2"},  // a bad index leaves the sequence alone
      {"%d %d %d %#[1]o %#o %#o %#o", {11, 12, 13}, "11 12 13 013 014 015 %!o(MISSING)"},
      {"%[2]*d", {1, "x"}, "%!(BADWIDTH)%!d(MISSING)"},
      {"%.[2]*d", {1, "x"}, "%!(BADPREC)%!d(MISSING)"},
      {"%[3]", {2, 1}, "%!(NOVERB)"},
      {"%[1]", {1}, "%!(NOVERB)"},
      {"%.[1]", {1}, "%!(NOVERB)"},
  });
}

// For %s and %q, width and precision count runes: héllo has six bytes but five runes, so %6s adds
// one blank and %.2s keeps hé. For %x, precision counts source bytes, so %.1x of hi is 68.
// Truncation comes before quoting, which leaves "h" whole under %.1q.
TEST(Sprintf, Strings) {
  ExpectAll({
      {"%5s|%-5s|%.2s|%6s|%.1q", {"ab", "ab", "héllo", "héllo", "héllo"}, R"(   ab|ab   |hé| héllo|"h")"},
      {"%x|% x|%#x|% #x|%X|%.1x", {"hi", "hi", "hi", "hi", "hi", "hi"}, "6869|68 69|0x6869|0x68 0x69|6869|68"},
      {"%4x|%-4x|", {"", "a"}, "    |61  |"},
      {"%#v %#v", {"a\"b", std::string("\n")}, R"("a\"b" "\n")"},
  });
}

// %#q uses back quotes only where CanBackquote agrees: a tab passes, while a newline or a
// byte-order mark falls back to double quotes. The row with \0 passes a length, since a C string
// would end there. Width counts the quotes, so %8q of ab gets four blanks.
TEST(Sprintf, QuoteEscapes) {
  ExpectAll({
      {"%q", {"a\"b\\c"}, R"("a\"b\\c")"},
      {"%q", {"\a\b\f\n\r\t\v"}, R"("\a\b\f\n\r\t\v")"},
      {"%q", {std::string("\x01\x7f\0", 3)}, R"("\x01\x7f\x00")"},
      {"%q", {"bad \xff byte \xe4\xb8"}, R"("bad \xff byte \xe4\xb8")"},
      {"%q", {"\xed\xa0\x80"}, R"("\xed\xa0\x80")"},  // an encoded surrogate is undecodable
      {"%q", {"nbsp\u00a0zwsp\u200bpua\ue000"}, R"("nbsp\u00a0zwsp\u200bpua\ue000")"},
      {"%q", {"\U000e0001\U0010ffff"}, R"("\U000e0001\U0010ffff")"},
      {"%q", {"世界 😀 é"}, R"("世界 😀 é")"},
      {"%+q", {"世界 😀"}, R"("\u4e16\u754c \U0001f600")"},
      {"%#q|%#q|%#q", {"a\"b", "tab\there", "new\nline"}, "`a\"b`|`tab\there`|\"new\\nline\""},
      {"%#q", {"\ufeffbom"}, R"("\ufeffbom")"},
      {"%8q|%-8q|", {"ab", "ab"}, R"(    "ab"|"ab"    |)"},
  });
  EXPECT_EQ(rt::Quote("x\ty\xff"), R"("x\ty\xff")");
  struct RuneCase {
    char32_t r;
    bool printable;
  };
  // Pairs of near neighbours: ~ is printable and DEL is not; the ASCII blank is printable, but the
  // spaces U+00A0 and U+3000 are not. Surrogates, private use and unassigned code points are
  // rejected as well.
  const RuneCase runes[] = {{' ', true},     {'~', true},     {0x7F, false},  {0xA0, false}, {0xAD, false},
                            {0x4E16, true},  {0x1F600, true}, {0x3000, false}, {0x378, false}, {0xE000, false},
                            {0xD800, false}, {0x10FFFF, false}, {0x30000, true}};
  // The cast is needed because C++20 deletes the output of char32_t to a char stream; as an
  // integer the rune shows in hex.
  for (const auto& c : runes) EXPECT_EQ(rt::IsPrint(c.r), c.printable) << std::hex << static_cast<std::uint32_t>(c.r);
}

// Rounding works on the exact binary value, with ties to even: 0.5 gives 0, 2.5 gives 2, and
// 1.005, stored slightly below that, gives 1.00. NaN and infinities are padded with blanks even
// under the 0 flag, so %05f of infinity is a blank and +Inf. The '+' of %+v asks for field names
// and adds no sign, hence 1.5.
TEST(Sprintf, Floats) {
  ExpectAll({
      {"%e|%E|%f|%F", {1234.5678, 1234.5678, 1234.5678, 1.5}, "1.234568e+03|1.234568E+03|1234.567800|1.500000"},
      {"%g|%G|%.3g|%.2f", {1234.5678, 1e-7, 1234.5678, 1234.5678}, "1234.5678|1E-07|1.23e+03|1234.57"},
      {"%10.3f|%-10.2f|%+.1e|%010.3f", {1234.5678, 3.14159, 0.000123, -3.14159}, "  1234.568|3.14      |+1.2e-04|-00003.142"},
      {"%#g|%#.0f|%#.3g|%#e", {1.0, 2.0, 0.0, 1.0}, "1.00000|2.|0.00|1.000000e+00"},
      {"%.0f %.0f %.1f %.2f", {0.5, 2.5, 0.25, 1.005}, "0 2 0.2 1.00"},
      {"%f|%+f|%6f|% f|%05f|%+.1f|%+v", {kNaN, kInf, -kInf, kNaN, kInf, kNaN, 1.5}, "NaN|+Inf|  -Inf| NaN| +Inf|+NaN|1.5"},
      {"% .2f|%+.2f|% +.2f", {1.0, 1.0, 1.0}, " 1.00|+1.00|+1.00"},
      {"%.3v|%8.2g|", {3.14159, 1234.0}, "3.14| 1.2e+03|"},
      {"%v", {1e21}, "1e+21"},
      {"%.1f|%e", {std::complex<double>(1.25, -2), std::complex<double>(0, 1)}, "(1.2-2.0i)|(0.000000e+00+1.000000e+00i)"},
      {"%d", {1.5}, "%!d(float64=1.5)"},
      {"%x|%X|%.1x|%10.1x|%+x|%#.0x", {1.5, -1.5, 1.0, 1.0, 1.0, 1.0},
       "0x1.8p+00|-0X1.8P+00|0x1.0p+00| 0x1.0p+00|+0x1p+00|0x1.p+00"},
      {"%x|%x|%b|%b", {0.1f, kInf, 1.0, -1.0f}, "0x1.99999ap-04|+Inf|4503599627370496p-52|-8388608p-23"},
      {"%x", {std::complex<double>(1, 2)}, "(0x1p+00+0x1p+01i)"},
  });
}

// Format comes first, then GoString under %#v, then Error and String for verbs that take text. %d
// therefore skips Celsius's String and reports a bad verb on the number. Width applies to the
// hook's text in runes: 21.5°C has six, so %9s adds three blanks.
TEST(Sprintf, Hooks) {
  const Celsius warm{21.5};
  Reading reading;
  reading.Shown = warm;
  reading.hidden = warm;
  // Counter's String is not const, so a Counter value prints as {3} while this pointer prints
  // counter 3. A null pointer gives <nil> without the hook running.
  auto counter = rt::New<Counter>(Counter{3});
  ExpectAll({
      {"%v|%s|%q|%9s|%d", {warm, warm, warm, warm, warm}, R"(21.5°C|21.5°C|"21.5°C"|   21.5°C|%!d(unit.Celsius=21.5))"},
      {"%v|%+v", {reading, reading}, "{21.5°C 21.5}|{Shown:21.5°C hidden:21.5}"},
      {"%v", {rt::Map<std::string, Celsius>{{"a", warm}}}, "map[a:21.5°C]"},
      {"%v|%v|%v", {Counter{3}, counter, rt::Ptr<Counter>()}, "{3}|counter 3|<nil>"},
      {"%v", {rt::Slice<rt::Ptr<Counter>>{counter, nullptr}}, "[counter 3 <nil>]"},
      {"%v|%s|%q|%+v|%d", {Failure{7}, Failure{7}, Failure{7}, Failure{7}, Failure{7}},
       R"(failure 7|failure 7|"failure 7"|failure 7|{7})"},
      {"%v|%#v|%v", {Token{1}, Token{1}, rt::Slice<Token>{{2}}}, "token|model.NewToken(1)|[token]"},
      {"%#v", {rt::Slice<Token>{{2}}}, "[]model.Token{model.NewToken(2)}"},
      {"%+8.2v|%#v|%-x|%05d", {Money{1234}, Money{5}, Money{6}, Money{7}},
       "v[+] w=8 p=2 1234|v[#] w=-1 p=-1 5|x[-] w=-1 p=-1 6|d[0] w=5 p=-1 7"},
      {"%v", {rt::Slice<Money>{{1}}}, "[v[] w=-1 p=-1 1]"},
  });
}

// An error value shows its concrete type under %T, and %x turns its message into hex. A null error
// inside a slice still prints, as <nil> or, in Go syntax, as error(nil).
TEST(Sprintf, ErrorValues) {
  const rt::error boom = rt::NewError("boom");
  ExpectAll({
      {"%v|%s|%q|%T|%x", {boom, boom, boom, boom, boom}, R"(boom|boom|"boom"|*errors.errorString|626f6f6d)"},
      {"%v", {rt::Slice<rt::error>{boom, nullptr}}, "[boom <nil>]"},
      {"%#v", {rt::Slice<rt::error>{nullptr}}, "[]error{error(nil)}"},
  });
}

// Verbs that take no text print the error's record, whose one field is
// unexported: Go syntax names it, the others find a text where they want
// another kind.
TEST(Sprintf, ErrorValuesUnderOtherVerbs) {
  // Width still applies to the text inside the error form: %6d pads boom to six, giving string=
  // and two blanks before it.
  const rt::error boom = rt::NewError("boom");
  ExpectAll({
      {"%+v|%X|%#x", {boom, boom, boom}, "boom|626F6F6D|0x626f6f6d"},
      {"%#v", {boom}, R"(&errors.errorString{s:"boom"})"},
      {"%d|%e|%g|%f", {boom, boom, boom, boom},
       "&{%!d(string=boom)}|&{%!e(string=boom)}|&{%!g(string=boom)}|&{%!f(string=boom)}"},
      {"%t|%c|%o|%U", {boom, boom, boom, boom},
       "&{%!t(string=boom)}|&{%!c(string=boom)}|&{%!o(string=boom)}|&{%!U(string=boom)}"},
      {"%6d|%+d", {boom, boom}, "&{%!d(string=  boom)}|&{%!d(string=boom)}"},
      {"%#v", {rt::Any(boom)}, R"(&errors.errorString{s:"boom"})"},
  });
}

// The exception does not leave the call: its message becomes part of the result, and the text
// around it is still written. The verb's width is not applied to the report, as %9v shows.
TEST(Sprintf, HookExceptions) {
  ExpectAll({
      {"%v", {Broken{false}}, "%!v(PANIC=String method: boom)"},
      {"%s", {Broken{true}}, "%!s(PANIC=String method: bad state)"},
      {"%v", {rt::Slice<Broken>{{false}}}, "[%!v(PANIC=String method: boom)]"},
      {"%9v|", {Broken{false}}, "%!v(PANIC=String method: boom)|"},
  });
}

// Operands left over are listed with their types, except nil, which has none. A nil operand under
// %d is a bad verb, but a nil inside a list prints plain <nil>. A width too large to accept, as in
// %123456789d, ends in NOVERB; the d is not printed and the operand counts as extra.
TEST(Sprintf, ErrorForms) {
  ExpectAll({
      {"%d", {"hi"}, "%!d(string=hi)"},
      {"%t|%s|%z", {1, true, 1}, "%!t(int=1)|%!s(bool=true)|%!z(int=1)"},
      {"%é", {1}, "%!é(int=1)"},
      {"%d", {}, "%!d(MISSING)"},
      {"%d %s", {1}, "1 %!s(MISSING)"},
      {"%d", {1, "x"}, "1%!(EXTRA string=x)"},
      {"x", {1, "x", rt::Any()}, "x%!(EXTRA int=1, string=x, <nil>)"},
      {"%", {}, "%!(NOVERB)"},
      {"abc%-", {}, "abc%!(NOVERB)"},
      {"%123456789d", {1}, "%!(NOVERB)%!(EXTRA int=1)"},
      {"%d|%x", {rt::Any(), rt::Any()}, "%!d(<nil>)|%!x(<nil>)"},
      {"%d", {rt::Slice<std::string>{"a"}}, "[%!d(string=a)]"},
      {"%d", {rt::AnyList{rt::Any()}}, "[<nil>]"},
      {"100%%", {}, "100%"},
      {"%!", {1}, "%!!(int=1)"},
  });
}

// The variadic entry points read each argument as the Go value an Any
// would hold.
TEST(Sprintf, ArgumentsAsGoValues) {
  const char* c_text = "c";
  // Larger than its text, so the bytes after the first terminator must not be printed: the result
  // is buf and not eight characters.
  char buffer[8] = "buf";
  char* mutable_text = buffer;
  const std::string_view view = "view";
  const std::string text = "str";
  const unsigned u = 7;
  // An Any given as an argument is looked through: %T prints the held int32 and not an interface
  // type.
  const rt::Any held = rt::Int32(5);
  // Passed as a pointer to the derived class, without conversion to rt::error first; %T must still
  // give the name from GoType.
  const auto timeout = std::make_shared<Timeout>();
  EXPECT_EQ(rt::Sprintf("%T %T %T %T %T %T %T", 1, u, c_text, buffer, mutable_text, view, text),
            "int uint string string string string string");
  EXPECT_EQ(rt::Sprintf("%v %v %v %v %v %v %v", -1, u, c_text, buffer, mutable_text, view, text), "-1 7 c buf buf view str");
  EXPECT_EQ(rt::Sprintf("%d|%5.1s|%x|%p", "no", view, "hi", "x"), "%!d(string=no)|    v|6869|%!p(string=x)");
  EXPECT_EQ(rt::Sprintf("%T=%v %v %T", held, held, nullptr, nullptr), "int32=5 <nil> <nil>");
  EXPECT_EQ(rt::Sprintf("%T %v %T", timeout, timeout, rt::error()), "*net.Timeout timeout <nil>");
  EXPECT_EQ(rt::Sprintf("%d", 1, "x", view), "1%!(EXTRA string=x, string=view)");
  EXPECT_EQ(rt::Sprint(view, 1, c_text, u), "view1c7");
}

// Results longer than the printer keeps in place, padded at both ends.
TEST(Sprintf, LongResults) {
  const std::string a300(300, 'a');
  EXPECT_EQ(rt::Sprintf("%300s|%-4d|", "x", 7), std::string(299, ' ') + "x|7   |");
  EXPECT_EQ(rt::Sprintf("%s%300q", a300, "b"), a300 + std::string(297, ' ') + "\"b\"");
  // The zeros go between the sign and the digits of this one operand: -2.50 becomes -0002.50,
  // eight characters, although 300 characters already stand before it in the buffer.
  EXPECT_EQ(rt::Sprintf("%s%+08.2f|%#g", a300, -2.5, 1.0), a300 + "-0002.50|1.00000");
}

TEST(Sprint, BlanksBetweenOperandsThatAreNotTexts) {
  // A blank goes in only where neither neighbour is a text: between 1 and 2 and between 3.5 and
  // nil, but not between 2 and "b". Sprintln below puts one between all operands.
  EXPECT_EQ(rt::Sprint("a", 1, 2, "b", "c", 3.5, nullptr), "a1 2bc3.5 <nil>");
  // An error is no text for this rule, even though it prints as one, so the blank is there.
  EXPECT_EQ(rt::Sprint(User{1, "x"}, rt::NewError("e")), "{1 x} e");
  EXPECT_EQ(rt::Sprint(), "");
  EXPECT_EQ(rt::Sprintln("a", 1, "b"), "a 1 b\n");
  EXPECT_EQ(rt::Sprintln(), "\n");
}

// Precision -1 asks for the shortest digits that read back to the same value. With 32 bits the
// number is first rounded to float: 0.1 with ten decimals gives 0.1000000015, and 1e300 becomes
// +Inf. For 'g' the form is chosen after rounding: 99.99 to three digits is 100, whose exponent 2
// is below the precision, so it stays plain. An unknown format letter comes back as %y.
TEST(FormatFloat, GoForms) {
  struct FloatCase {
    double f;
    char fmt;
    int prec;
    int bits;
    const char* want;
  };
  const FloatCase cases[] = {
      {1.5, 'g', -1, 64, "1.5"},
      {1e6, 'g', -1, 64, "1e+06"},
      {123456, 'g', -1, 64, "123456"},
      {1e-5, 'g', -1, 64, "1e-05"},
      {1e-4, 'g', -1, 64, "0.0001"},
      {0.1, 'g', -1, 32, "0.1"},
      {static_cast<float>(0.1), 'g', -1, 64, "0.10000000149011612"},
      {3.4028234663852886e38, 'g', -1, 32, "3.4028235e+38"},
      {3, 'f', -1, 64, "3"},
      {3.25, 'e', -1, 64, "3.25e+00"},
      {0, 'e', -1, 64, "0e+00"},
      {0, 'f', 2, 64, "0.00"},
      {1e21, 'f', -1, 64, "1000000000000000000000"},
      {1e23, 'f', 0, 64, "99999999999999991611392"},
      {2.5, 'f', 0, 64, "2"},
      {0.125, 'f', 2, 64, "0.12"},
      {9.99, 'f', 1, 64, "10.0"},
      {1e-7, 'f', 3, 64, "0.000"},
      {1e23, 'e', 3, 64, "1.000e+23"},
      {123.456, 'E', 0, 64, "1E+02"},
      {1e100, 'e', -1, 64, "1e+100"},
      {123456789, 'g', 4, 64, "1.235e+08"},
      {100, 'g', 10, 64, "100"},
      {99.99, 'g', 3, 64, "100"},
      {0.00001234, 'G', 3, 64, "1.23E-05"},
      {5e-324, 'g', -1, 64, "5e-324"},
      {1.7976931348623157e308, 'g', -1, 64, "1.7976931348623157e+308"},
      {-0.0, 'g', -1, 64, "-0"},
      {-2.5, 'f', 1, 64, "-2.5"},
      {kNaN, 'g', -1, 64, "NaN"},
      {kInf, 'f', 2, 64, "+Inf"},
      {-kInf, 'e', -1, 64, "-Inf"},
      {1.0, 'y', -1, 64, "%y"},
      {1.5, 'x', -1, 64, "0x1.8p+00"},
      {0, 'x', -1, 64, "0x0p+00"},
      {-0.1, 'x', -1, 64, "-0x1.999999999999ap-04"},
      {0.1, 'x', 3, 64, "0x1.99ap-04"},
      {1.5, 'X', 0, 64, "0X1P+01"},
      {5e-324, 'x', -1, 64, "0x1p-1074"},
      {1e300, 'x', 2, 64, "0x1.7ep+996"},
      {static_cast<float>(0.1), 'x', -1, 32, "0x1.99999ap-04"},
      {0.1, 'f', 10, 32, "0.1000000015"},
      {0.1, 'e', 3, 32, "1.000e-01"},
      {1.1, 'g', 9, 32, "1.10000002"},
      {1e300, 'g', -1, 32, "+Inf"},
      {-1e300, 'f', 2, 32, "-Inf"},
      {1.5, 'b', -1, 64, "6755399441055744p-52"},
      {0, 'b', 3, 64, "0p-1074"},
      {-1, 'b', -1, 32, "-8388608p-23"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::FormatFloat(c.f, c.fmt, c.prec, c.bits), c.want) << c.f << " " << c.fmt << " " << c.prec;
  }
  // Past the exact digits of a double only zeros follow.
  EXPECT_EQ(rt::FormatFloat(0.5, 'f', 2000, 64), "0.5" + std::string(1999, '0'));
  EXPECT_EQ(rt::FormatFloat(1, 'e', 1000, 64), "1." + std::string(1000, '0') + "e+00");
  // The largest double has 309 digits before the point; the minus sign makes 310.
  EXPECT_EQ(rt::FormatFloat(-1.7976931348623157e308, 'f', 0, 64).size(), 310u);
}

// The shortest digits of values that are exact short decimals are read off
// their bits; they must be those of the general conversion.
TEST(FormatFloat, ExactDecimalsAsShortestAsTheGeneralConversion) {
  // Powers of two and values around 1e15 stand next to 0.1, 1e-300 and 5e-324, whose shortest
  // digits are not their exact decimal value.
  std::vector<double> values = {0.5, 3.5, 0.25, 1.0 / 1024, 100, 1e14, 999999999999999, 1e15, 1e15 + 1,
                                std::ldexp(1, 49), std::ldexp(1, 50), std::ldexp(1, -21), std::ldexp(3, -21),
                                std::ldexp(1, -22), 123456789.125, 0.1, 1e-300, 5e-324};
  // Mantissas below 5000 fit in 13 bits, so std::ldexp is exact and the later cast to float loses
  // nothing. Negative exponents give fractions, positive ones large integers.
  for (std::uint64_t mant = 1; mant < 5000; mant += 7) {
    for (int exp = -24; exp <= 40; exp += 3) values.push_back(std::ldexp(static_cast<double>(mant), exp));
  }
  // The argument's type decides what shortest means: a float needs fewer digits than a double to
  // read back unchanged.
  const auto shortest = [](auto f) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof(text), f, std::chars_format::scientific).ptr);
  };
  for (double v : values) {
    for (double f : {v, -v}) {
      EXPECT_EQ(rt::FormatFloat(f, 'e', -1, 64), shortest(f)) << f;
      // FormatFloat gets the double and must round it itself, just as the cast does: 1e-300
      // becomes zero as a float, so both sides give 0e+00.
      EXPECT_EQ(rt::FormatFloat(f, 'e', -1, 32), shortest(static_cast<float>(f))) << f;
    }
  }
}

}  // namespace fmttest
