/*
 * Copies, prints and frees template parse trees. Copying and printing walk the tree recursively,
 * choosing the work by each node's type field and casting to the matching class, so a node whose
 * type and class disagree would be misread. Copies are deep and share no nodes with the original.
 * Freeing works differently: the destructors of lists and pipes move their descendants onto a
 * heap-allocated stack, so that a deeply nested tree does not use up the call stack.
 */
#include "internal/tmpl/node.h"

#include "internal/rt/format.h"

namespace tmpl {

namespace {

// The downcast holds because CopyNode builds a node of the same kind as its argument. The pointer
// is released and wrapped again to give the caller the concrete type.
template <class T>
std::unique_ptr<T> CopyOf(const T& node) {
  return std::unique_ptr<T>(static_cast<T*>(CopyNode(node).release()));
}

// For children that may be absent, such as an else list or the pipe of a template call.
template <class T>
std::unique_ptr<T> CopyOrNull(const std::unique_ptr<T>& node) {
  return node ? CopyOf(*node) : nullptr;
}

// If, range and with share this class, so the type is passed on to keep them apart in the copy.
std::unique_ptr<BranchNode> CopyBranch(const BranchNode& n) {
  auto out = std::make_unique<BranchNode>(n.type, n.pos, n.line);
  out->pipe = CopyOrNull(n.pipe);
  out->list = CopyOrNull(n.list);
  out->else_list = CopyOrNull(n.else_list);
  return out;
}

// With a leading dot, the parts "a" and "b" give ".a.b", as a field needs. Without it, "$x" and
// "y" give "$x.y", as a variable needs.
void Join(std::string& out, const std::vector<std::string>& parts, bool leading_dot) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (leading_dot || i > 0) out += '.';
    out += parts[i];
  }
}

void Write(std::string& out, const Node& node);

// The parentheses keep a nested pipe a single argument. Without them a command f whose argument is
// the pipe "g x" would print as "f g x", which reads as f with two arguments.
void WriteArg(std::string& out, const Node& arg) {
  if (arg.type == NodeType::Pipe) {
    out += '(';
    Write(out, arg);
    out += ')';
  } else {
    Write(out, arg);
  }
}

// The pipe and the list must be present; the else list is optional. An if inside the else list
// prints as a complete action of its own, so "{{else}}{{if" comes out with two closing "{{end}}".
void WriteBranch(std::string& out, const BranchNode& n, const char* keyword) {
  out += "{{";
  out += keyword;
  out += ' ';
  Write(out, *n.pipe);
  out += "}}";
  Write(out, *n.list);
  if (n.else_list) {
    out += "{{else}}";
    Write(out, *n.else_list);
  }
  out += "{{end}}";
}

void Write(std::string& out, const Node& node) {
  // The switch has no default, so a new node type prints nothing until it gets a case here.
  switch (node.type) {
    case NodeType::Text:
      out += static_cast<const TextNode&>(node).text;
      return;
    case NodeType::Comment:
      out += "{{" + static_cast<const CommentNode&>(node).text + "}}";
      return;
    case NodeType::List:
      for (const NodePtr& n : static_cast<const ListNode&>(node).nodes) Write(out, *n);
      return;
    case NodeType::Action:
      out += "{{";
      Write(out, *static_cast<const ActionNode&>(node).pipe);
      out += "}}";
      return;
    case NodeType::Pipe: {
      const auto& p = static_cast<const PipeNode&>(node);
      for (std::size_t i = 0; i < p.decl.size(); ++i) {
        if (i > 0) out += ", ";
        Write(out, *p.decl[i]);
      }
      // Without declarations neither sign is written, whatever is_assign says.
      if (!p.decl.empty()) out += p.is_assign ? " = " : " := ";
      for (std::size_t i = 0; i < p.cmds.size(); ++i) {
        if (i > 0) out += " | ";
        Write(out, *p.cmds[i]);
      }
      return;
    }
    case NodeType::Command: {
      const auto& c = static_cast<const CommandNode&>(node);
      for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i > 0) out += ' ';
        WriteArg(out, *c.args[i]);
      }
      return;
    }
    case NodeType::Identifier:
      out += static_cast<const IdentifierNode&>(node).ident;
      return;
    case NodeType::Variable:
      Join(out, static_cast<const VariableNode&>(node).ident, false);
      return;
    case NodeType::Field:
      Join(out, static_cast<const FieldNode&>(node).ident, true);
      return;
    case NodeType::Chain: {
      const auto& c = static_cast<const ChainNode&>(node);
      // Goes through WriteArg so that a pipe in front of the fields keeps its parentheses, as in
      // "(f x).Name".
      WriteArg(out, *c.node);
      Join(out, c.field, true);
      return;
    }
    case NodeType::Dot:
      out += '.';
      return;
    case NodeType::Nil:
      out += "nil";
      return;
    case NodeType::Bool:
      out += static_cast<const BoolNode&>(node).value ? "true" : "false";
      return;
    case NodeType::Number:
      // Prints the stored spelling rather than the parsed value, so "0x10" does not turn into
      // "16".
      out += static_cast<const NumberNode&>(node).text;
      return;
    case NodeType::String:
      out += static_cast<const StringNode&>(node).quoted;
      return;
    case NodeType::If:
      return WriteBranch(out, static_cast<const BranchNode&>(node), "if");
    case NodeType::Range:
      return WriteBranch(out, static_cast<const BranchNode&>(node), "range");
    case NodeType::With:
      return WriteBranch(out, static_cast<const BranchNode&>(node), "with");
    case NodeType::Break:
      out += "{{break}}";
      return;
    case NodeType::Continue:
      out += "{{continue}}";
      return;
    case NodeType::Template: {
      const auto& t = static_cast<const TemplateNode&>(node);
      // The name is quoted afresh here, unlike a string node, which prints its stored quoted form.
      out += "{{template " + rt::Quote(t.name);
      if (t.pipe) {
        out += ' ';
        Write(out, *t.pipe);
      }
      out += "}}";
      return;
    }
  }
}

// Leaves child null and adds no null entries to out, so the loop in FreeIteratively can
// dereference what it pops.
template <class T>
void Take(std::unique_ptr<T>& child, std::vector<NodePtr>& out) {
  if (child) out.push_back(NodePtr(child.release()));
}

// Moves the nodes that node owns to out.
void TakeChildren(Node& node, std::vector<NodePtr>& out) {
  // The vectors keep their slots, now holding null pointers. A node kind that owns children needs
  // a case here; under the default its children would be destroyed recursively with it.
  switch (node.type) {
    case NodeType::List:
      for (NodePtr& n : static_cast<ListNode&>(node).nodes) Take(n, out);
      return;
    case NodeType::Action:
      Take(static_cast<ActionNode&>(node).pipe, out);
      return;
    case NodeType::Pipe: {
      auto& p = static_cast<PipeNode&>(node);
      for (auto& d : p.decl) Take(d, out);
      for (auto& c : p.cmds) Take(c, out);
      return;
    }
    case NodeType::Command:
      for (NodePtr& a : static_cast<CommandNode&>(node).args) Take(a, out);
      return;
    case NodeType::Chain:
      Take(static_cast<ChainNode&>(node).node, out);
      return;
    case NodeType::If:
    case NodeType::Range:
    case NodeType::With: {
      auto& b = static_cast<BranchNode&>(node);
      Take(b.pipe, out);
      Take(b.list, out);
      Take(b.else_list, out);
      return;
    }
    case NodeType::Template:
      Take(static_cast<TemplateNode&>(node).pipe, out);
      return;
    default:
      return;
  }
}

// The children are moved out before n goes out of scope, so each node dies without descendants.
// When a popped node is itself a list or a pipe, its destructor calls back into this function,
// finds nothing to take and returns at once, so the call depth stays constant.
void FreeIteratively(Node& root) {
  std::vector<NodePtr> pending;
  TakeChildren(root, pending);
  while (!pending.empty()) {
    NodePtr n = std::move(pending.back());
    pending.pop_back();
    TakeChildren(*n, pending);
  }
}

}  // namespace

// A destructor body runs before the members are destroyed, so the children are still there to be
// taken. Lists and pipes are the kinds that need this because nested branches pass through a list
// and parenthesised arguments through a pipe.
ListNode::~ListNode() { FreeIteratively(*this); }
PipeNode::~PipeNode() { FreeIteratively(*this); }

// The result has the same type and position as the source and owns its own children. Required
// children, such as the pipe of an action or the arguments of a command, are dereferenced without
// a check and must not be null.
NodePtr CopyNode(const Node& node) {
  switch (node.type) {
    case NodeType::Text:
      return std::make_unique<TextNode>(node.pos, static_cast<const TextNode&>(node).text);
    case NodeType::Comment:
      return std::make_unique<CommentNode>(node.pos, static_cast<const CommentNode&>(node).text);
    case NodeType::List:
      return CopyList(static_cast<const ListNode&>(node));
    case NodeType::Action: {
      const auto& a = static_cast<const ActionNode&>(node);
      return std::make_unique<ActionNode>(a.pos, a.line, CopyPipe(*a.pipe));
    }
    case NodeType::Pipe:
      return CopyPipe(static_cast<const PipeNode&>(node));
    case NodeType::Command: {
      const auto& c = static_cast<const CommandNode&>(node);
      auto out = std::make_unique<CommandNode>(c.pos);
      for (const NodePtr& a : c.args) out->args.push_back(CopyNode(*a));
      return out;
    }
    case NodeType::Identifier:
      return std::make_unique<IdentifierNode>(node.pos, static_cast<const IdentifierNode&>(node).ident);
    case NodeType::Variable:
      return std::make_unique<VariableNode>(node.pos, static_cast<const VariableNode&>(node).ident);
    case NodeType::Field:
      return std::make_unique<FieldNode>(node.pos, static_cast<const FieldNode&>(node).ident);
    case NodeType::Chain: {
      const auto& c = static_cast<const ChainNode&>(node);
      auto out = std::make_unique<ChainNode>(c.pos, CopyNode(*c.node));
      out->field = c.field;
      return out;
    }
    case NodeType::Dot:
      return std::make_unique<DotNode>(node.pos);
    case NodeType::Nil:
      return std::make_unique<NilNode>(node.pos);
    case NodeType::Bool:
      return std::make_unique<BoolNode>(node.pos, static_cast<const BoolNode&>(node).value);
    case NodeType::Number: {
      const auto& n = static_cast<const NumberNode&>(node);
      // The constructor is given just the position and the text, so the flags and the parsed
      // values have to be carried over one by one. A field added to NumberNode must be added here
      // too, or copies would lose it.
      auto out = std::make_unique<NumberNode>(n.pos, n.text);
      out->is_int = n.is_int;
      out->is_uint = n.is_uint;
      out->is_float = n.is_float;
      out->is_complex = n.is_complex;
      out->int64 = n.int64;
      out->uint64 = n.uint64;
      out->float64 = n.float64;
      out->complex128 = n.complex128;
      return out;
    }
    case NodeType::String: {
      const auto& s = static_cast<const StringNode&>(node);
      return std::make_unique<StringNode>(s.pos, s.quoted, s.text);
    }
    case NodeType::If:
    case NodeType::Range:
    case NodeType::With:
      return CopyBranch(static_cast<const BranchNode&>(node));
    case NodeType::Break:
      return std::make_unique<BreakNode>(node.pos, static_cast<const BreakNode&>(node).line);
    case NodeType::Continue:
      return std::make_unique<ContinueNode>(node.pos, static_cast<const ContinueNode&>(node).line);
    case NodeType::Template: {
      const auto& t = static_cast<const TemplateNode&>(node);
      auto out = std::make_unique<TemplateNode>(t.pos, t.line, t.name);
      out->pipe = CopyOrNull(t.pipe);
      return out;
    }
  }
  // Each case above returns, so this is reached only for a type value that has no case.
  return nullptr;
}

// Returns the concrete type, so callers that hold a list need no cast; CopyNode uses it for its
// List case.
std::unique_ptr<ListNode> CopyList(const ListNode& list) {
  auto out = std::make_unique<ListNode>(list.pos);
  out->nodes.reserve(list.nodes.size());
  for (const NodePtr& n : list.nodes) out->nodes.push_back(CopyNode(*n));
  return out;
}

std::unique_ptr<PipeNode> CopyPipe(const PipeNode& pipe) {
  auto out = std::make_unique<PipeNode>(pipe.pos, pipe.line);
  out->is_assign = pipe.is_assign;
  // Declarations and commands are stored under their own classes rather than as plain nodes, hence
  // CopyOf and not CopyNode.
  for (const auto& d : pipe.decl) out->decl.push_back(CopyOf(*d));
  for (const auto& c : pipe.cmds) out->cmds.push_back(CopyOf(*c));
  return out;
}

// Delimiters are printed as "{{" and "}}" even if the source was lexed with others, and trim
// markers do not reappear, since no node printed here records them.
std::string NodeString(const Node& node) {
  std::string out;
  Write(out, node);
  return out;
}

}  // namespace tmpl
