// With-loading of the attributes that With or WithAll chose.
#include "database/ydb/model.h"
#include "util/yconv/yconv.h"

namespace ydb {

rt::error Model::doWithScanStruct(const yconv::Pointer&) { return nullptr; }

rt::error Model::doWithScanStructs(const yconv::Pointer&) { return nullptr; }

}  // namespace ydb
