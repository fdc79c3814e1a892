// The built-in function map of a view: the families, and include, which
// renders through the view.

#include "os/yview/builtin_funcs.h"

#include <utility>

#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/tmpl/html_content.h"
#include "os/yview/builtin_families.h"
#include "util/yconv/yconv.h"

namespace yview {

namespace {

constexpr int kMaxIncludeDepth = 100;

}  // namespace

tmpl::FuncMap BuiltInFuncs(IncludeFunc include) {
  tmpl::FuncMap funcs;
  detail::AddCompareFuncs(funcs);
  detail::AddTextFuncs(funcs);
  detail::AddNumberFuncs(funcs);
  detail::AddDocumentFuncs(funcs);
  // The file's render with the first parameter map, marked as safe HTML;
  // a failed render gives its error's message. A file that includes itself,
  // directly or through others, stops at kMaxIncludeDepth nested includes
  // instead of overflowing the stack.
  funcs["include"] = rt::Func<tmpl::HTML(rt::Any, rt::Variadic<rt::AnyMap>)>(
      [include = std::move(include)](rt::Any file, rt::Variadic<rt::AnyMap> params) {
        const std::string name = yconv::String(file);
        if (name.empty()) return tmpl::HTML{};
        thread_local int depth = 0;
        if (depth >= kMaxIncludeDepth) {
          return tmpl::HTML{rt::Sprintf("include of \"%s\" nested deeper than %d levels", name, kMaxIncludeDepth)};
        }
        ++depth;
        auto [text, err] = include(name, params.Empty() ? rt::AnyMap() : params[0]);
        --depth;
        return tmpl::HTML{err ? err->Error() : std::move(text)};
      });
  return funcs;
}

}  // namespace yview
