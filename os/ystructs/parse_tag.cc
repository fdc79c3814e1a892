/*
 * Turns a tag text into a map, pair by pair: the value is unquoted, then its placeholders are
 * replaced once. A repeated key keeps its last value.
 */
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/rt/tag.h"
#include "os/ystructs/ystructs.h"
#include "util/ytag/ytag.h"

namespace ystructs {

rt::Map<std::string, std::string> ParseTag(std::string_view tag) {
  auto data = rt::Map<std::string, std::string>::Make();
  rt::TagPair pair;
  while (rt::NextTagPair(tag, pair)) {
    std::optional<std::string> value = rt::Unquote(pair.quoted);
    if (!value) {
      // NextTagPair has already moved tag past the faulty pair, so the message shows only what
      // follows it.
      rt::Throw(yerror::WrapCodef(ycode::CodeInvalidParameter, rt::NewError("invalid syntax"),
                                  "error parsing tag \"%s\"", std::string(tag)));
    }
    data.Set(std::string(pair.key), ytag::Parse(*value));
  }
  return data;
}

}  // namespace ystructs
