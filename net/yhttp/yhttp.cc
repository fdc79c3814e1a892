/*
 * Keeps the server's method set, header set and JSON error as function-local statics, each built
 * on its first call and never deleted, so the returned references stay valid even during program
 * exit.
 */
#include "net/yhttp/yhttp.h"

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"

namespace yhttp {
namespace {

using TextSet = std::set<std::string, std::less<>>;

// The caller owns the new set; duplicates in the list would merge.
const TextSet* SetOf(std::string_view list) {
  const std::vector<std::string> parts = utils::SplitAndTrim(list, ",");
  return new TextSet(parts.begin(), parts.end());
}

}  // namespace

const TextSet& SupportedMethods() {
  static const TextSet* methods = SetOf("GET,PUT,POST,DELETE,PATCH,HEAD,CONNECT,OPTIONS,TRACE");
  return *methods;
}

const TextSet& DefaultAllowHeaders() {
  static const TextSet* headers =
      SetOf("Origin,Content-Type,Accept,User-Agent,Cookie,Authorization,X-Auth-Token,X-Requested-With");
  return *headers;
}

const rt::error& ErrNeedJsonBody() {
  static const rt::error* err =
      new rt::error(yerror::NewCode(ycode::CodeInvalidRequest, "the request body content should be JSON format"));
  return *err;
}

}  // namespace yhttp
