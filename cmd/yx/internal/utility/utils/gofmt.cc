/*
 * Formats Go code through FormatGoSources and writes the results to disk. GoFmt takes a file or
 * folder that already exists, GoFmtSources takes texts still in memory. Neither returns an error:
 * failures are only printed.
 */
#include <string>
#include <vector>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/goimports.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"

namespace utils {
namespace {

void LogFormatError(std::string_view path, const rt::error& err) {
  mlog::Printf("error format \"%s\" go files: %v", path, err);
}

}  // namespace

void GoFmt(std::string_view path) {
  std::vector<GoSource> sources;
  if (yfile::IsFile(path)) {
    if (yfile::ExtName(path) != "go") return;
    sources.push_back({std::string(path), yfile::GetContents(path)});
  } else {
    auto [files, err] = yfile::ScanDirFile(path, "*.go", true);
    if (err) return LogFormatError(path, err);
    for (const std::string& file : files) sources.push_back({file, yfile::GetContents(file)});
  }
  const std::vector<Formatted> results = FormatGoSources(sources);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // A source that failed keeps its original text as content, so the next line skips writing it.
    if (results[i].err) LogFormatError(sources[i].path, results[i].err);
    if (results[i].content == sources[i].content) continue;
    if (rt::error err = yfile::PutContents(sources[i].path, results[i].content)) {
      // One failed write ends the whole run, whereas GoFmtSources goes on to the next file.
      return LogFormatError(path, err);
    }
  }
}

void GoFmtSources(const std::vector<GoSource>& sources) {
  const std::vector<Formatted> results = FormatGoSources(sources);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string& path = sources[i].path;
    if (results[i].err) LogFormatError(path, results[i].err);
    // Compares with the disk, not with the source, so text that could not be formatted is still
    // written.
    if (yfile::IsFile(path) && yfile::GetContents(path) == results[i].content) continue;
    if (rt::error err = yfile::PutContents(path, results[i].content)) LogFormatError(path, err);
  }
}

}  // namespace utils
