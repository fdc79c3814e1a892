/*
 * Turns a value described at run time into JSON text appended to a string, and re-spaces JSON text
 * that exists already. Encode starts an Encoder, whose Value counts a level of recursion and hands
 * over to Write. Write tries the plain decoded types, then the value's own marshal methods, then
 * its kind; containers come back to Value or AnyValue for what they hold. Maps share one stack of
 * entries, each using the part above that of the map around it. What a MarshalJSON method returns
 * goes through Compact, which checks it.
 */
#include "internal/json/encode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "encoding/ybase64/ybase64.h"
#include "internal/rt/fresh_stack.h"
#include "internal/json/errors.h"
#include "internal/json/fields.h"
#include "internal/json/float_text.h"
#include "internal/json/hooks.h"
#include "internal/json/number.h"
#include "internal/json/parse.h"
#include "internal/json/scanner.h"
#include "internal/json/strings.h"
#include "internal/rt/format.h"
#include "internal/rt/json_string.h"

namespace json::detail {

namespace {

// Beyond this depth of pointers, maps and lists the encoder watches for a
// value that contains itself.
constexpr int kStartDetectingCyclesAfter = 1000;

// Decides whether an omit_empty field is dropped. A pointer counts as empty only when nil, so a
// pointer to 0 is kept. An array is empty only at length 0, whatever its elements, and a struct is
// never empty, even with all its fields zero.
bool IsEmptyValue(const rt::Value& v) {
  const rt::Kind k = v.kind();
  switch (k) {
    case rt::Kind::Array: case rt::Kind::Map: case rt::Kind::Slice: case rt::Kind::String:
      return v.Len() == 0;
    case rt::Kind::Bool: return !v.Bool();
    case rt::Kind::Interface: case rt::Kind::Ptr: return v.IsNil();
    default:
      if (rt::IsSignedKind(k)) return v.Int() == 0;
      if (rt::IsUnsignedKind(k)) return v.Uint() == 0;
      if (rt::IsFloatKind(k)) return v.Float() == 0;
      return false;
  }
}

// The value an interface holds, read in place.
rt::Value Held(const rt::Value& v) {
  if (v.type() == rt::TypeOf<rt::Any>()) {
    const auto* a = static_cast<const rt::Any*>(v.addr());
    return rt::Value::At(a->type(), const_cast<void*>(a->data()), false);
  }
  return v.Elem();
}

// Whether *T (or T) has the method: []T of such a byte type is a list, not base64.
template <class Fn>
bool PointerHas(const rt::Type* t, Fn rt::Hooks::*member) {
  const rt::Type* pt = t->PtrTo();
  return t->hooks.*member || (pt && pt->hooks.*member);
}

template <class Int>
void AppendInt(std::string& out, Int n, bool quoted) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  if (quoted) out += '"';
  out.append(buf, r.ptr);
  if (quoted) out += '"';
}

// Byte order of member names, compared eight bytes at a time.
bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    // The swap puts the first byte of a little-endian load in the top place, so comparing the
    // numbers compares the bytes in order.
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
  }
  for (; i < n; ++i) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// The first eight bytes of a name as one number, zeros after a shorter
// name: names whose numbers differ are in the order of their numbers.
std::uint64_t NamePrefix(std::string_view name) {
  if (name.size() >= 8) {
    std::uint64_t w;
    std::memcpy(&w, name.data(), 8);
    return __builtin_bswap64(w);
  }
  std::uint64_t w = 0;
  // "ab" gives 0x61 << 56 | 0x62 << 48, that is 0x6162000000000000. Equal numbers settle nothing:
  // "a" alone and "a" with a zero byte after it share one, and Members then asks NameLess.
  for (std::size_t i = 0; i < name.size(); ++i) w |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
  return w;
}

// Writes one value and all it holds. The two counters differ: depth_ decides when to change
// stacks, while level_ rises only with references and decides when to look for cycles. An error
// ends the writing and leaves unfinished text in out_.
class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out) {}

  // With quoted set, a scalar is written inside a JSON string, 5 as "5". The flag passes through
  // pointers and interfaces, but not to the elements of maps and lists.
  rt::error Value(const rt::Value& v, bool quoted) {
    return Nested([&] { return Write(v, quoted); });
  }

 private:
  using MarshalFn = rt::Result<rt::Bytes> (*)(const void*);

  rt::error Write(const rt::Value& v, bool quoted) {
    if (!v.IsValid()) {
      out_ += "null";
      return nullptr;
    }
    // Decoded knows nothing of quoted and would write the bare form, so quoted values go on to the
    // kinds below.
    if (!quoted) {
      rt::error err;
      if (Decoded(v.type(), v.addr(), err)) return err;
    }
    // Methods win over the kind, and MarshalJSON over MarshalText when a type has both. The quoted
    // flag has no effect on them.
    if (auto m = FindMethod(v, &rt::Hooks::MarshalJSON)) return MarshalJSON(v, m);
    if (auto m = FindMethod(v, &rt::Hooks::MarshalText)) return MarshalText(v, m);
    const rt::Type* t = v.type();
    const rt::Kind k = t->kind;
    switch (k) {
      case rt::Kind::Bool:
        if (quoted) out_ += '"';
        out_ += v.Bool() ? "true" : "false";
        if (quoted) out_ += '"';
        return nullptr;
      case rt::Kind::Float32:
      case rt::Kind::Float64: {
        if (quoted) out_ += '"';
        if (auto err = AppendFloat(out_, v.Float(), k == rt::Kind::Float32 ? 32 : 64)) return err;
        if (quoted) out_ += '"';
        return nullptr;
      }
      case rt::Kind::String: return String(v, quoted);
      case rt::Kind::Interface:
        if (v.IsNil()) {
          out_ += "null";
          return nullptr;
        }
        return Value(Held(v), quoted);
      case rt::Kind::Struct: return Struct(v);
      case rt::Kind::Map: return Map(v);
      case rt::Kind::Slice: return Slice(v);
      // An array holds its elements itself, so it needs no cycle guard of its own; plain bytes in
      // an array come out as a list of numbers, not as base64.
      case rt::Kind::Array: return List(v);
      case rt::Kind::Ptr:
        if (v.IsNil()) {
          out_ += "null";
          return nullptr;
        }
        return Guarded(v.Pointer(), 0, v.type(), [&] { return Value(v.Elem(), quoted); });
      default:
        if (rt::IsSignedKind(k)) {
          AppendInt(out_, v.Int(), quoted);
          return nullptr;
        }
        if (rt::IsUnsignedKind(k)) {
          AppendInt(out_, v.Uint(), quoted);
          return nullptr;
        }
        return std::make_shared<UnsupportedTypeError>(t->name);
    }
  }

  // The types decoding makes for values of any type. None has a method
  // the encoder honours, so their values are written without looking for
  // one.
  struct DecodedTypes {
    const rt::Type* any = rt::TypeOf<rt::Any>();
    const rt::Type* text = rt::TypeOf<std::string>();
    const rt::Type* float64 = rt::TypeOf<double>();
    const rt::Type* boolean = rt::TypeOf<bool>();
    const rt::Type* map = rt::TypeOf<rt::AnyMap>();
    const rt::Type* list = rt::TypeOf<rt::AnyList>();
  };
  static const DecodedTypes& Decodable() {
    static const DecodedTypes types;
    return types;
  }

  // Writes a value of one of those types, its error in err; false, and
  // nothing written, for other types.
  bool Decoded(const rt::Type* t, const void* p, rt::error& err) {
    if (t == types_.text) {
      rt::AppendJSONString(out_, *static_cast<const std::string*>(p), true);
    } else if (t == types_.float64) {
      err = AppendFloat(out_, *static_cast<const double*>(p), 64);
    } else if (t == types_.map) {
      // AnyValue reaches maps and lists without passing through Value, so they count their level
      // here; otherwise deep generic data would recurse on one stack.
      err = Nested([&] { return DecodedMap(*static_cast<const rt::AnyMap*>(p)); });
    } else if (t == types_.boolean) {
      out_ += *static_cast<const bool*>(p) ? "true" : "false";
    } else if (t == types_.list) {
      err = Nested([&] { return DecodedList(*static_cast<const rt::AnyList*>(p)); });
    } else if (t == types_.any) {
      err = AnyValue(*static_cast<const rt::Any*>(p));
    } else {
      return false;
    }
    return true;
  }

  // The value an Any holds.
  rt::error AnyValue(const rt::Any& a) {
    if (a.IsNil()) {
      out_ += "null";
      return nullptr;
    }
    rt::error err;
    // Tried first so that plain data skips the method search and the extra level of Value.
    if (Decoded(a.type(), a.data(), err)) return err;
    return Value(rt::Value::At(a.type(), const_cast<void*>(a.data()), false), false);
  }

  rt::error DecodedMap(const rt::AnyMap& m) {
    if (m.IsNil()) {
      out_ += "null";
      return nullptr;
    }
    return Guarded(m.Identity(), 0, types_.map, [&] {
      // Entries below first belong to the maps around this one. The space is made once and then
      // filled through a pointer, which holds only while nothing else grows entries_. Entries
      // refer to the map's own keys and values, so the map must not change until Members is done.
      const std::size_t first = entries_.size();
      entries_.resize(first + m.Len());
      Entry* e = entries_.data() + first;
      for (const auto& [k, v] : m) *e++ = Entry(k, const_cast<rt::Any*>(&v));
      return Members(first, types_.any);
    });
  }

  rt::error DecodedList(const rt::AnyList& l) {
    if (l.IsNil()) {
      out_ += "null";
      return nullptr;
    }
    return Guarded(l.Identity(), l.Len(), types_.list, [&]() -> rt::error {
      out_ += '[';
      for (std::size_t i = 0; i < l.Len(); ++i) {
        if (i) out_ += ',';
        if (auto err = AnyValue(l.data()[i])) return err;
      }
      out_ += ']';
      return nullptr;
    });
  }

  // Writes the members entries_ holds from first on, sorted by name, and
  // takes them off.
  rt::error Members(std::size_t first, const rt::Type* elem) {
    // The stored numbers are compared first, so NameLess runs only on a tie. Sorting from first on
    // leaves the outer maps' entries in order.
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.prefix != b.prefix ? a.prefix < b.prefix : NameLess(a.name, b.name);
    });
    // Fixed before the loop: nested maps push their entries past this point and take them off
    // before they return.
    const std::size_t end = entries_.size();
    rt::error err;
    out_ += '{';
    for (std::size_t i = first; i < end && !err; ++i) {
      const Entry e = entries_[i];  // a copy: the values' members go on the same list
      if (i > first) out_ += ',';
      rt::AppendJSONString(out_, e.name, true);
      out_ += ':';
      err = elem == types_.any ? AnyValue(*static_cast<const rt::Any*>(e.value))
                               : Value(rt::Value::At(elem, e.value, false), false);
    }
    out_ += '}';
    entries_.resize(first);
    return err;
  }

  static bool IsNilPointer(const rt::Value& v) { return v.kind() == rt::Kind::Ptr && v.IsNil(); }

  rt::error MarshalJSON(const rt::Value& v, const Method<MarshalFn>& m) {
    if (IsNilPointer(v)) {
      out_ += "null";
      return nullptr;
    }
    auto [b, err] = CallMethod(v, m, false, [&](void* recv) { return m.fn(recv); });
    // Compact checks the method's output as well as removing its spaces; output that fails the
    // scan becomes a MarshalerError and adds nothing to out_.
    if (!err) err = Compact(out_, rt::View(b), true);
    if (err) return std::make_shared<MarshalerError>(v.type()->name, err, "MarshalJSON");
    return nullptr;
  }

  rt::error MarshalText(const rt::Value& v, const Method<MarshalFn>& m) {
    if (IsNilPointer(v)) {
      out_ += "null";
      return nullptr;
    }
    auto [b, err] = CallMethod(v, m, false, [&](void* recv) { return m.fn(recv); });
    if (err) return std::make_shared<MarshalerError>(v.type()->name, err, "MarshalText");
    rt::AppendJSONString(out_, rt::View(b), true);
    return nullptr;
  }

  rt::error String(const rt::Value& v, bool quoted) {
    const std::string& s = v.Str();
    if (v.type() == rt::TypeOf<Number>()) {
      // A Number goes out unescaped, hence the check; an empty one is written as 0.
      const std::string_view text = s.empty() ? std::string_view("0") : std::string_view(s);
      if (!IsValidNumber(text)) return rt::NewError("json: invalid number literal " + rt::Quote(text));
      if (quoted) out_ += '"';
      out_ += text;
      if (quoted) out_ += '"';
      return nullptr;
    }
    // Encoded twice: the text hi becomes "hi" with its quotes, and that becomes "\"hi\"".
    if (quoted) {
      std::string inner;
      rt::AppendJSONString(inner, s, true);
      rt::AppendJSONString(out_, inner, false);
      return nullptr;
    }
    rt::AppendJSONString(out_, s, true);
    return nullptr;
  }

  rt::error Struct(const rt::Value& v) {
    out_ += '{';
    bool first = true;
    for (const Field& f : FieldsOf(v.type()).list) {
      rt::Value fv = v;
      bool reachable = true;
      // f.index is a path through embedded structs: {1, 0} means field 1 of this struct, then
      // field 0 of that one. A pointer is followed only before a further step, so a last field
      // that is itself a nil pointer is still reachable and can be written as null.
      for (int i : f.index) {
        if (fv.kind() == rt::Kind::Ptr) {
          if (fv.IsNil()) {
            reachable = false;  // a field of a nil embedded pointer
            break;
          }
          fv = fv.Elem();
        }
        fv = FieldAt(fv, i);
      }
      if (!reachable || (f.omit_empty && IsEmptyValue(fv))) continue;
      // first changes only when a member is written, so skipped fields leave no stray comma.
      // f.key_json has to bring its own quotes and colon, as nothing here adds them.
      if (!first) out_ += ',';
      first = false;
      out_ += f.key_json;
      if (auto err = Value(fv, f.quoted)) return err;
    }
    out_ += '}';
    return nullptr;
  }

  rt::error Map(const rt::Value& v) {
    const rt::Type* t = v.type();
    const rt::Type* kt = t->key;
    // Checked before nil, so an unusable key type is an error even for a nil or empty map.
    if (kt->kind != rt::Kind::String && !rt::IsIntegerKind(kt->kind) && !kt->hooks.MarshalText) {
      return std::make_shared<UnsupportedTypeError>(t->name);
    }
    if (v.IsNil()) {
      out_ += "null";
      return nullptr;
    }
    return Guarded(v.Pointer(), 0, t, [&]() -> rt::error {
      // Text keys are read in place; other keys get their names made here.
      const std::size_t first = entries_.size();
      // Entries keep views of these names, so the names must not move as more are added: a deque
      // leaves its elements in place, where a growing vector would move them. They must also
      // outlive the call of Members.
      std::deque<std::string> made_names;
      rt::error err;
      v.MapRange([&](const rt::Value& key, const rt::Value& value) {
        if (kt->kind == rt::Kind::String) {
          entries_.emplace_back(key.Str(), value.addr());
          return true;
        }
        auto [name, key_err] = KeyName(key);
        if (key_err) {
          err = rt::NewError("json: encoding error for type " + rt::Quote(t->name) + ": " + rt::Quote(key_err->Error()));
          return false;
        }
        entries_.emplace_back(made_names.emplace_back(std::move(name)), value.addr());
        return true;
      });
      if (err) {
        // Members is not reached on this path, so the entries pushed before the failing key are
        // taken off here.
        entries_.resize(first);
        return err;
      }
      return Members(first, t->elem);
    });
  }

  // The member name of a map key that is not a text: its MarshalText, else
  // its decimal digits.
  static rt::Result<std::string> KeyName(const rt::Value& key) {
    const rt::Type* kt = key.type();
    if (kt->hooks.MarshalText) {
      if (IsNilPointer(key)) return {"", nullptr};
      auto [b, err] = kt->hooks.MarshalText(key.addr());
      return {rt::ToString(b), err};
    }
    // Members sorts these names as text, so the keys 9 and 10 come out as "10", then "9".
    return {rt::IsSignedKind(kt->kind) ? std::to_string(key.Int()) : std::to_string(key.Uint()), nullptr};
  }

  rt::error Slice(const rt::Value& v) {
    const rt::Type* et = v.type()->elem;
    if (v.IsNil()) {
      out_ += "null";
      return nullptr;
    }
    // A byte type with a marshal method, on itself or on its pointer, is written element by
    // element so that the method is used. An empty slice gives "", unlike a nil one.
    if (et->kind == rt::Kind::Uint8 && !PointerHas(et, &rt::Hooks::MarshalJSON) &&
        !PointerHas(et, &rt::Hooks::MarshalText)) {
      const std::size_t n = v.Len();
      const char* data = n ? static_cast<const char*>(v.type()->slice->index(v.addr(), 0)) : nullptr;
      out_ += '"';
      out_ += ybase64::StdEncoding().EncodeToString(std::string_view(data, n));
      out_ += '"';
      return nullptr;
    }
    return Guarded(v.Pointer(), v.Len(), v.type(), [&] { return List(v); });
  }

  rt::error List(const rt::Value& v) {
    out_ += '[';
    const std::size_t n = v.Len();
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out_ += ',';
      if (auto err = Value(v.Index(i), false)) return err;
    }
    out_ += ']';
    return nullptr;
  }

  // Runs body one level deeper in the recursion, on a fresh stack every
  // rt::StackDepth::kLevelsPerStack levels.
  template <class Body>
  rt::error Nested(Body body) {
    const rt::StackDepth depth(depth_);
    if (depth.Fresh()) return rt::OnFreshStackFor(body);
    return body();
  }

  // Runs body one level deeper, for a reference of type t to ref; past
  // kStartDetectingCyclesAfter levels a reference (and list length) met
  // again on the way down is a cycle.
  template <class Body>
  rt::error Guarded(const void* ref, std::size_t len, const rt::Type* t, Body body) {
    // Up to 1000 levels nothing is recorded, which spares ordinary data the cost of the set. A
    // pointer to itself is recorded at level 1001 and caught at 1002.
    if (++level_ <= kStartDetectingCyclesAfter) {
      rt::error err = body();
      --level_;
      return err;
    }
    // The length sets apart lists over the same storage: a list of 3 elements and the list of its
    // first 2 have different keys.
    const std::pair<const void*, std::size_t> key{ref, len};
    if (!seen_.insert(key).second) {
      --level_;
      return std::make_shared<UnsupportedValueError>("encountered a cycle via " + t->name);
    }
    rt::error err = body();
    // Taken off on the way up, so one list held at two indexes side by side is not called a cycle.
    seen_.erase(key);
    --level_;
    return err;
  }

  // A member to write: its name and where its value is.
  struct Entry {
    Entry() = default;
    Entry(std::string_view n, void* v) : name(n), value(v), prefix(NamePrefix(n)) {}
    std::string_view name;
    void* value = nullptr;
    std::uint64_t prefix = 0;  // NamePrefix(name)
  };

  std::string& out_;
  const DecodedTypes& types_ = Decodable();
  std::vector<Entry> entries_;  // the members of the maps being written, innermost last
  int depth_ = 0;  // of Value calls
  int level_ = 0;  // of pointers, maps and lists
  std::set<std::pair<const void*, std::size_t>> seen_;
};

}  // namespace

rt::error Encode(std::string& out, const rt::Value& v) { return Encoder(out).Value(v, false); }

rt::error Compact(std::string& out, std::string_view src, bool escape_html) {
  // Scanning first leaves out untouched on bad input. It also lets the loops below run to a
  // closing quote without checking bounds, since each string is known to be closed.
  if (auto err = Scan(src, ScanMode::kWhole, true, nullptr).err) return err;
  std::string compact;
  compact.reserve(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    if (IsSpace(c)) continue;
    compact += c;
    if (c != '"') continue;
    // Copy the string as it is.
    for (++i; src[i] != '"'; ++i) {
      compact += src[i];
      // An escape is copied together with the character after it, so the quote in \" does not end
      // the string.
      if (src[i] == '\\') compact += src[++i];
    }
    compact += '"';
  }
  if (escape_html) {
    AppendHTMLEscaped(out, compact);
  } else {
    out += compact;
  }
  return nullptr;
}

// Expects valid JSON without spaces between its parts: strings are followed to their closing quote
// without a bounds check, and outside them spaces would be copied as they stand. With an empty
// prefix and an indent of two spaces, {"a":[]} puts "a": [] on a line of its own at depth 1: the
// opening brace waits for the next character before it indents, while the empty list closes at
// once. The first line gets no prefix.
void Indent(std::string& out, std::string_view src, std::string_view prefix, std::string_view indent) {
  int depth = 0;
  bool need_indent = false;  // an object or array was opened: indent unless it closes at once
  const auto newline = [&] {
    out += '\n';
    out += prefix;
    for (int i = 0; i < depth; ++i) out += indent;
  };
  for (std::size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    if (need_indent && c != '}' && c != ']') {
      need_indent = false;
      ++depth;
      newline();
    }
    switch (c) {
      case '"':
        out += c;
        for (++i; src[i] != '"'; ++i) {
          out += src[i];
          if (src[i] == '\\') out += src[++i];
        }
        out += '"';
        break;
      case '{': case '[':
        need_indent = true;
        out += c;
        break;
      case ',':
        out += c;
        newline();
        break;
      case ':':
        out += ": ";
        break;
      case '}': case ']':
        if (need_indent) {
          need_indent = false;
        } else {
          // Lowered before the new line, so that the closing bracket lines up with the line that
          // opened it.
          --depth;
          newline();
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
}

}  // namespace json::detail
