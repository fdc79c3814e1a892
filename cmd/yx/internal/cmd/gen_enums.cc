/*
 * Resolves the source folder, makes it the working folder, and lists its package graph and the
 * standard packages. EnumsParser walks that graph, and its JSON is wrapped in Go source and
 * written out. The help texts are registered separately, under the keys that the input's tags name
 * in braces.
 */
#include "cmd/yx/internal/cmd/gen_enums.h"

#include <string>

#include "cmd/yx/internal/cmd/gen_enums_parser.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "internal/golang/constant_packages.h"
#include "os/yfile/yfile.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterGenEnumsTexts() {
  // The code host and organisation of the framework's module path.
  const std::string_view module = settings::ModulePath();
  const std::string makers(module.substr(0, module.rfind('/')));
  ytag::Sets({
      {"CGenEnumsConfig", "yxcli.gen.enums"},
      {"CGenEnumsBrief", "parse go files in current project and generate enums go file"},
      {"CGenEnumsEg",
       "\nyx gen enums\n"
       "yx gen enums -p internal/boot/boot_enums.go\n"
       "yx gen enums -p internal/boot/boot_enums.go -s .\n"
       "yx gen enums -x " +
           makers + "\n"},
  });
}

rt::Result<rt::Ptr<CGenEnumsOutput>> CGenEnums::Enums(const rt::Context&, CGenEnumsInput in) {
  const std::string src = yfile::RealPath(in.Src);
  if (src.empty()) mlog::Fatalf("source folder path \"%s\" does not exist", in.Src);
  // Must precede the listings and the write: a relative in.Path then lands under the source
  // folder, so `-s sub -p out/e.go` writes sub/out/e.go.
  if (rt::error err = yfile::Chdir(src)) mlog::Fatal(err->Error());
  mlog::Printf("scanning for enums: %s", src);
  auto [graph, list_err] = golang::ListPackages(src);
  if (list_err) mlog::Fatal(list_err->Error());
  auto [standard, std_err] = StandardPackages();
  if (std_err) mlog::Fatal(std_err->Error());
  // The parser keeps pointers into graph and a reference to the standard set, so both must outlive
  // it.
  EnumsParser parser(graph, *standard, in.Prefixes);
  // Dependencies are reached only through imports, so a package outside the prefixes also cuts off
  // what only it imports.
  for (const golang::GoPackage& pkg : graph)
    if (!pkg.DepOnly) parser.ParsePackage(pkg);
  // The package is named after the output's folder: internal/boot/boot_enums.go gives "boot".
  const std::string content = EnumsBootFile(yfile::Basename(yfile::Dir(in.Path)), parser.Export());
  if (rt::error err = yfile::PutContents(in.Path, content)) return {nullptr, err};
  mlog::Printf("generated enums go file: %s", in.Path);
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
