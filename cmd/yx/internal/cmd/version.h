// The `version` command: the tool's version, the framework version the
// project in the working folder requires, where the tool is and how it was
// built.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cVersionInput {
  YX_RECORD(cVersionInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"version")", ::ymeta::Meta);
};
struct cVersionOutput {
  YX_RECORD(cVersionOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cVersion {
  YX_RECORD(cVersion, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"version" brief:"show version information of current binary")", ::ymeta::Meta);

  rt::Result<rt::Ptr<cVersionOutput>> Index(const rt::Context& ctx, cVersionInput in);
  YX_METHOD(Index);
};

// The framework version that go.mod of the working folder requires (the
// text after the module path, a trailing comment included); the error
// "cannot find go.mod" or "cannot find yondo requirement in go.mod".
rt::Result<std::string> getYXVersionOfCurrentProject();
// The version that the text of a go.mod requires of the framework, or "".
std::string RequiredYondoVersion(std::string_view gomod);

}  // namespace cmd
