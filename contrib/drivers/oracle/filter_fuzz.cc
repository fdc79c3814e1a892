// The Oracle rewrite of any statement: a text with no capital LIMIT is the
// first rewrite alone, and a paged one keeps that rewrite's select inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "contrib/drivers/mssql/statement_text.h"
#include "contrib/drivers/oracle/oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  const std::string first = mssql::NumberAndUnquote(sql, mssql::kOracleText);
  const std::string out = oracle::FilterSql(sql);
  if (first.find("LIMIT") == std::string::npos && out != first) std::abort();
  if (out != first && !out.starts_with("SELECT * FROM (SELECT YXORM.*, ROWNUM ROWNUM_ FROM (")) std::abort();
  return 0;
}
