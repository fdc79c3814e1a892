// What the logger's source files share among themselves.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "os/yfile/yfile.h"
#include "os/ylog/ylog.h"
#include "os/ytime/std_time.h"

namespace ylog::detail {

// How log files are opened through the pooled handles.
inline constexpr int kFileFlags = 1089;  // write-only, create, append
inline constexpr yfile::FileMode kFilePerm = 0666;
inline constexpr std::int64_t kFileExpire = 60 * ytime::Second;  // idle lifetime of a handle

// Calls text for each run of the pattern outside brace groups and group
// for the letters inside each group ("{" to the nearest "}"), in order.
template <class Text, class Group>
void WalkBraceGroups(std::string_view pattern, Text text, Group group) {
  std::size_t from = 0;
  while (from < pattern.size()) {
    const std::size_t open = pattern.find('{', from);
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) {
      text(pattern.substr(from));
      return;
    }
    text(pattern.substr(from, open - from));
    group(pattern.substr(open + 1, close - open - 1));
    from = close + 1;
  }
}

// The level's tag colour, 0 for none.
rt::Int LevelColor(rt::Int level);
// The file of the entry time: Path joined with File, each brace group
// replaced by the time formatted with the date-format letters inside it.
// The text stays valid until the thread's next call.
const std::string& LogFilePath(const Config& config, const ytime::StdTime& time);

// The default output of an entry; the text the output wrote.
std::string DefaultPrint(const rt::Context& ctx, HandlerInput& in);
// Appends the text to the log file of the entry's time.
std::string PrintToFile(const rt::Context& ctx, HandlerInput& in, const Config& config);

// Rotation.
rt::error DoRotateFile(const rt::Context& ctx, const Config& config, const std::string& path);
void RotateFileBySize(const rt::Context& ctx, const Config& config, const ytime::StdTime& time);
void RotateChecksTimely(const rt::Context& ctx, const rt::Ptr<Logger>& logger);

// Asynchronous writing on the one worker all loggers share.
void QueueEntry(const rt::Context& ctx, rt::Ptr<HandlerInput> in);
// Waits until every entry queued before has been written.
void DrainQueue();

}  // namespace ylog::detail
