// The `docker` command: the program built with `yx build`, the preparation
// shell file run, then the image built, tagged and pushed with docker.
//
//   yx docker main.go -b "-a amd64 -s linux" -t hub.example.com/app:1.0 -p
//   yx docker -tn app:1.0 -tp '["a.example.com/team/", "b.example.com/team"]' -p
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cDockerInput {
  YX_RECORD(cDockerInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"docker" config:"yxcli.docker")", ::ymeta::Meta);
  YX_FIELD(Main, R"(name:"MAIN" arg:"true" brief:"{cDockerMainBrief}" d:"main.go")", std::string);
  YX_FIELD(File, R"(name:"file" short:"f" brief:"{cDockerFileBrief}" d:"manifest/docker/Dockerfile")", std::string);
  YX_FIELD(Shell, R"(name:"shell" short:"s" brief:"{cDockerShellBrief}" d:"manifest/docker/docker.sh")", std::string);
  YX_FIELD(Build, R"(name:"build" short:"b" brief:"{cDockerBuildBrief}")", std::string);
  YX_FIELD(Tag, R"(name:"tag" short:"t" brief:"{cDockerTagBrief}")", std::string);
  YX_FIELD(TagName, R"(name:"tagName" short:"tn" v:"required-with:TagPrefixes" brief:"{cDockerTagNameBrief}")",
           std::string);
  YX_FIELD(TagPrefixes,
           R"(name:"tagPrefixes" short:"tp" v:"required-with:TagName" brief:"{cDockerTagPrefixesBrief}")",
           rt::Strings);
  YX_FIELD(Push, R"(name:"push" short:"p" brief:"{cDockerPushBrief}" orphan:"true")", bool) = false;
  YX_FIELD(Extra, R"(name:"extra" short:"e" brief:"{cDockerExtraBrief}")", std::string);
};
struct cDockerOutput {
  YX_RECORD(cDockerOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cDocker {
  YX_RECORD(cDocker, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"docker" usage:"{cDockerUsage}" brief:"{cDockerBrief}" eg:"{cDockerEg}" dc:"{cDockerDc}")",
           ::ymeta::Meta);

  // The first failing step's error.
  rt::Result<rt::Ptr<cDockerOutput>> Index(const rt::Context& ctx, cDockerInput in);
  YX_METHOD(Index);
};

// Registers the help texts of `docker`.
void RegisterDockerTexts();

}  // namespace cmd
