// The `env` command: prints the Go tool chain's environment as a table.
#pragma once

#include <string_view>

#include "internal/tablewriter/tablewriter.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cEnvInput {
  YX_RECORD(cEnvInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"env")", ::ymeta::Meta);
};
struct cEnvOutput {
  YX_RECORD(cEnvOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cEnv {
  YX_RECORD(cEnv, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"env" brief:"show current Golang environment variables")", ::ymeta::Meta);

  rt::Result<rt::Ptr<cEnvOutput>> Index(const rt::Context& ctx, cEnvInput in);
  YX_METHOD(Index);
};

// The rows (name, value) of go env's output: each trimmed line without a
// leading "set ", split at its first "=" after at least one character, the
// value without one pair of shell quotes. A line without such an "=" is
// the error "invalid Golang environment variable: \"%s\"".
rt::Result<tablewriter::Rows> GoEnvRows(std::string_view output);

}  // namespace cmd
