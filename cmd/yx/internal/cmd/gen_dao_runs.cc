/*
 * Provides the steps that take a generator from its configuration to a list of tables and their
 * new names. ForEachRun decides how many runs there are and passes an index, with which
 * FillRunInput overlays one configuration element on the input. LinkDatabase opens the database,
 * RunTables picks the tables and NewTableNames makes a second list parallel to them.
 * DropEmptyNames and FindSharedName rely on the two lists having the same order and length.
 */
#include "cmd/yx/internal/cmd/gen_dao_runs.h"

#include <map>
#include <string>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/yvar/yvar.h"
#include "database/ydb/db.h"
#include "errors/yerror/yerror.h"
#include "os/ycfg/ycfg.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace cmd::gendao {

void ForEachRun(const rt::Context& ctx, std::string_view node, const std::function<void(rt::Int index)>& run) {
  rt::Ptr<ycfg::Config> cfg = ycfg::Instance();
  if (cfg->Available(ctx)) {
    yvar::Var value = cfg->MustGet(ctx, node);
    if (value.IsSlice()) {
      const rt::Int count = static_cast<rt::Int>(value.Interfaces().Len());
      for (rt::Int i = 0; i < count; ++i) run(i);
      return;
    }
  }
  // Reached without configuration data or when the node is not a list; index -1 makes FillRunInput
  // leave the input unchanged.
  run(-1);
}

void FillRunInput(const rt::Context& ctx, std::string_view node, rt::Int index, const rt::Value& record) {
  if (index < 0) return;
  // For node "yxcli.gen.dao" and index 1 the key is "yxcli.gen.dao.1".
  const std::string element = std::string(node) + "." + std::to_string(index);
  yvar::Var value = ycfg::Instance()->MustGet(ctx, element);
  if (rt::error err = yconv::Struct(value.Val(), record)) {
    mlog::Fatalf("invalid configuration of \"%s\": %+v", element, err);
  }
}

rt::Result<rt::Ptr<ydb::DB>> LinkDatabase(const ydb::ConfigNode& node) {
  const std::string group = ytime::TimestampNanoStr();
  // The node has to be registered before Instance looks the group up by name.
  ydb::AddConfigNode(group, node);
  return ydb::Instance(group);
}

rt::Strings SplitNames(std::string_view list) { return ystr::SplitAndTrim(list, ","); }

rt::Result<rt::Strings> RunTables(ydb::DB& db, std::string_view tables, std::string_view tables_ex) {
  rt::Strings list;
  if (!tables.empty()) {
    list = SplitNames(tables);
  } else {
    auto [all, err] = db.Tables(rt::Background());
    if (err) return {{}, err};
    list = std::move(all);
  }
  // Each excluded name takes out one entry: "a,b,a" without "a" is "b,a", and without "a,a" it is
  // "b".
  for (const std::string& excluded : SplitNames(tables_ex)) {
    rt::Strings kept;
    bool removed = false;
    for (const std::string& table : list) {
      if (!removed && table == excluded) {
        removed = true;
        continue;
      }
      kept.Append(table);
    }
    list = std::move(kept);
  }
  return {list, nullptr};
}

rt::Strings NewTableNames(const rt::Strings& tables, std::string_view remove_prefix, std::string_view prefix) {
  const rt::Strings prefixes = SplitNames(remove_prefix);
  rt::Strings names;
  for (const std::string& table : tables) {
    std::string name = table;
    for (const std::string& p : prefixes) {
      // The order of the prefixes matters. "sys_t_user" with "sys_,t_" shrinks to "t_user" and
      // then "user"; with "t_,sys_" the first does not match and "t_user" is left.
      if (name.starts_with(p)) name.erase(0, p.size());
    }
    names.Append(std::string(prefix) + name);
  }
  return names;
}

void DropEmptyNames(rt::Strings& tables, rt::Strings& new_names) {
  rt::Strings kept_tables, kept_names;
  for (std::size_t i = 0; i < tables.Len(); ++i) {
    // A name is empty here only when the prefix to add is empty too and removal took the whole
    // name.
    if (new_names[i].empty()) {
      mlog::Printf("table \"%s\" has an empty name after prefix removal, skipped", tables[i]);
      continue;
    }
    kept_tables.Append(tables[i]);
    kept_names.Append(new_names[i]);
  }
  tables = std::move(kept_tables);
  new_names = std::move(kept_names);
}

rt::error FindSharedName(const rt::Strings& tables, const rt::Strings& keys) {
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < keys.Len(); ++i) {
    // emplace leaves an existing entry alone, so on a duplicate the iterator still holds the index
    // of the earlier table.
    auto [it, added] = first.emplace(keys[i], i);
    if (!added) {
      return yerror::Newf("tables \"%s\" and \"%s\" both become \"%s\"", tables[it->second], tables[i], keys[i]);
    }
  }
  return nullptr;
}

}  // namespace cmd::gendao
