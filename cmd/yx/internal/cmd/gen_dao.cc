/*
 * Carries out `gen dao` as a series of runs, each with its own input, database and table list. A
 * run settles the table names and their generated names first, then passes them to three
 * generators that add to one shared set of pending files. Writing that set is the last step, so a
 * fatal error in an earlier step ends the process before WriteFiles is reached.
 */
#include "cmd/yx/internal/cmd/gen_dao.h"

#include <string>

#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "cmd/yx/internal/cmd/gen_dao_runs.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/yvar/yvar.h"
#include "frame/yins/yins.h"
#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"
#include "util/yconv/yconv.h"

namespace cmd {
namespace {

constexpr std::string_view kConfigNode = "yxcli.gen.dao";

// The database object of a run; failures end the process.
rt::Ptr<ydb::DB> RunDatabase(const CGenDaoInput& in) {
  rt::Ptr<ydb::DB> db;
  // A link takes precedence over the group, which is read only when the link is empty.
  if (!in.Link.empty()) {
    ydb::ConfigNode node{};
    node.Link = in.Link;
    auto [linked, err] = gendao::LinkDatabase(node);
    if (err) mlog::Fatalf("database initialization failed: %+v", err);
    db = linked;
  } else {
    db = yins::Database(in.Group);
  }
  if (!db) mlog::Fatal("database initialization failed, may be invalid database configuration");
  return db;
}

// The command-line framework hands orphan options to the input as flags, so
// the type mapping of a single configuration record, a map, is read here.
void FillTypeMappingOfRecord(const rt::Context& ctx, CGenDaoInput& in) {
  rt::Ptr<ycfg::Config> cfg = ycfg::Instance();
  // A mapping already present in the input wins over the configured one.
  if (!in.TypeMapping.Empty() || !cfg->Available(ctx)) return;
  const std::string key = std::string(kConfigNode) + ".typeMapping";
  yvar::Var mapping = cfg->MustGet(ctx, key);
  if (mapping.IsNil()) return;
  // Wrapping the value under its own key hands the conversion this one option and no other setting
  // of the record.
  rt::AnyMap only = rt::AnyMap::Make();
  only.Set("typeMapping", mapping.Val());
  if (rt::error err = yconv::Struct(rt::Any(only), &in)) mlog::Fatalf("invalid configuration of \"%s\": %+v", key, err);
}

void doGenDaoForArray(const rt::Context& ctx, rt::Int index, const CGenDaoInput& given) {
  CGenDaoInput in = gendao::RunInput(ctx, given, kConfigNode, index);
  // A negative index marks a run that belongs to no element of a configuration list.
  if (index < 0) FillTypeMappingOfRecord(ctx, in);
  if (yfile::RealPath(in.Path).empty()) mlog::Fatalf("path \"%s\" does not exist", in.Path);
  gendao::CGenDaoInternalInput run{in, RunDatabase(in), {}, {}};
  auto [tables, err] = gendao::RunTables(*run.DB, in.Tables, in.TablesEx);
  if (err) mlog::Fatalf("fetching tables failed: %+v", err);
  run.In.TypeMapping = gendao::MergeTypeMapping(in.TypeMapping);
  run.TableNames = tables;
  run.NewTableNames = gendao::NewTableNames(tables, in.RemovePrefix, in.Prefix);
  // Both name lists go in together because they describe the same tables; the distinctness check
  // then sees what is left.
  gendao::DropEmptyNames(run.TableNames, run.NewTableNames);
  if (rt::error shared = gendao::CheckDistinctNames(run.TableNames, run.NewTableNames)) mlog::Fatal(shared->Error());

  gendao::PendingFiles files;
  gendao::generateDao(ctx, run, files);
  gendao::generateDo(ctx, run, files);
  gendao::generateEntity(ctx, run, files);
  // Clearing follows the generators because doClear is given the files they gathered.
  if (in.Clear) {
    for (const std::string& folder : {in.DaoPath, in.DoPath, in.EntityPath}) {
      gendao::doClear(yfile::Join(in.Path, folder), files);
    }
  }
  gendao::WriteFiles(files);
}

}  // namespace

rt::Result<rt::Ptr<CGenDaoOutput>> CGenDao::Dao(const rt::Context& ctx, CGenDaoInput in) {
  gendao::ForEachRun(ctx, kConfigNode, [&](rt::Int index) { doGenDaoForArray(ctx, index, in); });
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
