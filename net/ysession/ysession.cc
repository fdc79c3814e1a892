/*
 * Supplies the error for disabled storage features and the session folder's path, each made on the
 * first call and kept until the process ends.
 */
#include "net/ysession/ysession.h"

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"

namespace ysession {

const rt::error& ErrorDisabled() {
  static const rt::error* err =
      new rt::error(yerror::NewCode(ycode::CodeNotSupported, "this feature is disabled in this storage"));
  return *err;
}

const std::string& DefaultStorageFilePath() {
  // The temporary folder is asked for once, so a later change of it is not seen.
  static const std::string* path = new std::string(yfile::Temp("ysessions"));
  return *path;
}

}  // namespace ysession
