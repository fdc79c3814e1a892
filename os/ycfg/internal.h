// The state of the package and of each file adapter, shared by its sources.
#pragma once

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "os/ycfg/ycfg.h"

namespace yjson {
class Json;
}  // namespace yjson

namespace ycfg::detail {

// Text keys looked up by string_view without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// A parsed configuration and the disk file it came from ("" for custom
// text and entries of the resource tree).
struct Parsed {
  rt::Ptr<yjson::Json> doc;
  std::string diskPath;
};

struct FileState {
  // The lock of the parsed documents; it also guards defaultName and
  // watched. Taken before searchMu.
  mutable std::shared_mutex docsMu;
  std::string defaultName;
  // By file name as asked for.
  TextMap<Parsed> docs;
  // The disk files that have a watch callback, with its id: one per file.
  TextMap<rt::Int> watched;

  mutable std::shared_mutex searchMu;
  std::vector<std::string> searchPaths;

  std::atomic<bool> violenceCheck{false};

  // The name, or the default name when it is empty.
  std::string NameOr(std::string_view name) const;
  // Drops the parsed document of the name, or all of them.
  void Drop(std::string_view name);
  void DropAll();
};

// The parsed document of the name (the default name when empty), parsed
// and cached on first use; nil when there is none to parse.
rt::Result<rt::Ptr<yjson::Json>> Document(const std::shared_ptr<FileState>& state, std::string_view name);

// The path of the configuration file of the name.
rt::Result<std::string> FindFile(FileState& state, std::string_view name);

// ---- package state ----

// The custom text stored for the name, "" when none.
std::string CustomContent(std::string_view name);
// Runs f under the write lock of the named objects with the states of the
// objects whose adapter is an AdapterFile.
void WithFileAdapters(const std::function<void(const std::vector<FileState*>&)>& f);
// The custom contents themselves; each call takes their lock at once.
void StoreContent(std::string_view name, std::string_view content);
bool EraseContent(std::string_view name);
void EraseAllContents();

}  // namespace ycfg::detail
