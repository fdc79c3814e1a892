// The parser: template text into trees, as Go's template parser builds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/tmpl/tree.h"

namespace tmpl::detail {

struct ParseRequest {
  std::string_view name;  // the template being parsed; its body becomes the tree of that name
  std::string_view text;
  std::string_view left_delim = "{{";
  std::string_view right_delim = "}}";
  bool keep_comments = false;
  // Whether a function of that name is known; without it no name is checked.
  std::function<bool(std::string_view)> has_function;
};

using Trees = std::map<std::string, std::shared_ptr<Tree>, std::less<>>;

// The body and every define and block of the text, by name; or the error
// "template: NAME:LINE: ...".
rt::Result<Trees> Parse(const ParseRequest& request);

}  // namespace tmpl::detail
