#include <mutex>
#include <shared_mutex>

#include "encoding/yjson/yjson.h"
#include "i18n/yi18n/yi18n.h"
#include "internal/intlog/intlog.h"
#include "internal/platform/platform.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/yres/yres.h"
#include "util/yconv/yconv.h"

namespace yi18n {

namespace {

// Files of every name that has an extension.
constexpr std::string_view kFilePattern = "*.*";

// The language of a file: its first folder below the translation folder,
// else its name without the extension.
std::string_view LanguageOf(std::string_view relative, char separator) {
  if (const std::size_t sep = relative.find(separator); sep != std::string_view::npos) {
    return relative.substr(0, sep);
  }
  return relative.substr(0, relative.rfind('.'));
}

// name without folder when it lies below it, else name.
std::string_view Below(std::string_view name, std::string_view folder, char separator) {
  if (name.size() > folder.size() && name.starts_with(folder) && name[folder.size()] == separator) {
    return name.substr(folder.size() + 1);
  }
  return name;
}

}  // namespace

void Manager::Init(const rt::Context& ctx) {
  {
    std::shared_lock lock(mu_);
    if (!data_.IsNil()) return;
  }
  std::unique_lock lock(mu_);
  // Another caller may have loaded meanwhile.
  if (!data_.IsNil()) return;
  Load(ctx);
}

void Manager::Load(const rt::Context& ctx) {
  const std::string& path = options_.Path;
  if (path.empty()) return;
  if (yres::Contains(path)) {
    const yres::Files files = yres::ScanDirFile(path, kFilePattern, true);
    if (files.Len() == 0) return;
    data_ = rt::Map<std::string, Texts>::Make();
    std::string_view folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    for (const rt::Ptr<yres::File>& file : files) {
      AddFile(ctx, file->Name(), Below(file->Name(), folder, '/'), '/', file->Content());
    }
    ++loads_;
    return;
  }
  auto [files, err] = yfile::ScanDirFile(path, kFilePattern, true);
  if (err || files.Len() == 0) return;
  data_ = rt::Map<std::string, Texts>::Make();
  const std::string folder = yfile::Abs(path);
  for (const std::string& file : files) {
    AddFile(ctx, file, Below(file, folder, platform::kPathSeparator), platform::kPathSeparator,
            yfile::GetBytes(file));
  }
  ++loads_;
  Watch(path);
}

void Manager::AddFile(const rt::Context& ctx, std::string_view name, std::string_view relative, char separator,
                      const rt::Bytes& content) {
  Texts& texts = data_.Ref(LanguageOf(relative, separator));
  if (texts.IsNil()) texts = Texts::Make();
  auto [doc, err] = yjson::LoadContent(content);
  if (err) {
    intlog::Errorf(ctx, "load i18n file '%s' failed: %+v", name, err);
    return;
  }
  for (const auto& [key, value] : doc->Map()) texts.Set(key, yconv::String(value));
}

void Manager::Watch(const std::string& folder) {
  std::weak_ptr<Manager> self = weak_from_this();
  if (self.expired()) return;
  const rt::Int load = loads_;
  // A watch that cannot be placed leaves the load in place for good.
  [[maybe_unused]] yfsnotify::AddResult added =
      yfsnotify::Add(folder, [self, load](const yfsnotify::EventPtr&) {
        if (std::shared_ptr<Manager> m = self.lock()) {
          std::unique_lock lock(m->mu_);
          // A later load has a watch of its own.
          if (m->loads_ == load) m->data_ = {};
        }
        yfsnotify::Exit();
      });
}

namespace testing {

rt::Int LoadCount(const Manager& m) {
  std::shared_lock lock(m.mu_);
  return m.loads_;
}

}  // namespace testing

}  // namespace yi18n
