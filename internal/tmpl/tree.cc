/*
 * Copies parsed trees and turns node positions into the line, column and text shown in error
 * messages. Positions are byte offsets into the shared text, and both lookups clamp them to its
 * size, so one past the end counts as the end.
 */
#include "internal/tmpl/tree.h"

#include <algorithm>

#include "internal/rt/format.h"

namespace tmpl {

std::shared_ptr<Tree> Tree::Copy() const { return CopyAs(name); }

std::shared_ptr<Tree> Tree::CopyAs(std::string new_name) const {
  auto out = std::make_shared<Tree>();
  out->name = std::move(new_name);
  out->parse_name = parse_name;
  out->root = root ? CopyList(*root) : nullptr;
  // Shared, not duplicated: the text is const, and the copied nodes keep positions that index it.
  out->text = text;
  return out;
}

int Tree::LineOf(Pos pos) const {
  if (!text) return 1;
  const auto end = text->begin() + std::min<std::size_t>(static_cast<std::size_t>(pos), text->size());
  return 1 + static_cast<int>(std::count(text->begin(), end, '\n'));
}

std::string Tree::Location(const Node& node) const {
  const std::size_t pos = std::min<std::size_t>(static_cast<std::size_t>(node.pos), text ? text->size() : 0);
  std::size_t col = pos;
  if (text) {
    const std::size_t nl = std::string_view(*text).substr(0, pos).rfind('\n');
    // For position 4 in "\n {{index", the newline is at 0, so the column is 4 - 1 = 3.
    if (nl != std::string_view::npos) col = pos - (nl + 1);
  }
  return rt::Sprintf("%s:%d:%d", parse_name, LineOf(node.pos), static_cast<rt::Int>(col));
}

std::string Tree::Context(const Node& node) const {
  return NodeString(node);
}

// Any other node, such as an action, counts as content even if it would print nothing.
bool IsEmptyTree(const Node& node) {
  switch (node.type) {
    case NodeType::Comment:
      return true;
    case NodeType::List:
      for (const NodePtr& n : static_cast<const ListNode&>(node).nodes)
        if (!IsEmptyTree(*n)) return false;
      return true;
    case NodeType::Text:
      return static_cast<const TextNode&>(node).text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
    default:
      return false;
  }
}

}  // namespace tmpl
