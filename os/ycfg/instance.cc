// The named configuration objects and the custom contents of the process.
#include <memory>
#include <mutex>

#include "internal/intlog/intlog.h"
#include "os/ycfg/internal.h"

namespace ycfg {
namespace {

// The named objects; never destroyed, as tasks may read them at exit.
struct Objects {
  // Guards byName and stays held while the function given to WithFileAdapters runs, so it is taken
  // before any docsMu.
  std::mutex mu;
  detail::TextMap<rt::Ptr<Config>> byName;
};

Objects& TheObjects() {
  static Objects* const objects = new Objects;
  return *objects;
}

// The custom texts by file name. Their lock is the innermost one: a parse takes it with docsMu
// held, and no code holding it asks for another lock.
struct Contents {
  std::mutex mu;
  detail::TextMap<std::string> byName;
};

Contents& TheContents() {
  static Contents* const contents = new Contents;
  return *contents;
}

// The adapter of an object whose file adapter could not be made: every
// read fails with that error.
class FailedAdapter final : public Adapter {
 public:
  explicit FailedAdapter(rt::error err) : err_(std::move(err)) {}
  bool Available(const rt::Context&, std::string_view) override { return false; }
  rt::Result<rt::AnyMap> Data(const rt::Context&) override { return {rt::AnyMap(), err_}; }
  rt::Result<rt::Any> Get(const rt::Context&, std::string_view) override { return {rt::Any(), err_}; }

 private:
  // Kept for the life of the adapter, so Data and Get report the same error at each call.
  rt::error err_;
};

}  // namespace

rt::Ptr<Config> Instance(std::string_view name) {
  // An empty name and DefaultName share one key and so one object.
  const std::string key(name.empty() ? DefaultName : name);
  Objects& objects = TheObjects();
  std::lock_guard lock(objects.mu);
  if (const auto it = objects.byName.find(key); it != objects.byName.end()) return it->second;
  auto [adapter, err] = NewAdapterFile();
  if (err) {
    intlog::Printf(rt::Background(), "%+v", err);
    // This object is not stored in byName, so the next call for the name tries to make a file
    // adapter again.
    return rt::New<Config>(rt::Ptr<Adapter>(std::make_shared<FailedAdapter>(err)));
  }
  // The default object keeps the file name NewAdapterFile chose, which the options can set; any
  // other object reads the file of its own name.
  if (key != DefaultName) adapter->SetFileName(key);
  auto config = rt::New<Config>(rt::Ptr<Adapter>(adapter.shared()));
  objects.byName.emplace(key, config);
  return config;
}

namespace detail {

// The pointers are borrowed, so f must not keep them. Nor may it call Instance, which locks the
// same non-recursive mutex.
void WithFileAdapters(const std::function<void(const std::vector<FileState*>&)>& f) {
  Objects& objects = TheObjects();
  std::lock_guard lock(objects.mu);
  std::vector<FileState*> states;
  for (const auto& [name, config] : objects.byName) {
    if (const auto* file = dynamic_cast<const AdapterFile*>(config->GetAdapter().get())) {
      states.push_back(file->state().get());
    }
  }
  f(states);
}

std::string CustomContent(std::string_view name) {
  Contents& contents = TheContents();
  std::lock_guard lock(contents.mu);
  const auto it = contents.byName.find(name);
  // Empty text and no text look the same to the caller, so storing "" makes Read go on to the
  // files.
  return it == contents.byName.end() ? std::string() : it->second;
}

void StoreContent(std::string_view name, std::string_view content) {
  Contents& contents = TheContents();
  std::lock_guard lock(contents.mu);
  contents.byName.insert_or_assign(std::string(name), std::string(content));
}

bool EraseContent(std::string_view name) {
  Contents& contents = TheContents();
  std::lock_guard lock(contents.mu);
  const auto it = contents.byName.find(name);
  // The result tells RemoveContent whether parsed documents have to be dropped; without a stored
  // text they stay, with any values set in memory.
  if (it == contents.byName.end()) return false;
  contents.byName.erase(it);
  return true;
}

void EraseAllContents() {
  Contents& contents = TheContents();
  std::lock_guard lock(contents.mu);
  contents.byName.clear();
}

}  // namespace detail
}  // namespace ycfg
