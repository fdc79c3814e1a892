// The table rename of a select hook.
//
//   renameTopLevelFrom("SELECT * FROM `user` WHERE id IN (SELECT uid FROM `vip`)", "`user`", "`user_1`")
//   // "SELECT * FROM `user_1` WHERE id IN (SELECT uid FROM `vip`)"
#pragma once

#include <string>
#include <string_view>

namespace ydb {

// sql with the word after each " FROM " (any letter case) outside
// parentheses and quoted texts replaced by to, where that word is the first
// word of the model's table text; sub-queries and other tables keep theirs.
std::string renameTopLevelFrom(std::string_view sql, std::string_view tables, std::string_view to);

}  // namespace ydb
