// State shared by the view's sources: the process-wide template cache, the
// error output of failed searches, and the options.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/tmpl/tmpl.h"

namespace yview::detail {

// The prepared template object under key; a miss runs make under the
// cache's write lock and keeps its result unless it failed.
rt::Result<rt::Ptr<tmpl::Template>> CachedTemplate(const std::string& key,
                                                   const std::function<rt::Result<rt::Ptr<tmpl::Template>>()>& make);
// The object under key, or nil.
rt::Ptr<tmpl::Template> FindTemplate(const std::string& key);
// Keeps t under key unless another object got there first; gives the kept one.
rt::Ptr<tmpl::Template> StoreTemplate(const std::string& key, rt::Ptr<tmpl::Template> t);
void ClearTemplates();

// yx.yview.errorprint, read anew at each call.
bool ErrorPrintEnabled();
// Writes text as an error line on the standard error output.
void PrintError(const rt::Context& ctx, std::string_view text);

// h = h*33 + byte from 5381, wrapping in 64 bits.
constexpr std::uint64_t ContentHash(std::string_view text) {
  std::uint64_t h = 5381;
  for (unsigned char b : text) h = h * 33 + b;
  return h;
}

}  // namespace yview::detail
