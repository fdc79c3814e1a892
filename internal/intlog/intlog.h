// The framework's internal debug log: lines marked "[INTE]" on standard
// output, written only while the framework option yx.debug is on. Nothing is
// formatted while it is off.
//
//   intlog::Printf(ctx, "loaded %d files from %s", n, dir);
//   2024-05-01 12:00:00.123 [INTE] config.cc:42 loaded 3 files from /etc
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/format.h"
#include "internal/utils/keys.h"

namespace intlog {

namespace detail {
// Writes one line: time, " [INTE] ", the caller outside this package, the
// trace id of the context's span, the content and, when asked, the stack.
void WriteLine(const rt::Context& ctx, std::string_view content, bool with_stack);
}  // namespace detail

// The values in their default forms, a blank between two neighbours of
// which neither is a text.
template <class... A>
void Print(const rt::Context& ctx, const A&... values) {
  if (!utils::IsDebugEnabled()) return;
  detail::WriteLine(ctx, rt::Sprint(values...), false);
}

template <class... A>
void Printf(const rt::Context& ctx, std::string_view format, const A&... values) {
  if (!utils::IsDebugEnabled()) return;
  detail::WriteLine(ctx, rt::Sprintf(format, values...), false);
}

// As Printf, followed by "Caller Stack:" and the stack of the caller.
template <class... A>
void Errorf(const rt::Context& ctx, std::string_view format, const A&... values) {
  if (!utils::IsDebugEnabled()) return;
  detail::WriteLine(ctx, rt::Sprintf(format, values...), true);
}

// The text of f, which is called only while the log is on; an empty text
// writes nothing.
void PrintFunc(const rt::Context& ctx, const std::function<std::string()>& f);

}  // namespace intlog
