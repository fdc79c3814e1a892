/*
 * Turns program arguments into the variant that travels to a database. ToValues numbers the
 * arguments from 1 and hands them one by one to ToValue, which answers nil, plain integers,
 * strings and byte slices itself and sends the rest to FromReflected. That function tests exact
 * types first, then kinds, and calls itself to follow pointers. The position goes along only so
 * that an error can name the argument.
 */
#include "database/ysql/value.h"

#include "internal/rt/format.h"
#include "internal/rt/kind.h"
#include "internal/rt/typeof.h"
#include "internal/rt/value.h"

namespace ysql {

namespace {

rt::error Unsupported(std::size_t position, const rt::Type* type) {
  return rt::NewError(rt::Sprintf("sql: converting argument $%d type: unsupported type %s, a %s",
                                  rt::Int(static_cast<std::int64_t>(position)), type->name,
                                  std::string(rt::KindName(type->kind))));
}

// A slice or array of bytes, whatever its name.
bool IsByteList(const rt::Type* t) {
  return (t->kind == rt::Kind::Slice || t->kind == rt::Kind::Array) && t->elem != nullptr &&
         t->elem->kind == rt::Kind::Uint8;
}

rt::Result<Value> FromReflected(const rt::Value& v, std::size_t position) {
  const rt::Type* t = v.type();
  // These three go by exact type and must come before the kind checks: Decimal and Uuid are
  // records, so by kind they would end in the unsupported error.
  if (t == rt::TypeOf<ytime::StdTime>()) return {*static_cast<const ytime::StdTime*>(v.addr()), nullptr};
  if (t == rt::TypeOf<Decimal>()) return {*static_cast<const Decimal*>(v.addr()), nullptr};
  if (t == rt::TypeOf<Uuid>()) return {*static_cast<const Uuid*>(v.addr()), nullptr};
  const rt::Kind k = t->kind;
  if (k == rt::Kind::Bool) return {v.Bool(), nullptr};
  if (rt::IsSignedKind(k)) return {v.Int(), nullptr};
  if (rt::IsUnsignedKind(k)) return {v.Uint(), nullptr};
  if (k == rt::Kind::Float32 || k == rt::Kind::Float64) return {v.Float(), nullptr};
  if (k == rt::Kind::String) return {v.Str(), nullptr};
  if (k == rt::Kind::Ptr) {
    // A nil at any depth gives null. Otherwise one level is taken off per call, so a pointer to a
    // pointer to "deep" gives the string "deep".
    if (v.IsNil()) return {Null{}, nullptr};
    return FromReflected(v.Elem(), position);
  }
  if (IsByteList(t)) {
    // Only a slice can be nil, so arrays skip this test. A non-nil slice of length 0 goes on to
    // the copy and does not become null here.
    if (t->kind == rt::Kind::Slice && v.IsNil()) return {Null{}, nullptr};
    const std::size_t n = v.Len();
    rt::Bytes out = rt::Bytes::Make(n, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(v.Index(i).Uint());
    return {std::move(out), nullptr};
  }
  return {Null{}, Unsupported(position, t)};
}

}  // namespace

rt::Result<Value> ToValue(const rt::Any& arg, std::size_t position) {
  if (arg.IsNil()) return {Null{}, nullptr};
  // The common inputs are read directly; everything else by its kind.
  if (const auto* i = arg.As<rt::Int>()) return {std::int64_t(*i), nullptr};
  if (const auto* s = arg.As<std::string>()) return {*s, nullptr};
  if (const auto* b = arg.As<rt::Bytes>()) {
    if (b->IsNil()) return {Null{}, nullptr};
    return {*b, nullptr};
  }
  return FromReflected(rt::Value::Of(arg), position);
}

rt::Result<Values> ToValues(const rt::AnyList& args) {
  Values out;
  out.reserve(args.Len());
  for (std::size_t i = 0; i < args.Len(); ++i) {
    auto [v, err] = ToValue(args[i], i + 1);
    // The first failure drops the values already converted, so a caller gets either the whole list
    // or an empty one with the error.
    if (err) return {{}, err};
    out.push_back(std::move(v));
  }
  return {std::move(out), nullptr};
}

}  // namespace ysql
