// The file adapter: making it and the operations over its parsed documents.
#include <mutex>

#include "encoding/yjson/yjson.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/panic.h"
#include "os/ycfg/internal.h"
#include "os/ycfg/main_source_folder.h"
#include "os/yfile/yfile.h"

namespace ycfg {
namespace {

// The search folders of an adapter made without yx.ycfg.path.
void AddDefaultPaths(AdapterFile& adapter) {
  const rt::Context ctx = rt::Background();
  // A folder that cannot be added is logged and passed over, so one bad default does not keep the
  // adapter from being made.
  auto add = [&](const std::string& folder) {
    if (rt::error err = adapter.AddPath(folder)) intlog::Printf(ctx, "%+v", err);
  };
  add(yfile::Pwd());
  if (std::string main = detail::MainSourceFolder(); !main.empty() && yfile::Exists(main)) add(main);
  if (std::string self = yfile::SelfDir(); !yfile::SelfPath().empty() && yfile::Exists(self)) add(self);
}

// A configured search path is strict: if it is missing or refused, no adapter is returned. Without
// one, the default folders are tried and their errors only logged.
rt::Result<rt::Ptr<AdapterFile>> Make(std::string_view file) {
  auto adapter = rt::New<AdapterFile>();
  adapter->SetFileName(file);
  if (const std::string path = command::GetOptWithEnv("yx.ycfg.path"); !path.empty()) {
    if (!yfile::Exists(path)) return {nullptr, yerror::Newf("configuration directory path \"%s\" does not exist", path)};
    if (rt::error err = adapter->SetPath(path)) return {nullptr, err};
  } else {
    AddDefaultPaths(*adapter);
  }
  return {adapter, nullptr};
}

}  // namespace

rt::Result<rt::Ptr<AdapterFile>> NewAdapterFile() {
  return Make(command::GetOptWithEnv("yx.ycfg.file", DefaultName));
}

rt::Result<rt::Ptr<AdapterFile>> NewAdapterFile(std::string_view file) { return Make(file); }

// The state is held by shared pointer because detail::Document is handed the pointer itself, not a
// reference.
AdapterFile::AdapterFile() : state_(std::make_shared<detail::FileState>()) {}

// Custom content for the name counts before any file is looked for. A failed search reads as not
// available; its error is dropped.
bool AdapterFile::Available(const rt::Context& ctx, std::string_view file) {
  const std::string name = state_->NameOr(file);
  if (!detail::CustomContent(name).empty()) return true;
  auto [path, err] = GetFilePath(name);
  return !path.empty();
}

rt::Result<rt::AnyMap> AdapterFile::Data(const rt::Context& ctx) {
  auto [doc, err] = detail::Document(state_, "");
  if (err || !doc) return {rt::AnyMap(), err};
  return {doc->Map(), nullptr};
}

namespace {

// An empty pattern and a pattern that matches nothing both give nil.
rt::Any ValueAt(const yjson::Json& doc, std::string_view pattern) {
  if (pattern.empty()) return rt::Any();
  rt::Ptr<yvar::Var> value = doc.Get(pattern);
  return value ? value->Val() : rt::Any();
}

}  // namespace

rt::Result<rt::Any> AdapterFile::Get(const rt::Context& ctx, std::string_view pattern) {
  // The parsed document is read in place, under the read lock.
  {
    std::shared_lock lock(state_->docsMu);
    // The name is read directly, since GetFileName would lock docsMu a second time on this thread.
    // On a miss the block ends, and the lock with it, before Document is called.
    if (const auto it = state_->docs.find(state_->defaultName); it != state_->docs.end()) {
      return {ValueAt(*it->second.doc, pattern), nullptr};
    }
  }
  auto [doc, err] = detail::Document(state_, "");
  if (err || !doc) return {rt::Any(), err};
  return {ValueAt(*doc, pattern), nullptr};
}

// Only an error panics; a pattern without a value gives a Var holding nil.
yvar::Var AdapterFile::MustGet(const rt::Context& ctx, std::string_view pattern) {
  auto [value, err] = Get(ctx, pattern);
  if (err) rt::Throw(err);
  return yvar::Var(value);
}

rt::error AdapterFile::Set(std::string_view pattern, const rt::Any& value) {
  auto [doc, err] = detail::Document(state_, "");
  if (err || !doc) return err;
  return doc->Set(pattern, value);
}

void AdapterFile::Dump() {
  auto [doc, err] = detail::Document(state_, "");
  if (doc) doc->Dump();
}

void AdapterFile::Clear() { state_->DropAll(); }

void AdapterFile::SetViolenceCheck(bool check) {
  // The flag is set before the documents are dropped, so those parsed under the old setting are
  // not served again.
  state_->violenceCheck = check;
  state_->DropAll();
}

// Only the name changes. Documents already parsed stay under their own names, so switching from
// "a" to "b" and back finds "a" still there.
void AdapterFile::SetFileName(std::string_view name) {
  std::unique_lock lock(state_->docsMu);
  state_->defaultName = name;
}

std::string AdapterFile::GetFileName() const {
  std::shared_lock lock(state_->docsMu);
  return state_->defaultName;
}

rt::Result<std::string> AdapterFile::GetFilePath() const { return detail::FindFile(*state_, GetFileName()); }

rt::Result<std::string> AdapterFile::GetFilePath(std::string_view name) const {
  return detail::FindFile(*state_, name);
}

namespace detail {

// An empty name stands for the default one, and only that case takes the lock.
std::string FileState::NameOr(std::string_view name) const {
  if (!name.empty()) return std::string(name);
  std::shared_lock lock(docsMu);
  return defaultName;
}

void FileState::Drop(std::string_view name) {
  std::unique_lock lock(docsMu);
  // Erasing through the iterator needs no std::string built from the view; an unknown name is left
  // as a no-op.
  if (const auto it = docs.find(name); it != docs.end()) docs.erase(it);
}

void FileState::DropAll() {
  std::unique_lock lock(docsMu);
  docs.clear();
}

}  // namespace detail
}  // namespace ycfg
