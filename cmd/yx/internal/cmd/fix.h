// The `fix` command: Go sources rewritten for the source changes of newer
// framework versions, each fixer applied when the project's version is at
// least the fixer's.
//
//   yx fix                 // the version from ./go.mod
//   yx fix -p app -v v2.4.0
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cFixInput {
  YX_RECORD(cFixInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"fix")", ::ymeta::Meta);
  YX_FIELD(Path, R"(name:"path" short:"p" brief:"directory path, it uses current working directory in default")",
           std::string);
  YX_FIELD(Version, R"(name:"version" short:"v" brief:"custom specified version to fix, leave it empty to auto detect")",
           std::string);
};
struct cFixOutput {
  YX_RECORD(cFixOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cFix {
  YX_RECORD(cFix, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"fix" brief:"auto fixing codes after upgrading to new Yondo version" usage:"yx fix")",
           ::ymeta::Meta);

  // A missing or unreadable go.mod (when the version is to be detected)
  // ends the tool; a file that cannot be written is returned.
  rt::Result<rt::Ptr<cFixOutput>> Index(const rt::Context& ctx, cFixInput in);
  YX_METHOD(Index);
};

// Applies every fixer whose version the given version reaches to the
// "*.go" files below path; the first failure.
rt::error doFix(std::string_view path, std::string_view version);
// The framework version that path/go.mod requires (the last requirement
// line wins), "" when none; a missing or unreadable go.mod ends the tool.
rt::Result<std::string> autoDetectVersion(std::string_view path);
// The v2.3 fixer: "*ydb.TX" becomes "ydb.TX", and in a file that names the
// framework's TCP or UDP package the three renamed deadline and buffer
// calls take their new names.
std::string doFixV23Content(std::string_view content);
// The v2.5 fixer: hook maps passed to BindHookHandlerByMap are keyed by
// yhttp.HookName.
rt::Result<std::string> doFixV25Content(std::string_view content);

}  // namespace cmd
