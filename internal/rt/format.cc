// The format text and the operands: verbs and flags are read here, each
// operand is walked through Value, and hooks are called in Go's order.
#include "internal/rt/format.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "internal/rt/format_internal.h"
#include "internal/rt/format_printer.h"
#include "internal/rt/map_order.h"
#include "internal/rt/panic.h"

namespace rt {

namespace detail {

namespace {

// A '*' width or precision beyond this is refused, and a number in the
// format text is read no further once it has passed it.
constexpr int kMaxNumber = 1000000;

bool TooLarge(std::int64_t n) { return n > kMaxNumber || n < -kMaxNumber; }

// A decimal number at format[i], for a width or a precision. A number too
// large to be meant consumes the rest of the format.
void ParseNum(std::string_view format, std::size_t& i, int& num, bool& present) {
  num = 0;
  present = false;
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    if (TooLarge(num)) {
      num = 0;
      present = false;
      i = format.size();
      return;
    }
    num = num * 10 + (format[i] - '0');
    present = true;
  }
}

// An operand index "[n]" at the start of s: the operand counted from 0, the
// bytes it takes (up to the closing bracket, or only the '[' when there is
// none) and whether n is a number.
struct IndexText {
  int index;
  std::size_t width;
  bool ok;
};

IndexText ParseIndex(std::string_view s) {
  if (s.size() < 3) return {0, 1, false};
  const std::size_t close = s.find(']', 1);
  if (close == std::string_view::npos) return {0, 1, false};
  std::size_t i = 1;
  int n = 0;
  bool present = false;
  ParseNum(s.substr(0, close), i, n, present);
  if (!present || i != close) return {0, close + 1, false};
  return {n - 1, close + 1, true};
}

Value ValueIn(const FmtArg& a) { return Value::At(a.type(), const_cast<void*>(a.data()), false); }

}  // namespace

bool Printer::Flag(char c) const {
  switch (c) {
    case '-': return f_.minus;
    case '+': return f_.plus || f_.plus_v;
    case '#': return f_.sharp || f_.sharp_v;
    case ' ': return f_.space;
    case '0': return f_.zero;
    default: return false;
  }
}

std::optional<int> Printer::Width() const { return f_.wid_present ? std::optional<int>(wid_) : std::nullopt; }

std::optional<int> Printer::Precision() const { return f_.prec_present ? std::optional<int>(prec_) : std::nullopt; }

void Printer::MoveVerbFlags() {
  f_.sharp_v = f_.sharp;
  f_.sharp = false;
  f_.plus_v = f_.plus;
  f_.plus = false;
}

// An operand index at format[i], which i then passes. A good one selects
// the operand that the next '*' or the verb takes; a bad one (no number, no
// such operand) marks the verb bad. True when the index was a number, even
// one out of range.
bool Printer::ReadArgIndex(std::string_view format, std::size_t& i, std::size_t& arg_num, std::size_t num_args) {
  if (i >= format.size() || format[i] != '[') return false;
  reordered_ = true;
  const IndexText index = ParseIndex(format.substr(i));
  i += index.width;
  if (index.ok && index.index >= 0 && static_cast<std::size_t>(index.index) < num_args) {
    arg_num = static_cast<std::size_t>(index.index);
    return true;
  }
  good_arg_num_ = false;
  return index.ok;
}

// A '*' width or precision: the next operand, which must be an integer.
void Printer::ReadWidthArg(FmtArgs args, std::size_t& arg_num, int& num, bool& present) {
  num = 0;
  present = false;
  if (arg_num >= args.size()) return;
  const FmtArg a = args[arg_num++];
  std::int64_t n = 0;
  if (IsSignedKind(a.kind())) {
    n = ValueIn(a).Int();
    present = true;
  } else if (IsUnsignedKind(a.kind())) {
    const std::uint64_t u = ValueIn(a).Uint();
    present = u <= static_cast<std::uint64_t>(kMaxNumber);
    n = present ? static_cast<std::int64_t>(u) : 0;
  }
  if (TooLarge(n)) {
    n = 0;
    present = false;
  }
  num = static_cast<int>(n);
}

void Printer::Printf(std::string_view format, FmtArgs args) {
  const std::size_t end = format.size();
  std::size_t arg_num = 0;
  reordered_ = false;
  for (std::size_t i = 0; i < end;) {
    good_arg_num_ = true;
    const std::size_t plain = i;
    while (i < end && format[i] != '%') ++i;
    buf_.append(format.substr(plain, i - plain));
    if (i >= end) break;
    ++i;  // the '%'

    f_ = FmtFlags{};
    bool printed = false;
    for (; i < end; ++i) {
      const char c = format[i];
      if (c == '#') {
        f_.sharp = true;
      } else if (c == '0') {
        f_.zero = !f_.minus;  // zeros pad on the left only
      } else if (c == '+') {
        f_.plus = true;
      } else if (c == '-') {
        f_.minus = true;
        f_.zero = false;
      } else if (c == ' ') {
        f_.space = true;
      } else {
        // The common case: flags and a lower-case letter.
        if (c >= 'a' && c <= 'z' && arg_num < args.size()) {
          if (c == 'v') MoveVerbFlags();
          PrintArg(args[arg_num++], static_cast<char32_t>(c));
          ++i;
          printed = true;
        }
        break;
      }
    }
    if (printed) continue;

    // An index applies to the '*' or the verb right after it; a number
    // between them ("%[2]3d") leaves the verb without an operand.
    bool after_index = ReadArgIndex(format, i, arg_num, args.size());
    if (i < end && format[i] == '*') {
      ++i;
      ReadWidthArg(args, arg_num, wid_, f_.wid_present);
      if (!f_.wid_present) buf_ += "%!(BADWIDTH)";
      if (wid_ < 0) {  // a negative width pads on the right
        wid_ = -wid_;
        f_.minus = true;
        f_.zero = false;
      }
      after_index = false;
    } else {
      ParseNum(format, i, wid_, f_.wid_present);
      if (after_index && f_.wid_present) good_arg_num_ = false;
    }

    if (i + 1 < end && format[i] == '.') {
      ++i;
      if (after_index) good_arg_num_ = false;
      after_index = ReadArgIndex(format, i, arg_num, args.size());
      if (i < end && format[i] == '*') {
        ++i;
        ReadWidthArg(args, arg_num, prec_, f_.prec_present);
        if (prec_ < 0) {
          prec_ = 0;
          f_.prec_present = false;
        }
        if (!f_.prec_present) buf_ += "%!(BADPREC)";
        after_index = false;
      } else {
        ParseNum(format, i, prec_, f_.prec_present);
        if (!f_.prec_present) {  // "%.d" means precision 0
          prec_ = 0;
          f_.prec_present = true;
        }
      }
    }

    if (!after_index) ReadArgIndex(format, i, arg_num, args.size());

    if (i >= end) {
      buf_ += "%!(NOVERB)";
      break;
    }
    const DecodedRune d = DecodeRune(format.substr(i));
    const char32_t verb = d.value;
    i += d.width;

    if (verb == '%') {  // takes no operand and ignores width and precision
      buf_ += '%';
    } else if (!good_arg_num_) {
      WriteVerbMark(verb);
      buf_ += "(BADINDEX)";
    } else if (arg_num >= args.size()) {
      WriteVerbMark(verb);
      buf_ += "(MISSING)";
    } else {
      if (verb == 'v') MoveVerbFlags();
      PrintArg(args[arg_num++], verb);
    }
  }

  // Operands left over are reported unless an index was used: then they
  // may well have been meant to be skipped.
  if (!reordered_ && arg_num < args.size()) WriteExtra(args, arg_num);
}

void Printer::WriteExtra(FmtArgs args, std::size_t from) {
  f_ = FmtFlags{};
  buf_ += "%!(EXTRA ";
  for (std::size_t k = from; k < args.size(); ++k) {
    if (k > from) buf_ += ", ";
    const FmtArg arg = args[k];
    if (arg.IsNil()) {
      buf_ += "<nil>";
    } else {
      buf_ += arg.type()->name;
      buf_ += '=';
      PrintArg(arg, 'v');
    }
  }
  buf_ += ')';
}

void Printer::Print(FmtArgs args) {
  bool prev_string = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const FmtArg arg = args[k];
    const bool is_string = arg.kind() == Kind::String;
    if (k > 0 && !is_string && !prev_string) buf_ += ' ';
    PrintArg(arg, 'v');
    prev_string = is_string;
  }
}

void Printer::Println(FmtArgs args) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k > 0) buf_ += ' ';
    PrintArg(args[k], 'v');
  }
  buf_ += '\n';
}

void Printer::PrintArg(const FmtArg& arg, char32_t verb) {
  if (arg.IsNil()) {
    if (verb == 'T' || verb == 'v') {
      Pad("<nil>");
    } else {
      BadVerb(verb, Value());
    }
    return;
  }
  const Type* t = arg.type();
  if (verb == 'T') {
    FmtS(t->name);
    return;
  }
  if (const std::string_view* text = arg.text()) {
    PrintText(*text, verb);
    return;
  }
  const Value v = ValueIn(arg);
  if (verb == 'p') {
    FmtPointer(v, verb);
    return;
  }
  // []byte itself is named so in Go syntax; inside other values it is []uint8.
  if (t == TypeOf<Bytes>()) {
    const Bytes& b = *static_cast<const Bytes*>(arg.data());
    FmtBytes(View(b), b.IsNil(), verb, "[]byte", v);
    return;
  }
  if (!HandleMethods(t, arg.data(), verb)) PrintValue(v, verb, 0);
}

// A text operand given as a view; only its error form needs a string.
void Printer::PrintText(std::string_view s, char32_t verb) {
  if (FmtString(s, verb)) return;
  std::string copy(s);
  BadVerb(verb, Value::At(TypeOf<std::string>(), &copy, false));
}

template <class Call>
void Printer::CallHook(char32_t verb, const char* method, bool nil_receiver, Call&& call) {
  // A nil pointer prints as "<nil>" instead of calling its hook, as a hook
  // failing on it would in Go.
  if (nil_receiver) {
    buf_ += "<nil>";
    return;
  }
  try {
    call();
  } catch (const Panic& p) {
    if (panicking_) throw;
    ReportPanic(verb, method, p.value());
  } catch (const std::exception& e) {
    if (panicking_) throw;
    ReportPanic(verb, method, Any(std::string(e.what())));
  }
}

void Printer::ReportPanic(char32_t verb, const char* method, const Any& value) {
  const FmtFlags flags = f_;
  f_ = FmtFlags{};
  WriteVerbMark(verb);
  buf_ += "(PANIC=";
  buf_ += method;
  buf_ += " method: ";
  panicking_ = true;
  PrintArg(value, 'v');
  panicking_ = false;
  buf_ += ')';
  f_ = flags;
}

// Format first; then GoString for %#v, or Error and String for the verbs
// that take text. False when no hook applies.
bool Printer::HandleMethods(const Type* t, const void* data, char32_t verb) {
  const Hooks& h = t->hooks;
  if (erroring_ || !(h.Format || h.GoString || h.Error || h.String)) return false;
  const bool nil_receiver = t->kind == Kind::Ptr && t->ptr->is_nil(data);
  if (h.Format) {
    CallHook(verb, "Format", nil_receiver, [&] { h.Format(data, *this, verb); });
    return true;
  }
  if (f_.sharp_v) {
    if (!h.GoString) return false;
    CallHook(verb, "GoString", nil_receiver, [&] { FmtS(h.GoString(data)); });
    return true;
  }
  if (verb != 'v' && verb != 's' && verb != 'x' && verb != 'X' && verb != 'q') return false;
  if (h.Error) {
    CallHook(verb, "Error", nil_receiver, [&] { FmtString(h.Error(data), verb); });
    return true;
  }
  if (h.String) {
    CallHook(verb, "String", nil_receiver, [&] { FmtString(h.String(data), verb); });
    return true;
  }
  return false;
}

void Printer::WriteVerbMark(char32_t verb) {
  buf_ += "%!";
  AppendRune(buf_, verb);
}

void Printer::BadVerb(char32_t verb, const Value& v) {
  erroring_ = true;
  WriteVerbMark(verb);
  buf_ += '(';
  if (v.IsValid()) {
    buf_ += v.type()->name;
    buf_ += '=';
    PrintValue(v, 'v', 0);
  } else {
    buf_ += "<nil>";
  }
  buf_ += ')';
  erroring_ = false;
}

void Printer::PrintValue(const Value& v, char32_t verb, int depth) {
  // Below the top, hooks apply to every value that could be an interface.
  if (depth > 0 && v.IsValid() && v.CanInterface()) {
    if (v.kind() == Kind::Interface) {
      const Any held = v.type()->iface->get(v.addr());
      if (!held.IsNil() && HandleMethods(held.type(), held.data(), verb)) return;
    } else if (HandleMethods(v.type(), v.addr(), verb)) {
      return;
    }
  }
  switch (v.kind()) {
    case Kind::Invalid:
      if (depth == 0) {
        buf_ += "<invalid reflect.Value>";
      } else if (verb == 'v') {
        buf_ += "<nil>";
      } else {
        BadVerb(verb, v);
      }
      return;
    case Kind::Bool: FmtBool(v.Bool(), verb, v); return;
    case Kind::Int: case Kind::Int8: case Kind::Int16: case Kind::Int32: case Kind::Int64:
      FmtInteger(static_cast<std::uint64_t>(v.Int()), true, verb, v);
      return;
    case Kind::Uint: case Kind::Uint8: case Kind::Uint16: case Kind::Uint32: case Kind::Uint64: case Kind::Uintptr:
      FmtInteger(v.Uint(), false, verb, v);
      return;
    case Kind::Float32: FmtFloat(v.Float(), 32, verb, v); return;
    case Kind::Float64: FmtFloat(v.Float(), 64, verb, v); return;
    case Kind::Complex64: FmtComplex(v.Complex(), 64, verb, v); return;
    case Kind::Complex128: FmtComplex(v.Complex(), 128, verb, v); return;
    case Kind::String:
      if (!FmtString(v.Str(), verb)) BadVerb(verb, v);
      return;
    case Kind::Map: PrintMap(v, verb, depth); return;
    case Kind::Struct: PrintStruct(v, verb, depth); return;
    case Kind::Interface: PrintInterface(v, verb, depth); return;
    case Kind::Array: case Kind::Slice: PrintList(v, verb, depth); return;
    case Kind::Ptr:
      // At the top a pointer to a composite value prints as & and the value;
      // deeper down it is an address, which also keeps cycles finite.
      if (depth == 0 && !v.IsNil()) {
        const Value elem = v.Elem();
        const Kind k = elem.kind();
        if (k == Kind::Array || k == Kind::Slice || k == Kind::Struct || k == Kind::Map) {
          buf_ += '&';
          PrintValue(elem, verb, depth + 1);
          return;
        }
      }
      FmtPointer(v, verb);
      return;
    case Kind::Func: FmtPointer(v, verb); return;
    default:
      buf_ += '?';
      buf_ += v.type()->name;
      buf_ += '?';
      return;
  }
}

void Printer::PrintInterface(const Value& v, char32_t verb, int depth) {
  const Any held = v.type()->iface->get(v.addr());
  if (held.IsNil()) {
    if (f_.sharp_v) {
      buf_ += v.type()->name;
      buf_ += "(nil)";
    } else {
      buf_ += "<nil>";
    }
    return;
  }
  // A value reached through an unexported field keeps that mark through Elem.
  PrintValue(v.CanInterface() ? ValueIn(held) : v.Elem(), verb, depth + 1);
}

void Printer::PrintList(const Value& v, char32_t verb, int depth) {
  const Type* t = v.type();
  const std::size_t n = v.Len();
  if ((verb == 's' || verb == 'q' || verb == 'x' || verb == 'X') && t->elem->kind == Kind::Uint8) {
    const std::string_view bytes =
        n == 0 ? std::string_view() : std::string_view(static_cast<const char*>(t->slice->index(v.addr(), 0)), n);
    FmtBytes(bytes, v.IsNil(), verb, t->name, v);
    return;
  }
  if (f_.sharp_v) {
    buf_ += t->name;
    if (v.kind() == Kind::Slice && v.IsNil()) {
      buf_ += "(nil)";
      return;
    }
  }
  buf_ += f_.sharp_v ? '{' : '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
    PrintValue(v.Index(i), verb, depth + 1);
  }
  buf_ += f_.sharp_v ? '}' : ']';
}

void Printer::PrintStruct(const Value& v, char32_t verb, int depth) {
  if (f_.sharp_v) buf_ += v.type()->name;
  buf_ += '{';
  for (std::size_t i = 0; i < v.NumField(); ++i) {
    if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
    if (f_.plus_v || f_.sharp_v) {
      buf_ += v.FieldInfo(i).name;
      buf_ += ':';
    }
    PrintValue(v.Field(i), verb, depth + 1);
  }
  buf_ += '}';
}

void Printer::PrintMap(const Value& v, char32_t verb, int depth) {
  if (f_.sharp_v) {
    buf_ += v.type()->name;
    if (v.IsNil()) {
      buf_ += "(nil)";
      return;
    }
    buf_ += '{';
  } else {
    buf_ += "map[";
  }
  const std::vector<MapEntry> entries = SortedMap(v);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
    PrintValue(entries[i].key, verb, depth + 1);
    buf_ += ':';
    PrintValue(entries[i].value, verb, depth + 1);
  }
  buf_ += f_.sharp_v ? '}' : ']';
}

namespace {

std::string Formatted(std::string_view format, FmtArgs args) {
  Printer p;
  p.Printf(format, args);
  return p.Text();
}

std::string Printed(FmtArgs args) {
  Printer p;
  p.Print(args);
  return p.Text();
}

std::string PrintedLine(FmtArgs args) {
  Printer p;
  p.Println(args);
  return p.Text();
}

std::span<const FmtArg> Views(std::initializer_list<FmtArg> args) { return {args.begin(), args.size()}; }

}  // namespace

std::string SprintfArgs(std::string_view format, std::initializer_list<FmtArg> args) {
  return Formatted(format, Views(args));
}
std::string SprintArgs(std::initializer_list<FmtArg> args) { return Printed(Views(args)); }
std::string SprintlnArgs(std::initializer_list<FmtArg> args) { return PrintedLine(Views(args)); }

}  // namespace detail

std::string SprintfList(std::string_view format, std::span<const Any> args) { return detail::Formatted(format, args); }
std::string SprintList(std::span<const Any> args) { return detail::Printed(args); }
std::string SprintlnList(std::span<const Any> args) { return detail::PrintedLine(args); }

}  // namespace rt
