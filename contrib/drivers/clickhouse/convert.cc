/*
 * Turns a record into values the database can store: yconv makes a map of it, then each entry is
 * replaced by its stored form. Zero times and null pointers to times or decimals become nil, while
 * decimals and UUIDs held by value pass as they are. The first value that fails ends the
 * conversion, and its error comes back with an empty map.
 */
#include "contrib/drivers/clickhouse/clickhouse.h"
#include "database/ysql/value.h"
#include "internal/rt/method.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace clickhouse {

namespace {

template <class T>
bool IsAbsentOrZero(const rt::Ptr<T>& p) {
  return p == nullptr || p->IsZero();
}

rt::Result<rt::Any> Stored(const rt::Any& v) {
  if (v.As<ysql::Decimal>() != nullptr || v.As<ysql::Uuid>() != nullptr) return {v, nullptr};
  if (const auto* d = v.As<rt::Ptr<ysql::Decimal>>()) return {*d == nullptr ? rt::Any() : rt::Any(**d), nullptr};
  if (const auto* t = v.As<ytime::StdTime>()) return {t->IsZero() ? rt::Any() : v, nullptr};
  if (const auto* t = v.As<rt::Ptr<ytime::StdTime>>()) return {IsAbsentOrZero(*t) ? rt::Any() : v, nullptr};
  if (const auto* t = v.As<ytime::Time>()) return {t->IsZero() ? rt::Any() : rt::Any(t->time()), nullptr};
  if (const auto* t = v.As<rt::Ptr<ytime::Time>>()) {
    return {IsAbsentOrZero(*t) ? rt::Any() : rt::Any((*t)->time()), nullptr};
  }
  // Reached by types not matched above; one with a Value method supplies its own stored form, and
  // its error goes to the caller.
  if (!v.IsNil()) {
    if (const auto supplier = rt::FindMethod<rt::Result<rt::Any>()>(v.type(), "Value")) return supplier(v.data());
  }
  return {v, nullptr};
}

}  // namespace

rt::Result<rt::AnyMap> Driver::ConvertDataForRecord(const rt::Context&, const rt::Any& value) {
  rt::AnyMap data = yconv::Map(value, {"orm"});
  for (auto& [key, v] : data) {
    auto [stored, err] = Stored(v);
    if (err) return {{}, err};
    v = std::move(stored);
  }
  return {std::move(data), nullptr};
}

}  // namespace clickhouse
