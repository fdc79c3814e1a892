// Whether a table exists, kept in the object's cache.
//
// The tables are listed without holding the cache's lock, so other reads
// of the cache never wait for the statement; concurrent first questions
// for one name in one cache share a single listing.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "database/ydb/db.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "os/ycache/ycache.h"

namespace ydb {
namespace {

struct Listing {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  rt::Result<bool> answer;
};

struct Listings {
  std::mutex mu;
  std::map<std::pair<const ycache::Cache*, std::string>, std::shared_ptr<Listing>> running;
};

Listings& Running() {
  static auto* l = new Listings;
  return *l;
}

// The stored answer, when there is one.
bool Stored(ycache::Cache& cache, const rt::Context& ctx, const std::string& key, bool* answer) {
  auto [v, err] = cache.Get(ctx, rt::Any(key));
  if (err || !v || v->IsNil()) return false;
  *answer = v->Bool();
  return true;
}

}  // namespace

rt::Result<bool> Core::HasTable(std::string_view name) {
  const rt::Context ctx = db_->GetCtx();
  const std::string key = rt::Sprintf("HasTable: %s", name);
  ycache::Cache& cache = *cache_;
  bool answer = false;
  if (Stored(cache, ctx, key, &answer)) return {answer, nullptr};

  Listings& l = Running();
  const auto id = std::make_pair(static_cast<const ycache::Cache*>(&cache), key);
  std::shared_ptr<Listing> listing;
  bool lister = false;
  {
    std::lock_guard lock(l.mu);
    if (Stored(cache, ctx, key, &answer)) return {answer, nullptr};
    auto& slot = l.running[id];
    if (!slot) {
      slot = std::make_shared<Listing>();
      lister = true;
    }
    listing = slot;
  }
  if (!lister) {
    std::unique_lock lock(listing->mu);
    listing->cv.wait(lock, [&] { return listing->done; });
    return listing->answer;
  }

  // Waiters get this when the listing raises instead of returning.
  rt::Result<bool> result{false, nullptr};
  const auto publish = [&] {
    {
      std::lock_guard lock(l.mu);
      l.running.erase(id);
    }
    std::lock_guard lock(listing->mu);
    listing->answer = result;
    listing->done = true;
    listing->cv.notify_all();
  };
  try {
    auto [tables, err] = db_->Tables(ctx);
    if (err) {
      result = {false, err};
    } else {
      for (const std::string& table : tables) {
        if (table == name) result.value = true;
      }
      result.err = cache.Set(ctx, rt::Any(key), rt::Any(result.value), ytime::Duration{});
    }
  } catch (...) {
    result = {false, yerror::NewCodef(ycode::CodeInternalError, "listing the tables for \"%s\" failed", name)};
    publish();
    throw;
  }
  publish();
  return result;
}

}  // namespace ydb
