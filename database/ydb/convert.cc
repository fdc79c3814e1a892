/*
 * Converts values in both directions between the program and the database. On reading,
 * ConvertValueForLocal asks db_ for the kind of the column type and hands the value to
 * ConvertLocalValue, which reports no errors and gives text for a kind it does not know. On
 * writing, ConvertDataForRecord turns the data into a map and passes its entries through
 * ConvertDataForRecordValue, where a type's own Value method goes before the rules for its kind.
 */
#include "database/ydb/convert.h"

#include <cstdint>

#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "database/ydb/local_type.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/rt/method.h"
#include "internal/rt/value.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {

namespace {

rt::Any TextAs(std::string_view kind, std::string text) {
  const rt::Any any(std::move(text));
  if (kind == "int") return rt::Any(static_cast<rt::Int>(yconv::Int64(any)));
  if (kind == "uint") return rt::Any(static_cast<rt::Uint>(yconv::Uint64(any)));
  if (kind == "int64") return rt::Any(yconv::Int64(any));
  if (kind == "uint64") return rt::Any(yconv::Uint64(any));
  if (kind == "float32") return rt::Any(yconv::Float32(any));
  return rt::Any(yconv::Float64(any));
}

// The first 8 bytes, left-padded with zeros, read big-endian.
std::uint64_t BigEndian64(const rt::Bytes& bytes) {
  // Bytes past the eighth are ignored: 00 00 00 00 00 00 01 02 03 gives 0x102. The single byte 01
  // gives 1, and no bytes give 0.
  const std::size_t n = bytes.Len() < 8 ? bytes.Len() : 8;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[i]);
  return v;
}

rt::Result<ytime::Time> ParsedTime(const rt::Any& value) {
  if (const auto* t = value.As<ytime::StdTime>()) return {ytime::Time(*t), nullptr};
  return ytime::StrToTime(yconv::String(value));
}

rt::Result<rt::Any> JsonBytes(const rt::Any& value) {
  auto [bytes, err] = json::Marshal(value);
  if (err) return {{}, err};
  return {rt::Any(std::move(bytes)), nullptr};
}

// A record: times as the connection layer takes them, counters for the
// update builder, the rest by IsNil, String or as JSON.
rt::Result<rt::Any> RecordValue(const rt::Any& value) {
  const rt::Type* t = value.type();
  // The time types are tested first, so a time stays a time whatever methods its type has; a zero
  // one becomes an empty Any.
  if (const auto* std_time = value.As<ytime::StdTime>()) {
    return {std_time->IsZero() ? rt::Any() : value, nullptr};
  }
  if (const auto* time = value.As<ytime::Time>()) {
    return {time->IsZero() ? rt::Any() : rt::Any(time->time()), nullptr};
  }
  if (const auto* time = value.As<rt::Ptr<ytime::Time>>()) {
    return {*time == nullptr || (*time)->IsZero() ? rt::Any() : rt::Any((*time)->time()), nullptr};
  }
  if (t == rt::TypeOf<rt::Ptr<ytime::StdTime>>() || t == rt::TypeOf<Counter>() || t == rt::TypeOf<rt::Ptr<Counter>>()) {
    return {value, nullptr};
  }
  // Asked before String, so a record that reports itself nil gives an empty Any and not its text.
  if (const auto is_nil = rt::FindMethod<bool()>(t, "IsNil"); is_nil && is_nil(value.data())) return {};
  if (const auto string = rt::FindMethod<std::string()>(t, "String")) return {rt::Any(string(value.data())), nullptr};
  return JsonBytes(value);
}

}  // namespace

rt::Any ConvertLocalValue(std::string_view kind, const rt::Any& value) {
  if (kind == "int" || kind == "uint" || kind == "int64" || kind == "uint64" || kind == "float32" ||
      kind == "float64") {
    return TextAs(kind, yconv::String(value));
  }
  if (kind == "bool") {
    const std::string text = yconv::String(value);
    // The two words, in any letter case, give an Int of 1 or 0; anything else gives a real bool,
    // so "0" becomes false.
    if (ystr::Equal(text, "true")) return rt::Any(rt::Int(1));
    if (ystr::Equal(text, "false")) return rt::Any(rt::Int(0));
    return rt::Any(yconv::Bool(value));
  }
  if (kind == "[]byte") return rt::Any(yconv::Bytes(value));
  if (kind == "date") {
    auto [t, err] = ParsedTime(value);
    // A failed parse is not reported: a date becomes empty text here, a datetime below a null
    // pointer.
    return rt::Any(err ? std::string() : t.Format("Y-m-d"));
  }
  if (kind == "datetime") {
    auto [t, err] = ParsedTime(value);
    return rt::Any(err ? rt::Ptr<ytime::Time>() : rt::New<ytime::Time>(t));
  }
  // The same 64 bits are read as signed here and unsigned below: eight ff bytes give -1 here and
  // the largest value there.
  if (kind == "int64-bytes") return rt::Any(static_cast<std::int64_t>(BigEndian64(yconv::Bytes(value))));
  if (kind == "uint64-bytes") return rt::Any(BigEndian64(yconv::Bytes(value)));
  return rt::Any(yconv::String(value));
}

rt::Result<std::string> Core::CheckLocalTypeForField(const rt::Context&, std::string_view fieldType,
                                                     const rt::Any& fieldValue) {
  return {std::string(LocalTypeForField(fieldType, fieldValue)), nullptr};
}

rt::Result<rt::Any> Core::ConvertValueForLocal(const rt::Context& ctx, std::string_view fieldType,
                                               const rt::Any& fieldValue) {
  if (fieldType.empty()) return {fieldValue, nullptr};
  auto [kind, err] = db_->CheckLocalTypeForField(ctx, fieldType, fieldValue);
  if (err) return {{}, err};
  return {ConvertLocalValue(kind, fieldValue), nullptr};
}

rt::Result<rt::AnyMap> Core::ConvertDataForRecord(const rt::Context& ctx, const rt::Any& value) {
  rt::AnyMap data = DataToMapDeep(value);
  for (auto& [key, v] : data) {
    auto [converted, err] = ConvertDataForRecordValue(ctx, v);
    // v is replaced only after this check, so the message shows the unconverted value. The first
    // failure gives up the whole map.
    if (err) return {{}, yerror::Wrapf(err, "ConvertDataForRecordValue failed for value: %#v", v)};
    v = std::move(converted);
  }
  return {std::move(data), nullptr};
}

rt::Result<rt::Any> Core::ConvertDataForRecordValue(const rt::Context&, const rt::Any& value) {
  rt::Value target = rt::Value::Of(value);
  while (target.kind() == rt::Kind::Ptr) {
    // A null at any depth returns the value with its pointer type kept, before a Value method
    // could be called through it.
    if (target.IsNil()) return {value, nullptr};
    target = target.Elem();
  }
  // Looked up before the switch on the kind, so a number or list type with a Value method also
  // supplies its own form.
  if (const auto supplier = rt::FindMethod<rt::Result<rt::Any>()>(value.type(), "Value")) {
    return supplier(value.data());
  }
  switch (target.kind()) {
    case rt::Kind::Slice:
    case rt::Kind::Array:
    case rt::Kind::Map:
      // Bytes have the kind Slice too and would otherwise be written as JSON.
      if (value.type() == rt::TypeOf<rt::Bytes>()) return {value, nullptr};
      return JsonBytes(value);
    case rt::Kind::Struct: return RecordValue(value);
    default: return {value, nullptr};
  }
}

}  // namespace ydb
