// The parse tree of a template: plain public structs, one per construct.
// Trees are built by the parser, walked by execution, and may be changed
// (commands appended to pipelines, text rewritten, trees copied) before the
// set that holds them is frozen for rendering.
//
//   auto pipe = std::make_unique<tmpl::PipeNode>(pos, line);
//   auto cmd = std::make_unique<tmpl::CommandNode>(pos);
//   cmd->args.push_back(std::make_unique<tmpl::IdentifierNode>(pos, "print"));
//   pipe->cmds.push_back(std::move(cmd));
#pragma once

#include <cstdint>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace tmpl {

// A byte offset into the template text the node was parsed from.
using Pos = int;

enum class NodeType : std::uint8_t {
  Text,        // plain text
  Action,      // {{pipeline}}
  Bool,        // true, false
  Chain,       // (pipeline).Field.Field, or a literal followed by fields
  Command,     // one element of a pipeline
  Dot,         // .
  Field,       // .Field.Field
  Identifier,  // a function name
  If,
  List,        // a sequence of nodes
  Nil,         // the untyped nil
  Number,
  Pipe,        // command | command, with declarations
  Range,
  String,
  Template,    // {{template "name" pipeline}}
  Variable,    // $x.Field
  With,
  Comment,     // {{/* ... */}}, kept only when the parse asks for comments
  Break,
  Continue,
};

struct Node {
  Node(NodeType type, Pos pos) : type(type), pos(pos) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type;
  Pos pos;
};

using NodePtr = std::unique_ptr<Node>;

// Lists and pipelines free what they hold without recursing once per level,
// so that no depth of nesting overflows the stack.
struct ListNode : Node {
  explicit ListNode(Pos pos) : Node(NodeType::List, pos) {}
  ~ListNode() override;
  std::vector<NodePtr> nodes;
};

struct TextNode : Node {
  TextNode(Pos pos, std::string text) : Node(NodeType::Text, pos), text(std::move(text)) {}
  std::string text;
};

struct CommentNode : Node {
  CommentNode(Pos pos, std::string text) : Node(NodeType::Comment, pos), text(std::move(text)) {}
  std::string text;  // with its delimiters "/*" and "*/"
};

// A variable reference: ident[0] is the name with its "$", the rest are
// fields chained after it ($x.A.B).
struct VariableNode : Node {
  VariableNode(Pos pos, std::vector<std::string> ident) : Node(NodeType::Variable, pos), ident(std::move(ident)) {}
  std::vector<std::string> ident;
};

struct CommandNode : Node {
  explicit CommandNode(Pos pos) : Node(NodeType::Command, pos) {}
  std::vector<NodePtr> args;  // the function or value first, then its arguments
};

struct PipeNode : Node {
  PipeNode(Pos pos, int line) : Node(NodeType::Pipe, pos), line(line) {}
  ~PipeNode() override;
  int line;
  bool is_assign = false;  // $x = ... rather than $x := ...
  std::vector<std::unique_ptr<VariableNode>> decl;
  std::vector<std::unique_ptr<CommandNode>> cmds;
};

struct ActionNode : Node {
  ActionNode(Pos pos, int line, std::unique_ptr<PipeNode> pipe)
      : Node(NodeType::Action, pos), line(line), pipe(std::move(pipe)) {}
  int line;
  std::unique_ptr<PipeNode> pipe;
};

struct IdentifierNode : Node {
  IdentifierNode(Pos pos, std::string ident) : Node(NodeType::Identifier, pos), ident(std::move(ident)) {}
  std::string ident;
};

struct DotNode : Node {
  explicit DotNode(Pos pos) : Node(NodeType::Dot, pos) {}
};

struct NilNode : Node {
  explicit NilNode(Pos pos) : Node(NodeType::Nil, pos) {}
};

// .A.B: the field names without their dots.
struct FieldNode : Node {
  FieldNode(Pos pos, std::vector<std::string> ident) : Node(NodeType::Field, pos), ident(std::move(ident)) {}
  std::vector<std::string> ident;
};

// node.A.B, where node is a parenthesised pipeline or another operand.
struct ChainNode : Node {
  ChainNode(Pos pos, NodePtr node) : Node(NodeType::Chain, pos), node(std::move(node)) {}
  NodePtr node;
  std::vector<std::string> field;  // without their dots
};

struct BoolNode : Node {
  BoolNode(Pos pos, bool value) : Node(NodeType::Bool, pos), value(value) {}
  bool value;
};

// A numeric constant, with every form it can take exactly.
struct NumberNode : Node {
  NumberNode(Pos pos, std::string text) : Node(NodeType::Number, pos), text(std::move(text)) {}
  bool is_int = false;
  bool is_uint = false;
  bool is_float = false;
  bool is_complex = false;
  std::int64_t int64 = 0;
  std::uint64_t uint64 = 0;
  double float64 = 0;
  std::complex<double> complex128;
  std::string text;  // as written
};

struct StringNode : Node {
  StringNode(Pos pos, std::string quoted, std::string text)
      : Node(NodeType::String, pos), quoted(std::move(quoted)), text(std::move(text)) {}
  std::string quoted;  // as written, with its quotes
  std::string text;    // the value
};

// if, range and with: the pipeline, the list, and the else list (null when
// there is none; an "else if" is an else list holding one if node).
struct BranchNode : Node {
  BranchNode(NodeType type, Pos pos, int line) : Node(type, pos), line(line) {}
  int line;
  std::unique_ptr<PipeNode> pipe;
  std::unique_ptr<ListNode> list;
  std::unique_ptr<ListNode> else_list;
};

struct BreakNode : Node {
  BreakNode(Pos pos, int line) : Node(NodeType::Break, pos), line(line) {}
  int line;
};

struct ContinueNode : Node {
  ContinueNode(Pos pos, int line) : Node(NodeType::Continue, pos), line(line) {}
  int line;
};

struct TemplateNode : Node {
  TemplateNode(Pos pos, int line, std::string name) : Node(NodeType::Template, pos), line(line), name(std::move(name)) {}
  int line;
  std::string name;
  std::unique_ptr<PipeNode> pipe;  // null when the call passes no value
};

// A deep copy of a node and everything below it.
NodePtr CopyNode(const Node& node);
std::unique_ptr<ListNode> CopyList(const ListNode& list);
std::unique_ptr<PipeNode> CopyPipe(const PipeNode& pipe);

// The node as template text, as Go's String of a node writes it.
std::string NodeString(const Node& node);

}  // namespace tmpl
