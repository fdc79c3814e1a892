/*
 * Builds the named trees of a template text by recursive descent over items that are all lexed
 * beforehand. Parse starts one TreeParser for the whole text, and each define or block inside it
 * runs another; they share the read position, the error line and the result map through Shared,
 * but each has its own variables and range depth. TextOrAction reads one piece, and {{end}} and
 * {{else}} travel up as a Step to the list they close. A failure is thrown as ParseFailure, and
 * Parse turns it into an error.
 */
#include "internal/tmpl/parse.h"

#include <algorithm>
#include <vector>

#include "internal/rt/format.h"
#include "internal/rt/fresh_stack.h"
#include "internal/tmpl/lex.h"
#include "internal/tmpl/number.h"
#include "internal/tmpl/unquote.h"

namespace tmpl::detail {

namespace {

struct ParseFailure {
  std::string message;
};

// What textOrAction gives: a node, or the end of a list ({{end}}, {{else}}).
struct Step {
  enum Kind { kNode, kEnd, kElse } kind = kNode;
  NodePtr node;
  Pos pos = 0;
  int line = 0;
};

struct Shared {
  const ParseRequest& request;
  std::shared_ptr<const std::string> text;
  std::vector<Item> items;
  std::size_t next = 0;       // the next item to read
  std::size_t furthest = 0;   // the furthest item read: errors give its line
  int action_line = 0;        // the line of the action being parsed, 0 outside one
  int depth = 0;              // nesting of lists and pipelines
  Trees trees;
};

class TreeParser {
 public:
  TreeParser(Shared& s, std::string name) : s_(s), tree_(std::make_shared<Tree>()) {
    tree_->name = std::move(name);
    tree_->parse_name = std::string(s.request.name);
    tree_->text = s.text;
  }

  void ParseTop() {
    tree_->root = std::make_unique<ListNode>(Peek().pos);
    while (Peek().type != ItemType::Eof) {
      if (Peek().type == ItemType::LeftDelim) {
        // Backup undoes a single item, but the look for define may also pass blanks, so the index
        // is saved whole. Define is recognised only here; one nested in another body is refused as
        // a command.
        const std::size_t delim = s_.next;
        Next();
        if (NextNonSpace().type == ItemType::Define) {
          TreeParser def(s_, "definition");
          def.ParseDefinition();
          continue;
        }
        s_.next = delim;
      }
      Step step = TextOrAction();
      if (step.kind != Step::kNode) Errorf("unexpected " + MarkerString(step));
      tree_->root->nodes.push_back(std::move(step.node));
    }
    Add();
  }

 private:
  // Items.
  // Past the last item (Eof or Error), reading gives that item again.
  const Item& Next() {
    // Items do not change during the parse, so the references handed out stay valid across later
    // reads. The index moves on even past the end, so that one Backup matches one Next.
    const Item& item = s_.items[std::min(s_.next, s_.items.size() - 1)];
    ++s_.next;
    s_.furthest = std::max(s_.furthest, s_.next);
    return item;
  }
  void Backup() { --s_.next; }
  const Item& Peek() {
    const Item& item = Next();
    Backup();
    return item;
  }
  const Item& NextNonSpace() {
    for (;;) {
      const Item& item = Next();
      if (item.type != ItemType::Space) return item;
    }
  }
  // Skips blanks, and leaves the item after them to be read.
  const Item& PeekNonSpace() {
    const Item& item = NextNonSpace();
    Backup();
    return item;
  }

  [[noreturn]] void Errorf(const std::string& message) {
    // furthest is one past the last item read, peeked items included, and does not move back, so a
    // Backup leaves the reported line as it was.
    const std::size_t last = s_.furthest == 0 ? 0 : s_.furthest - 1;
    const int line = s_.items[std::min(last, s_.items.size() - 1)].line;
    throw ParseFailure{rt::Sprintf("template: %s:%d: %s", tree_->parse_name, line, message)};
  }
  [[noreturn]] void Unexpected(const Item& item, std::string_view context) {
    if (item.type == ItemType::Error) {
      std::string extra;
      if (s_.action_line != 0 && s_.action_line != item.line) {
        extra = rt::Sprintf(" in action started at %s:%d", tree_->parse_name, s_.action_line);
        // A message that already ends in "action" would repeat the word, so " in action started at
        // t:3" is cut to " started at t:3".
        if (item.message.ends_with(" action")) extra = extra.substr(std::string_view(" in action").size());
      }
      Errorf(item.message + extra);
    }
    Errorf("unexpected " + ItemString(item) + " in " + std::string(context));
  }
  const Item& Expect(ItemType type, std::string_view context) {
    const Item& item = NextNonSpace();
    if (item.type != type) Unexpected(item, context);
    return item;
  }
  static std::string MarkerString(const Step& step) { return step.kind == Step::kEnd ? "{{end}}" : "{{else}}"; }

  // Trees.
  void Add() {
    auto it = s_.trees.find(tree_->name);
    // Both trees must have their root by now. A tree with content replaces an empty one of the
    // same name, an empty one does not displace content, and two with content are an error.
    if (it == s_.trees.end() || IsEmptyTree(*it->second->root)) {
      s_.trees[tree_->name] = tree_;
      return;
    }
    if (!IsEmptyTree(*tree_->root)) Errorf(rt::Sprintf("template: multiple definition of template %q", tree_->name));
  }

  std::string Unquoted(const Item& item) {
    auto [text, ok] = Unquote(item.text);
    if (!ok) Errorf("invalid syntax");
    return text;
  }

  void ParseDefinition() {
    const Item& name = NextNonSpace();
    if (name.type != ItemType::String && name.type != ItemType::RawString) Unexpected(name, "define clause");
    tree_->name = Unquoted(name);
    Expect(ItemType::RightDelim, "define clause");
    Step end;
    tree_->root = ItemList(&end);
    if (end.kind != Step::kEnd) Errorf("unexpected " + MarkerString(end) + " in define clause");
    Add();
  }

  // Nodes up to {{end}} or {{else}}, which *end receives.
  std::unique_ptr<ListNode> ItemList(Step* end) {
    // Lists and pipelines nest in each other, so both count in one shared depth. When Fresh() says
    // so, the work runs through OnFreshStack, and the result comes back through the captured
    // variable.
    rt::StackDepth depth(s_.depth);
    if (depth.Fresh()) {
      std::unique_ptr<ListNode> list;
      rt::OnFreshStack([&] { list = ItemListHere(end); });
      return list;
    }
    return ItemListHere(end);
  }
  std::unique_ptr<ListNode> ItemListHere(Step* end) {
    auto list = std::make_unique<ListNode>(PeekNonSpace().pos);
    // Running out of text means the list was not closed. Otherwise the return comes with the
    // marker read, except for the if of an else if, which is left for Control.
    while (PeekNonSpace().type != ItemType::Eof) {
      Step step = TextOrAction();
      if (step.kind != Step::kNode) {
        *end = std::move(step);
        return list;
      }
      list->nodes.push_back(std::move(step.node));
    }
    Errorf("unexpected EOF");
  }

  Step TextOrAction() {
    const Item& item = NextNonSpace();
    switch (item.type) {
      case ItemType::Text:
        return Step{Step::kNode, std::make_unique<TextNode>(item.pos, std::string(item.text))};
      case ItemType::LeftDelim: {
        // Lets Unexpected say where an unfinished action began. Actions in the body of an if or
        // range overwrite it and leave 0, but by then the opening tag has been read.
        s_.action_line = item.line;
        Step step = Action();
        s_.action_line = 0;
        return step;
      }
      case ItemType::Comment:
        return Step{Step::kNode, std::make_unique<CommentNode>(item.pos, std::string(item.text))};
      default:
        Unexpected(item, "input");
    }
  }

  Step Action() {
    const Item& item = NextNonSpace();
    switch (item.type) {
      case ItemType::Block:
        return Step{Step::kNode, BlockControl()};
      case ItemType::Break:
      case ItemType::Continue:
        return Step{Step::kNode, LoopControl(item)};
      case ItemType::Else:
        return ElseControl();
      case ItemType::End: {
        const Item& end = Expect(ItemType::RightDelim, "end");
        return Step{Step::kEnd, nullptr, end.pos, end.line};
      }
      case ItemType::If:
        return Step{Step::kNode, Control(NodeType::If, "if")};
      case ItemType::Range:
        return Step{Step::kNode, Control(NodeType::Range, "range")};
      case ItemType::Template:
        return Step{Step::kNode, TemplateControl()};
      case ItemType::With:
        return Step{Step::kNode, Control(NodeType::With, "with")};
      default:
        break;
    }
    Backup();
    const Item& first = Peek();
    const Pos pos = first.pos;
    const int line = first.line;
    return Step{Step::kNode, std::make_unique<ActionNode>(pos, line, Pipeline("command", ItemType::RightDelim))};
  }

  NodePtr LoopControl(const Item& keyword) {
    const bool is_break = keyword.type == ItemType::Break;
    const char* name = is_break ? "{{break}}" : "{{continue}}";
    const Item& item = NextNonSpace();
    if (item.type != ItemType::RightDelim) Unexpected(item, name);
    // The depth is this template's own, so a break in a block body is refused even when the block
    // stands inside a range, unless the body has a range of its own around it.
    if (range_depth_ == 0) Errorf(std::string(name) + " outside {{range}}");
    if (is_break) return std::make_unique<BreakNode>(keyword.pos, keyword.line);
    return std::make_unique<ContinueNode>(keyword.pos, keyword.line);
  }

  Step ElseControl() {
    const Item& peek = PeekNonSpace();
    // The if stays unread so that Control can nest a second if node. The blanks before it are
    // already gone, which is why Control gets by with a plain Peek.
    if (peek.type == ItemType::If) return Step{Step::kElse, nullptr, peek.pos, peek.line};
    const Item& item = Expect(ItemType::RightDelim, "else");
    return Step{Step::kElse, nullptr, item.pos, item.line};
  }

  NodePtr Control(NodeType type, const char* context) {
    // Variables declared in the pipeline or the bodies last until the closing {{end}}. With only $
    // known, {{range $i, $v := .}} takes the count from 1 to 3, and the resize below returns it to
    // 1.
    const std::size_t vars = vars_.size();
    const bool is_range = type == NodeType::Range;
    auto pipe = Pipeline(context, ItemType::RightDelim);
    auto node = std::make_unique<BranchNode>(type, pipe->pos, pipe->line);
    node->pipe = std::move(pipe);
    // Raised for the main list only: a break in the else list belongs to an outer range, or is
    // refused when there is none.
    if (is_range) ++range_depth_;
    Step next;
    node->list = ItemList(&next);
    if (is_range) --range_depth_;
    if (next.kind == Step::kElse) {
      // The nested if reads the one {{end}} that closes the whole chain, so none is expected here
      // afterwards. After range or with, the if is still unread and ItemList refuses it as
      // unexpected input.
      if (type == NodeType::If && Peek().type == ItemType::If) {
        Next();
        node->else_list = std::make_unique<ListNode>(next.pos);
        node->else_list->nodes.push_back(Control(NodeType::If, "if"));
      } else {
        node->else_list = ItemList(&next);
        if (next.kind != Step::kEnd) Errorf("expected end; found " + MarkerString(next));
      }
    }
    vars_.resize(vars);
    return node;
  }

  std::string TemplateName(const Item& item, std::string_view context) {
    if (item.type != ItemType::String && item.type != ItemType::RawString) Unexpected(item, context);
    return Unquoted(item);
  }

  NodePtr TemplateControl() {
    const Item& item = NextNonSpace();
    auto node = std::make_unique<TemplateNode>(item.pos, item.line, TemplateName(item, "template clause"));
    if (NextNonSpace().type != ItemType::RightDelim) {
      Backup();
      node->pipe = Pipeline("template clause", ItemType::RightDelim);
    }
    return node;
  }

  // A definition and a call in one: the body is filed as a tree under the name, and the returned
  // TemplateNode refers to it by that name. The pipeline is read with the surrounding variables in
  // scope, but the body gets a new parser that knows only $.
  NodePtr BlockControl() {
    const Item& item = NextNonSpace();
    auto node = std::make_unique<TemplateNode>(item.pos, item.line, TemplateName(item, "block clause"));
    if (NextNonSpace().type != ItemType::RightDelim) {
      Backup();
      node->pipe = Pipeline("block clause", ItemType::RightDelim);
    }
    TreeParser block(s_, node->name);
    Step end;
    block.tree_->root = block.ItemList(&end);
    if (end.kind != Step::kEnd) Errorf("unexpected " + MarkerString(end) + " in block clause");
    block.Add();
    return node;
  }

  std::unique_ptr<PipeNode> Pipeline(std::string_view context, ItemType end) {
    rt::StackDepth depth(s_.depth);
    if (depth.Fresh()) {
      std::unique_ptr<PipeNode> pipe;
      rt::OnFreshStack([&] { pipe = PipelineHere(context, end); });
      return pipe;
    }
    return PipelineHere(context, end);
  }

  std::unique_ptr<PipeNode> PipelineHere(std::string_view context, ItemType end) {
    const Item& first = PeekNonSpace();
    auto pipe = std::make_unique<PipeNode>(first.pos, first.line);
    Declarations(*pipe, context);
    for (;;) {
      const Item& item = NextNonSpace();
      if (item.type == end) {
        CheckPipeline(*pipe, context);
        return pipe;
      }
      switch (item.type) {
        case ItemType::Bool: case ItemType::CharConstant: case ItemType::Complex: case ItemType::Dot:
        case ItemType::Field: case ItemType::Identifier: case ItemType::Number: case ItemType::Nil:
        case ItemType::RawString: case ItemType::String: case ItemType::Variable: case ItemType::LeftParen:
          Backup();
          // Command also takes the | after it, so each pass starts at the next command or at the
          // end item.
          pipe->cmds.push_back(Command());
          break;
        default:
          Unexpected(item, context);
      }
    }
  }

  void Declarations(PipeNode& pipe, std::string_view context) {
    for (;;) {
      // A variable is a declaration only if :=, = or a comma follows. Otherwise the index returns
      // here, and the $x of {{$x | f}} is read again as an operand.
      const std::size_t start = s_.next;
      const Item& v = NextNonSpace();
      if (v.type != ItemType::Variable) {
        s_.next = start;
        return;
      }
      const Item& next = PeekNonSpace();
      if (next.type == ItemType::Assign || next.type == ItemType::Declare) {
        pipe.is_assign = next.type == ItemType::Assign;
        NextNonSpace();
        pipe.decl.push_back(std::make_unique<VariableNode>(v.pos, std::vector<std::string>{std::string(v.text)}));
        vars_.emplace_back(v.text);
        return;
      }
      if (next.type == ItemType::Char && next.text == ",") {
        NextNonSpace();
        pipe.decl.push_back(std::make_unique<VariableNode>(v.pos, std::vector<std::string>{std::string(v.text)}));
        vars_.emplace_back(v.text);
        // context steers the parse here and is not just wording for errors: only "range" allows a
        // second variable. {{range $i, $v := .}} takes $i at the comma and goes round once more
        // for $v, while a second comma, or one outside range, ends at the error below.
        if (context == "range" && pipe.decl.size() < 2) {
          switch (PeekNonSpace().type) {
            case ItemType::Variable: case ItemType::RightDelim: case ItemType::RightParen:
              continue;
            default:
              Errorf("range can only initialize variables");
          }
        }
        Errorf("too many declarations in " + std::string(context));
      }
      s_.next = start;
      return;
    }
  }

  void CheckPipeline(const PipeNode& pipe, std::string_view context) {
    if (pipe.cmds.empty()) Errorf("missing value for " + std::string(context));
    for (std::size_t i = 1; i < pipe.cmds.size(); ++i) {
      // Only the first stage may be a plain constant or dot. The message counts stages from 1, so
      // 1 | 2 fails at stage 2. args[0] exists because Command refuses to return an empty command.
      switch (pipe.cmds[i]->args[0]->type) {
        case NodeType::Bool: case NodeType::Dot: case NodeType::Nil: case NodeType::Number: case NodeType::String:
          Errorf(rt::Sprintf("non executable command in pipeline stage %d", static_cast<rt::Int>(i + 1)));
        default:
          break;
      }
    }
  }

  std::unique_ptr<CommandNode> Command() {
    auto cmd = std::make_unique<CommandNode>(PeekNonSpace().pos);
    for (;;) {
      PeekNonSpace();
      if (NodePtr operand = Operand()) cmd->args.push_back(std::move(operand));
      // Next and not NextNonSpace, because a blank must separate arguments. In f 1 | g, the blank
      // after 1 leads to a null operand, and the | is then consumed and ends the command.
      const Item& item = Next();
      if (item.type == ItemType::Space) continue;
      if (item.type == ItemType::RightDelim || item.type == ItemType::RightParen) Backup();
      else if (item.type != ItemType::Pipe) Unexpected(item, "operand");
      break;
    }
    if (cmd->args.empty()) Errorf("empty command");
    return cmd;
  }

  NodePtr Operand() {
    NodePtr node = Term();
    // A plain Peek keeps blanks significant: (f).A is one operand with a field, while (f) .A is
    // two operands.
    if (!node || Peek().type != ItemType::Field) return node;
    const Pos pos = Peek().pos;
    std::vector<std::string> fields;
    while (Peek().type == ItemType::Field) fields.emplace_back(Next().text.substr(1));
    switch (node->type) {
      case NodeType::Field: {
        auto& ident = static_cast<FieldNode&>(*node).ident;
        ident.insert(ident.end(), fields.begin(), fields.end());
        node->pos = pos;
        return node;
      }
      // $x followed by the items .A and .B becomes the names $x, A and B in the same node, whose
      // position moves to the first added field.
      case NodeType::Variable: {
        auto& ident = static_cast<VariableNode&>(*node).ident;
        ident.insert(ident.end(), fields.begin(), fields.end());
        node->pos = pos;
        return node;
      }
      case NodeType::Bool: case NodeType::String: case NodeType::Number: case NodeType::Nil: case NodeType::Dot:
        Errorf(rt::Sprintf("unexpected . after term %q", NodeString(*node)));
      default: {
        auto chain = std::make_unique<ChainNode>(pos, std::move(node));
        chain->field = std::move(fields);
        return chain;
      }
    }
  }

  // Returns null, with the item put back, when the next item starts no operand; Command relies on
  // this at a | or a closing item.
  NodePtr Term() {
    const Item& item = NextNonSpace();
    switch (item.type) {
      case ItemType::Identifier:
        if (s_.request.has_function && !s_.request.has_function(item.text))
          Errorf(rt::Sprintf("function %q not defined", item.text));
        return std::make_unique<IdentifierNode>(item.pos, std::string(item.text));
      case ItemType::Dot:
        return std::make_unique<DotNode>(item.pos);
      case ItemType::Nil:
        return std::make_unique<NilNode>(item.pos);
      case ItemType::Variable:
        return UseVar(item);
      case ItemType::Field:
        return std::make_unique<FieldNode>(item.pos, SplitFields(item.text.substr(1)));
      case ItemType::Bool:
        return std::make_unique<BoolNode>(item.pos, item.text == "true");
      case ItemType::CharConstant: case ItemType::Complex: case ItemType::Number: {
        auto [node, err] = ParseNumber(item.pos, item.text, item.type == ItemType::CharConstant,
                                       item.type == ItemType::Complex);
        if (err) Errorf(err->Error());
        // A structured binding is not moved implicitly on return, so the move must be written out.
        return std::move(node);
      }
      case ItemType::LeftParen:
        return Pipeline("parenthesized pipeline", ItemType::RightParen);
      case ItemType::String: case ItemType::RawString:
        return std::make_unique<StringNode>(item.pos, std::string(item.text), Unquoted(item));
      default:
        Backup();
        return nullptr;
    }
  }

  static std::vector<std::string> SplitFields(std::string_view s) {
    // Gets at least one element, even for empty input, so UseVar may read ident[0]. $x.A gives $x
    // and A.
    std::vector<std::string> out;
    for (;;) {
      const std::size_t dot = s.find('.');
      out.emplace_back(s.substr(0, dot));
      if (dot == std::string_view::npos) return out;
      s.remove_prefix(dot + 1);
    }
  }

  NodePtr UseVar(const Item& item) {
    std::vector<std::string> ident = SplitFields(item.text);
    if (std::find(vars_.begin(), vars_.end(), ident[0]) == vars_.end())
      Errorf(rt::Sprintf("undefined variable %q", ident[0]));
    return std::make_unique<VariableNode>(item.pos, std::move(ident));
  }

  Shared& s_;
  std::shared_ptr<Tree> tree_;
  // Names in scope, innermost last. The $ is there from the start and outlasts each resize in
  // Control.
  std::vector<std::string> vars_{"$"};
  int range_depth_ = 0;
};

}  // namespace

rt::Result<Trees> Parse(const ParseRequest& request) {
  LexOptions lex;
  lex.left_delim = request.left_delim.empty() ? "{{" : request.left_delim;
  lex.right_delim = request.right_delim.empty() ? "}}" : request.right_delim;
  lex.emit_comments = request.keep_comments;
  if (request.has_function) {
    // A template function named break or continue takes precedence over the keyword of that name.
    lex.break_ok = !request.has_function("break");
    lex.continue_ok = !request.has_function("continue");
  }
  // The text is copied once and the trees share that copy, so their text does not depend on the
  // caller's buffer after the return.
  Shared shared{request, std::make_shared<const std::string>(request.text), {}};
  shared.items = Lex(*shared.text, lex);
  try {
    TreeParser top(shared, std::string(request.name));
    top.ParseTop();
  } catch (const ParseFailure& failure) {
    // Trees finished before the failure are dropped: the caller gets the whole set or none of it.
    return {{}, rt::NewError(failure.message)};
  }
  return {std::move(shared.trees), nullptr};
}

}  // namespace tmpl::detail
