/*
 * Checks the destination, asks before content is overwritten, then has the resource package write
 * the pack. The package name alone picks the form: an empty one gives a raw pack, any other gives
 * Go source. The help texts are registered separately.
 */
#include "cmd/yx/internal/cmd/pack.h"

#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/ycmd/ycmd.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterPackTexts() {
  // The keys are what the {cPack...} placeholders in the tags of pack.h refer to, so a key renamed
  // here must be renamed there too.
  ytag::Sets({
      {"cPackUsage", "yx pack SRC DST"},
      {"cPackBrief", "packing any file/directory to a resource file, or a go file"},
      {"cPackEg",
       "\nyx pack public data.bin\n"
       "yx pack public,template data.bin\n"
       "yx pack public,template packed/data.go\n"
       "yx pack public,template,config packed/data.go\n"
       "yx pack public,template,config packed/data.go -n=packed -p=/var/www/my-app\n"
       "yx pack /var/www/public packed/data.go -n=packed\n"},
      {"cPackSrcBrief", "source path for packing, which can be multiple source paths."},
      {"cPackDstBrief",
       "\ndestination file path for packed file. if extension of the filename is \".go\" and \"-n\" option is given, \n"
       "it enables packing SRC to go file, or else it packs SRC into a binary file.\n"},
      {"cPackNameBrief", "package name for output go file, it's set as its directory name if no name passed"},
      {"cPackPrefixBrief", "prefix for each file packed into the resource file"},
      {"cPackKeepPathBrief", "keep the source path from system to resource file, usually for relative path"},
  });
}

rt::Result<rt::Ptr<cPackOutput>> cPack::Index(const rt::Context& ctx, cPackInput in) {
  if (yfile::Exists(in.Dst) && yfile::IsDir(in.Dst)) mlog::Fatalf("DST path '%s' cannot be a directory", in.Dst);
  // A missing or zero-length destination raises no question.
  if (!yfile::IsEmpty(in.Dst) && !allyes::Check()) {
    const std::string answer =
        ycmd::Scanf("path '%s' is not empty, files might be overwrote, continue? [y/n]: ", in.Dst);
    // The comparison ignores case, so "Y" agrees too. Any other answer, an empty one included,
    // ends the command with success and leaves the file alone.
    if (!ystr::Equal(answer, "y")) return {rt::New<cPackOutput>(), nullptr};
  }
  std::string package = in.Name;
  if (package.empty() && yfile::ExtName(in.Dst) == "go") package = yfile::Basename(yfile::Dir(yfile::Abs(in.Dst)));
  const yres::Option option{.Prefix = in.Prefix, .KeepPath = in.KeepPath};
  // Both writers put the file in place whole.
  const rt::error err = package.empty() ? yres::PackToFileWithOption(in.Src, in.Dst, option)
                                        : yres::PackToGoFileWithOption(in.Src, in.Dst, package, option);
  if (err) mlog::Fatalf("pack failed: %v", err);
  mlog::Print("done!");
  return {rt::New<cPackOutput>(), nullptr};
}

}  // namespace cmd
