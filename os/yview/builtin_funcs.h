// The functions every view starts with in its function map: comparisons by
// text, HTML and URL coding, date formatting, text operations, arithmetic,
// document writers, dump and include.
//
//   tmpl::FuncMap funcs = yview::BuiltInFuncs(
//       [view](const std::string& file, const rt::AnyMap& params) { return view->ParseIncluded(file, params); });
//   rt::Ptr<tmpl::Template> t = tmpl::New("page");
//   t->Funcs(funcs);
//   // {{"hello" | substr 0 3}} renders "hel"; {{include "footer.html"}} renders the view's footer.html
#pragma once

#include <functional>
#include <string>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/tmpl/set.h"

namespace yview {

// Renders a file of the same view with a parameter map and a new empty
// context: the text, or the error of that render.
using IncludeFunc = std::function<rt::Result<std::string>(const std::string& file, const rt::AnyMap& params)>;

// The 40 built-in functions by name; "include" renders through include.
tmpl::FuncMap BuiltInFuncs(IncludeFunc include);

}  // namespace yview
