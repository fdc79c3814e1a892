#include <string>

#include "cmd/yx/internal/utility/utils/utils.h"
#include "cmd/yx/internal/settings/settings.h"
#include "os/yfile/yfile.h"

namespace utils {
namespace {

// The text with old framework import paths moved to the version-2 module:
// "M" becomes "M/v2", "M/... becomes "M/v2/..., and "M/contrib/... stays.
// One pass does all three, so that a path made by the first is not taken
// up again by the second ("M/v2/v2").
std::string ToVersion2(const std::string& content) {
  const std::string quoted = "\"" + std::string(settings::ModulePath());
  if (content.find(quoted) == std::string::npos || content.find(quoted + "/v2") != std::string::npos) {
    return content;
  }
  std::string text;
  std::size_t copied = 0;  // content up to here is in text
  for (std::size_t at = content.find(quoted); at != std::string::npos; at = content.find(quoted, copied)) {
    const std::size_t end = at + quoted.size();
    text.append(content, copied, end - copied);
    copied = end;
    const std::string_view rest = std::string_view(content).substr(end);
    if (rest.starts_with('"') || (rest.starts_with('/') && !rest.starts_with("/contrib/"))) text += "/v2";
  }
  text.append(content, copied);
  return text;
}

}  // namespace

bool IsFileDoNotEdit(std::string_view file_path) {
  if (!yfile::Exists(file_path)) return true;
  return yfile::GetContents(file_path).find(kDoNotEditMarker) != std::string::npos;
}

rt::error ReplaceGeneratedContentYXV2(std::string_view folder) {
  return yfile::ReplaceDirFunc(
      [](const std::string&, const std::string& content) { return ToVersion2(content); }, folder, "*.go", true);
}

}  // namespace utils
