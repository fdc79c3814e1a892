// The finishing step of the closure form of transactions, shared by the
// outer transaction and its nested levels.
#pragma once

#include "database/ydb/tx.h"

namespace ydb::detail {

// Calls f with ctx and tx; a throw of f becomes its error. Then finishes
// the level of tx at depth: rolls it back when there is an error, else
// commits it. When the rollback fails too, the error keeps f's error (its
// text first, its code) and names the rollback's failure.
rt::error RunAndFinish(const rt::Ptr<TX>& tx, rt::Int depth, const rt::Context& ctx, const TXFunc& f);

}  // namespace ydb::detail
