#include "encoding/ybinary/ybinary.h"
#include "internal/rt/method.h"
#include "util/yconv/exact.h"
#include "util/yconv/numbers.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

// Both widths: floats, then []byte read as the little-endian bits of the
// result's width, then the width's own method, then the text parsed.
template <class F>
F ToFloat(const rt::Any& any, const char* method) {
  const rt::Type* t = any.type();
  if (!t) return 0;
  const void* p = any.data();
  if (t == rt::TypeOf<float>()) return static_cast<F>(*static_cast<const float*>(p));
  if (t == rt::TypeOf<double>()) return static_cast<F>(*static_cast<const double*>(p));
  if (detail::IsBytes(t)) {
    const auto& b = *static_cast<const rt::Bytes*>(p);
    if constexpr (sizeof(F) == 4) {
      return ybinary::LeDecodeToFloat32(b);
    } else {
      return ybinary::LeDecodeToFloat64(b);
    }
  }
  // A built-in text has no methods: it is parsed at once.
  if (t == rt::TypeOf<std::string>()) return static_cast<F>(detail::ParseFloat(detail::StringAt(p)));
  if (auto hook = rt::FindMethod<F()>(t, method)) return hook(p);
  return static_cast<F>(detail::ParseFloat(String(any)));
}

}  // namespace

float Float32(const rt::Any& any) { return ToFloat<float>(any, "Float32"); }
double Float64(const rt::Any& any) { return ToFloat<double>(any, "Float64"); }

}  // namespace yconv
