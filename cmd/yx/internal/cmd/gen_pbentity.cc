#include "cmd/yx/internal/cmd/gen_pbentity.h"

#include <string>

#include "cmd/yx/internal/cmd/gen_pbentity_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/yvar/yvar.h"
#include "contrib/drivers/sqlite/sqlite.h"
#include "database/ydb/ydb.h"
#include "frame/yins/yins.h"
#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"
#include "os/ytime/ytime.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace cmd {
namespace genpbentity {
namespace {

constexpr std::string_view kConfigNode = "yxcli.gen.pbentity";

// The package path computed from the working folder's go.mod.
std::string PackageFromWorkingGoMod() {
  mlog::Debug("package parameter is empty, trying calculating the package path using go.mod");
  if (!yfile::Exists("go.mod")) mlog::Fatal("go.mod does not exist in current working directory");
  const std::string package = packageFromGoMod(yfile::GetContents("go.mod"));
  if (package.empty()) mlog::Fatal("module name does not found in go.mod");
  return package;
}

// The database object of the link's own group, or of the configuration's
// default group without a link; null when none results.
rt::Ptr<ydb::DB> RunDatabase(const std::string& link) {
  if (link.empty()) return yins::Database();
  auto [match, err] = yregex::MatchString("([a-z]+):(.+)", link);
  if (err || match.Len() < 3) return nullptr;
  ydb::ConfigNode node;
  node.Type = ystr::Trim(match[1]);
  node.Link = ystr::Trim(match[2]);
  const std::string group = ytime::TimestampNanoStr();
  ydb::AddConfigNode(group, node);
  return ydb::Instance(group).value;
}

// The table names with each prefix, in order, removed once from the front.
std::string NewTableName(std::string name, const rt::Strings& removePrefixes) {
  for (const std::string& prefix : removePrefixes) {
    if (ystr::HasPrefix(name, prefix)) name.erase(0, prefix.size());
  }
  return name;
}

}  // namespace

std::string packageFromGoMod(std::string_view goMod) {
  auto [match, err] = yregex::MatchString(R"(^module\s+(.+)\s*)", goMod);
  if (err || match.Len() < 2) return "";
  return ystr::Trim(match[1]) + "/api/pbentity";
}

void doGenPbEntityForArray(const rt::Context& ctx, rt::Int index, CGenPbEntityInput in) {
  if (index >= 0) {
    auto [value, get_err] = ycfg::Instance()->Get(ctx, std::string(kConfigNode) + "." + std::to_string(index));
    rt::error err = get_err ? get_err : yconv::Struct(value.Val(), &in);
    if (err) mlog::Fatalf("invalid configuration of \"%s\": %+v", kConfigNode, err);
  }
  if (in.Package.empty()) in.Package = PackageFromWorkingGoMod();
  const rt::Strings removePrefixes = ystr::SplitAndTrim(in.RemovePrefix, ",");
  const rt::Ptr<ydb::DB> db = RunDatabase(in.Link);
  if (!db) mlog::Fatal("database initialization failed");
  rt::Strings tables;
  if (!in.Tables.empty()) {
    tables = ystr::SplitAndTrim(in.Tables, ",");
  } else {
    auto [all, err] = db->Tables(rt::Background());
    if (err) mlog::Fatalf("fetching tables failed: \n %v", err);
    tables = all;
  }
  for (const std::string& table : tables) {
    generatePbEntityContentFile(ctx, {in, db, table, NewTableName(table, removePrefixes)});
  }
}

}  // namespace genpbentity

rt::Result<rt::Ptr<CGenPbEntityOutput>> CGenPbEntity::PbEntity(const rt::Context& ctx, CGenPbEntityInput in) {
  sqlite::Init();
  const rt::Ptr<ycfg::Config> cfg = ycfg::Instance();
  yvar::Var node;
  if (cfg->Available(ctx)) node = cfg->MustGet(ctx, genpbentity::kConfigNode);
  if (node.IsSlice()) {
    const rt::Int runs = node.Slice().Len();
    for (rt::Int i = 0; i < runs; ++i) genpbentity::doGenPbEntityForArray(ctx, i, in);
  } else {
    genpbentity::doGenPbEntityForArray(ctx, -1, in);
  }
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
