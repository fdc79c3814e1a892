// Parsing a configuration once and keeping it until its file changes.
#include <memory>
#include <mutex>

#include "encoding/yjson/yjson.h"
#include "errors/yerror/yerror.h"
#include "os/ycfg/internal.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/yres/yres.h"

namespace ycfg::detail {
namespace {

// The callback of a watched file, called on the watcher's task: it leaves
// the watched set (only as the callback stored there), drops what was
// parsed from the file and removes itself, so a file has one callback at a
// time and the next parse watches it again.
void Forget(const std::weak_ptr<FileState>& weak, const std::string& path, rt::Int id) {
  std::shared_ptr<FileState> state = weak.lock();
  if (!state) return;
  std::unique_lock lock(state->docsMu);
  if (const auto it = state->watched.find(path); it != state->watched.end() && it->second == id) {
    state->watched.erase(it);
  }
  std::erase_if(state->docs, [&](const auto& entry) { return entry.second.diskPath == path; });
}

// Puts the callback on the file unless it has one. Called under the write
// lock of the documents, before the file is read, so a change during the
// read drops what was parsed.
rt::error Watch(const std::shared_ptr<FileState>& state, const std::string& path) {
  if (state->watched.contains(path)) return nullptr;
  // The callback's id, set before the callback can take the lock.
  auto id = std::make_shared<rt::Int>(0);
  std::weak_ptr<FileState> weak = state;
  auto [callback, err] = yfsnotify::Add(
      path,
      [weak, path, id](const yfsnotify::EventPtr&) {
        Forget(weak, path, *id);
        yfsnotify::Exit();
      },
      false);
  if (err) return err;
  *id = callback->Id;
  state->watched.emplace(path, callback->Id);
  return nullptr;
}

struct Content {
  rt::Bytes bytes;
  std::string path;      // "" for custom text
  std::string diskPath;  // "" unless read from disk
};

rt::Result<Content> Read(const std::shared_ptr<FileState>& state, const std::string& name) {
  if (std::string text = CustomContent(name); !text.empty()) {
    return {Content{rt::Bytes(text.begin(), text.end()), "", ""}, nullptr};
  }
  auto [path, err] = FindFile(*state, name);
  if (err) return {Content{}, err};
  if (rt::Ptr<yres::File> entry = yres::Get(path)) return {Content{entry->Content(), path, ""}, nullptr};
  if (rt::error werr = Watch(state, path)) return {Content{}, werr};
  return {Content{yfile::GetBytes(path), path, path}, nullptr};
}

rt::Result<Parsed> Parse(const std::shared_ptr<FileState>& state, const std::string& name) {
  auto [content, err] = Read(state, name);
  if (err) return {Parsed{}, err};
  const std::string ext = yfile::ExtName(content.path);
  auto [doc, lerr] = !content.path.empty() && yjson::IsValidDataType(ext)
                         ? yjson::LoadContentType(ext, rt::Any(content.bytes), true)
                         : yjson::LoadContent(rt::Any(content.bytes), true);
  if (lerr) {
    return {Parsed{}, content.path.empty() ? yerror::Wrap(lerr, "load configuration failed")
                                           : yerror::Wrapf(lerr, "load config file \"%s\" failed", content.path)};
  }
  doc->SetViolenceCheck(state->violenceCheck);
  return {Parsed{doc, content.diskPath}, nullptr};
}

}  // namespace

rt::Result<rt::Ptr<yjson::Json>> Document(const std::shared_ptr<FileState>& state, std::string_view name) {
  {
    std::shared_lock lock(state->docsMu);
    const std::string_view key = name.empty() ? std::string_view(state->defaultName) : name;
    if (const auto it = state->docs.find(key); it != state->docs.end()) return {it->second.doc, nullptr};
  }
  std::unique_lock lock(state->docsMu);
  const std::string key(name.empty() ? state->defaultName : name);
  if (const auto it = state->docs.find(key); it != state->docs.end()) return {it->second.doc, nullptr};
  auto [parsed, err] = Parse(state, key);
  if (err) return {nullptr, err};
  state->docs.emplace(key, parsed);
  return {parsed.doc, nullptr};
}

}  // namespace ycfg::detail
