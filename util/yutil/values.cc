/*
 * Orders values by their text, and hands copying and the emptiness test to internal packages.
 */
#include "internal/deepcopy/deepcopy.h"
#include "internal/empty/empty.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace yutil {

rt::Int ComparatorString(const rt::Any& a, const rt::Any& b) {
  const int order = yconv::String(a).compare(yconv::String(b));
  // compare may return any negative or positive number, so it is reduced to -1 or 1.
  return order == 0 ? 0 : (order < 0 ? -1 : 1);
}

rt::Any Copy(const rt::Any& value) { return deepcopy::Copy(value); }

bool IsEmpty(const rt::Any& value) { return empty::IsEmpty(value); }

}  // namespace yutil
