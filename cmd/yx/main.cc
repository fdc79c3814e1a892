// yx: the Yondo developer tool.
#include "cmd/yx/internal/cmd/cmd.h"
#include "cmd/yx/internal/packed/packed.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/http_client.h"
#include "cmd/yx/yxcmd/yxcmd.h"
#include "contrib/drivers/clickhouse/clickhouse.h"
#include "contrib/drivers/mssql/mssql.h"
#include "contrib/drivers/mysql/mysql.h"
#include "contrib/drivers/oracle/oracle.h"
#include "contrib/drivers/pgsql/pgsql.h"
#include "contrib/drivers/sqlite/sqlite.h"
#include "errors/yerror/yerror.h"
#include "os/ybuild/ybuild.h"
#include "os/yctx/yctx.h"

namespace {

// What runs before the entry, in order: libcurl's global state (before any
// task runs), the framework's start-up state that the tool relies on, the
// database drivers that gen dao reaches through links, then the tool's
// logger, its help texts and the project templates.
void StartUp() {
  utils::HTTPGlobalInit();
  (void)yctx::GetInitCtx();
  sqlite::Init();
  mysql::Init();
  pgsql::Init();
  mssql::Init();
  oracle::Init();
  clickhouse::Init();
  (void)mlog::Logger();
  cmd::RegisterTexts();
  packed::AddTemplates();
}

}  // namespace

int main() {
  StartUp();
  const rt::Context& ctx = yctx::GetInitCtx();
  auto [command, err] = yxcmd::GetCommand(ctx);
  if (err) mlog::Fatalf("%+v", err);
  if (!command) rt::Throw(yerror::New("retrieve root command failed for \"yx\""));
  command->Run(ctx);
  return 0;
}
