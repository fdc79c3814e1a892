/*
 * Drivers are registered by name in a process-wide map, each inside a wrapper whose databases log
 * connection opens and cache table columns. A column lookup runs from DriverWrapperDB::TableFields
 * into ReadOnce, which answers from the shared cache or lets one caller query the inner driver
 * while others with the same key wait for its result. The cache belongs to no single database
 * object, so its keys carry group and schema, and the Clear methods of Core must build them the
 * same way to hit the same entries.
 */
#include <condition_variable>
#include <map>
#include <mutex>

#include "database/ydb/db.h"
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/utils/text.h"

namespace ydb {
namespace {

// Allocated on first use and never freed, so registration from static initialisers finds a built
// map and lookups during process exit still work.
rt::Map<std::string, rt::Ptr<Driver>>& DriverMap() {
  static auto* m = new rt::Map<std::string, rt::Ptr<Driver>>(rt::Map<std::string, rt::Ptr<Driver>>::Make());
  return *m;
}

// The columns of tables by cache key, and the reads under way: each key is
// read at most once at a time, and no lock is held while it is read.
struct TableFieldsCache {
  struct Read {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    rt::Result<TableFieldMap> result;
  };
  ymap::StrAnyMap fields{true};
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Read>, std::less<>> reads;
};

TableFieldsCache& TableFieldsMap() {
  static auto* c = new TableFieldsCache;
  return *c;
}

// What the cache keeps per key.
struct cachedFields {
  YX_RECORD(cachedFields, kPkgPath);
  TableFieldMap fields;
};

// Group g, schema s and table user give "TableFields:g@s#user". An empty schema is replaced by the
// database's own, so naming the default schema or omitting it reaches the same entry.
std::string TableFieldsKey(DB& db, std::string_view table, std::string_view schema) {
  const std::string s = schema.empty() ? db.GetSchema() : std::string(schema);
  return "TableFields:" + db.GetGroup() + "@" + s + "#" + std::string(table);
}

// Presence is reported through found because an empty column map can itself be a cached value.
rt::Result<TableFieldMap> Cached(const ymap::StrAnyMap& fields, const std::string& key, bool* found) {
  const auto [v, present] = fields.Search(key);
  *found = present;
  if (const auto* held = v.As<rt::Ptr<cachedFields>>()) return {(*held)->fields, nullptr};
  return {};
}

template <class Reader>
rt::Result<TableFieldMap> ReadOnce(const std::string& key, const Reader& read) {
  TableFieldsCache& c = TableFieldsMap();
  bool found = false;
  if (auto hit = Cached(c.fields, key, &found); found) return hit;
  std::shared_ptr<TableFieldsCache::Read> entry;
  bool reader = false;
  {
    std::lock_guard lock(c.mu);
    // A reader may have published and removed its entry since the unlocked lookup above. Without
    // this second look, the caller would find no read under way and start another.
    if (auto hit = Cached(c.fields, key, &found); found) return hit;
    auto& slot = c.reads[key];
    if (!slot) {
      slot = std::make_shared<TableFieldsCache::Read>();
      reader = true;
    }
    // This shared copy keeps the entry alive for waiters after publish erases it from the map.
    entry = slot;
  }
  if (!reader) {
    std::unique_lock lock(entry->mu);
    entry->cv.wait(lock, [&] { return entry->done; });
    return entry->result;
  }
  // Waiters get this when the read raises instead of returning.
  rt::Result<TableFieldMap> result{{}, yerror::NewCode(ycode::CodeInternalError, "reading the columns failed")};
  bool returned = false;
  const auto publish = [&] {
    {
      // Storing the columns and erasing the read under one lock means a newcomer finds either the
      // read or its cached result. Failed reads are not stored, so a later call tries again.
      std::lock_guard lock(c.mu);
      if (returned && !result.err) {
        auto held = rt::New<cachedFields>();
        held->fields = result.value;
        c.fields.Set(key, rt::Any(std::move(held)));
      }
      c.reads.erase(key);
    }
    {
      std::lock_guard lock(entry->mu);
      entry->result = result;
      entry->done = true;
    }
    entry->cv.notify_all();
  };
  // Publishes also when the read raises, so that no waiter is left behind.
  struct Publish {
    const decltype(publish)& f;
    bool done = false;
    ~Publish() {
      if (!done) f();
    }
  } on_exit{publish};
  result = read();
  returned = true;
  // Set before publishing, so the destructor does not publish a second time.
  on_exit.done = true;
  publish();
  return result;
}

}  // namespace

void Register(std::string_view type_name, rt::Ptr<Driver> driver) {
  DriverMap().Set(std::string(type_name), rt::Ptr<Driver>(std::make_shared<DriverWrapper>(std::move(driver))));
}

namespace detail {
rt::Ptr<Driver> FindDriver(std::string_view type_name) {
  // Runs once, at the first lookup, and keeps a "default" driver that was registered earlier.
  static const bool registered = [] {
    if (!DriverMap().Contains("default")) Register("default", rt::Ptr<Driver>(std::make_shared<DriverDefault>()));
    return true;
  }();
  (void)registered;
  if (auto* d = DriverMap().Find(std::string(type_name))) return *d;
  return nullptr;
}
}  // namespace detail

rt::Result<rt::Ptr<DB>> DriverWrapper::New(const Core& core, const ConfigNode& node) {
  auto [db, err] = driver_->New(core, node);
  if (err) return {nullptr, err};
  return {rt::Ptr<DB>(std::make_shared<DriverWrapperDB>(std::move(db))), nullptr};
}

rt::Result<rt::Ptr<DB>> DriverDefault::New(const Core& core, const ConfigNode&) {
  return {rt::Ptr<DB>(std::make_shared<DriverDefault>(core)), nullptr};
}

rt::Result<PoolPtr> DriverDefault::Open(const ConfigNode&) { return {}; }

rt::Result<PoolPtr> DriverWrapperDB::Open(const ConfigNode& node) {
  intlog::PrintFunc(GetCtx(), [&] { return "open new connection:" + NodeLogText(node); });
  return Inner()->Open(node);
}

rt::Result<TableFieldMap> DriverWrapperDB::TableFields(const rt::Context& ctx, std::string_view table,
                                                       std::string_view schema) {
  if (table.empty()) return {};
  auto [left, right] = GetChars();
  // Stripping the quote characters lets quoted and bare names share a key. A space still inside,
  // as in "user u", is rejected below.
  const std::string name = utils::Trim(utils::Trim(table), left + right);
  if (name.find(' ') != std::string::npos) {
    return {{}, yerror::NewCode(ycode::CodeInvalidParameter, "function TableFields supports only single table operations")};
  }
  DB& outer = GetCore()->db() ? *GetCore()->db() : *this;
  return ReadOnce(TableFieldsKey(outer, name, schema), [&] { return Inner()->TableFields(ctx, name, schema); });
}

rt::error Core::ClearTableFields(const rt::Context&, std::string_view table, std::string_view schema) {
  TableFieldsMap().fields.Remove(TableFieldsKey(*db_, table, schema));
  return nullptr;
}

// The prefix ends in "@", so clearing group a leaves the entries of group ab alone, while all
// schemas of the group are covered.
rt::error Core::ClearTableFieldsAll(const rt::Context&) {
  const std::string prefix = "TableFields:" + db_->GetGroup() + "@";
  rt::Strings gone;
  for (const std::string& key : TableFieldsMap().fields.Keys()) {
    if (key.starts_with(prefix)) gone.Append(key);
  }
  TableFieldsMap().fields.Removes(gone);
  return nullptr;
}

}  // namespace ydb
