/*
 * Generates protobuf entity files from database tables, one pass for each configured run. PbEntity
 * hands every run index to doGenPbEntityForArray, which completes the input, opens the database,
 * lists the tables and calls generatePbEntityContentFile for each. Errors in these steps end in
 * mlog::Fatal, and the code after such a call relies on it not returning.
 */
#include "cmd/yx/internal/cmd/gen_pbentity.h"

#include <string>

#include "cmd/yx/internal/cmd/gen_dao_runs.h"
#include "cmd/yx/internal/cmd/gen_pbentity_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "frame/yins/yins.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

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
  // The first colon after lower-case letters separates type and link: "pgsql:host=db port=1" gives
  // type "pgsql" and link "host=db port=1".
  auto [match, err] = yregex::MatchString("([a-z]+):(.+)", link);
  if (err || match.Len() < 3) return nullptr;
  ydb::ConfigNode node{};
  node.Type = ystr::Trim(match[1]);
  node.Link = ystr::Trim(match[2]);
  return gendao::LinkDatabase(node).value;
}

}  // namespace

// The text "module demo" gives "demo/api/pbentity"; without a module line the result is empty,
// which the caller treats as fatal.
std::string packageFromGoMod(std::string_view goMod) {
  auto [match, err] = yregex::MatchString(R"(^module\s+(.+)\s*)", goMod);
  if (err || match.Len() < 2) return "";
  return ystr::Trim(match[1]) + "/api/pbentity";
}

// The input is taken by value, so the package or settings filled in for one run do not carry over
// to the next.
void doGenPbEntityForArray(const rt::Context& ctx, rt::Int index, CGenPbEntityInput in) {
  in = gendao::RunInput(ctx, in, kConfigNode, index);
  if (in.Package.empty()) in.Package = PackageFromWorkingGoMod();
  const rt::Ptr<ydb::DB> db = RunDatabase(in.Link);
  if (!db) mlog::Fatal("database initialization failed");
  auto [tables, err] = gendao::RunTables(*db, in.Tables, "");
  if (err) mlog::Fatalf("fetching tables failed: \n %v", err);
  // The new names are matched to the tables by index, so both lists must keep the same order and
  // length.
  const rt::Strings newNames = gendao::NewTableNames(tables, in.RemovePrefix, "");
  for (std::size_t i = 0; i < tables.Len(); ++i) generatePbEntityContentFile(ctx, {in, db, tables[i], newNames[i]});
}

}  // namespace genpbentity

rt::Result<rt::Ptr<CGenPbEntityOutput>> CGenPbEntity::PbEntity(const rt::Context& ctx, CGenPbEntityInput in) {
  gendao::ForEachRun(ctx, genpbentity::kConfigNode,
                     [&](rt::Int index) { genpbentity::doGenPbEntityForArray(ctx, index, in); });
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
