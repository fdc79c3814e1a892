// Conversion of any value into a wanted type: scalars, lists, maps,
// records and types named by text.
//
//   yconv::Int64("0x1F") == 31;  yconv::String(0.1f) == "0.1";
//   yconv::Bool("off") == false; yconv::Ints("[1,2,3]") holds 1, 2 and 3.
//
// The conversions never fail: a value that cannot be converted gives the
// zero value of the result. Exact types are tested first, then the value's
// own conversion methods (String, Error, Bool, Int64, ...), then its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rt/value.h"
#include "os/ytime/ytime.h"

namespace yconv {

// ---- scalars ----

// Text: numbers in decimal (floats in the shortest positional form, never
// with an exponent), bytes as text, times in their default form, then the
// String and Error methods, then named texts, then JSON.
std::string String(const rt::Any& any);
// False for nil and for the texts "", "0", "no", "off" and "false" in any
// case (numbers through their text); lists and maps by length, pointers by
// nullness, records are true.
bool Bool(const rt::Any& any);

rt::Int Int(const rt::Any& any);
std::int8_t Int8(const rt::Any& any);
std::int16_t Int16(const rt::Any& any);
rt::Int32 Int32(const rt::Any& any);
// Integers by value, floats truncated toward zero (NaN is 0, values beyond
// the range the nearest limit), bytes as little-endian, text in decimal or
// with "0x" in hexadecimal, else through Float64.
std::int64_t Int64(const rt::Any& any);
rt::Uint Uint(const rt::Any& any);
std::uint8_t Uint8(const rt::Any& any);
std::uint16_t Uint16(const rt::Any& any);
rt::Uint32 Uint32(const rt::Any& any);
std::uint64_t Uint64(const rt::Any& any);
float Float32(const rt::Any& any);
double Float64(const rt::Any& any);

// Bytes of a text or byte list; lists of small numbers byte by byte; maps
// as JSON; anything else packed little-endian. Nil gives a nil list.
rt::Bytes Bytes(const rt::Any& any);
// The code points of String(any); undecodable bytes are U+FFFD.
rt::Slice<rt::Rune> Runes(const rt::Any& any);

// Go's numeric-text test: digits, an optional leading "-", at most one "."
// that is neither first nor last.
bool IsNumeric(std::string_view s);

// ---- lists ----
//
// One family: nil gives a nil list; a list of the member's own element type
// is returned itself; other lists (and arrays, through pointers) element by
// element; text or []byte holding a JSON array is decoded; a single value
// becomes a one-element list, except that the zero value (0, false, "")
// becomes an empty list in every member but Interfaces. Float32s and
// Float64s never decode text as JSON; the unsigned members read trimmed
// numeric text as one number.

rt::AnyList Interfaces(const rt::Any& any);
rt::Slice<float> Float32s(const rt::Any& any);
rt::Slice<double> Float64s(const rt::Any& any);
rt::Slice<rt::Int> Ints(const rt::Any& any);
rt::Slice<rt::Int32> Int32s(const rt::Any& any);
rt::Slice<std::int64_t> Int64s(const rt::Any& any);
rt::Strings Strings(const rt::Any& any);
rt::Slice<rt::Uint> Uints(const rt::Any& any);
rt::Slice<rt::Uint32> Uint32s(const rt::Any& any);
rt::Slice<std::uint64_t> Uint64s(const rt::Any& any);
// The same functions under their second names.
inline rt::AnyList SliceAny(const rt::Any& any) { return Interfaces(any); }
inline rt::Slice<double> Floats(const rt::Any& any) { return Float64s(any); }
inline rt::Strings SliceStr(const rt::Any& any) { return Strings(any); }

// ---- maps ----
//
// Records become maps field by field, public fields only, each under the
// first of the tag names whose tag it carries (json's "-" and ",omitempty"
// honoured), else its name; embedded records give their fields at the top
// level. tags: one text of comma-separated names, or several names; either
// way StructTagPriority follows them. Text or []byte is decoded when it
// looks like a JSON object. A nil result is "no map".

// The default tag names: "yconv", "param", "c", "p", "json".
const rt::Strings& StructTagPriority();

// The top level only: a map[string]interface{} is returned itself.
rt::AnyMap Map(const rt::Any& value, const rt::Strings& tags = {});
// Nested maps, records and lists converted too.
rt::AnyMap MapDeep(const rt::Any& value, const rt::Strings& tags = {});
// Values as text; a map[string]string is returned itself; no map for an
// empty one.
rt::Map<std::string, std::string> MapStrStr(const rt::Any& value, const rt::Strings& tags = {});
rt::Map<std::string, std::string> MapStrStrDeep(const rt::Any& value, const rt::Strings& tags = {});
// Each element by Map (MapDeep); a []map[string]interface{} is returned
// itself by Maps; text that looks like a JSON list is decoded.
rt::Slice<rt::AnyMap> Maps(const rt::Any& value, const rt::Strings& tags = {});
rt::Slice<rt::AnyMap> MapsDeep(const rt::Any& value, const rt::Strings& tags = {});

// ---- record and map filling ----

// What a filling writes into: a C++ pointer to a variable (Go's &v), an
// rt::Ptr or an Any holding one, or a value handle (which stands for the
// value it refers to and must be assignable). nullptr is no target.
class Pointer {
 public:
  Pointer(std::nullptr_t) {}
  template <class T>
    requires rt::HasGoType<T>
  Pointer(T* p) : elem_(rt::Value::AddrOf(p)), pointer_(true) {}
  template <class T>
  Pointer(const rt::Ptr<T>& p) : any_(p) {}
  Pointer(const rt::Any& any) : any_(any) {}
  Pointer(const rt::Value& handle) : elem_(handle) {}

  const rt::Any& any() const { return any_; }
  const rt::Value& value() const { return elem_; }
  bool is_cpp_pointer() const { return pointer_; }

 private:
  rt::Any any_;
  rt::Value elem_;
  bool pointer_ = false;
};

// Key-to-field-name mapping of the fillers.
using KeyMapping = rt::Map<std::string, std::string>;

// Fills a record, a list of records, a map or a list of maps, by the
// target's kind, from a map, a record, JSON text or anything Map converts.
// Keys reach fields through the mapping, then exact tag values, then a
// comparison that ignores case and symbols (tags first, then names); a
// field is bound once. Fields take values through their UnmarshalValue,
// UnmarshalText, UnmarshalJSON or Set methods, else by Convert.
rt::error Scan(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping = {});
inline rt::error Struct(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping = {}) {
  return Scan(params, pointer, mapping);
}
inline rt::error Structs(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping = {}) {
  return Scan(params, pointer, mapping);
}
// One record (a list of records) with the comma-separated tag names of
// priority_tag before StructTagPriority. Code that fills many records of
// one type field by field uses the same plan of the type (plan.h).
rt::error StructTag(const rt::Any& params, const Pointer& pointer, std::string_view priority_tag);
rt::error StructsTag(const rt::Any& params, const Pointer& pointer, std::string_view priority_tag);

// Fills a typed map (a list of typed maps) from a map (a list of maps or
// records), converting keys and values to its types; the target's old
// entries are replaced.
rt::error MapToMap(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping = {});
rt::error MapToMaps(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping = {});

// ---- by type name ----

// The value converted to the type Go names toTypeName ("int", "*int",
// "[]string", "time.Time", "map[string]string", ...); other names give the
// value unchanged. extra: the first is a time format.
rt::Any Convert(const rt::Any& fromValue, std::string_view toTypeName, const rt::AnyList& extraParams = {});

// ---- times (only the first format is used) ----

// A framework time: the value's own YTime method, a platform time, a
// timestamp of digits (by its magnitude), or date text; with a format, the
// text read by it. Nil for nil and for text that no form fits; the empty
// text gives the zero time.
rt::Ptr<ytime::Time> YTime(const rt::Any& any, const rt::Strings& format = {});
// The platform time inside YTime, or the zero time.
ytime::StdTime Time(const rt::Any& any, const rt::Strings& format = {});
// Numbers (and numeric text) as nanoseconds, else Go's duration text with
// an optional leading day count ("1d2h"); 0 when it does not read.
ytime::Duration Duration(const rt::Any& any);

}  // namespace yconv
