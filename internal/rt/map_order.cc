/*
 * Orders map keys the way Go's fmt does and lists a map's entries in that order. SortedMap
 * collects the entries through MapRange and sorts them with CompareMapKeys, which picks a
 * comparison by the key's kind. Structs, arrays and interfaces recurse into their parts until a
 * plain value decides.
 */
#include "internal/rt/map_order.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace rt {

namespace {

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// NaN sorts before every other number.
int FloatOrder(double a, double b) {
  // A NaN is neither less nor greater, so Order alone would tie it with every number and give the
  // sort an inconsistent order. Comparing the flags puts NaN first: NaN against 1.0 is
  // Order(false, true), which is -1, and two NaNs give 0.
  if (std::isnan(a) || std::isnan(b)) return Order(!std::isnan(a), !std::isnan(b));
  return Order(a, b);
}

// Types of interface keys: by name, then by identity for distinct types
// of one name.
int TypeOrder(const Type* a, const Type* b) {
  if (int c = a->name.compare(b->name); c != 0) return c < 0 ? -1 : 1;
  // As integers the addresses have a total order, which < on unrelated pointers does not promise.
  return Order(reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b));
}

}  // namespace

int CompareMapKeys(const Value& a, const Value& b) {
  if (a.type() != b.type()) return -1;  // no good answer; never "equal"
  switch (a.kind()) {
    case Kind::Int: case Kind::Int8: case Kind::Int16: case Kind::Int32: case Kind::Int64:
      return Order(a.Int(), b.Int());
    case Kind::Uint: case Kind::Uint8: case Kind::Uint16: case Kind::Uint32: case Kind::Uint64: case Kind::Uintptr:
      return Order(a.Uint(), b.Uint());
    case Kind::String: {
      const int c = a.Str().compare(b.Str());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Float32: case Kind::Float64:
      return FloatOrder(a.Float(), b.Float());
    case Kind::Complex64: case Kind::Complex128: {
      const std::complex<double> x = a.Complex(), y = b.Complex();
      if (int c = FloatOrder(x.real(), y.real()); c != 0) return c;
      return FloatOrder(x.imag(), y.imag());
    }
    case Kind::Bool:
      return Order(a.Bool(), b.Bool());
    case Kind::Ptr:
      return Order(reinterpret_cast<std::uintptr_t>(a.Pointer()), reinterpret_cast<std::uintptr_t>(b.Pointer()));
    case Kind::Struct:
      for (std::size_t i = 0; i < a.NumField(); ++i) {
        if (int c = CompareMapKeys(a.Field(i), b.Field(i)); c != 0) return c;
      }
      return 0;
    case Kind::Array:
      for (std::size_t i = 0; i < a.Len(); ++i) {
        if (int c = CompareMapKeys(a.Index(i), b.Index(i)); c != 0) return c;
      }
      return 0;
    case Kind::Interface: {
      const Any x = a.type()->iface->get(a.addr());
      const Any y = b.type()->iface->get(b.addr());
      // With nil settled here, the steps below meet only held values.
      if (x.IsNil() || y.IsNil()) return Order(!x.IsNil(), !y.IsNil());
      if (int c = TypeOrder(x.type(), y.type()); c != 0) return c;
      // TypeOrder gives 0 only for one and the same descriptor, so both sides enter the recursion
      // with equal types.
      return CompareMapKeys(Value::At(x.type(), const_cast<void*>(x.data()), false),
                         Value::At(y.type(), const_cast<void*>(y.data()), false));
    }
    default:
      return 0;  // not a key type: keep the order found
  }
}

std::vector<MapEntry> SortedMap(const Value& m) {
  std::vector<MapEntry> entries;
  entries.reserve(m.Len());
  m.MapRange([&](const Value& k, const Value& v) {
    entries.push_back({k, v});
    return true;
  });
  // Ties, such as several NaN keys, keep the order MapRange gave.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MapEntry& a, const MapEntry& b) { return CompareMapKeys(a.key, b.key) < 0; });
  return entries;
}

}  // namespace rt
