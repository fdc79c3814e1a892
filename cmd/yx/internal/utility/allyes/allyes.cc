/*
 * Keeps the switch in the process environment, so Check also sees a value inherited from a parent
 * run.
 */
#include "cmd/yx/internal/utility/allyes/allyes.h"

#include "os/ycmd/ycmd.h"
#include "os/yenv/yenv.h"

namespace allyes {

void Init() {
  if (ycmd::GetOpt("y") != nullptr) yenv::MustSet(detail::initEnvName, "1");
}

bool Check() {
  const rt::Ptr<yvar::Var> v = yenv::Get(kEnvName);
  return v && v->String() == "1";
}

}  // namespace allyes
