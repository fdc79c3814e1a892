/*
 * Computes the results of Go constant operations on exact values and enforces the type rules
 * around them. An operation copies its operands, brings them to a common type where it needs one,
 * computes without rounding, and passes a numeric result through Checked, which rounds it to its
 * type or rejects it. Representable decides whether a value fits a basic type and answers nullopt
 * when it does not; Assign, Convert and Checked turn that answer into a ConstError. Nothing here
 * changes shared state, so the order of calls matters only in that operands must already hold
 * values that fit their types.
 */
#include "internal/golang/constant_type.h"

#include <algorithm>
#include <array>
#include <utility>

#include "internal/rt/utf8.h"

namespace golang {

namespace {

struct UniverseEntry {
  std::string_view name;
  BasicKind kind;
};

// byte and rune map to the kinds of uint8 and int32 but keep their own spelling, so messages print
// the name the source used while Identical still treats each pair as one type.
constexpr std::array<UniverseEntry, 19> kUniverse = {{
    {"bool", BasicKind::Bool},         {"int", BasicKind::Int},
    {"int8", BasicKind::Int8},         {"int16", BasicKind::Int16},
    {"int32", BasicKind::Int32},       {"int64", BasicKind::Int64},
    {"uint", BasicKind::Uint},         {"uint8", BasicKind::Uint8},
    {"uint16", BasicKind::Uint16},     {"uint32", BasicKind::Uint32},
    {"uint64", BasicKind::Uint64},     {"uintptr", BasicKind::Uintptr},
    {"float32", BasicKind::Float32},   {"float64", BasicKind::Float64},
    {"complex64", BasicKind::Complex64}, {"complex128", BasicKind::Complex128},
    {"string", BasicKind::String},     {"byte", BasicKind::Uint8},
    {"rune", BasicKind::Int32},
}};

// Relies on the enum order: the untyped kinds form the tail of BasicKind, starting at UntypedBool.
// A typed kind added after that point would be taken for untyped.
bool IsUntyped(BasicKind k) { return k >= BasicKind::UntypedBool; }
bool IsInteger(BasicKind k) {
  // The typed integers are tested as one contiguous range from Int to Uintptr, so that block of
  // the enum must stay unbroken.
  return (k >= BasicKind::Int && k <= BasicKind::Uintptr) || k == BasicKind::UntypedInt || k == BasicKind::UntypedRune;
}
bool IsUnsigned(BasicKind k) { return k >= BasicKind::Uint && k <= BasicKind::Uintptr; }
bool IsFloat(BasicKind k) { return k == BasicKind::Float32 || k == BasicKind::Float64 || k == BasicKind::UntypedFloat; }
bool IsComplex(BasicKind k) {
  return k == BasicKind::Complex64 || k == BasicKind::Complex128 || k == BasicKind::UntypedComplex;
}
bool IsNumeric(BasicKind k) { return IsInteger(k) || IsFloat(k) || IsComplex(k); }
bool IsString(BasicKind k) { return k == BasicKind::String || k == BasicKind::UntypedString; }
bool IsBoolean(BasicKind k) { return k == BasicKind::Bool || k == BasicKind::UntypedBool; }

// Bits of an integer type on the 64-bit targets.
unsigned IntegerBits(BasicKind k) {
  // The default covers int, uint, uintptr and the 64-bit kinds. It would also answer 64 for an
  // untyped kind, so callers sort those out before asking.
  switch (k) {
    case BasicKind::Int8:
    case BasicKind::Uint8:
      return 8;
    case BasicKind::Int16:
    case BasicKind::Uint16:
      return 16;
    case BasicKind::Int32:
    case BasicKind::Uint32:
      return 32;
    default:
      return 64;
  }
}

// Untyped integer values may not grow beyond this many bits.
constexpr std::size_t kUntypedIntBits = 512;
// The largest constant shift count go/types takes.
constexpr unsigned long kShiftBound = 1023 - 1 + 52;

// Zero needs its own case because GMP reports a size of 1 for it. The sign is ignored: -256 has 9
// bits, just as 256 does.
std::size_t BitLen(const mpz_class& i) { return i == 0 ? 0 : mpz_sizeinbase(i.get_mpz_t(), 2); }

// A named type equals only a type of the same full name, whatever lies beneath. Unnamed types
// compare by kind and not by name, which makes byte identical to uint8.
bool Identical(const ConstType& a, const ConstType& b) {
  if (a.named || b.named) return a.named == b.named && a.name == b.name;
  return a.basic == b.basic;
}

// Being noreturn lets callers use it as the last statement of a function or leave a variable unset
// on the failing path, as BuiltinRealImag does.
[[noreturn]] void Fail(std::string text) { throw ConstError(std::move(text)); }

std::string Describe(const Operand& x) { return x.value.ExactString() + " (" + x.type.name + ")"; }

// The operand after each operation: a typed value must be representable
// in its type (and is rounded to it), an untyped integer may not overflow.
Operand Checked(Operand x) {
  // For uint8, 200 + 100 arrives here as 300 and fails, since constants never wrap around. A
  // float32 result arrives exact and is rounded once per operation, so later steps start from the
  // rounded value.
  if (!IsUntyped(x.type.basic)) {
    std::optional<ConstValue> r = Representable(x.value, x.type.basic);
    if (!r) Fail("constant " + x.value.ExactString() + " overflows " + x.type.name);
    x.value = std::move(*r);
  } else if (x.value.kind == ConstKind::Int && BitLen(x.value.integer) > kUntypedIntBits) {
    // Only integer values are capped: 1 << 511 has 512 bits and passes, 1 << 512 has 513 and
    // fails. Untyped rationals may grow freely.
    Fail("constant overflow");
  }
  return x;
}

// The larger of two untyped numeric kinds (int < rune < float < complex).
BasicKind MaxUntyped(BasicKind a, BasicKind b) { return a > b ? a : b; }

// Brings x and y to one type as a binary operator does.
void MatchTypes(Operand& x, Operand& y) {
  // Both flags are read before either operand changes, because Assign replaces the type of the
  // untyped side.
  const bool xu = IsUntyped(x.type.basic);
  const bool yu = IsUntyped(y.type.basic);
  if (xu && yu) {
    BasicKind a = x.type.basic;
    BasicKind b = y.type.basic;
    if (IsNumeric(a) && IsNumeric(b)) {
      ConstType t = UntypedType(MaxUntyped(a, b));
      x.type = t;
      y.type = t;
      return;
    }
    // Two untyped operands that are not both numeric must be of the same kind, such as two
    // strings; an untyped string with an untyped int fails here.
    if (a != b) Fail("mismatched types " + x.type.name + " and " + y.type.name);
    return;
  }
  if (xu) {
    // The untyped side must fit the typed one: with a uint8 on the other side 255 is accepted,
    // while 256 or 1.5 makes Assign throw.
    x = Assign(x, y.type);
    return;
  }
  if (yu) {
    y = Assign(y, x.type);
    return;
  }
  if (!Identical(x.type, y.type)) Fail("mismatched types " + x.type.name + " and " + y.type.name);
}

// The rank of a value's representation: int < float < complex.
int Rank(ConstKind k) { return k == ConstKind::Int ? 0 : k == ConstKind::Float ? 1 : 2; }

// Brings two numeric values to the same representation.
void MatchValues(ConstValue& a, ConstValue& b) {
  // Both values must be numeric. Widening goes to the higher of the two ranks, so the conversions
  // below cannot come back empty: an integer and a rational both become rationals.
  int r = std::max(Rank(a.kind), Rank(b.kind));
  auto widen = [r](ConstValue& v) {
    if (r == 1) v = *ToFloat(v);
    if (r == 2) v = *ToComplex(v);
  };
  widen(a);
  widen(b);
}

// Both values must be of the same kind, which MatchValues ensures for numbers. Strings compare
// byte by byte, as Go does. Kinds without an order give 0, so callers must reject ordering
// operators on them first.
int Compare(const ConstValue& a, const ConstValue& b) {
  switch (a.kind) {
    case ConstKind::Int:
      return cmp(a.integer, b.integer);
    case ConstKind::Float:
      return cmp(a.real, b.real);
    case ConstKind::String:
      return a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
    default:
      return 0;
  }
}

bool Equal(const ConstValue& a, const ConstValue& b) {
  switch (a.kind) {
    case ConstKind::Bool:
      return a.boolean == b.boolean;
    case ConstKind::Complex:
      return a.real == b.real && a.imag == b.imag;
    default:
      return Compare(a, b) == 0;
  }
}

// Equality is settled before the kind check because booleans and complex values have == and != but
// no order. The last return stands for >=, the one operator left.
ConstValue Comparison(std::string_view op, const ConstValue& a, const ConstValue& b) {
  if (op == "==") return ConstValue::Bool(Equal(a, b));
  if (op == "!=") return ConstValue::Bool(!Equal(a, b));
  if (a.kind == ConstKind::Bool || a.kind == ConstKind::Complex) Fail("operator " + std::string(op) + " not defined");
  int c = Compare(a, b);
  if (op == "<") return ConstValue::Bool(c < 0);
  if (op == "<=") return ConstValue::Bool(c <= 0);
  if (op == ">") return ConstValue::Bool(c > 0);
  return ConstValue::Bool(c >= 0);
}

// GMP treats negative numbers as two's complement of unlimited width in bit operations, so -1 & 6
// is 6 and no type width is needed here. The result may be out of range for the type until Checked
// sees it.
ConstValue IntegerOp(std::string_view op, const mpz_class& a, const mpz_class& b) {
  mpz_class r;
  if (op == "+") return ConstValue::Int(a + b);
  if (op == "-") return ConstValue::Int(a - b);
  if (op == "*") return ConstValue::Int(a * b);
  if (op == "&") return ConstValue::Int(a & b);
  if (op == "|") return ConstValue::Int(a | b);
  if (op == "^") return ConstValue::Int(a ^ b);
  if (op == "&^") return ConstValue::Int(a & ~b);
  // The test must come before the GMP division calls, which abort the program on a zero divisor.
  if (b == 0) Fail("division by zero");
  // Division truncates toward zero, as Go requires: -7 / 2 gives -3 and -7 % 2 gives -1. The else
  // branch is the remainder.
  if (op == "/") {
    mpz_tdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  } else {
    mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  }
  return ConstValue::Int(r);
}

ConstValue RealOp(std::string_view op, const mpq_class& a, const mpq_class& b) {
  if (op == "+") return ConstValue::Float(a + b);
  if (op == "-") return ConstValue::Float(a - b);
  if (op == "*") return ConstValue::Float(a * b);
  if (b == 0) Fail("division by zero");
  return ConstValue::Float(a / b);
}

ConstValue ComplexOp(std::string_view op, const ConstValue& x, const ConstValue& y) {
  const mpq_class &a = x.real, &b = x.imag, &c = y.real, &d = y.imag;
  if (op == "+") return ConstValue::Complex(a + c, b + d);
  if (op == "-") return ConstValue::Complex(a - c, b - d);
  if (op == "*") return ConstValue::Complex(a * c - b * d, b * c + a * d);
  // The divisor's squared magnitude is exact, so it is zero only if both its parts are. For (1+2i)
  // / (3+4i) it is 25, and the quotient is 11/25 + 2/25 i.
  mpq_class s = c * c + d * d;
  if (s == 0) Fail("division by zero");
  return ConstValue::Complex((a * c + b * d) / s, (b * c - a * d) / s);
}

// Whether op applies to operands of basic type k.
bool Defined(std::string_view op, BasicKind k) {
  if (op == "+") return IsNumeric(k) || IsString(k);
  if (op == "-" || op == "*" || op == "/") return IsNumeric(k);
  if (op == "%" || op == "&" || op == "|" || op == "^" || op == "&^") return IsInteger(k);
  if (op == "&&" || op == "||") return IsBoolean(k);
  return false;
}

// The operands are not matched to each other: the count's type has no influence on the result's
// type.
Operand Shift(std::string_view op, Operand x, const Operand& y) {
  // An untyped count may be written as 2.0, since only its value must be integral; a typed count
  // must have an integer type even if its value is whole.
  std::optional<ConstValue> count = ToInt(y.value);
  if (!count || (!IsUntyped(y.type.basic) && !IsInteger(y.type.basic))) Fail("invalid shift count " + Describe(y));
  if (count->integer < 0) Fail("negative shift count " + Describe(y));
  // This bound also makes the later get_ui exact, as that call would silently keep just the low
  // bits of a larger count.
  if (count->integer > kShiftBound) Fail("invalid shift count " + Describe(y));
  std::optional<ConstValue> xi = ToInt(x.value);
  if (!xi || !(IsInteger(x.type.basic) || IsUntyped(x.type.basic))) Fail("shifted operand " + Describe(x) + " must be integer");
  // An untyped operand such as 1.0 turns into an untyped int, so 1.0 << 3 is the integer 8. An
  // untyped rune keeps its kind.
  if (!IsInteger(x.type.basic)) x.type = UntypedType(BasicKind::UntypedInt);
  const auto s = static_cast<mp_bitcnt_t>(count->integer.get_ui());
  mpz_class r;
  // The right shift rounds down, like an arithmetic shift: -5 >> 1 is -3, where truncating
  // division would give -2.
  if (op == "<<")
    mpz_mul_2exp(r.get_mpz_t(), xi->integer.get_mpz_t(), s);
  else
    mpz_fdiv_q_2exp(r.get_mpz_t(), xi->integer.get_mpz_t(), s);
  x.value = ConstValue::Int(std::move(r));
  return Checked(std::move(x));
}

}  // namespace

std::optional<ConstType> UniverseType(std::string_view name) {
  for (const UniverseEntry& e : kUniverse)
    if (e.name == name) return ConstType{e.kind, std::string(name), false};
  return std::nullopt;
}

// Kinds that are not listed, typed ones included, come back as untyped nil, so callers should pass
// an untyped kind.
ConstType UntypedType(BasicKind k) {
  switch (k) {
    case BasicKind::UntypedBool:
      return {k, "untyped bool", false};
    case BasicKind::UntypedInt:
      return {k, "untyped int", false};
    case BasicKind::UntypedRune:
      return {k, "untyped rune", false};
    case BasicKind::UntypedFloat:
      return {k, "untyped float", false};
    case BasicKind::UntypedComplex:
      return {k, "untyped complex", false};
    case BasicKind::UntypedString:
      return {k, "untyped string", false};
    default:
      return {BasicKind::UntypedNil, "untyped nil", false};
  }
}

std::optional<ConstValue> Representable(const ConstValue& v, BasicKind t) {
  if (IsInteger(t)) {
    std::optional<ConstValue> i = ToInt(v);
    if (!i) return std::nullopt;
    // No size limit is applied to untyped integers here; Checked applies it after an operation.
    if (IsUntyped(t)) return i;
    const unsigned bits = IntegerBits(t);
    const mpz_class& n = i->integer;
    if (IsUnsigned(t)) {
      // The sign is tested separately because BitLen ignores it.
      if (n < 0 || BitLen(n) > bits) return std::nullopt;
    } else {
      // The signed range is lopsided: for int8 the limit is 128, so -128 fits and 128 does not.
      mpz_class limit(1);
      mpz_mul_2exp(limit.get_mpz_t(), limit.get_mpz_t(), bits - 1);
      if (n < -limit || n >= limit) return std::nullopt;
    }
    return i;
  }
  if (IsFloat(t)) {
    std::optional<ConstValue> f = ToFloat(v);
    if (!f || t == BasicKind::UntypedFloat) return f;
    // Losing precision is no failure for a float type: 0.1 fits float32 as its nearest value. Only
    // rounding past the largest finite value gives nullopt.
    std::optional<mpq_class> r = t == BasicKind::Float32 ? RoundToFloat32(f->real) : RoundToFloat64(f->real);
    if (!r) return std::nullopt;
    return ConstValue::Float(std::move(*r));
  }
  if (IsComplex(t)) {
    std::optional<ConstValue> c = ToComplex(v);
    if (!c || t == BasicKind::UntypedComplex) return c;
    auto round = t == BasicKind::Complex64 ? RoundToFloat32 : RoundToFloat64;
    std::optional<mpq_class> re = round(c->real);
    std::optional<mpq_class> im = round(c->imag);
    if (!re || !im) return std::nullopt;
    return ConstValue::Complex(std::move(*re), std::move(*im));
  }
  if (IsString(t) && v.kind == ConstKind::String) return v;
  if (IsBoolean(t) && v.kind == ConstKind::Bool) return v;
  return std::nullopt;
}

Operand Assign(const Operand& x, const ConstType& t) {
  if (!IsUntyped(x.type.basic)) {
    // A typed operand gets no implicit conversion, not even between types of the same kind when
    // one of them is named.
    if (!Identical(x.type, t)) Fail("cannot use " + Describe(x) + " as " + t.name + " value");
    return x;
  }
  if (IsUntyped(t.basic)) return x;
  std::optional<ConstValue> r = Representable(x.value, t.basic);
  if (!r) Fail("cannot use " + Describe(x) + " as " + t.name + " value");
  return Operand{t, std::move(*r)};
}

Operand Convert(const Operand& x, const ConstType& t) {
  // Covers the conversions that keep the value or round it to a float type. int8(300) and int(2.5)
  // do not fit and end in the failure below, while int(2.0) gives 2.
  if (std::optional<ConstValue> r = Representable(x.value, t.basic)) return Operand{t, std::move(*r)};
  if (IsInteger(x.type.basic) && IsString(t.basic) && x.value.kind == ConstKind::Int) {
    // An integer becomes the UTF-8 text of one code point, so 65 gives "A". Negative values and
    // those above the largest rune give the replacement character. The range test comes before
    // get_ui, which drops sign and high bits.
    char32_t code = rt::kRuneError;
    const mpz_class& n = x.value.integer;
    if (n >= 0 && n <= static_cast<unsigned long>(rt::kMaxRune)) code = static_cast<char32_t>(n.get_ui());
    std::string s;
    rt::AppendRune(s, code);
    return Operand{t, ConstValue::String(std::move(s))};
  }
  Fail("cannot convert " + Describe(x) + " to type " + t.name);
}

Operand UnaryOp(std::string_view op, const Operand& x) {
  const BasicKind k = x.type.basic;
  Operand r{x.type, x.value};
  if (op == "+" && IsNumeric(k)) return r;
  if (op == "-" && IsNumeric(k)) {
    // All three numeric fields are negated without asking for the kind; the unused ones are zero
    // and stay so. Checked then rejects what leaves the range, such as -x for an int8 of -128 or a
    // uint of 1.
    r.value.integer = -r.value.integer;
    r.value.real = -r.value.real;
    r.value.imag = -r.value.imag;
    return Checked(std::move(r));
  }
  if (op == "^" && IsInteger(k)) {
    // The complement of an unsigned value depends on its width: for uint8, ^1 is 255 xor 1, or
    // 254. Signed and untyped values use -n - 1, so ^5 is -6.
    if (IsUnsigned(k)) {
      mpz_class mask(1);
      mpz_mul_2exp(mask.get_mpz_t(), mask.get_mpz_t(), IntegerBits(k));
      r.value.integer = (mask - 1) ^ r.value.integer;
    } else {
      r.value.integer = -r.value.integer - 1;
    }
    return Checked(std::move(r));
  }
  if (op == "!" && IsBoolean(k)) {
    r.value.boolean = !r.value.boolean;
    return r;
  }
  Fail("operator " + std::string(op) + " not defined on " + Describe(x));
}

Operand BinaryOp(std::string_view op, const Operand& x0, const Operand& y0) {
  // Shifts leave before MatchTypes, which would refuse a uint8 shifted by an int count.
  if (op == "<<" || op == ">>") return Shift(op, x0, y0);
  Operand x = x0;
  Operand y = y0;
  MatchTypes(x, y);
  const bool comparison = op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
  if (comparison) {
    if (IsNumeric(x.type.basic)) MatchValues(x.value, y.value);
    // The result is an untyped bool whatever the operands' types were, so it can be assigned to a
    // named boolean type.
    return Operand{UntypedType(BasicKind::UntypedBool), Comparison(op, x.value, y.value)};
  }
  const BasicKind k = x.type.basic;
  if (!Defined(op, k)) Fail("operator " + std::string(op) + " not defined on " + Describe(x));
  Operand r{x.type, {}};
  if (IsBoolean(k)) {
    r.value = ConstValue::Bool(op == "&&" ? x.value.boolean && y.value.boolean : x.value.boolean || y.value.boolean);
    return r;
  }
  if (IsString(k)) {
    r.value = ConstValue::String(x.value.text + y.value.text);
    return r;
  }
  MatchValues(x.value, y.value);
  // Values held as integers can still have a non-integer type. For those, / must not truncate, so
  // they go on to rational division: 1 / 2 gives 1/2, whereas an integer type gives 0.
  if (x.value.kind == ConstKind::Int && (op != "/" || IsInteger(k))) {
    r.value = IntegerOp(op, x.value.integer, y.value.integer);
  } else {
    if (x.value.kind == ConstKind::Int) {
      x.value = *ToFloat(x.value);
      y.value = *ToFloat(y.value);
    }
    if (op == "%" || op == "&" || op == "|" || op == "^" || op == "&^") Fail("operator " + std::string(op) + " not defined on " + Describe(x));
    r.value = x.value.kind == ConstKind::Float ? RealOp(op, x.value.real, y.value.real) : ComplexOp(op, x.value, y.value);
  }
  return Checked(std::move(r));
}

Operand BuiltinLen(const Operand& x) {
  if (x.value.kind != ConstKind::String) Fail("invalid argument " + Describe(x) + " for len");
  // Counts bytes, not runes, and the result is a typed int even for an untyped string.
  return Operand{*UniverseType("int"), ConstValue::Int(mpz_class(static_cast<unsigned long>(x.value.text.size())))};
}

Operand BuiltinRealImag(bool real, const Operand& x0) {
  Operand x = x0;
  BasicKind result;
  switch (x.type.basic) {
    case BasicKind::Complex64:
      result = BasicKind::Float32;
      break;
    case BasicKind::Complex128:
      result = BasicKind::Float64;
      break;
    // Untyped real numbers are accepted as complex values with a zero imaginary part, so imag(3)
    // is an untyped float 0.
    case BasicKind::UntypedInt:
    case BasicKind::UntypedRune:
    case BasicKind::UntypedFloat:
    case BasicKind::UntypedComplex:
      result = BasicKind::UntypedFloat;
      break;
    default:
      Fail("invalid argument " + Describe(x) + " for " + (real ? "real" : "imag"));
  }
  std::optional<ConstValue> c = ToComplex(x.value);
  if (!c) Fail("invalid argument " + Describe(x));
  ConstType t = result == BasicKind::UntypedFloat ? UntypedType(result)
                                                   : *UniverseType(result == BasicKind::Float32 ? "float32" : "float64");
  // No rounding is needed: both parts of a typed complex value were already rounded to the
  // matching float type.
  return Operand{t, ConstValue::Float(real ? c->real : c->imag)};
}

Operand BuiltinComplex(const Operand& re0, const Operand& im0) {
  Operand re = re0;
  Operand im = im0;
  // Untyped arguments take the other's type; two untyped ones stay untyped.
  if (IsUntyped(re.type.basic) && !IsUntyped(im.type.basic)) re = Assign(re, im.type);
  // At most one of these two assignments runs, since after the first both operands are typed. In
  // complex(1, y) with a float32 y, the 1 becomes a float32.
  if (IsUntyped(im.type.basic) && !IsUntyped(re.type.basic)) im = Assign(im, re.type);
  if (IsUntyped(re.type.basic) && IsUntyped(im.type.basic)) {
    std::optional<ConstValue> a = ToFloat(re.value);
    std::optional<ConstValue> b = ToFloat(im.value);
    if (!a || !b) Fail("invalid arguments for complex");
    return Operand{UntypedType(BasicKind::UntypedComplex), ConstValue::Complex(a->real, b->real)};
  }
  // Integer types are refused even when both arguments agree. Two arguments of one named float
  // type pass, but the result has the predeclared complex type.
  if (!Identical(re.type, im.type) || !IsFloat(re.type.basic)) Fail("invalid arguments for complex");
  ConstType t = *UniverseType(re.type.basic == BasicKind::Float32 ? "complex64" : "complex128");
  return Operand{t, ConstValue::Complex(re.value.real, im.value.real)};
}

}  // namespace golang
