/*
 * Changes a document in place. Set turns the value into a shape the tree can hold, then checks the
 * path and writes under the exclusive lock. Append works out the next list index and goes through
 * Set, and the Must forms throw the error the plain forms return.
 */
#include <mutex>

#include "encoding/yjson/tree.h"
#include "encoding/yjson/yjson.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/rt/type.h"
#include "internal/rt/value.h"

namespace yjson {
namespace {

// What the tree stores for a value: lists and maps converted, records as
// their map or list; other values as they are.
rt::Result<rt::Any> StoredValue(const rt::Any& value) {
  if (value.IsNil() || value.Is<rt::AnyMap>() || value.Is<rt::AnyList>()) return {value, nullptr};
  // Pointers are followed only to choose the kind; the conversions below still get the original
  // value.
  rt::Value v = rt::Value::Of(value);
  while (v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  switch (v.kind()) {
    case rt::Kind::Slice: case rt::Kind::Array: return {yconv::Interfaces(value), nullptr};
    case rt::Kind::Map: return {yconv::Map(value), nullptr};
    case rt::Kind::Struct: {
      const rt::Hooks& hooks = v.type()->hooks;
      if (hooks.IsZero) return {value, nullptr};  // time values stay as they are
      // The map hook is tried first, then the list hook, then the general conversion. An empty
      // result falls through to the next, so a record that is empty in all three ends in the
      // error.
      if (hooks.MapStrAny) {
        const rt::Any m = hooks.MapStrAny(v.addr());
        if (m.Is<rt::AnyMap>() && !m.Get<rt::AnyMap>().Empty()) return {m, nullptr};
      }
      if (hooks.Interfaces) {
        const rt::Any l = hooks.Interfaces(v.addr());
        if (l.Is<rt::AnyList>() && !l.Get<rt::AnyList>().Empty()) return {l, nullptr};
      }
      const rt::AnyMap m = yconv::Map(value);
      if (!m.Empty()) return {m, nullptr};
      return {rt::Any(), yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported value type \"%s\"", v.type()->name)};
    }
    default: return {value, nullptr};
  }
}

}  // namespace

rt::error Json::Set(std::string_view pattern, const rt::Any& value) {
  // Conversion may run a record's hooks, so it happens before the lock is taken, and a refused
  // value leaves the tree untouched.
  auto [stored, err] = StoredValue(value);
  if (err) return err;
  std::unique_lock lock(mu_);
  const std::vector<std::string_view> segments = detail::Segments(pattern, split_);
  // This check is the one source of path errors in Set: after SetPath it reports success.
  if (rt::error err2 = detail::CheckSetPath(root_, segments, pattern)) return err2;
  detail::SetPath(root_, segments, stored);
  return nullptr;
}

void Json::MustSet(std::string_view pattern, const rt::Any& value) {
  if (rt::error err = Set(pattern, value)) rt::Throw(err);
}

rt::error Json::Remove(std::string_view pattern) {
  std::unique_lock lock(mu_);
  return detail::RemovePath(root_, detail::Segments(pattern, split_));
}

void Json::MustRemove(std::string_view pattern) {
  if (rt::error err = Remove(pattern)) rt::Throw(err);
}

rt::error Json::Append(std::string_view pattern, const rt::Any& value) {
  // Stays -1 when the path is missing or holds nil; the append then starts a list at index 0.
  rt::Int len = -1;
  char split = '.';
  bool usable = true;
  {
    // Set locks mu_ exclusively, so the shared lock has to end with this block.
    std::shared_lock lock(mu_);
    split = split_;
    const rt::Any* found = violence_ ? FindViolently(pattern) : Find(pattern);
    if (found && found->Is<rt::AnyList>()) {
      len = static_cast<rt::Int>(found->Get<rt::AnyList>().Len());
    } else if (found && !found->IsNil()) {
      usable = false;
    }
  }
  if (!usable) return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid variable type of %s", pattern);
  const std::string index = std::to_string(len < 0 ? 0 : static_cast<std::int64_t>(len));
  // With two items at "a.b" the value is set at "a.b.2"; for the root pattern "." the path is just
  // "2".
  return Set(pattern == "." ? index : std::string(pattern) + split + index, value);
}

void Json::MustAppend(std::string_view pattern, const rt::Any& value) {
  if (rt::error err = Append(pattern, value)) rt::Throw(err);
}

}  // namespace yjson
