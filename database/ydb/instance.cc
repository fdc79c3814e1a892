/*
 * Builds database objects from configuration and keeps one per group for sharing. NewByGroup picks
 * a node of the group under the registry's lock and hands it to newDBByConfigNode, which fills a
 * Core, finds the driver by the node's type and lets it make the DB. Instance goes through the
 * same path but stores the outcome in a shared map, so later calls for the group get the same
 * object. A configuration must be set before either is called.
 */
#include <mutex>

#include "database/ydb/db.h"
#include "os/ycache/ycache.h"
#include "os/ylog/ylog.h"
#include "database/ydb/state.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace detail {

rt::Ptr<Driver> FindDriver(std::string_view type_name);

// The option is read once, on the first call; changing it afterwards has no effect in the running
// process.
bool AllDryRun() {
  static const bool on = yconv::Bool(rt::Any(command::GetOptWithEnv("yx.ydb.dryrun", "false")));
  return on;
}

}  // namespace detail

namespace {
constexpr std::string_view kDriversReference = "https://github.com/yondo/yx#database-drivers";

std::string GroupOrDefault(std::string_view group) {
  return std::string(group.empty() ? DefaultGroupName : group);
}

// What instances keeps per group.
struct sharedDB {
  YX_RECORD(sharedDB, kPkgPath);
  rt::Ptr<DB> db;
};
}  // namespace

rt::Result<rt::Ptr<DB>> newDBByConfigNode(const ConfigNode& given, std::string_view group,
                                          const rt::Ptr<ycache::Cache>& cache) {
  // A copy, because the link parser works on the node in place and the caller's node has to stay
  // as it was given.
  ConfigNode node = given;
  if (!node.Link.empty()) detail::ParseConfigNodeLink(node);
  Core core;
  core.group_ = std::string(group);
  // A cache passed in is shared with its owner; without one the database gets a new cache for
  // itself.
  core.cache_ = cache ? cache : ycache::New();
  core.links_ = ymap::StrAnyMap(true);
  core.logger_ = rt::Ptr<ylog::ILogger>(ylog::New().shared());
  core.config_ = node;
  core.dynamic_config_ = {node.MaxIdleConnCount, node.MaxOpenConnCount, node.MaxConnLifeTime};
  const rt::Ptr<Driver> driver = detail::FindDriver(node.Type);
  if (!driver) {
    return {nullptr,
            yerror::NewCodef(ycode::CodeInvalidConfiguration,
                             "cannot find database driver for specified database type \"%s\", did you misspell type "
                             "name \"%s\" or forget importing the database driver? possible reference: %s",
                             node.Type, node.Type, kDriversReference)};
  }
  auto [db, err] = driver->New(core, node);
  // The back pointer can be set only now, as the DB does not exist before the driver has made it.
  // It is a plain pointer, since the DB reaches its core and an owning one would form a cycle.
  if (db) db->GetCore()->db_ = db.get();
  return {db, err};
}

rt::Result<rt::Ptr<DB>> NewByGroup(std::string_view group_arg) { return detail::NewByGroup(group_arg, nullptr); }

rt::Result<rt::Ptr<DB>> detail::NewByGroup(std::string_view group_arg, const rt::Ptr<ycache::Cache>& cache) {
  const std::string group = GroupOrDefault(group_arg);
  detail::Registry& r = detail::Configs();
  // ChooseNodeLocked relies on the caller to hold this lock. It is kept until the function
  // returns, so the chosen node is still in place while the database is built from it.
  std::shared_lock lock(r.mu);
  if (r.groups.Len() == 0) {
    return {nullptr, yerror::NewCode(ycode::CodeInvalidConfiguration,
                                     "database configuration is empty, please set the database configuration "
                                     "before using")};
  }
  if (!r.groups.Contains(group)) {
    return {nullptr, yerror::NewCodef(ycode::CodeInvalidConfiguration,
                                      "database configuration node \"%s\" is not found, did you misspell group name "
                                      "\"%s\" or miss the database configuration?",
                                      group, group)};
  }
  auto [chosen, err] = detail::ChooseNodeLocked(group, true);
  if (err) return {nullptr, err};
  return newDBByConfigNode(chosen->node, group, cache);
}

rt::Result<rt::Ptr<DB>> Instance(std::string_view group_arg) {
  const std::string group = GroupOrDefault(group_arg);
  // The factory can hand back only a value, so an error from the build leaves through this
  // variable.
  rt::error build_err;
  const rt::Any kept = detail::Instances().GetOrSetFuncLock(group, ymap::Factory([&]() -> rt::Any {
    auto [db, err] = NewByGroup(group);
    if (err) {
      build_err = err;
      return {};
    }
    auto held = rt::New<sharedDB>();
    held->db = std::move(db);
    return rt::Any(std::move(held));
  }));
  // Set only when this call ran the factory and the build failed. A call that finds a kept
  // database leaves it null.
  if (build_err) return {nullptr, build_err};
  const auto* held = kept.As<rt::Ptr<sharedDB>>();
  return {held ? (*held)->db : nullptr, nullptr};
}

// Calls these for their side effects and drops the results. The dry-run flag is fixed here at the
// latest, so its option must be set before.
void Init() {
  (void)detail::Configs();
  (void)detail::Instances();
  (void)detail::AllDryRun();
  (void)detail::FindDriver(DefaultGroupName);
}

}  // namespace ydb
