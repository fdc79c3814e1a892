// State shared by the view's sources: the process-wide template cache, the
// error output of failed searches, and the options.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/tmpl/tmpl.h"

namespace yview::detail {

// A prepared template object. A folder's object gets the requested file's
// text as its body under the file's named lock, which also guards body and
// snapshot: the text last parsed and a copy taken right after, which renders
// execute. A text's object is parsed once and is its own snapshot.
struct Prepared {
  rt::Ptr<tmpl::Template> object;
  std::string body;
  rt::Ptr<tmpl::Template> snapshot;
};
using PreparedPtr = std::shared_ptr<Prepared>;

// The prepared object under key; a miss runs make under the cache's write
// lock and keeps its result unless it failed.
rt::Result<PreparedPtr> CachedTemplate(const std::string& key, const std::function<rt::Result<PreparedPtr>()>& make);
// The prepared object under key, or null.
PreparedPtr FindTemplate(const std::string& key);
// Keeps p under key unless another one got there first; gives the kept one.
PreparedPtr StoreTemplate(const std::string& key, PreparedPtr p);
void ClearTemplates();

// yx.yview.errorprint, read anew at each call.
bool ErrorPrintEnabled();
// Writes text as an error line through the default logger.
void PrintError(const rt::Context& ctx, std::string_view text);

// h = h*33 + byte from 5381, wrapping in 64 bits.
constexpr std::uint64_t ContentHash(std::string_view text) {
  std::uint64_t h = 5381;
  for (unsigned char b : text) h = h * 33 + b;
  return h;
}

}  // namespace yview::detail
