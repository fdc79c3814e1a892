// The tool's logger: every command of yx prints through it.
//
//   mlog::Print("done!");                         // done!
//   mlog::Debugf("run %s", command);              // only with debug or yx.debug on the command line
//   mlog::Fatalf("invalid option: %s", name);     // the line, then exit status 1
//   mlog::SetHeaderPrint(true);                   // time and level header, also in child runs
#pragma once

#include <string_view>

#include "internal/rt/context.h"
#include "os/ylog/ylog.h"

namespace mlog {

// The environment variable that carries the header switch to child runs.
inline constexpr std::string_view kHeaderPrintEnv = "YX_CLI_MLOG_HEADER";

// The process-wide logger, made on first use from the logger's default
// settings: no stack, the header on exactly when YX_CLI_MLOG_HEADER is "1",
// the debug level on when the command line carries debug or yx.debug.
ylog::Logger& Logger();
// The empty context of every line.
const rt::Context& Ctx();

template <class... A>
void Print(const A&... values) {
  Logger().Print(Ctx(), values...);
}
template <class... A>
void Printf(std::string_view format, const A&... values) {
  Logger().Printf(Ctx(), format, values...);
}
template <class... A>
void Debug(const A&... values) {
  Logger().Debug(Ctx(), values...);
}
template <class... A>
void Debugf(std::string_view format, const A&... values) {
  Logger().Debugf(Ctx(), format, values...);
}
// One line at fatal level once every queued line is written, then the
// process ends with status 1 at once: no destructor or pending clean-up runs.
template <class... A>
[[noreturn]] void Fatal(const A&... values) {
  Logger().Fatal(Ctx(), values...);
  __builtin_unreachable();
}
template <class... A>
[[noreturn]] void Fatalf(std::string_view format, const A&... values) {
  Logger().Fatalf(Ctx(), format, values...);
  __builtin_unreachable();
}

// Switches the time and level header and writes YX_CLI_MLOG_HEADER ("1" or
// "0") into the environment, so that child runs of the tool print alike.
void SetHeaderPrint(bool enabled);

}  // namespace mlog
