/*
 * Looks through a pointer once, then decides what stands for the value in output.
 */
#include "internal/tmpl/printable.h"

#include "internal/tmpl/builtins.h"

namespace tmpl::detail {

rt::Any Printable(const rt::Value& v0, bool* ok) {
  *ok = true;
  rt::Value v = v0.kind() == rt::Kind::Ptr ? Indirect(v0).first : v0;
  if (!v.IsValid()) return rt::Any(std::string("<no value>"));
  const rt::Hooks& hooks = v.type()->hooks;
  if (!hooks.Error && !hooks.String) {
    // Only an addressable value can give its pointer; without an address, hooks on the pointer
    // type go unused.
    const rt::Type* ptr = v.CanAddr() ? v.type()->PtrTo() : nullptr;
    if (ptr && (ptr->hooks.Error || ptr->hooks.String)) return v.Addr().Interface();
    if (v.kind() == rt::Kind::Chan || v.kind() == rt::Kind::Func) {
      *ok = false;
      return rt::Any();
    }
  }
  return v.Interface();
}

}  // namespace tmpl::detail
