#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "os/ystructs/tag_syntax.h"
#include "os/ystructs/ystructs.h"
#include "util/ytag/ytag.h"

namespace ystructs {

rt::Map<std::string, std::string> ParseTag(std::string_view tag) {
  auto data = rt::Map<std::string, std::string>::Make();
  tag_syntax::Pair pair;
  while (tag_syntax::Next(tag, pair)) {
    std::optional<std::string> value = tag_syntax::Unquote(pair.quoted);
    if (!value) {
      rt::Throw(yerror::WrapCodef(ycode::CodeInvalidParameter, rt::NewError("invalid syntax"),
                                  "error parsing tag \"%s\"", std::string(tag)));
    }
    data.Set(std::string(pair.key), ytag::Parse(*value));
  }
  return data;
}

}  // namespace ystructs
