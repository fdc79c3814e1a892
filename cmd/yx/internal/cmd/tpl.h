// The `tpl` command and its sub-command `parse`: template files rendered
// with values read from data files (JSON, XML, YAML, TOML, INI) through the
// template engine configured under "viewer".
//
//   yx tpl parse -p ./template -v values.json -r
//   yx tpl parse -p ./template -v ./values -o ./output -d '${{,}}'
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

struct cTplParseInput {
  YX_RECORD(cTplParseInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"parse" brief:"{cTplParseBrief}" eg:"{cTplParseEg}")", ::ymeta::Meta);
  YX_FIELD(Path, R"(name:"path" short:"p" v:"required" brief:"template file or folder path")", std::string);
  YX_FIELD(Pattern, R"(name:"pattern" short:"n" d:"*" brief:"template file pattern when path is a folder, default is:*")",
           std::string);
  YX_FIELD(Recursive,
           R"(name:"recursive" short:"c" d:"true" brief:"recursively parsing files if path is folder, default is:true")",
           bool) = false;
  YX_FIELD(Values,
           R"(name:"values" short:"v" v:"required" brief:"template values file/folder, support file types like: json/xml/yaml/toml/ini")",
           std::string);
  YX_FIELD(Output, R"(name:"output" short:"o" brief:"output file/folder path")", std::string);
  YX_FIELD(Delimiters,
           R"(name:"delimiters" short:"d" d:"{{,}}" brief:"delimiters for template content parsing, default is:{{,}}")",
           std::string);
  YX_FIELD(Replace, R"(name:"replace" short:"r" brief:"replace original files" orphan:"true")", bool) = false;
};
struct cTplParseOutput {
  YX_RECORD(cTplParseOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct cTpl {
  YX_RECORD(cTpl, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(Meta, R"(name:"tpl" brief:"{cTplBrief}" dc:"{cTplDc}")", ::ymeta::Meta);

  // Renders the file at Path, or every file of the folder matching
  // Pattern, to Output (a file, or a folder mirroring the templates) or,
  // with Replace and no Output, over the templates.
  rt::Result<rt::Ptr<cTplParseOutput>> Parse(const rt::Context& ctx, cTplParseInput in);
  YX_METHOD(Parse);
};

// Registers the help texts of `tpl`.
void RegisterTplTexts();

// The top-level entries of the data file at path, or of every data file
// below the folder at path (in sorted path order, later keys winning).
rt::Result<rt::AnyMap> LoadTemplateValues(std::string_view path);

}  // namespace cmd
