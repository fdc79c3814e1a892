/*
 * Implements the functions a template can call by name: comparison, length, indexing, slicing,
 * printing, escaping and calling a function value. FindBuiltin looks a name up in a constant table
 * whose rows point to functions that take a span of runtime values and return a value or an error.
 * They read their fixed arguments without checking how many there are, so the count must be
 * checked before a call. Most of them first unwrap interfaces or pointers, then choose by kind.
 * The shared rules on truth, nil, assignability and calling with exceptions caught stand at the
 * end.
 */
#include "internal/tmpl/builtins.h"

#include <exception>
#include <vector>

#include "internal/rt/format.h"
#include "internal/rt/panic.h"
#include "encoding/yurl/yurl.h"
#include "internal/tmpl/escape_text.h"
#include "internal/tmpl/printable.h"

namespace tmpl::detail {

namespace {

using Args = std::span<const rt::Value>;
using rt::Kind;

rt::Result<rt::Value> Fail(std::string text) { return {rt::Value(), rt::NewError(std::move(text))}; }

// The static type of v becomes the type of the template value, which is why Len converts its count
// to rt::Int first.
template <class T>
rt::Result<rt::Value> Ok(T v) {
  return {rt::Value::Of(rt::Any(std::move(v))), nullptr};
}

// An invalid value stands for an untyped nil and has no type to ask.
std::string TypeName(const rt::Value& v) { return v.IsValid() ? v.type()->name : "<nil>"; }

// The value as an operand of fmt.
rt::Any Operand(const rt::Value& v) { return v.IsValid() ? v.Interface() : rt::Any(); }

const char kZeroValueType[] = "reflect: call of reflect.Value.Type on zero Value";

// Go's basic kinds for comparisons.
enum class Basic { Invalid, Bool, Complex, Int, Float, String, Uint };

// Widths fall together, so an int8 and an int64 compare as numbers. Invalid covers both an untyped
// nil and kinds such as lists, maps and structs, so callers have to tell those apart themselves.
Basic BasicKind(const rt::Value& v) {
  const Kind k = v.kind();
  if (k == Kind::Bool) return Basic::Bool;
  if (rt::IsSignedKind(k)) return Basic::Int;
  if (rt::IsUnsignedKind(k)) return Basic::Uint;
  if (rt::IsFloatKind(k)) return Basic::Float;
  if (rt::IsComplexKind(k)) return Basic::Complex;
  if (k == Kind::String) return Basic::String;
  return Basic::Invalid;
}

// IsNil is asked only of the kinds listed; any other valid value counts as not nil.
bool IsNilValue(const rt::Value& v) {
  if (!v.IsValid()) return true;
  switch (v.kind()) {
    case Kind::Chan: case Kind::Func: case Kind::Interface: case Kind::Map: case Kind::Ptr: case Kind::Slice:
      return v.IsNil();
    default:
      return false;
  }
}

// Compares the first value with the others in turn and stops at the first match. Arguments after a
// match are not looked at: comparing 1 with 1 and "x" is true, while 1 with "x" and 1 is an error.
rt::Result<bool> Equal(const rt::Value& a0, Args others) {
  const rt::Value a = IndirectInterface(a0);
  if (others.empty()) return {false, rt::NewError("missing argument for comparison")};
  const Basic k1 = BasicKind(a);
  for (const rt::Value& other : others) {
    const rt::Value b = IndirectInterface(other);
    const Basic k2 = BasicKind(b);
    bool truth = false;
    if (k1 != k2) {
      // The sign is tested before the cast, since -1 cast to 64 unsigned bits would equal the
      // largest unsigned value.
      if (k1 == Basic::Int && k2 == Basic::Uint) truth = a.Int() >= 0 && static_cast<std::uint64_t>(a.Int()) == b.Uint();
      else if (k1 == Basic::Uint && k2 == Basic::Int) truth = b.Int() >= 0 && a.Uint() == static_cast<std::uint64_t>(b.Int());
      else if (a.IsValid() && b.IsValid()) return {false, rt::NewError("incompatible types for comparison")};
    } else {
      switch (k1) {
        case Basic::Bool: truth = a.Bool() == b.Bool(); break;
        case Basic::Complex: truth = a.Complex() == b.Complex(); break;
        case Basic::Float: truth = a.Float() == b.Float(); break;
        case Basic::Int: truth = a.Int() == b.Int(); break;
        case Basic::String: truth = a.Str() == b.Str(); break;
        case Basic::Uint: truth = a.Uint() == b.Uint(); break;
        case Basic::Invalid:
          if (a.IsValid() && b.IsValid() && a.kind() != b.kind())
            return {false, rt::NewError(rt::Sprintf("non-comparable types %s: %v, %s: %v", Operand(a), TypeName(a),
                                                    TypeName(b), Operand(b)))};
          // With a nil on either side, the two are equal only if both are nil; no type is
          // compared.
          if (IsNilValue(a) || IsNilValue(b)) {
            truth = IsNilValue(a) == IsNilValue(b);
          } else {
            if (!b.type()->equal)
              return {false, rt::NewError(rt::Sprintf("non-comparable type %s: %v", Operand(b), TypeName(b)))};
            // The types must match first, because equal reads both addresses as values of one
            // type.
            truth = a.type() == b.type() && a.type()->equal(a.addr(), b.addr());
          }
      }
    }
    if (truth) return {true, nullptr};
  }
  return {false, nullptr};
}

// Orders numbers and strings only; booleans and complex numbers reach the default case and fail.
// An int and a float are incompatible, but signed and unsigned integers can be mixed.
rt::Result<bool> Less(const rt::Value& a0, const rt::Value& b0) {
  const rt::Value a = IndirectInterface(a0);
  const rt::Value b = IndirectInterface(b0);
  const Basic k1 = BasicKind(a);
  const Basic k2 = BasicKind(b);
  if (k1 == Basic::Invalid || k2 == Basic::Invalid) return {false, rt::NewError("invalid type for comparison")};
  if (k1 != k2) {
    // A negative number is below every unsigned one, so -1 < 0 holds here without a cast. The cast
    // is reached only for values from zero up.
    if (k1 == Basic::Int && k2 == Basic::Uint) return {a.Int() < 0 || static_cast<std::uint64_t>(a.Int()) < b.Uint(), nullptr};
    if (k1 == Basic::Uint && k2 == Basic::Int) return {b.Int() >= 0 && a.Uint() < static_cast<std::uint64_t>(b.Int()), nullptr};
    return {false, rt::NewError("incompatible types for comparison")};
  }
  switch (k1) {
    case Basic::Float: return {a.Float() < b.Float(), nullptr};
    case Basic::Int: return {a.Int() < b.Int(), nullptr};
    case Basic::String: return {a.Str() < b.Str(), nullptr};
    case Basic::Uint: return {a.Uint() < b.Uint(), nullptr};
    default: return {false, rt::NewError("invalid type for comparison")};
  }
}

// Drops the truth value when there is an error, so callers may pass on a meaningless one.
rt::Result<rt::Value> FromBool(rt::Result<bool> r) {
  if (r.err) return {rt::Value(), r.err};
  return Ok(r.value);
}

rt::Result<rt::Value> Eq(Args a) { return FromBool(Equal(a[0], a.subspan(1))); }
// On an error eq is false and its negation true, but FromBool then returns the error alone.
rt::Result<rt::Value> Ne(Args a) {
  auto [eq, err] = Equal(a[0], a.subspan(1));
  return FromBool({!eq, err});
}
rt::Result<rt::Value> Lt(Args a) { return FromBool(Less(a[0], a[1])); }
// An error from Less ends the comparison, so two booleans fail here although Equal would accept
// them. Equal is asked only when a is not less than b.
rt::Result<bool> LessOrEqual(const rt::Value& a, const rt::Value& b) {
  auto [lt, err] = Less(a, b);
  if (lt || err) return {lt, err};
  return Equal(a, std::span(&b, 1));
}
rt::Result<rt::Value> Le(Args a) { return FromBool(LessOrEqual(a[0], a[1])); }
rt::Result<rt::Value> Gt(Args a) {
  auto [le, err] = LessOrEqual(a[0], a[1]);
  // Needs to come before the negation, which would turn the false that accompanies an error into
  // true. For 3 and 2, neither less nor equal holds, so the result is true.
  if (err) return {rt::Value(), err};
  return Ok(!le);
}
// The negation of Less: for 2 and 2, Less is false and the result true.
rt::Result<rt::Value> Ge(Args a) {
  auto [lt, err] = Less(a[0], a[1]);
  if (err) return {rt::Value(), err};
  return Ok(!lt);
}

rt::Result<rt::Value> Not(Args a) { return Ok(!IsTrue(IndirectInterface(a[0])).first); }

// Follows pointers and interfaces first, so a pointer to a list gives the list's length. An
// untyped nil comes through as Invalid, while a nil pointer is reported on its own.
rt::Result<rt::Value> Len(Args a) {
  auto [item, is_nil] = Indirect(a[0]);
  if (is_nil) return Fail("len of nil pointer");
  switch (item.kind()) {
    case Kind::Array: case Kind::Chan: case Kind::Map: case Kind::Slice: case Kind::String:
      return Ok(static_cast<rt::Int>(item.Len()));
    case Kind::Invalid:
      return Fail(kZeroValueType);
    default:
      return Fail("len of type " + TypeName(item));
  }
}

// An index of a list, array or text no greater than cap.
rt::Result<std::size_t> IndexArg(const rt::Value& index, std::size_t cap) {
  // cap itself is allowed, because a slice may end there; a caller that wants an element must
  // refuse it.
  std::int64_t x = 0;
  if (rt::IsSignedKind(index.kind())) x = index.Int();
  else if (rt::IsUnsignedKind(index.kind())) x = static_cast<std::int64_t>(index.Uint());
  else if (!index.IsValid()) return {0, rt::NewError("cannot index slice/array with nil")};
  else return {0, rt::NewError("cannot index slice/array with type " + TypeName(index))};
  // An unsigned index of 2^63 or more has become negative in the cast above and is refused here
  // too.
  if (x < 0 || static_cast<std::uint64_t>(x) > cap) return {0, rt::NewError(rt::Sprintf("index out of range: %d", x))};
  return {static_cast<std::size_t>(x), nullptr};
}

bool IntLike(Kind k) { return rt::IsIntegerKind(k); }

// A map key or a call argument of type want.
rt::Result<rt::Value> PrepareArg(rt::Value v, const rt::Type* want) {
  // An untyped nil has no type to match, so it becomes the zero value of the wanted type where
  // that type has a nil.
  if (!v.IsValid()) {
    if (!CanBeNil(want)) return Fail("value is nil; should be of type " + want->name);
    return {rt::Value::Zero(want), nullptr};
  }
  if (AssignableTo(v.type(), want)) return {v, nullptr};
  // Integers of different types are converted, so an int index can serve as the key of a map with
  // int64 keys.
  if (IntLike(v.kind()) && IntLike(want->kind)) return {v.Convert(want), nullptr};
  return Fail(rt::Sprintf("value has type %s; should be %s", TypeName(v), want->name));
}

// Applies the indexes from left to right, each to the result of the one before: a map m with the
// indexes "k" and 2 gives element 2 of m["k"]. With no index the item itself comes back.
rt::Result<rt::Value> Index(Args a) {
  rt::Value item = IndirectInterface(a[0]);
  if (!item.IsValid()) return Fail("index of untyped nil");
  for (const rt::Value& index0 : a.subspan(1)) {
    const rt::Value index = IndirectInterface(index0);
    // Done at each level, so pointers inside nested containers are followed as well.
    auto [target, is_nil] = Indirect(item);
    if (is_nil) return Fail("index of nil pointer");
    switch (target.kind()) {
      case Kind::Array: case Kind::Slice: case Kind::String: {
        auto [x, err] = IndexArg(index, target.Len());
        if (err) return {rt::Value(), err};
        // IndexArg lets the length through: in a list of 3, index 3 gets this far and is refused
        // here.
        if (x == target.Len())
          return Fail(rt::Sprintf("reflect: %s index out of range", target.kind() == Kind::String ? "string"
                                                                    : target.kind() == Kind::Array ? "array" : "slice"));
        item = target.Index(x).WithOwner(target);
        break;
      }
      case Kind::Map: {
        auto [key, err] = PrepareArg(index, target.type()->key);
        if (err) return {rt::Value(), err};
        rt::Value found = target.MapIndex(key);
        // A missing key is no error; it gives the zero value of the element type.
        item = found.IsValid() ? found.WithOwner(target) : rt::Value::Zero(target.type()->elem);
        break;
      }
      default:
        return Fail("can't index item of type " + TypeName(target));
    }
  }
  return {item, nullptr};
}

// Takes up to three indexes: start, end and a limit that the end may not pass. The checks run in
// stages: number of indexes, kind of item, range of each index, then their order.
rt::Result<rt::Value> Slice(Args a) {
  const rt::Value item = IndirectInterface(a[0]);
  if (!item.IsValid()) return Fail("slice of untyped nil");
  const Args indexes = a.subspan(1);
  if (indexes.size() > 3) return Fail(rt::Sprintf("too many slice indexes: %d", static_cast<rt::Int>(indexes.size())));
  std::size_t cap = 0;
  switch (item.kind()) {
    case Kind::String:
      if (indexes.size() == 3) return Fail("cannot 3-index slice a string");
      cap = item.Len();
      break;
    case Kind::Slice:
      // Indexes are first checked against the capacity, then the end against the length. With
      // length 5 and capacity 8, an end of 7 passes the first check and fails the second with its
      // own message.
      cap = item.Cap();
      break;
    case Kind::Array:
      return Fail("reflect.Value.Slice: slice of unaddressable array");
    default:
      return Fail("can't slice item of type " + TypeName(item));
  }
  // Indexes not given keep these defaults: on 5 elements the single index 2 gives {2, 5, 0}, the
  // elements from 2 to the end.
  std::size_t idx[3] = {0, item.Len(), 0};
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    auto [x, err] = IndexArg(indexes[i], cap);
    if (err) return {rt::Value(), err};
    idx[i] = x;
  }
  if (idx[0] > idx[1]) return Fail(rt::Sprintf("invalid slice index: %d > %d", static_cast<rt::Int>(idx[0]), static_cast<rt::Int>(idx[1])));
  // The third entry counts only when it was given, since its default of 0 would fail almost every
  // slice.
  if (indexes.size() == 3 && idx[1] > idx[2])
    return Fail(rt::Sprintf("invalid slice index: %d > %d", static_cast<rt::Int>(idx[1]), static_cast<rt::Int>(idx[2])));
  if (item.kind() == Kind::String) {
    // Starting from the item's own type keeps a named string type in the result.
    rt::Value out = rt::Value::Zero(item.type());
    out.SetString(item.Str().substr(idx[0], idx[1] - idx[0]));
    return {rt::Value::Of(out.Interface()), nullptr};
  }
  // Elements past the length are beyond what the runtime lets a view reach.
  if (idx[1] > item.Len()) return Fail(rt::Sprintf("slice bounds out of range [:%d] with length %d",
                                                   static_cast<rt::Int>(idx[1]), static_cast<rt::Int>(item.Len())));
  rt::Value out = rt::Value::Zero(item.type());
  // The chosen elements are appended to a new list, so later appends to the result do not reach
  // the item.
  out.MakeSlice(0, idx[1] - idx[0]);
  for (std::size_t i = idx[0]; i < idx[1]; ++i) out.Append(item.Index(i));
  return {rt::Value::Of(out.Interface()), nullptr};
}

// The arguments as fmt's operands.
std::vector<rt::Any> Operands(Args a) {
  std::vector<rt::Any> out;
  out.reserve(a.size());
  for (const rt::Value& v : a) out.push_back(Operand(v));
  return out;
}

rt::Result<rt::Value> Print(Args a) { return Ok(rt::SprintList(Operands(a))); }
rt::Result<rt::Value> Println(Args a) { return Ok(rt::SprintlnList(Operands(a))); }
// The format is read as a string without a check, which relies on the String parameter in this
// function's table row.
rt::Result<rt::Value> Printf(Args a) { return Ok(rt::SprintfList(a[0].Str(), Operands(a.subspan(1)))); }

// The arguments as one text, as the escaping functions take them.
std::string EvalArgs(Args a) {
  // A lone plain string is used unchanged. Everything else, named string types included, goes
  // through Printable and the formatter.
  if (a.size() == 1 && a[0].type() == rt::TypeOf<std::string>()) return a[0].Str();
  std::vector<rt::Any> operands;
  operands.reserve(a.size());
  for (const rt::Value& v : a) {
    bool ok = false;
    rt::Any printable = Printable(v, &ok);
    // A value that Printable cannot turn into something to print is handed over as it is.
    operands.push_back(ok ? std::move(printable) : v.Interface());
  }
  return rt::SprintList(operands);
}

// In this function and the two after it the arguments are joined first and escaped after, so the
// blanks or text that joining adds are escaped too.
rt::Result<rt::Value> Html(Args a) { return Ok(HtmlEscape(EvalArgs(a))); }
rt::Result<rt::Value> Js(Args a) { return Ok(JsEscape(EvalArgs(a))); }
rt::Result<rt::Value> UrlQuery(Args a) { return Ok(yurl::Encode(EvalArgs(a))); }

// Checks the function's form and the argument count, fits each argument to its parameter type,
// then leaves the call to SafeCall, which needs those checks done.
rt::Result<rt::Value> Call(Args a) {
  const rt::Value fn = IndirectInterface(a[0]);
  if (!fn.IsValid()) return Fail("call of nil");
  const rt::Type* t = fn.type();
  if (t->kind != Kind::Func) return Fail("non-function of type " + t->name);
  if (!GoodFunc(t)) return Fail(rt::Sprintf("function called with %d args; should be 1 or 2", static_cast<rt::Int>(t->out.size())));
  const Args args = a.subspan(1);
  const std::size_t num_in = t->in.size();
  // The last parameter of a variadic function is the list and may receive nothing: with parameters
  // (string, ...int), num_in is 2 and one argument is enough.
  if (t->variadic ? args.size() < num_in - 1 : args.size() != num_in) {
    return Fail(rt::Sprintf(t->variadic ? "wrong number of args: got %d want at least %d" : "wrong number of args: got %d want %d",
                            static_cast<rt::Int>(args.size()), static_cast<rt::Int>(t->variadic ? num_in - 1 : num_in)));
  }
  std::vector<rt::Value> argv;
  argv.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments from the list's position on take its element type. For (string, ...int) and three
    // arguments the wanted types are string, int, int.
    const rt::Type* want = (!t->variadic || i < num_in - 1) ? t->in[i] : t->in.back()->elem;
    auto [arg, err] = PrepareArg(IndirectInterface(args[i]), want);
    // The position is counted from 0 and leaves out the function itself.
    if (err) return Fail(rt::Sprintf("arg %d: %s", static_cast<rt::Int>(i), err->Error()));
    argv.push_back(std::move(arg));
  }
  return SafeCall(fn, argv);
}

constexpr Param V = Param::Value;
constexpr Param A = Param::Any;
constexpr Param S = Param::String;

// The number in each row equals the count of parameters listed before it, and the flag is true
// where more arguments may follow. The rows for and and or hold no function, so code using the
// table must handle these two itself and not call through the null pointer.
constexpr Builtin kBuiltins[] = {
    {"and", {V}, 1, true, V, nullptr},
    {"call", {V}, 1, true, V, Call},
    {"eq", {V}, 1, true, V, Eq},
    {"ge", {V, V}, 2, false, V, Ge},
    {"gt", {V, V}, 2, false, V, Gt},
    {"html", {}, 0, true, A, Html},
    {"index", {V}, 1, true, V, Index},
    {"js", {}, 0, true, A, Js},
    {"le", {V, V}, 2, false, V, Le},
    {"len", {V}, 1, false, V, Len},
    {"lt", {V, V}, 2, false, V, Lt},
    {"ne", {V, V}, 2, false, V, Ne},
    {"not", {V}, 1, false, V, Not},
    {"or", {V}, 1, true, V, nullptr},
    {"print", {}, 0, true, A, Print},
    {"printf", {S}, 1, true, A, Printf},
    {"println", {}, 0, true, A, Println},
    {"slice", {V}, 1, true, V, Slice},
    {"urlquery", {}, 0, true, A, UrlQuery},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run; an unknown name
// gives null.
const Builtin* FindBuiltin(std::string_view name) {
  for (const Builtin& b : kBuiltins)
    if (b.name == name) return &b;
  return nullptr;
}

// Lists the same kinds as IsNilValue; a kind added to one belongs in the other.
bool CanBeNil(const rt::Type* t) {
  switch (t->kind) {
    case Kind::Chan: case Kind::Func: case Kind::Interface: case Kind::Map: case Kind::Ptr: case Kind::Slice:
      return true;
    default:
      return false;
  }
}

// Types are compared by the address of their descriptor. Beyond identical types, only rt::Any,
// which takes everything, and rt::error, which takes error handles, accept a value.
bool AssignableTo(const rt::Type* from, const rt::Type* to) {
  if (from == to || to == rt::TypeOf<rt::Any>()) return true;
  return to == rt::TypeOf<rt::error>() && from->is_error_handle;
}

// One result, or two of which the second is an error; SafeCall reads the results by this rule.
bool GoodFunc(const rt::Type* func) {
  return func->out.size() == 1 || (func->out.size() == 2 && func->out[1] == rt::TypeOf<rt::error>());
}

// Turns a panic or standard exception from the called function into an error result, so that it
// does not unwind through the caller. The function must satisfy GoodFunc, as the first result is
// read without a check.
rt::Result<rt::Value> SafeCall(const rt::Value& fn, std::span<const rt::Value> args) {
  std::vector<rt::Value> results;
  try {
    results = fn.Call(args);
  } catch (const rt::Panic& p) {
    // A panic raised with an error keeps that error; any other panic value is reduced to its text.
    if (rt::error err = p.value().AsError()) return {rt::Value(), err};
    return Fail(p.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // A non-nil error in second place discards the first result.
  if (results.size() == 2 && !results[1].IsNil()) return {rt::Value(), results[1].Interface().AsError()};
  return {results[0], nullptr};
}

// The first flag is the truth, the second whether the kind has one. Empty containers, zeros and
// nils are false, and a struct is true whatever its fields hold. An untyped nil is false but still
// has a truth.
std::pair<bool, bool> IsTrue(const rt::Value& v) {
  if (!v.IsValid()) return {false, true};
  const Kind k = v.kind();
  switch (k) {
    case Kind::Array: case Kind::Map: case Kind::Slice: case Kind::String: return {v.Len() > 0, true};
    case Kind::Bool: return {v.Bool(), true};
    case Kind::Complex64: case Kind::Complex128: return {v.Complex() != 0.0, true};
    case Kind::Chan: case Kind::Func: case Kind::Ptr: case Kind::Interface: return {!v.IsNil(), true};
    case Kind::Float32: case Kind::Float64: return {v.Float() != 0, true};
    case Kind::Struct: return {true, true};
    default:
      if (rt::IsSignedKind(k)) return {v.Int() != 0, true};
      if (rt::IsUnsignedKind(k)) return {v.Uint() != 0, true};
      return {false, false};
  }
}

// Unwraps one interface level. A nil interface becomes the invalid value, the form in which the
// other functions here recognise an untyped nil.
rt::Value IndirectInterface(const rt::Value& v) {
  if (v.kind() != Kind::Interface) return v;
  if (v.IsNil()) return rt::Value();
  return v.Elem().WithOwner(v);
}

// Follows pointers and interfaces in any mix until something else is reached. At a nil it stops
// and returns that nil with true, so callers must test the flag before using the value.
std::pair<rt::Value, bool> Indirect(const rt::Value& v0) {
  rt::Value v = v0;
  while (v.kind() == Kind::Ptr || v.kind() == Kind::Interface) {
    if (v.IsNil()) return {v, true};
    v = v.Elem().WithOwner(v);
  }
  return {v, false};
}

}  // namespace tmpl::detail
