// Any statement text renames without a crash; the text is unchanged when
// it does not hold the table's word, and renaming to the same word is no
// change at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/ydb/hook_from.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view tables = "`user` AS `u`";
  if (ydb::renameTopLevelFrom(sql, tables, "`user`") != sql) std::abort();
  const std::string renamed = ydb::renameTopLevelFrom(sql, tables, "`user_1`");
  if (sql.find("`user`") == std::string_view::npos && renamed != sql) std::abort();
  if (renamed.size() < sql.size() || (renamed.size() - sql.size()) % 2 != 0) std::abort();
  return 0;
}
