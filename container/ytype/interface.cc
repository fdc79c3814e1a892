/*
 * Converts between the any-value cell's shared pointer and rt::Any, with a null pointer for nil,
 * and decodes, prints and deep-copies what the cell holds.
 */
#include <memory>

#include "container/ytype/ytype.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace ytype {
namespace {

std::shared_ptr<const rt::Any> Hold(const rt::Any& value) {
  if (value.IsNil()) return nullptr;
  return std::make_shared<const rt::Any>(value);
}

rt::Any Held(const std::shared_ptr<const rt::Any>& held) { return held ? *held : rt::Any(); }

}  // namespace

Interface::Interface(const rt::Any& value) : value_(Hold(value)) {}

rt::Any Interface::Val() const { return Held(Load()); }

rt::Any Interface::Set(const rt::Any& value) { return Held(value_.Exchange(Hold(value))); }

std::string Interface::String() const {
  // Loaded once, so the null test and the text use the same value even if another thread calls Set
  // between them.
  const auto held = Load();
  return held ? yconv::String(*held) : std::string();
}

rt::Result<rt::Bytes> Interface::MarshalJSON() const { return json::Marshal(Val()); }

rt::error Interface::UnmarshalJSON(const rt::Bytes& data) {
  // Decoded aside, so that Set runs after success and not before.
  rt::Any decoded;
  if (rt::error err = json::UnmarshalUseNumber(data, &decoded)) return err;
  Set(decoded);
  return nullptr;
}

rt::error Interface::UnmarshalValue(const rt::Any& value) {
  Set(value);
  return nullptr;
}

rt::Any Interface::DeepCopy() const { return rt::Any(rt::New<Interface>(deepcopy::Copy(Val()))); }

}  // namespace ytype
