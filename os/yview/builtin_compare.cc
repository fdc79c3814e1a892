// Comparisons by text: values compare as their texts, byte by byte, or as
// integers when both texts are numeric.

#include "internal/rt/func.h"
#include "os/yview/builtin_families.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace yview::detail {
namespace {

using Any = rt::Any;

// Below 0 when a orders first, 0 when equal, above 0 otherwise: by
// integer when both texts are numeric, else by text.
int Order(const Any& a, const Any& b) {
  const std::string ta = yconv::String(a);
  const std::string tb = yconv::String(b);
  if (ystr::IsNumeric(ta) && ystr::IsNumeric(tb)) {
    const std::int64_t ia = yconv::Int64(a);
    const std::int64_t ib = yconv::Int64(b);
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
  }
  return ta.compare(tb);
}

bool Eq(Any value, rt::Variadic<Any> others) {
  const std::string text = yconv::String(value);
  for (const Any& other : others) {
    if (yconv::String(other) == text) return true;
  }
  return false;
}

rt::Int Compare(Any a, Any b) {
  const int c = yconv::String(a).compare(yconv::String(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void AddCompareFuncs(tmpl::FuncMap& funcs) {
  using Test = rt::Func<bool(Any, Any)>;
  funcs["eq"] = rt::Func<bool(Any, rt::Variadic<Any>)>(Eq);
  funcs["ne"] = Test([](Any a, Any b) { return yconv::String(a) != yconv::String(b); });
  funcs["lt"] = Test([](Any a, Any b) { return Order(a, b) < 0; });
  funcs["le"] = Test([](Any a, Any b) { return Order(a, b) <= 0; });
  funcs["gt"] = Test([](Any a, Any b) { return Order(a, b) > 0; });
  funcs["ge"] = Test([](Any a, Any b) { return Order(a, b) >= 0; });
  funcs["compare"] = rt::Func<rt::Int(Any, Any)>(Compare);
}

}  // namespace yview::detail
