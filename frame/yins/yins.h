// Shared instances set up from the application's configuration: one
// database object per configuration group, one view per name.
//
//   rt::Ptr<ydb::DB> db = yins::Database();          // group "default"
//   rt::Ptr<ydb::DB> other = yins::Database("other");
//   rt::Ptr<yview::View> view = yins::View();         // node "viewer"
//
// The first call for a group reads the configuration node "database" (or
// the top-level key that matches it loosely), adds its groups to the
// database registry unless the program configured them first, builds the
// object and sets its logger from "database.logger". A failure raises
// (rt::Throw) and keeps nothing; the next call tries again.
//
// The first call of View for a name takes the view package's instance of
// that name and, when the configuration is available, gives it the
// settings under "viewer.<name>" (the node matched loosely), else those of
// "viewer" itself.
#pragma once

#include <optional>
#include <string_view>

#include "database/ydb/ydb.h"
#include "internal/rt/any.h"
#include "internal/rt/ptr.h"
#include "os/yview/yview.h"

namespace yins {

rt::Ptr<ydb::DB> Database(std::string_view name = {});
rt::Ptr<yview::View> View(std::string_view name = {});

namespace detail {
// A node read from one configuration map; none for a value that is not a
// map of text keys. A map that cannot fill a node raises.
std::optional<ydb::ConfigNode> parseDBConfigNode(const rt::Any& value);
}  // namespace detail

}  // namespace yins
