// Shared instances set up from the application's configuration: one
// database object per configuration group.
//
//   rt::Ptr<ydb::DB> db = yins::Database();          // group "default"
//   rt::Ptr<ydb::DB> other = yins::Database("other");
//
// The first call for a group reads the configuration node "database" (or
// the top-level key that matches it loosely), adds its groups to the
// database registry unless the program configured them first, builds the
// object and sets its logger from "database.logger". A failure raises
// (rt::Throw) and keeps nothing; the next call tries again.
#pragma once

#include <optional>
#include <string_view>

#include "database/ydb/ydb.h"
#include "internal/rt/any.h"
#include "internal/rt/ptr.h"

namespace yins {

rt::Ptr<ydb::DB> Database(std::string_view name = {});

namespace detail {
// A node read from one configuration map; none for a value that is not a
// map of text keys. A map that cannot fill a node raises.
std::optional<ydb::ConfigNode> parseDBConfigNode(const rt::Any& value);
}  // namespace detail

}  // namespace yins
