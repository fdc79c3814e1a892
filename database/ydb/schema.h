// An object of a group bound to another schema, sharing the logger and the
// select cache of the object it came from.
//
//   rt::Ptr<ydb::Schema> other = db->Schema("archive");
//   auto [rows, err] = other->Query(ctx, "SELECT * FROM log");
#pragma once

#include "database/ydb/db.h"

namespace ydb {

class Schema : public ForwardingDB {
 public:
  using ForwardingDB::ForwardingDB;
};

}  // namespace ydb
