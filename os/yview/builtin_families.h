// The families of built-in functions, each adding its functions to a view's
// map; builtin_funcs.cc gathers them.
#pragma once

#include "internal/tmpl/set.h"

namespace yview::detail {

// Comparisons by text: eq, ne, lt, le, gt, ge, compare.
void AddCompareFuncs(tmpl::FuncMap& funcs);
// Text: text, html, htmldecode, url, urldecode, substr, strlimit, concat,
// replace, hidestr, highlight, toupper, tolower, nl2br.
void AddTextFuncs(tmpl::FuncMap& funcs);
// Arithmetic and dates: plus, minus, times, divide, date.
void AddNumberFuncs(tmpl::FuncMap& funcs);
// Values and documents: map, maps, json, xml, ini, yaml, yamli, toml, dump.
void AddDocumentFuncs(tmpl::FuncMap& funcs);

}  // namespace yview::detail
