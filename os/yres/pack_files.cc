/*
 * Writes a pack to disk, either as raw bytes or as Go source with the pack embedded as base64
 * text. Both ways pack in memory first and write last, so a packing error leaves the target
 * untouched.
 */
#include <string>

#include "encoding/ybase64/ybase64.h"
#include "internal/rt/format.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"

namespace yres {

namespace {

// The Go source file that adds the pack to the default Resource when its
// package starts.
std::string GoSource(std::string_view pkgName, const rt::Bytes& pack) {
  // Base64 text has no quotes, backslashes or line breaks, so it can stand in a Go string literal
  // without escaping. The three arguments fill the package name, the import path and the pack, in
  // that order.
  return rt::Sprintf(
      "package %s\n"
      "\n"
      "import \"%s\"\n"
      "\n"
      "func init() {\n"
      "\tif err := yres.Add(\"%s\"); err != nil {\n"
      "\t\tpanic(\"add binary content to resource manager failed: \" + err.Error())\n"
      "\t}\n"
      "}\n",
      pkgName, kGoImportPath, ybase64::EncodeToString(pack));
}

}  // namespace

rt::error PackToFileWithOption(std::string_view srcPaths, std::string_view dstPath, const Option& option) {
  auto [pack, err] = PackWithOption(srcPaths, option);
  if (err) return err;
  return yfile::PutBytes(dstPath, pack);
}

rt::error PackToGoFileWithOption(std::string_view srcPath, std::string_view goFilePath, std::string_view pkgName,
                                 const Option& option) {
  auto [pack, err] = PackWithOption(srcPath, option);
  if (err) return err;
  return yfile::PutContents(goFilePath, GoSource(pkgName, pack));
}

}  // namespace yres
