#include "internal/json/json.h"

#include "errors/yerror/yerror.h"
#include "internal/json/decode.h"
#include "internal/json/encode.h"
#include "internal/json/scanner.h"

namespace json {

namespace {

// A view of the value an Any holds, read in place.
rt::Value ViewOf(const rt::Any& value) {
  return rt::Value::At(value.type(), const_cast<void*>(value.data()), false);
}

rt::Result<rt::Bytes> Bytes(std::string text) { return {rt::BytesOf(text), nullptr}; }

rt::error DecodeWhole(const rt::Bytes& data, const rt::Value& target) {
  detail::ScanResult scan;
  return detail::DecodeText(rt::View(data), detail::ScanMode::kWhole, true, target, false, &scan);
}

rt::error DecodeFirst(const rt::Bytes& data, const rt::Value& target) {
  Decoder d(data);
  d.UseNumber();
  return d.Decode(target);
}

}  // namespace

rt::Result<rt::Bytes> Marshal(const rt::Any& value) {
  std::string out;
  if (auto err = detail::Encode(out, ViewOf(value))) return {nullptr, yerror::Wrap(err, "json.Marshal failed")};
  return Bytes(std::move(out));
}

rt::Result<rt::Bytes> MarshalIndent(const rt::Any& value, std::string_view prefix, std::string_view indent) {
  std::string compact;
  if (auto err = detail::Encode(compact, ViewOf(value))) {
    return {nullptr, yerror::Wrap(err, "json.MarshalIndent failed")};
  }
  std::string out;
  detail::Indent(out, compact, prefix, indent);
  return Bytes(std::move(out));
}

rt::error Unmarshal(const rt::Bytes& data, const rt::Any& pointer) {
  return yerror::Wrap(DecodeWhole(data, rt::Value::Of(pointer)), "json.Unmarshal failed");
}

rt::error Unmarshal(const rt::Bytes& data, const rt::Value& target) {
  return yerror::Wrap(DecodeWhole(data, target), "json.Unmarshal failed");
}

rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Any& pointer) {
  return yerror::Wrap(DecodeFirst(data, rt::Value::Of(pointer)), "json.UnmarshalUseNumber failed");
}

rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Value& target) {
  return yerror::Wrap(DecodeFirst(data, target), "json.UnmarshalUseNumber failed");
}

bool Valid(const rt::Bytes& data) {
  return !detail::Scan(rt::View(data), detail::ScanMode::kWhole, true, nullptr).err;
}

}  // namespace json
