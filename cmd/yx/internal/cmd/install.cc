/*
 * Hands the command to the install service and returns its error with a null output.
 */
#include "cmd/yx/internal/cmd/install.h"

#include "cmd/yx/internal/service/service.h"

namespace cmd {

rt::Result<rt::Ptr<cInstallOutput>> cInstall::Index(const rt::Context& ctx, cInstallInput in) {
  return {nullptr, service::Install.Run(ctx)};
}

}  // namespace cmd
