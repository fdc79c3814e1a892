// Whole contents through an in-memory cache whose entry is dropped at the
// first change of its file.
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/panic.h"
#include "os/ycache/ycache.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/ytime/std_time.h"

namespace yfile {
namespace {

constexpr std::string_view kCacheKeyPrefix = "yx.yfile.cache";

const rt::Context kCtx = rt::Background();

// The option yx.yfile.cache as a span; a text that does not parse ends
// the program.
std::chrono::nanoseconds ReadCacheDuration() {
  const std::string text = command::GetOptWithEnv("yx.yfile.cache", "1m");
  auto [span, err] = ytime::ParseStdDuration(text);
  if (err) {
    rt::Throw(yerror::WrapCodef(ycode::CodeInvalidConfiguration, err, "error parsing string \"%s\" to time duration",
                                text));
  }
  return std::chrono::nanoseconds(span);
}

// The package's cache state, made at first use: the default expiry first,
// then the cache.
struct ContentCache {
  const std::chrono::nanoseconds expiry = ReadCacheDuration();
  const rt::Ptr<ycache::Cache> cache = ycache::New();
  // The keys whose path has a watch callback, with its id; a path never
  // has two.
  std::mutex mu;
  std::unordered_map<std::string, rt::Int> watched;

  // Puts a callback on the path, unless one is there, that drops the entry
  // at the first change and then removes itself. A path that cannot be
  // watched (a missing file) gets none.
  void Watch(const std::string& key, std::string_view path) {
    std::lock_guard lock(mu);
    if (watched.contains(key)) return;
    // Its id, for the callback to know itself by; set before the callback
    // can take the lock.
    auto id = std::make_shared<rt::Int>(0);
    auto [callback, err] = yfsnotify::Add(path, [this, key, id](const yfsnotify::EventPtr&) {
      Forget(key, id);
      yfsnotify::Exit();
    });
    if (!callback) return;
    *id = callback->Id;
    watched[key] = callback->Id;
  }

  // The callback leaves the watched set first, so a load from now on adds
  // a new one; the entry goes after that, so none is kept unwatched. A late
  // call (for an event that came before the callback's removal) leaves a
  // newer callback of the path in place.
  void Forget(const std::string& key, const std::shared_ptr<rt::Int>& id) {
    {
      std::lock_guard lock(mu);
      const auto it = watched.find(key);
      if (it != watched.end() && it->second == *id) watched.erase(it);
    }
    auto [old, err] = cache->Remove(kCtx, key);
    if (err) intlog::Printf(kCtx, "%+v", err);
  }
};

ContentCache& TheContentCache() {
  static ContentCache* const cache = new ContentCache;
  return *cache;
}

rt::Bytes Load(ContentCache& c, std::string_view path, std::chrono::nanoseconds expiry) {
  const std::string key = std::string(kCacheKeyPrefix) + std::string(path);
  auto [value, err] = c.cache->GetOrSetFuncLock(
      kCtx, rt::Any(key),
      [&](const rt::Context&) -> rt::Result<rt::Any> {
        // Watched before it is read, so a change in between drops the entry.
        c.Watch(key, path);
        return {rt::Any(GetBytes(path)), nullptr};
      },
      ytime::Duration(expiry.count()));
  const rt::Any held = value.Val();
  const rt::Bytes* bytes = held.As<rt::Bytes>();
  return bytes ? *bytes : rt::Bytes();
}

}  // namespace

rt::Bytes GetBytesWithCache(std::string_view path) {
  ContentCache& c = TheContentCache();
  return Load(c, path, c.expiry);
}

rt::Bytes GetBytesWithCache(std::string_view path, ytime::Duration expiry) {
  return Load(TheContentCache(), path, std::chrono::nanoseconds(expiry.v));
}

std::string GetContentsWithCache(std::string_view path) {
  const rt::Bytes bytes = GetBytesWithCache(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string GetContentsWithCache(std::string_view path, ytime::Duration expiry) {
  const rt::Bytes bytes = GetBytesWithCache(path, expiry);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace yfile
