#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "util/yconv/fill.h"

namespace yconv::detail {

rt::error PanicError(const rt::Any& value) {
  if (rt::error err = value.AsError(); err && err.As<yerror::IStack>()) return err;
  return yerror::NewCodeSkipf(ycode::CodeInternalError, 1, "%+v", value);
}

rt::error Recover(const std::function<rt::error()>& f) {
  try {
    return f();
  } catch (const rt::Panic& p) {
    return PanicError(p.value());
  } catch (const std::exception& x) {
    // The runtime's own faults (a nil map written, an index out of range).
    return PanicError(rt::Any(std::string(x.what())));
  }
}

}  // namespace yconv::detail
