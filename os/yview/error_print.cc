/*
 * Lets a failed template search be logged as an error line, which happens unless the option is set
 * to false.
 */
#include "internal/command/command.h"
#include "os/ylog/ylog.h"
#include "os/yview/internal.h"
#include "util/yconv/yconv.h"

namespace yview::detail {

bool ErrorPrintEnabled() { return yconv::Bool(command::GetOptWithEnv("yx.yview.errorprint", "true")); }

void PrintError(const rt::Context& ctx, std::string_view text) { ylog::Error(ctx, std::string(text)); }

}  // namespace yview::detail
