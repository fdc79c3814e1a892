/*
 * Keeps the named resources of the process and forwards the free functions to the default one.
 * That default is itself an entry of the named map, so what is added through Add is also visible
 * through Instance("default").
 */
#include "container/ymap/ymap.h"
#include "os/yres/yres.h"

namespace yres {

namespace {

constexpr std::string_view kDefaultName = "default";

// The named resources, never destroyed.
ymap::StrAnyMap& Instances() {
  static auto* instances = new ymap::StrAnyMap(true);
  return *instances;
}

const rt::Ptr<Resource>& Default() {
  // The pointer is looked up once and kept, which spares later calls the map access.
  static const auto* resource = new rt::Ptr<Resource>(Instance(kDefaultName));
  return *resource;
}

}  // namespace

// Registers nothing: the result cannot be reached through Instance.
rt::Ptr<Resource> New() { return rt::New<Resource>(); }

rt::Ptr<Resource> Instance(std::string_view name) {
  // An empty name stands for "default", so both spellings reach the same resource.
  const std::string key(name.empty() ? kDefaultName : name);
  rt::Any resource = Instances().GetOrSetFuncLock(key, [] { return rt::Any(New()); });
  return resource.Get<rt::Ptr<Resource>>();
}

rt::error Add(std::string_view content, std::string_view prefix) { return Default()->Add(content, prefix); }
rt::Ptr<File> Get(std::string_view path) { return Default()->Get(path); }
bool Contains(std::string_view path) { return Default()->Contains(path); }
bool IsEmpty() { return Default()->IsEmpty(); }
Files ScanDirFile(std::string_view path, std::string_view pattern, bool recursive) {
  return Default()->ScanDirFile(path, pattern, recursive);
}
rt::error Export(std::string_view src, std::string_view dst, const ExportOption& option) {
  return Default()->Export(src, dst, option);
}

}  // namespace yres
