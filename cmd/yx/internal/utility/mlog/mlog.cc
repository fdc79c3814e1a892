/*
 * Creates the shared logger and context on first use, and mirrors the header switch into the
 * environment so that child processes start with the same setting.
 */
#include "cmd/yx/internal/utility/mlog/mlog.h"

#include "os/ycmd/ycmd.h"
#include "os/yenv/yenv.h"

namespace mlog {

ylog::Logger& Logger() {
  // The static initialiser runs once even under concurrent first calls, so later changes to the
  // environment variable alone do not reach this logger.
  static const rt::Ptr<ylog::Logger>* const logger = [] {
    rt::Ptr<ylog::Logger> made = ylog::New();
    made->SetStack(false);
    const rt::Ptr<yvar::Var> header = yenv::Get(kHeaderPrintEnv);
    made->SetHeaderPrint(header && header->String() == "1");
    made->SetDebug(ycmd::GetOpt("debug") != nullptr || ycmd::GetOpt("yx.debug") != nullptr);
    // The logger lives as long as the process.
    return new rt::Ptr<ylog::Logger>(std::move(made));
  }();
  return **logger;
}

const rt::Context& Ctx() {
  static const rt::Context* const ctx = new rt::Context(rt::Background());
  return *ctx;
}

void SetHeaderPrint(bool enabled) {
  Logger().SetHeaderPrint(enabled);
  yenv::MustSet(kHeaderPrintEnv, enabled ? "1" : "0");
}

}  // namespace mlog
