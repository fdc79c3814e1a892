#include <string>
#include <utility>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"
#include "os/yfile/yfile.h"
#include "os/yres/names.h"
#include "os/yres/yres.h"

namespace yres {

namespace {

// The name an entry is written under: removePrefix cut off its front as
// often as it is there, then blanks, "\" and "/" trimmed off both ends.
std::string ExportName(std::string_view name, std::string_view removePrefix) {
  if (!removePrefix.empty()) {
    while (name.starts_with(removePrefix)) name.remove_prefix(removePrefix.size());
  }
  return utils::Trim(name, "\\/");
}

}  // namespace

rt::error Resource::Export(std::string_view src, std::string_view dst, const ExportOption& option) const {
  rt::Ptr<File> top = Get(src);
  if (!top) return yerror::NewCodef(ycode::CodeNotFound, "resource entry \"%s\" not found", src);
  const Files entries = top->IsDir() ? ScanDir(src, "*", true) : Files{top};

  // Every name is looked at before anything is written, so that a pack
  // holding a name that leads outside dst writes nothing at all.
  std::vector<std::pair<std::string, rt::Ptr<File>>> targets;
  for (const rt::Ptr<File>& file : entries) {
    std::string name = ExportName(file->Name(), option.RemovePrefix);
    if (name.empty()) continue;
    if (!detail::StaysInside(name)) {
      return yerror::NewCodef(ycode::CodeInvalidParameter, "entry name \"%s\" leads outside the folder \"%s\"",
                              file->Name(), dst);
    }
    targets.emplace_back(yfile::Join(dst, name), file);
  }

  for (const auto& [target, file] : targets) {
    if (file->IsDir()) {
      if (rt::error err = yfile::Mkdir(target)) return err;
      continue;
    }
    auto [content, err] = file->ReadContent();
    if (err) return yerror::Wrapf(err, "read content of entry \"%s\" failed", file->Name());
    if (rt::error put_err = yfile::PutBytes(target, content)) return put_err;
  }
  return nullptr;
}

}  // namespace yres
