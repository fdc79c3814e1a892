/*
 * Sets the given hook handler on the model getModel returns.
 */
#include "database/ydb/model.h"

namespace ydb {

rt::Ptr<Model> Model::Hook(const HookHandler& hook) {
  rt::Ptr<ydb::Model> m = getModel();
  m->hookHandler = hook;
  return m;
}

}  // namespace ydb
