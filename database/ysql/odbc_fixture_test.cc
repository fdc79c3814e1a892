/*
 * Gives the adapter's tests live connections through installed ODBC drivers. OdbcFolder::SetUp
 * writes one driver list per process and points unixODBC at it through the environment, so it has
 * to run before the first connection. OdbcDriverTest adds the choice of backend: its SetUp fetches
 * the PostgreSQL link, ConnectionString builds the text from that link or from a SQLite file, and
 * Open and OpenWithTable connect with it. The Must helpers turn a returned error into a test
 * failure.
 */
#include "database/ysql/odbc_fixture_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "database/ysql/pg_source.h"
#include "database/ysql/ysqltest/server_link.h"
#include "internal/testutil/testutil.h"

namespace ysql {

namespace {

std::string FindLibrary(const std::string& file) {
  // The first folder that holds the file wins; an empty result means not installed, which SetUp
  // turns into a failure.
  for (const char* folder :
       {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc", "/usr/local/lib/odbc"}) {
    const std::filesystem::path p = std::filesystem::path(folder) / file;
    if (std::filesystem::exists(p)) return p.string();
  }
  return "";
}

}  // namespace

const OdbcLibraries& FindOdbcLibraries() {
  static const OdbcLibraries libraries{FindLibrary("psqlodbca.so"), FindLibrary("libsqlite3odbc.so"),
                                       FindLibrary("libtdsodbc.so")};
  return libraries;
}

void OdbcFolder::SetUp() {
  testutil::TempFolder::SetUp();
  const OdbcLibraries& libs = FindOdbcLibraries();
  ASSERT_FALSE(libs.postgres.empty() || libs.sqlite.empty() || libs.freetds.empty())
      << "install odbc-postgresql, libsqliteodbc and tdsodbc";
  // The initializer runs once, in the first test that gets here. The path is held by a plain
  // pointer, so no destructor ends it before the exit handler reads it.
  static const std::filesystem::path* folder = [&] {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ysql-odbc-XXXXXX").string();
    auto* path = new std::filesystem::path(mkdtemp(pattern.data()));
    std::atexit([] { std::filesystem::remove_all(*folder); });
    // The stream is a temporary that closes at the end of the statement, so the list is on disk
    // before a driver manager reads it.
    std::ofstream(*path / "odbcinst.ini")
        << "[PostgreSQL]\nDriver=" << libs.postgres << "\n\n[SQLite3]\nDriver=" << libs.sqlite
        << "\n\n[FreeTDS]\nDriver=" << libs.freetds << "\n";
    std::ofstream(*path / "odbc.ini") << "";
    return path;
  }();
  // The last argument replaces values already in the environment, so a developer's own ODBC
  // settings don't leak into the tests.
  setenv("ODBCSYSINI", folder->c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  setenv("ODBCINI", (*folder / "odbc.ini").c_str(), 1);
}

std::unique_ptr<DriverConn> OdbcFolder::MustConnect(Driver& driver, const std::string& source) {
  auto [connector, err] = driver.OpenConnector(source);
  EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
  // EXPECT_EQ records the failure but doesn't leave the function, so this return keeps the
  // connector from being used after an error.
  if (err) return nullptr;
  auto [conn, cerr] = connector->Connect();
  EXPECT_EQ(cerr, nullptr) << testutil::ErrorText(cerr);
  // A name from a structured binding isn't moved implicitly on return, and a unique_ptr can't be
  // copied, hence the explicit move.
  return std::move(conn);
}

void OdbcDriverTest::SetUp() {
  OdbcFolder::SetUp();
  if (GetParam() == OdbcBackend::kPostgres) {
    pg_link_ = ysqltest::ServerLink("YX_TEST_PGSQL_LINK");
    // Only the PostgreSQL cases can set this; SQLite needs no server.
    skipped_ = pg_link_.empty();
  }
}

std::string OdbcDriverTest::ConnectionString() const {
  if (GetParam() == OdbcBackend::kSqlite) return "DRIVER={SQLite3};Database=" + At("a.db");
  auto [link, err] = ParsePgSource(pg_link_);
  EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
  // psqlODBC reports booleans as text unless BoolsAsChar is off.
  return "DRIVER={PostgreSQL};SERVER=" + link.Get("host") + ";PORT=" + link.Get("port") +
         ";DATABASE=" + link.Get("dbname") + ";UID=" + link.Get("user") + ";PWD=" + link.Get("password") +
         ";BoolsAsChar=0";
}

std::unique_ptr<DriverConn> OdbcDriverTest::Open(OdbcDialect marks) {
  // The temporary shared_ptr lasts until MustConnect returns, which keeps the Driver reference
  // valid during the call.
  return MustConnect(*NewOdbcConnectionStringDriver(marks), ConnectionString());
}

std::unique_ptr<DriverConn> OdbcDriverTest::OpenWithTable(const std::string& name, const std::string& columns,
                                                          OdbcDialect marks) {
  auto conn = Open(marks);
  if (conn == nullptr) return nullptr;
  std::string ddl = columns;
  // On SQLite "id {int}, note {text}" becomes "id integer, note varchar(200)". The search resumes
  // after the inserted type, so replaced text isn't scanned again.
  for (std::size_t at = ddl.find('{'); at != std::string::npos; at = ddl.find('{', at)) {
    const std::size_t end = ddl.find('}', at);
    const std::string type = TypeFor(ddl.substr(at + 1, end - at - 1));
    ddl.replace(at, end - at + 1, type);
    at += type.size();
  }
  MustExec(*conn, "DROP TABLE IF EXISTS " + name);
  MustExec(*conn, "CREATE TABLE " + name + "(" + ddl + ")");
  return conn;
}

std::string OdbcDriverTest::TypeFor(const std::string& kind) const {
  const bool pg = GetParam() == OdbcBackend::kPostgres;
  if (kind == "int") return pg ? "bigint" : "integer";
  if (kind == "text") return "varchar(200)";
  if (kind == "real") return pg ? "double precision" : "double";
  if (kind == "bytes") return pg ? "bytea" : "blob";
  if (kind == "time") return "timestamp";
  if (kind == "bool") return "boolean";
  if (kind == "long") return "text";
  // An unknown kind is taken as the type itself, so "{numeric}" gives "numeric".
  return kind;
}

void OdbcDriverTest::MustExec(DriverConn& conn, const std::string& sql, const Values& args) {
  auto [r, err] = conn.Exec(sql, args);
  // A failed assertion ends this helper only; the calling test goes on with its next statement.
  ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
}

std::vector<Values> OdbcDriverTest::MustQuery(DriverConn& conn, const std::string& sql, const Values& args) {
  std::vector<Values> out;
  auto [rows, err] = conn.Query(sql, args);
  EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  if (err) return out;
  for (;;) {
    Values row;
    auto [more, nerr] = rows->Next(row);
    EXPECT_EQ(nerr, nullptr) << sql << ": " << testutil::ErrorText(nerr);
    // The row of a failed Next is dropped, and the rows read before it are still returned.
    if (!more || nerr) break;
    out.push_back(std::move(row));
  }
  EXPECT_EQ(rows->Close(), nullptr);
  return out;
}

}  // namespace ysql
