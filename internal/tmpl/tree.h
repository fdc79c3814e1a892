// One parsed template: its name, its body and the text it was parsed from.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/tmpl/node.h"

namespace tmpl {

struct Tree {
  std::string name;        // the name the tree is defined under
  std::string parse_name;  // the template whose Parse made it: error texts name it
  std::unique_ptr<ListNode> root;
  // The text parsed, shared by every tree one Parse made; positions index it.
  std::shared_ptr<const std::string> text;

  // A deep copy: changing it leaves this tree as it is.
  std::shared_ptr<Tree> Copy() const;
  // The same under another name (the copy an escaper adds for a context).
  std::shared_ptr<Tree> CopyAs(std::string new_name) const;

  // Line (from 1) and column (from 0, in bytes) of a position.
  int LineOf(Pos pos) const;
  // "NAME:LINE:COL" for a node, as execution errors begin.
  std::string Location(const Node& node) const;
  // The node's text for error messages.
  std::string Context(const Node& node) const;
};

// Whether the list holds only blanks and comments: such a body does not
// replace a template of the same name that is already defined.
bool IsEmptyTree(const Node& node);

}  // namespace tmpl
