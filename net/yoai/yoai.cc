/*
 * Maps short tag names to OpenAPI field names through one table shared by all callers.
 */
#include "net/yoai/yoai.h"

namespace yoai {

const std::map<std::string, std::string, std::less<>>& ShortTypeMapForTag() {
  // Built on the first call and never freed, so the reference stays valid during program exit.
  static const auto* names = new std::map<std::string, std::string, std::less<>>{
      {"d", "default"},     {"sm", "summary"},   {"sum", "summary"},  {"dc", "description"},
      {"des", "description"}, {"eg", "example"}, {"egs", "examples"}, {"ed", "externalDocs"},
  };
  return *names;
}

}  // namespace yoai
