/*
 * Builds paths below the home folder and the temporary folder; only the first reports an error,
 * when no home is known.
 */
#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile::detail {

rt::Result<std::string> HomeJoin(std::initializer_list<std::string_view> names) {
  std::optional<std::string> home = platform::HomeFolder();
  if (!home) return {"", yerror::New(platform::NoHomeFolderText())};
  // Names go in untrimmed, unlike in TempJoin: a and b under /home/x give /home/x/a/b.
  for (std::string_view name : names) (*home += platform::kPathSeparator) += name;
  return {std::move(*home), nullptr};
}

std::string TempJoin(std::initializer_list<std::string_view> names) {
  std::string joined;
  AppendPart(joined, platform::TempFolder());
  for (std::string_view name : names) AppendPart(joined, name);
  return joined;
}

}  // namespace yfile::detail
