/*
 * Stores JSON text into a typed target, following the rules of Go's encoding/json. DecodeText
 * scans the whole text first, so bad or truncated text leaves the target untouched; a target that
 * is a plain interface{} gets a tree built from the text, and others are filled by a Decoder
 * walking the tokens. Value leads to Array, Object or Literal, which recurse through Value for
 * nested items. Errors travel two ways: a saved one lets decoding go on and the first is reported
 * at the end, while a returned one stops it at once and outranks the saved one.
 */
#include "internal/json/decode.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "encoding/ybase64/ybase64.h"
#include "internal/rt/fresh_stack.h"
#include "internal/json/errors.h"
#include "internal/json/fields.h"
#include "internal/json/hooks.h"
#include "internal/json/number.h"
#include "internal/json/parse.h"
#include "internal/json/strings.h"
#include "internal/json/tree.h"
#include "internal/rt/format.h"
#include "internal/rt/utf8.h"
#include "internal/utils/text.h"

namespace json::detail {

namespace {

using UnmarshalFn = rt::error (*)(void*, const rt::Bytes&);

bool IsEmptyInterface(const rt::Value& v) { return v.type() == rt::TypeOf<rt::Any>(); }

// The cast is unchecked, so callers must have made sure with IsEmptyInterface that v is an
// rt::Any.
void SetAny(const rt::Value& v, rt::Any a) { *static_cast<rt::Any*>(v.addr()) = std::move(a); }

// The width in bits of an integer kind; C++ int and unsigned hold Go's int
// and uint here.
int IntBits(rt::Kind k) {
  switch (k) {
    case rt::Kind::Int8: case rt::Kind::Uint8: return 8;
    case rt::Kind::Int16: case rt::Kind::Uint16: return 16;
    case rt::Kind::Int32: case rt::Kind::Uint32: return 32;
    default: return 64;  // int, uint (64 bits, as Go's on 64-bit hosts), int64, uint64
  }
}

bool OverflowInt(rt::Kind k, std::int64_t n) {
  const int bits = IntBits(k);
  if (bits == 64) return false;
  // For Int8 this gives 127, and -max - 1 is -128. The 64-bit kinds have left already, since their
  // limits are those of n itself.
  const std::int64_t max = (std::int64_t{1} << (bits - 1)) - 1;
  return n > max || n < -max - 1;
}

bool OverflowUint(rt::Kind k, std::uint64_t n) {
  const int bits = IntBits(k);
  // Uint16 allows up to 65535. Testing bits first also avoids a shift by 64, which is undefined in
  // C++.
  return bits < 64 && n > (std::uint64_t{1} << bits) - 1;
}

// v must be a list of bytes. rt::Bytes itself takes over the buffer; any other list type gets new
// storage and a copy.
void SetBytes(const rt::Value& v, rt::Bytes bytes) {
  if (v.type() == rt::TypeOf<rt::Bytes>()) {
    *static_cast<rt::Bytes*>(v.addr()) = std::move(bytes);
    return;
  }
  v.MakeSlice(bytes.Len(), bytes.Len());
  if (!bytes.Empty()) std::memcpy(v.type()->slice->index(v.addr(), 0), bytes.data(), bytes.Len());
}

// Where a decoded value goes: into v, or through v's UnmarshalJSON or
// UnmarshalText method.
struct Target {
  // At most one of the two methods is set; with neither, the value is stored into v directly.
  Method<UnmarshalFn> json;
  Method<UnmarshalFn> text;
  rt::Value v;
};

// Decodes one text and must not outlive the text or the tokens, which it views. A container's
// children start at the token after it, and its next is the index behind its last descendant; in
// an object each key is followed by its value. In {"a":[1,2]} the object is token 0, the key 1,
// the array 2 and the numbers 3 and 4, and both containers have next 5.
class Decoder {
 public:
  // tokens: those scanned from data, when the decoding needs them.
  Decoder(std::string_view data, const std::vector<Token>* tokens, bool use_number)
      : data_(data), toks_(tokens ? *tokens : kNoTokens), use_number_(use_number) {}

  rt::error Value(std::size_t i, const rt::Value& v) {
    if (!v.IsValid()) return nullptr;  // nowhere to store it: skipped
    // Nested values all come through here, so one counter covers arrays and objects alike; at the
    // depths it picks, the work moves to a fresh stack so that deep nesting does not use up the
    // current one.
    const rt::StackDepth depth(depth_);
    if (depth.Fresh()) return rt::OnFreshStackFor([&] { return Store(i, v); });
    return Store(i, v);
  }

  const rt::error& saved() const { return saved_; }

  // Builds the value of any type that text holds (see ParseTree). A number
  // beyond float64's range reads as nil, and false says that its error is
  // saved.
  bool AnyValue(std::string_view text, ScanMode mode, bool at_eof, ScanResult* scan, rt::Any* out) {
    Tree t = ParseTree(text, mode, at_eof, use_number_);
    *scan = std::move(t.scan);
    *out = std::move(t.value);
    if (t.bad_number.empty()) return true;
    SaveTypeError("number " + t.bad_number, rt::TypeOf<double>());
    return false;
  }
  // The same for one scanned value.
  bool AnyValue(std::string_view item, rt::Any* out) {
    ScanResult scan;
    return AnyValue(item, ScanMode::kWhole, true, &scan, out);
  }

 private:
  rt::error Store(std::size_t i, const rt::Value& v) {
    const Token& t = toks_[i];
    switch (t.kind) {
      case TokenKind::Array: return Array(i, v);
      case TokenKind::Object: return Object(i, v);
      default: return Literal(Item(t), &t, v, false);
    }
  }

  std::string_view Item(const Token& t) const { return data_.substr(t.begin, t.end - t.begin); }

  // The text of a string token.
  std::string Text(const Token& t) const { return StringText(Item(t), t.escaped); }

  // The text of a string literal: from its token when scanned, else
  // checked here (the inner text of a ",string" field).
  std::optional<std::string> Unquoted(std::string_view item, const Token* tok) const {
    if (tok) return Text(*tok);
    return UnquoteLiteral(item);
  }

  void Save(rt::error err) {
    // Later errors are dropped, so the one reported is the first met in the text.
    if (!saved_) saved_ = std::move(err);
  }

  void SaveTypeError(std::string value, const rt::Type* type) {
    if (saved_) return;  // only the first is reported
    std::string strct, field;
    // The type named is the innermost record, but the field path starts at the outermost: field c
    // of a record B held in field b of a record A is reported as B with path "b.c".
    if (ctx_struct_) strct = ctx_struct_->type_name;
    for (std::size_t k = 0; k < ctx_fields_.size(); ++k) {
      if (k) field += '.';
      field += ctx_fields_[k];
    }
    Save(std::make_shared<UnmarshalTypeError>(std::move(value), type->name, std::move(strct), std::move(field)));
  }

  // Builds the error without recording it; whether the caller saves or returns it decides if
  // decoding goes on.
  static rt::error InvalidUse(std::string_view item, const rt::Type* type) {
    return rt::NewError("json: invalid use of ,string struct tag, trying to unmarshal " + rt::Quote(item) + " into " +
                        type->name);
  }

  // Follows pointers (allocating nil ones) and interfaces holding pointers
  // down to the value to store into, stopping at the first UnmarshalJSON
  // or, unless null is decoded, UnmarshalText method. Decoding null stops
  // at the last settable pointer, which null then clears.
  Target Indirect(rt::Value v, bool decoding_null) const {
    // The loop below looks for methods on pointers alone, so a value that is not one has to be
    // asked here.
    if (v.kind() != rt::Kind::Ptr && v.CanSet()) {
      if (auto m = FindMethod(v, &rt::Hooks::UnmarshalJSON)) return {m, {}, v};
      if (!decoding_null) {
        if (auto m = FindMethod(v, &rt::Hooks::UnmarshalText)) return {{}, m, v};
      }
    }
    for (;;) {
      if (v.kind() == rt::Kind::Interface && !v.IsNil()) {
        rt::Value e = v.Elem();
        // Null enters an interface just when it holds a pointer to a pointer. One that holds a
        // pointer to an int is itself set to nil, and the int stays as it is.
        if (e.kind() == rt::Kind::Ptr && !e.IsNil() && (!decoding_null || e.Elem().kind() == rt::Kind::Ptr)) {
          v = e;
          continue;
        }
      }
      if (v.kind() != rt::Kind::Ptr) break;
      if (decoding_null && v.CanSet()) break;
      if (v.IsNil()) {
        // A nil pointer that cannot be filled ends the search; a value other than null then finds
        // no place to go and gives an error.
        if (!v.CanSet() || !v.type()->ptr->alloc) break;
        v.AllocPtr();
      }
      // The methods are looked for after the allocation above, so the pointer they receive is not
      // nil.
      const rt::Hooks& h = v.type()->hooks;
      if (h.UnmarshalJSON) return {{h.UnmarshalJSON, nullptr}, {}, v};
      if (!decoding_null && h.UnmarshalText) return {{}, {h.UnmarshalText, nullptr}, v};
      v = v.Elem();
    }
    return {{}, {}, v};
  }

  // UnmarshalJSON gets the raw JSON of the item, UnmarshalText the string with quotes and escapes
  // resolved. The method's error is returned, so it ends the whole decoding.
  static rt::error Call(const Method<UnmarshalFn>& m, const rt::Value& v, std::string_view bytes) {
    const rt::Bytes b = rt::BytesOf(bytes);
    return CallMethod(v, m, true, [&](void* recv) { return m.fn(recv, b); });
  }

  rt::error Array(std::size_t i, const rt::Value& v) {
    const Token& t = toks_[i];
    const Target target = Indirect(v, false);
    if (target.json) return Call(target.json, target.v, Item(t));
    // A text method can take a string alone, so an array is a type error even if the type below
    // could hold one.
    if (target.text) {
      SaveTypeError("array", v.type());
      return nullptr;
    }
    const rt::Value& pv = target.v;
    if (pv.kind() == rt::Kind::Interface && IsEmptyInterface(pv)) return SetTree(t, pv);
    if (pv.kind() != rt::Kind::Slice && pv.kind() != rt::Kind::Array) {
      SaveTypeError("array", pv.type());
      return nullptr;
    }
    if (pv.kind() == rt::Kind::Slice) {
      // Decoding goes into the elements already there, on the same buffer
      // while its capacity lasts; the list takes the JSON length, and an
      // empty JSON array gives a new empty list.
      const rt::Type* st = pv.type();
      const std::size_t old = pv.Len();
      if (t.count == 0 || t.count > pv.Cap()) {
        rt::Value fresh = rt::Value::Zero(st);
        fresh.MakeSlice(t.count, t.count);
        // Old elements move along because decoding merges into them: a record keeps the fields its
        // JSON object does not mention. Two old elements and three in the JSON give the two old
        // ones and a zero one to decode into.
        for (std::size_t k = 0; k < t.count && k < old; ++k) st->elem->assign(fresh.Index(k).addr(), pv.Index(k).addr());
        st->assign(pv.addr(), fresh.addr());
      } else {
        pv.SetLen(t.count);
        // Slots past the old length may hold values from an earlier, longer use of the buffer,
        // which must not show through.
        for (std::size_t k = old; k < t.count; ++k) pv.Index(k).SetZero();
      }
    }
    const std::size_t len = pv.Len();
    std::size_t k = 0;
    // Going by next steps over all tokens inside an element, however deeply it is nested.
    for (std::size_t c = i + 1; c < t.next; c = toks_[c].next, ++k) {
      if (k >= len) continue;  // beyond a fixed array's length
      if (auto err = Value(c, pv.Index(k))) return err;
    }
    // Just a fixed array can have elements left here: [1,2] into four elements zeroes the last
    // two. A list was given the JSON length above.
    for (; k < len; ++k) pv.Index(k).SetZero();
    return nullptr;
  }

  rt::error Object(std::size_t i, const rt::Value& v) {
    const Token& t = toks_[i];
    const Target target = Indirect(v, false);
    if (target.json) return Call(target.json, target.v, Item(t));
    if (target.text) {
      SaveTypeError("object", v.type());
      return nullptr;
    }
    const rt::Value& pv = target.v;
    switch (pv.kind()) {
      case rt::Kind::Interface:
        if (!IsEmptyInterface(pv)) break;
        return SetTree(t, pv);
      case rt::Kind::Map: return Map(i, pv);
      case rt::Kind::Struct: return Struct(i, pv);
      default: break;
    }
    SaveTypeError("object", pv.type());
    return nullptr;
  }

  rt::error Map(std::size_t i, const rt::Value& pv) {
    const Token& t = toks_[i];
    const rt::Type* mt = pv.type();
    const rt::Type* kt = mt->key;
    const rt::Type* kpt = kt->PtrTo();
    // The method may belong to the key type or to the pointer to it; either makes any key type
    // acceptable.
    const bool text_key = kt->hooks.UnmarshalText || (kpt && kpt->hooks.UnmarshalText);
    if (!text_key && kt->kind != rt::Kind::String && !rt::IsIntegerKind(kt->kind)) {
      SaveTypeError("object", mt);
      return nullptr;
    }
    // An existing map is kept and the members are added to it. This comes after the key check, so
    // a refused map stays nil.
    if (pv.IsNil()) pv.MakeMap();
    if (mt == rt::TypeOf<rt::AnyMap>()) {
      const rt::AnyMap& m = *static_cast<const rt::AnyMap*>(pv.addr());
      for (std::size_t c = i + 1; c < t.next; c = toks_[c + 1].next) {
        rt::Any value;
        // The result is not needed: a number out of range is stored as nil, and its error is
        // already saved.
        AnyValue(Item(toks_[c + 1]), &value);
        m.Set(Text(toks_[c]), std::move(value));
      }
      return nullptr;
    }
    for (std::size_t c = i + 1; c < t.next; c = toks_[c + 1].next) {
      const Token& key = toks_[c];
      // Members start from zero, not from the entry already in the map, so an entry is replaced as
      // a whole, unlike a list element, which is merged.
      rt::Value elem = rt::Value::Zero(mt->elem);
      if (auto err = Value(c + 1, elem)) return err;
      rt::Value kv = rt::Value::Zero(kt);
      if (text_key) {
        if (auto err = Literal(Item(key), &key, kv, true)) return err;
      } else if (kt->kind == rt::Kind::String) {
        kv.SetString(Text(key));
      } else if (!IntegerKey(Text(key), kv)) {
        // The member is left out of the map, and decoding goes on with the next one.
        continue;
      }
      // A key that occurs twice ends up with its last value.
      pv.SetMapIndex(kv, elem);
    }
    return nullptr;
  }

  // Reads an integer map key into kv; false (and a saved error) when the
  // key is not a number of kv's type.
  bool IntegerKey(const std::string& s, const rt::Value& kv) {
    const rt::Kind k = kv.kind();
    if (rt::IsSignedKind(k)) {
      std::int64_t n = 0;
      if (ParseInt64(s, &n) != ParseStatus::kOk || OverflowInt(k, n)) {
        SaveTypeError("number " + s, kv.type());
        return false;
      }
      kv.SetInt(n);
      return true;
    }
    std::uint64_t n = 0;
    // The parse checks for 64 bits and the second test for the key's own width: 300 parses, but is
    // too large for a Uint8 key.
    if (ParseUint64(s, &n) != ParseStatus::kOk || OverflowUint(k, n)) {
      SaveTypeError("number " + s, kv.type());
      return false;
    }
    kv.SetUint(n);
    return true;
  }

  static const Field* Lookup(const Fields& fs, std::string_view name) {
    // An exact match wins over one that differs in case; among the latter the first in list order
    // is taken.
    if (auto it = fs.by_name.find(name); it != fs.by_name.end()) return &fs.list[it->second];
    for (const Field& f : fs.list) {
      if (utils::EqualFold(f.name, name)) return &f;
    }
    return nullptr;
  }

  rt::error Struct(std::size_t i, const rt::Value& pv) {
    const Token& t = toks_[i];
    const Fields& fs = FieldsOf(pv.type());
    for (std::size_t c = i + 1; c < t.next; c = toks_[c + 1].next) {
      const Token& key = toks_[c];
      const std::string name = Text(key);
      const Field* f = Lookup(fs, name);
      if (!f) continue;  // unknown members are skipped
      rt::Value subv = pv;
      bool through_unexported = false;
      // The index is a path through embedded records, so a promoted field takes several steps, and
      // nil pointers on the way are allocated.
      for (int idx : f->index) {
        if (subv.kind() == rt::Kind::Ptr) {
          if (subv.IsNil()) {
            if (through_unexported) {
              Save(rt::NewError("json: cannot set embedded pointer to unexported struct: " + subv.type()->elem->name));
              // An invalid value makes Value skip the member, so the remaining members are still
              // decoded.
              subv = rt::Value();
              break;
            }
            subv.AllocPtr();
          }
          subv = subv.Elem();
        }
        // Remembered for the next turn, where the field just entered may turn out to be a nil
        // pointer that must not be set.
        through_unexported = !subv.type()->fields[static_cast<std::size_t>(idx)].IsExported();
        subv = FieldAt(subv, idx);
      }
      // The outer record is put back after the member, even on an error, so that later errors name
      // the right type and path.
      const rt::Type* outer = ctx_struct_;
      ctx_struct_ = pv.type();
      ctx_fields_.push_back(f->name);
      // Quoted reads the type of its target, so a place that could not be reached has to go to
      // Value instead.
      rt::error err = f->quoted && subv.IsValid() ? Quoted(c + 1, subv) : Value(c + 1, subv);
      ctx_fields_.pop_back();
      ctx_struct_ = outer;
      if (err) return err;
    }
    return nullptr;
  }

  // A ",string" field: the JSON value is a string holding the field's literal.
  rt::error Quoted(std::size_t i, const rt::Value& v) {
    const Token& t = toks_[i];
    if (t.kind == TokenKind::Null) return Literal("null", nullptr, v, false);
    // The string's content is itself a literal: "12" hands over 12 for an int field, and a string
    // field needs a second pair of quotes inside. It was not scanned, so no token goes with it.
    if (t.kind == TokenKind::String) return Literal(Text(t), nullptr, v, true);
    Save(rt::NewError("json: invalid use of ,string struct tag, trying to unmarshal unquoted value into " +
                      v.type()->name));
    return nullptr;
  }

  // Stores a null, true, false, string or number literal. tok is the
  // scanned token of item; without one, item is the inner text of a
  // ",string" field (from_quoted) and is checked here.
  rt::error Literal(std::string_view item, const Token* tok, const rt::Value& v, bool from_quoted) {
    // An empty item comes from "" in a ",string" field; it has to be caught before the first byte
    // is read.
    if (item.empty()) {
      Save(InvalidUse(item, v.type()));
      return nullptr;
    }
    // The first byte tells the kind. For a scanned literal that is enough; an inner text such as
    // "nope" is taken for null here and rejected by its spelling in Null.
    const Target target = Indirect(v, item[0] == 'n');
    if (target.json) return Call(target.json, target.v, item);
    if (target.text) {
      if (item[0] != '"') {
        if (from_quoted) {
          Save(InvalidUse(item, v.type()));
        } else {
          SaveTypeError(item[0] == 'n' ? "null" : (item[0] == 't' || item[0] == 'f') ? "bool" : "number", v.type());
        }
        return nullptr;
      }
      const std::optional<std::string> s = Unquoted(item, tok);
      // Inner text that is not a proper string literal ends the decoding, unlike the wrong kinds
      // above, which are saved.
      if (!s) return InvalidUse(item, v.type());
      return Call(target.text, target.v, *s);
    }
    const rt::Value& pv = target.v;
    switch (item[0]) {
      case 'n': return Null(item, pv, from_quoted);
      case 't':
      case 'f': return Bool(item, pv, from_quoted);
      case '"': return String(item, tok, pv);
      default: return NumberLiteral(item, pv, from_quoted);
    }
  }

  rt::error Null(std::string_view item, const rt::Value& pv, bool from_quoted) {
    if (from_quoted && item != "null") {
      Save(InvalidUse(item, pv.type()));
      return nullptr;
    }
    switch (pv.kind()) {
      case rt::Kind::Interface: case rt::Kind::Ptr: case rt::Kind::Map: case rt::Kind::Slice:
        pv.SetZero();
        break;
      default: break;  // null leaves other values as they are
    }
    return nullptr;
  }

  rt::error Bool(std::string_view item, const rt::Value& pv, bool from_quoted) {
    if (from_quoted && item != "true" && item != "false") {
      Save(InvalidUse(item, pv.type()));
      return nullptr;
    }
    const bool value = item[0] == 't';
    if (pv.kind() == rt::Kind::Bool) {
      pv.SetBool(value);
    } else if (pv.kind() == rt::Kind::Interface && IsEmptyInterface(pv)) {
      SetAny(pv, value);
    } else if (from_quoted && pv.kind() != rt::Kind::Interface) {
      Save(InvalidUse(item, pv.type()));
    } else {
      SaveTypeError("bool", pv.type());
    }
    return nullptr;
  }

  rt::error String(std::string_view item, const Token* tok, const rt::Value& pv) {
    std::optional<std::string> s = Unquoted(item, tok);
    if (!s) return InvalidUse(item, pv.type());
    switch (pv.kind()) {
      case rt::Kind::Slice: {
        if (pv.type()->elem->kind != rt::Kind::Uint8) break;
        auto [bytes, err] = ybase64::StdEncoding().Decode(*s);
        if (err) {
          Save(err);
        } else {
          // An empty JSON string gives an empty list and not a nil one, so it stays distinct from
          // null.
          SetBytes(pv, bytes.IsNil() ? rt::Bytes::Make(0) : std::move(bytes));
        }
        return nullptr;
      }
      case rt::Kind::String:
        // Number is a string type underneath, so without this test any string would be accepted as
        // a number.
        if (pv.type() == rt::TypeOf<json::Number>() && !IsValidNumber(*s)) {
          return rt::NewError("json: invalid number literal, trying to unmarshal " + rt::Quote(item) + " into Number");
        }
        pv.SetString(std::move(*s));
        return nullptr;
      case rt::Kind::Interface:
        if (!IsEmptyInterface(pv)) break;
        SetAny(pv, std::move(*s));
        return nullptr;
      default: break;
    }
    SaveTypeError("string", pv.type());
    return nullptr;
  }

  rt::error NumberLiteral(std::string_view item, const rt::Value& pv, bool from_quoted) {
    // A scanned literal that gets here is a number; this catches inner text such as "abc" in a
    // ",string" field.
    if (item[0] != '-' && !IsDigit(item[0])) return InvalidUse(item, pv.type());
    const rt::Kind k = pv.kind();
    if (k == rt::Kind::Interface) {
      rt::Any n;
      // A number beyond float64, such as 1e400, leaves the variable as it was; its error is
      // already saved.
      if (!AnyValue(item, &n)) return nullptr;
      if (IsEmptyInterface(pv)) {
        SetAny(pv, std::move(n));
      } else {
        SaveTypeError("number", pv.type());
      }
      return nullptr;
    }
    if (rt::IsSignedKind(k)) {
      std::int64_t n = 0;
      if (ParseInt64(item, &n) != ParseStatus::kOk || OverflowInt(k, n)) {
        SaveTypeError("number " + std::string(item), pv.type());
      } else {
        pv.SetInt(n);
      }
      return nullptr;
    }
    if (rt::IsUnsignedKind(k)) {
      std::uint64_t n = 0;
      if (ParseUint64(item, &n) != ParseStatus::kOk || OverflowUint(k, n)) {
        SaveTypeError("number " + std::string(item), pv.type());
      } else {
        pv.SetUint(n);
      }
      return nullptr;
    }
    if (rt::IsFloatKind(k)) {
      double f = 0;
      // The target's width goes into the parse, so that a Float32 is held to its own range and not
      // to that of a double.
      if (ParseFloat(item, k == rt::Kind::Float32 ? 32 : 64, &f) != ParseStatus::kOk) {
        SaveTypeError("number " + std::string(item), pv.type());
      } else {
        pv.SetFloat(f);
      }
      return nullptr;
    }
    if (pv.type() == rt::TypeOf<json::Number>()) {
      if (from_quoted && !IsValidNumber(item)) {
        return rt::NewError("json: invalid number literal, trying to unmarshal " + rt::Quote(item) + " into Number");
      }
      // The literal is kept as written, so no digits are lost to a conversion.
      pv.SetString(std::string(item));
      return nullptr;
    }
    if (from_quoted) return InvalidUse(item, pv.type());
    SaveTypeError("number", pv.type());
    return nullptr;
  }

  // Stores the array or object of token t into pv, an empty interface.
  rt::error SetTree(const Token& t, const rt::Value& pv) {
    rt::Any value;
    // The tree is stored even if a number in it was out of range; that number is nil in it and the
    // error is saved.
    AnyValue(Item(t), &value);
    SetAny(pv, std::move(value));
    return nullptr;
  }

  // toks_ is a reference and needs something to refer to when no tokens are given.
  static inline const std::vector<Token> kNoTokens;

  std::string_view data_;
  const std::vector<Token>& toks_;
  bool use_number_;
  int depth_ = 0;
  rt::error saved_;
  const rt::Type* ctx_struct_ = nullptr;     // the record whose field is being decoded
  std::vector<std::string_view> ctx_fields_; // JSON names of the fields on the way there
};

// Whether target can take a decoded value: a settable value, or a non-nil
// pointer; otherwise Go's InvalidUnmarshalError.
rt::error CheckTarget(const rt::Value& target) {
  if (!target.IsValid()) return std::make_shared<InvalidUnmarshalError>(nullptr);
  // A pointer need not be settable itself, since the value goes to what it points to; a nil one
  // offers no such place.
  if (target.CanSet() || (target.kind() == rt::Kind::Ptr && !target.IsNil())) return nullptr;
  return std::make_shared<InvalidUnmarshalError>(target.type());
}

// The variable of type interface{} that takes the decoded value as a whole:
// target itself or what it points to, unless it holds a non-nil pointer,
// through which Go decodes.
rt::Any* WholeAny(const rt::Value& target) {
  rt::Value v = target;
  if (v.kind() == rt::Kind::Ptr) {
    if (v.IsNil() || v.type()->elem != rt::TypeOf<rt::Any>()) return nullptr;
    v = v.Elem();
  }
  // A variable that cannot be set is left to the general path, where CheckTarget turns it into an
  // error.
  if (v.type() != rt::TypeOf<rt::Any>() || !v.CanSet()) return nullptr;
  auto* a = static_cast<rt::Any*>(v.addr());
  if (a->kind() == rt::Kind::Ptr && !a->type()->ptr->is_nil(a->data())) return nullptr;
  return a;
}

}  // namespace

rt::error DecodeText(std::string_view text, ScanMode mode, bool at_eof, const rt::Value& target, bool use_number,
                     ScanResult* scan) {
  if (rt::Any* whole = WholeAny(target)) {
    Decoder d(text, nullptr, use_number);
    rt::Any value;
    d.AnyValue(text, mode, at_eof, scan, &value);
    // Cut-off text may come back with no error set, so the caller has to look at scan->truncated
    // as well.
    if (scan->err || scan->truncated) return scan->err;
    *whole = std::move(value);
    // The value has been stored by now, even when an error for a number in it is returned.
    return d.saved();
  }
  std::vector<Token> tokens;
  *scan = Scan(text, mode, at_eof, &tokens);
  if (scan->err || scan->truncated) return scan->err;
  // Checked after the scan, so a syntax error is reported ahead of an unusable target.
  if (auto err = CheckTarget(target)) return err;
  Decoder d(text, &tokens, use_number);
  // An error returned here wins over one saved earlier, and what was stored before it remains in
  // the target.
  if (auto err = d.Value(0, target)) return err;
  return d.saved();
}

}  // namespace json::detail
