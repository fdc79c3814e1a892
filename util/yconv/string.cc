/*
 * Turns a value into text by trying readings in a fixed order: built-in scalars, bytes and time
 * types, the type's own String or Error hook, then null references, named strings, pointers and
 * interfaces. Pointers and interfaces recurse on what they hold, so the inner value gets the full
 * sequence again. JSON is the last resort, with %v text if marshalling fails.
 */
#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "util/yconv/exact.h"
#include "util/yconv/numbers.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

// The text of a built-in scalar.
std::string ScalarString(rt::Kind k, const void* p) {
  if (k == rt::Kind::String) return detail::StringAt(p);
  if (rt::IsSignedKind(k)) return detail::FormatInt(detail::SignedAt(k, p));
  if (rt::IsUnsignedKind(k)) return detail::FormatUint(detail::UnsignedAt(k, p));
  if (k == rt::Kind::Float32) return detail::FormatFloat(*static_cast<const float*>(p), 32);
  if (k == rt::Kind::Float64) return detail::FormatFloat(*static_cast<const double*>(p), 64);
  // Anything not matched above is read as a bool, so callers must check IsBuiltinScalar first, as
  // String does.
  return *static_cast<const bool*>(p) ? "true" : "false";
}

// The other exact types: []byte and the time values.
bool ExactString(const rt::Type* t, const void* p, std::string& out) {
  if (detail::IsBytes(t)) {
    out = rt::ToString(*static_cast<const rt::Bytes*>(p));
    return true;
  }
  if (t == rt::TypeOf<ytime::StdTime>()) {
    const auto& time = *static_cast<const ytime::StdTime*>(p);
    // A zero time gives empty text; the pointer form below tests for nil alone.
    out = time.IsZero() ? "" : time.String();
    return true;
  }
  if (t == rt::TypeOf<rt::Ptr<ytime::StdTime>>()) {
    const auto& time = *static_cast<const rt::Ptr<ytime::StdTime>*>(p);
    out = time.IsNil() ? "" : time->String();
    return true;
  }
  if (t == rt::TypeOf<ytime::Time>()) {
    out = static_cast<const ytime::Time*>(p)->String();
    return true;
  }
  if (t == rt::TypeOf<rt::Ptr<ytime::Time>>()) {
    const auto& time = *static_cast<const rt::Ptr<ytime::Time>*>(p);
    out = time.IsNil() ? "" : time->String();
    return true;
  }
  return false;
}

// Kinds outside this list are treated as never null, so they report false.
bool IsNullReference(const rt::Type* t, const void* p) {
  switch (t->kind) {
    case rt::Kind::Map:
      return t->map->is_nil(p);
    case rt::Kind::Slice:
      return t->slice->is_nil(p);
    case rt::Kind::Func:
      return t->func->is_nil(p);
    case rt::Kind::Ptr:
      return t->ptr->is_nil(p);
    case rt::Kind::Interface:
      return t->iface->is_nil(p);
    default:
      return false;
  }
}

}  // namespace

std::string String(const rt::Any& any) {
  const rt::Type* t = any.type();
  if (!t) return "";
  const void* p = any.data();
  if (detail::IsBuiltinScalar(t)) return ScalarString(t->kind, p);
  std::string out;
  if (ExactString(t, p, out)) return out;
  // Hooks come before the null test, so a nil pointer whose type has a hook still reaches that
  // hook.
  if (t->hooks.String) return t->hooks.String(p);
  if (t->hooks.Error) return t->hooks.Error(p);
  if (IsNullReference(t, p)) return "";
  if (t->kind == rt::Kind::String) return detail::StringAt(p);
  // A pointer to the integer 5 gives "5", as the integer itself would.
  if (t->kind == rt::Kind::Ptr) return String(rt::Any::FromData(t->elem, t->ptr->elem(p)));
  if (t->kind == rt::Kind::Interface) return String(t->iface->get(p));
  auto [bytes, err] = json::Marshal(any);
  if (err) return rt::Sprintf("%v", any);
  return rt::ToString(bytes);
}

}  // namespace yconv
