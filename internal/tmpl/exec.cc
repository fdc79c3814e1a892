/*
 * Runs a parsed template over a data value and appends the text to a string. Render makes one
 * State per call; its Walk dispatches on the nodes, pipelines compute the values, and EvalArg and
 * ValidateType fit those to the parameters of the functions called. Variables live on one stack,
 * vars_, which if, with and range cut back to a remembered size when they end. At records the node
 * being worked on, so it has to run before an error that should name that node. Errors are thrown
 * as ExecFailure through the whole walk and become Render's return value.
 */
#include "internal/tmpl/exec.h"

#include <vector>

#include "internal/rt/format.h"
#include "internal/rt/map_order.h"
#include "internal/rt/fresh_stack.h"
#include "internal/rt/panic.h"
#include "internal/tmpl/builtins.h"
#include "internal/tmpl/printable.h"

namespace tmpl::detail {

namespace {

using rt::Kind;
using rt::Value;

// Go's limit on nested template calls.
constexpr int kMaxExecDepth = 100000;

// Thrown by Errorf and Fail and caught in Render. The State is dropped with it, so code that
// changes vars_, tree_ or template_depth_ need not restore them on failure.
struct ExecFailure {
  rt::error err;
};

// The name is a view of the "$" literal or of an identifier in the tree, so the tree must outlive
// the variable.
struct Variable {
  std::string_view name;
  Value value;
};

// How a walk ended: normally, or at a break or continue in a range.
enum class Flow { kNormal, kBreak, kContinue };

// What a parameter takes: a value of a type, or as a predefined function's
// parameter does.
struct ParamType {
  const rt::Type* type = nullptr;  // with builtin false: null for none (the untyped nil)
  bool builtin = false;
  Param param = Param::Value;
};

ParamType ParamOf(const rt::Type* t) { return ParamType{t, false, Param::Value}; }
ParamType ParamOf(Param p) { return ParamType{nullptr, true, p}; }

const rt::Type* AnyType() { return rt::TypeOf<rt::Any>(); }

template <class T>
Value ValueOf(T v) {
  return Value::Of(rt::Any(std::move(v)));
}

// Tells hex integers from floats where the letters mislead: 0x1E has an E but is the integer 30,
// while 0x1p4 has an exponent and gives false.
bool IsHexInt(std::string_view s) {
  return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && s.find_first_of("pP") == std::string_view::npos;
}

class State {
 public:
  // Keeps references to set and out and a pointer to tree, so all three must outlive the State.
  State(const Set& set, const Tree& tree, std::string& out) : set_(set), tree_(&tree), out_(out) {}

  void Run(const Value& dot) {
    // "$" goes in first, at the bottom of the stack, so it stays in reach for the whole template.
    vars_.push_back({"$", dot});
    Walk(dot, *tree_->root);
  }

 private:
  [[noreturn]] void Errorf(const std::string& message) const {
    // Before the first At there is no node to locate, so the message carries just the template's
    // name.
    if (!node_) throw ExecFailure{rt::NewError(rt::Sprintf("template: %s: %s", tree_->name, message))};
    throw ExecFailure{rt::NewError(rt::Sprintf("template: %s: executing %q at <%s>: %s", tree_->Location(*node_),
                                               tree_->name, tree_->Context(*node_), message))};
  }
  [[noreturn]] void Fail(const rt::error& err) const {
    if (!node_) throw ExecFailure{err};
    Errorf(err->Error());
  }
  void At(const Node& node) { node_ = &node; }

  // Walking.
  Flow Walk(const Value& dot, const Node& node) {
    // stack_ is shared with EvalPipeline, so nodes and pipelines nested in each other feed one
    // depth measure. When a fresh stack is due, the result comes back through the captured local.
    rt::StackDepth depth(stack_);
    if (depth.Fresh()) {
      Flow flow = Flow::kNormal;
      rt::OnFreshStack([&] { flow = WalkHere(dot, node); });
      return flow;
    }
    return WalkHere(dot, node);
  }

  Flow WalkHere(const Value& dot, const Node& node) {
    At(node);
    switch (node.type) {
      case NodeType::Action: {
        const auto& a = static_cast<const ActionNode&>(node);
        Value v = EvalPipeline(dot, *a.pipe);
        // A pipeline that declares or assigns prints nothing: {{$x := 1}} leaves no text.
        if (a.pipe->decl.empty()) PrintValue(node, v);
        return Flow::kNormal;
      }
      case NodeType::Break:
        return Flow::kBreak;
      case NodeType::Continue:
        return Flow::kContinue;
      case NodeType::Comment:
        return Flow::kNormal;
      case NodeType::If:
      case NodeType::With:
        return WalkIfOrWith(dot, static_cast<const BranchNode&>(node));
      case NodeType::List:
        for (const NodePtr& n : static_cast<const ListNode&>(node).nodes) {
          // A break or continue skips the rest of this list and is handed up through enclosing
          // lists, if and with, until Iterate takes it.
          if (Flow flow = Walk(dot, *n); flow != Flow::kNormal) return flow;
        }
        return Flow::kNormal;
      case NodeType::Range:
        WalkRange(dot, static_cast<const BranchNode&>(node));
        return Flow::kNormal;
      case NodeType::Template:
        WalkTemplate(dot, static_cast<const TemplateNode&>(node));
        return Flow::kNormal;
      case NodeType::Text:
        out_ += static_cast<const TextNode&>(node).text;
        return Flow::kNormal;
      default:
        Errorf("unknown node: " + NodeString(node));
    }
  }

  Flow WalkIfOrWith(const Value& dot, const BranchNode& n) {
    // The mark is taken before the pipeline runs, so a variable declared in it is visible in both
    // branches and gone after the end.
    const std::size_t mark = vars_.size();
    Value v = EvalPipeline(dot, *n.pipe);
    auto [truth, ok] = IsTrue(IndirectInterface(v));
    if (!ok) Errorf(rt::Sprintf("if/with can't use %v", Printed(v)));
    Flow flow = Flow::kNormal;
    // Only with moves the dot to the pipeline's value; if, and the else branch of both, keep the
    // old one.
    if (truth) flow = Walk(n.type == NodeType::With ? v : dot, *n.list);
    else if (n.else_list) flow = Walk(dot, *n.else_list);
    vars_.resize(mark);
    return flow;
  }

  // One iteration of a range: false when a break ends the range.
  bool Iterate(const BranchNode& r, std::size_t mark, const Value& index, const Value& elem) {
    // Declared loop variables are the top of the stack here. For "$i, $e := ..." the pipeline
    // pushed $i and then $e, so the element goes to size - 1 and the index to size - 2.
    if (!r.pipe->decl.empty()) vars_[vars_.size() - 1].value = elem;
    if (r.pipe->decl.size() > 1) vars_[vars_.size() - 2].value = index;
    const Flow flow = Walk(elem, *r.list);
    // Drops what the body declared, which also puts the loop variables back on top for the next
    // iteration to set.
    vars_.resize(mark);
    return flow != Flow::kBreak;
  }

  void WalkRange(const Value& dot, const BranchNode& r) {
    At(r);
    // Two marks are needed. With only "$" on the stack and "$i, $e" declared, outer is 1 and mark
    // is 3: each iteration cuts back to 3 and keeps the loop variables, and the end of the range
    // cuts back to 1.
    const std::size_t outer = vars_.size();
    auto [val, is_nil] = Indirect(EvalPipeline(dot, *r.pipe));
    const std::size_t mark = vars_.size();
    bool ranged = false;
    switch (val.kind()) {
      case Kind::Array:
      case Kind::Slice:
        if (val.Len() == 0) break;
        ranged = true;
        for (std::size_t i = 0; i < val.Len(); ++i)
          if (!Iterate(r, mark, ValueOf(static_cast<rt::Int>(i)), val.Index(i).WithOwner(val))) break;
        break;
      case Kind::Map:
        if (val.Len() == 0) break;
        ranged = true;
        // Entries come in SortedMap's order, so the output doesn't hang on how the map stores
        // them.
        for (const rt::MapEntry& e : rt::SortedMap(val))
          if (!Iterate(r, mark, e.key.WithOwner(val), e.value.WithOwner(val))) break;
        break;
      // No value, such as the pipeline makes of a nil interface {}, counts as an empty list and
      // leads to the else branch.
      case Kind::Invalid:
        break;
      default:
        Errorf(rt::Sprintf("range can't iterate over %v", Printed(val)));
    }
    // The else branch keeps the outer dot. Variables declared by the pipeline are still there and
    // hold its whole value, since no iteration has replaced it.
    if (!ranged && r.else_list) Walk(dot, *r.else_list);
    vars_.resize(outer);
  }

  void WalkTemplate(const Value& dot, const TemplateNode& t) {
    At(t);
    const Tree* tree = set_.Find(t.name);
    if (!tree || !tree->root) Errorf(rt::Sprintf("template %q not defined", t.name));
    // Stops a template that calls itself without end. The count goes up before the called tree is
    // walked and down after it, so it measures nesting, not the number of calls.
    if (template_depth_ == kMaxExecDepth) Errorf(rt::Sprintf("exceeded maximum template depth (%d)", static_cast<rt::Int>(kMaxExecDepth)));
    // Evaluated before the variables and the tree are swapped, because the pipeline reads the
    // caller's variables and its errors belong to the caller's tree. Without a pipeline the called
    // template gets an invalid dot.
    Value new_dot = t.pipe ? EvalPipeline(dot, *t.pipe) : Value();
    // The called template sees none of the caller's variables.
    const Tree* caller = tree_;
    std::vector<Variable> saved;
    saved.swap(vars_);
    vars_.push_back({"$", new_dot});
    // Errorf takes the template's name and the node's location from tree_, so it has to change
    // together with the nodes being walked.
    tree_ = tree;
    ++template_depth_;
    Walk(new_dot, *tree->root);
    --template_depth_;
    tree_ = caller;
    vars_.swap(saved);
  }

  // Pipelines and commands.
  Value EvalPipeline(const Value& dot, const PipeNode& pipe) {
    rt::StackDepth depth(stack_);
    if (depth.Fresh()) {
      Value value;
      rt::OnFreshStack([&] { value = EvalPipelineHere(dot, pipe); });
      return value;
    }
    return EvalPipelineHere(dot, pipe);
  }

  Value EvalPipelineHere(const Value& dot, const PipeNode& pipe) {
    At(pipe);
    Value value;
    // A separate flag, because a command may yield an invalid value, and that still counts as an
    // argument to the next command.
    bool has_value = false;
    for (const auto& cmd : pipe.cmds) {
      // Each value becomes the last argument of the next command: in "a" | printf "%s-%s" "b",
      // printf gets "b" and then "a", giving "b-a".
      value = EvalCommand(dot, *cmd, has_value ? &value : nullptr);
      has_value = true;
      // Opens plain interface {} alone; a value typed as another interface keeps that type. A nil
      // one becomes invalid.
      if (value.kind() == Kind::Interface && value.type() == AnyType()) value = IndirectInterface(value);
    }
    // Runs after the commands, so in $x := $x the right side still reads the earlier $x. A
    // declaration pushes a new variable even if the name exists, hiding the old one; an assignment
    // changes the existing one.
    for (const auto& var : pipe.decl) {
      if (pipe.is_assign) SetVar(var->ident[0], value);
      else vars_.push_back({var->ident[0], value});
    }
    return value;
  }

  void NotAFunction(const std::vector<NodePtr>& args, const Value* final) {
    // args[0] is the operand itself, so a size above 1 means real arguments. Both {{1 2}} and {{2
    // | 1}} fail here.
    if (args.size() > 1 || final) Errorf("can't give argument to non-function " + NodeString(*args[0]));
  }

  Value EvalCommand(const Value& dot, const CommandNode& cmd, const Value* final) {
    const Node& first = *cmd.args[0];
    // Two rounds: the operands handled first evaluate through methods that do their own At, and
    // most of them may take arguments. What is left is a plain value, for which arguments are an
    // error.
    switch (first.type) {
      case NodeType::Field:
        return EvalFieldNode(dot, static_cast<const FieldNode&>(first), &cmd.args, final);
      case NodeType::Chain:
        return EvalChainNode(dot, static_cast<const ChainNode&>(first), &cmd.args, final);
      case NodeType::Identifier:
        return EvalFunction(dot, static_cast<const IdentifierNode&>(first), cmd, &cmd.args, final);
      case NodeType::Pipe:
        NotAFunction(cmd.args, final);
        return EvalPipeline(dot, static_cast<const PipeNode&>(first));
      case NodeType::Variable:
        return EvalVariableNode(dot, static_cast<const VariableNode&>(first), &cmd.args, final);
      default:
        break;
    }
    At(first);
    NotAFunction(cmd.args, final);
    switch (first.type) {
      case NodeType::Bool:
        return ValueOf(static_cast<const BoolNode&>(first).value);
      case NodeType::Dot:
        return dot;
      case NodeType::Nil:
        // Errorf doesn't return, so this can't fall into the next case. As an argument nil is
        // accepted; EvalArg handles it.
        Errorf("nil is not a command");
      case NodeType::Number:
        return IdealConstant(static_cast<const NumberNode&>(first));
      case NodeType::String:
        return ValueOf(static_cast<const StringNode&>(first).text);
      default:
        Errorf(rt::Sprintf("can't evaluate command %q", NodeString(first)));
    }
  }

  Value IdealConstant(const NumberNode& c) {
    At(c);
    if (c.is_complex) return ValueOf(c.complex128);
    // A number may fit several types, so the spelling decides: 1 is an int, 1.0 and 1e3 are
    // floats. Hex integers and quoted characters are kept out because an e in them, as in 0x1E or
    // 'e', is no exponent.
    if (c.is_float && !IsHexInt(c.text) && !(c.text.size() > 0 && c.text[0] == '\'') &&
        c.text.find_first_of(".eEpP") != std::string::npos)
      return ValueOf(c.float64);
    if (c.is_int) return ValueOf(static_cast<rt::Int>(c.int64));
    // Fits an unsigned integer but not a signed one, as 18446744073709551615 does.
    if (c.is_uint) Errorf(c.text + " overflows int");
    return Value();
  }

  Value EvalFieldNode(const Value& dot, const FieldNode& field, const std::vector<NodePtr>* args, const Value* final) {
    At(field);
    return EvalFieldChain(dot, dot, field, field.ident, 0, args, final);
  }

  Value EvalChainNode(const Value& dot, const ChainNode& chain, const std::vector<NodePtr>* args, const Value* final) {
    At(chain);
    if (chain.node->type == NodeType::Nil) Errorf("indirection through explicit nil in " + NodeString(chain));
    // The null type demands nothing, so the operand's value comes back unconverted; the field
    // names are then looked up on it.
    Value pipe = EvalArg(dot, ParamOf(static_cast<const rt::Type*>(nullptr)), *chain.node);
    return EvalFieldChain(dot, pipe, chain, chain.field, 0, args, final);
  }

  Value EvalVariableNode(const Value& dot, const VariableNode& var, const std::vector<NodePtr>* args, const Value* final) {
    At(var);
    Value value = VarValue(var.ident[0]);
    if (var.ident.size() == 1) {
      if (args) NotAFunction(*args, final);
      return value;
    }
    // ident[0] is the variable's own name, so the fields start at 1.
    return EvalFieldChain(dot, value, var, var.ident, 1, args, final);
  }

  Value EvalFieldChain(const Value& dot, Value receiver, const Node& node, const std::vector<std::string>& ident,
                       std::size_t from, const std::vector<NodePtr>* args, const Value* final) {
    const std::size_t n = ident.size();
    // Arguments belong to the last name alone. For $x.A.B 1, ident is {$x, A, B} and from is 1:
    // the loop evaluates A without arguments, then B gets the 1.
    for (std::size_t i = from; i + 1 < n; ++i) receiver = EvalField(dot, ident[i], node, nullptr, nullptr, receiver);
    return EvalField(dot, ident[n - 1], node, args, final, receiver);
  }

  Value EvalFunction(const Value& dot, const IdentifierNode& node, const Node& cmd, const std::vector<NodePtr>* args,
                     const Value* final) {
    At(node);
    const std::string& name = node.ident;
    // The set's functions are looked up first, so one of them replaces a predefined function of
    // the same name.
    if (const rt::Any* fn = set_.FindFunc(name)) return EvalCall(dot, Value::Of(*fn), cmd, name, args, final);
    if (const Builtin* b = FindBuiltin(name)) return EvalBuiltin(dot, *b, cmd, args, final);
    Errorf(rt::Sprintf("%q is not a defined function", name));
  }

  Value EvalField(const Value& dot, const std::string& name, const Node& node, const std::vector<NodePtr>* args,
                  const Value* final, const Value& receiver0) {
    // A field of no value is again no value, so .A.B goes through quietly when the map has no A,
    // unless missing keys are to be errors.
    if (!receiver0.IsValid()) {
      if (set_.missing_key == MissingKey::Error) Errorf(rt::Sprintf("nil data; no entry for key %q", name));
      return Value();
    }
    // Taken before the indirection, so that errors name the type the template used, such as the
    // pointer type.
    const rt::Type* typ = receiver0.type();
    auto [receiver, is_nil] = Indirect(receiver0);
    if (receiver.kind() == Kind::Interface && is_nil) Errorf(rt::Sprintf("nil pointer evaluating %s.%s", typ->name, name));
    Value ptr = receiver;
    // Methods declared on the pointer type are found only through a pointer, so an addressable
    // value is looked up by its address.
    if (ptr.kind() != Kind::Interface && ptr.kind() != Kind::Ptr && ptr.CanAddr() && ptr.type()->PtrTo()) ptr = ptr.Addr();
    // Methods come before fields and keys: a map type with a method Len calls it for .Len, even if
    // it holds a "Len" key.
    if (Value method = ptr.MethodByName(name); method.IsValid())
      return EvalCall(dot, method.WithOwner(ptr), node, name, args, final);
    // args is null when the field is itself an argument, and args[0] is the field, so neither
    // counts as an argument.
    const bool has_args = (args && args->size() > 1) || final;
    switch (receiver.kind()) {
      case Kind::Struct: {
        const rt::FieldPath* path = receiver.type()->FieldByName(name);
        if (!path) break;
        if (!path->field->IsExported())
          Errorf(rt::Sprintf("%s is an unexported field of struct type %s", name, typ->name));
        auto [field, err] = receiver.FieldByIndexErr(path->index);
        if (err) Errorf(err->Error());
        if (has_args) Errorf(name + " has arguments but cannot be invoked as function");
        return field.WithOwner(receiver);
      }
      case Kind::Map: {
        const rt::Type* key = receiver.type()->key;
        // The name is looked up as a string, so maps with another key type end at the "can't
        // evaluate field" error.
        if (key != rt::TypeOf<std::string>() && key != AnyType()) break;
        if (has_args) Errorf(name + " is not a method but has arguments");
        Value result = receiver.MapIndex(std::string_view(name));
        if (result.IsValid()) return result.WithOwner(receiver);
        switch (set_.missing_key) {
          case MissingKey::Default: return Value();
          case MissingKey::Zero: return Value::Zero(receiver.type()->elem);
          case MissingKey::Error: Errorf(rt::Sprintf("map has no entry for key %q", name));
        }
        return Value();
      }
      // Indirect goes through pointers that aren't nil, so one left here is nil. A field the
      // struct doesn't have is reported first, since it would be missing with a real pointer too.
      case Kind::Ptr: {
        const rt::Type* elem = receiver.type()->elem;
        if (elem->kind == Kind::Struct && !elem->FieldByName(name))
          Errorf(rt::Sprintf("can't evaluate field %s in type %s", name, typ->name));
        if (is_nil) Errorf(rt::Sprintf("nil pointer evaluating %s.%s", typ->name, name));
        break;
      }
      default:
        break;
    }
    Errorf(rt::Sprintf("can't evaluate field %s in type %s", name, typ->name));
  }

  // Calls.
  Value EvalCall(const Value& dot, const Value& fn, const Node& node, const std::string& name,
                 const std::vector<NodePtr>* args, const Value* final) {
    // args[0] is the function's name and the piped value is counted apart: for 2 | f 1, given is 1
    // and num_in is 2.
    const std::size_t given = args ? args->size() - 1 : 0;
    const rt::Type* typ = fn.type();
    const std::size_t num_in = given + (final ? 1 : 0);
    std::size_t num_fixed = given;
    if (typ->variadic) {
      num_fixed = typ->in.size() - 1;
      if (num_in < num_fixed)
        Errorf(rt::Sprintf("wrong number of args for %s: want at least %d got %d", name,
                           static_cast<rt::Int>(typ->in.size() - 1), static_cast<rt::Int>(given)));
    } else if (num_in != typ->in.size()) {
      Errorf(rt::Sprintf("wrong number of args for %s: want %d got %d", name, static_cast<rt::Int>(typ->in.size()),
                         static_cast<rt::Int>(num_in)));
    }
    if (!GoodFunc(typ))
      Errorf(rt::Sprintf("can't call method/function %q with %d results", name, static_cast<rt::Int>(typ->out.size())));
    std::vector<Value> argv;
    argv.reserve(num_in);
    std::size_t i = 0;
    // Stops at given as well as num_fixed, because the piped value may fill the last fixed
    // parameter.
    for (; i < num_fixed && i < given; ++i) argv.push_back(EvalArg(dot, ParamOf(typ->in[i]), *(*args)[i + 1]));
    if (typ->variadic) {
      const rt::Type* elem = typ->in.back()->elem;
      for (; i < given; ++i) argv.push_back(EvalArg(dot, ParamOf(elem), *(*args)[i + 1]));
    }
    if (final) {
      const rt::Type* t = typ->in.back();
      // The piped value comes last. With f(string, ...int), num_fixed is 1: in "x" | f, num_in is
      // 1 and 0 < 1, so it must fit string; in 2 | f "x", num_in is 2 and it must fit the element
      // type, int.
      if (typ->variadic) t = num_in - 1 < num_fixed ? typ->in[num_in - 1] : t->elem;
      argv.push_back(ValidateType(*final, ParamOf(t)));
    }
    auto [v, err] = SafeCall(fn, argv);
    if (err) {
      // Evaluating the arguments moved node_ to them; this moves it back so the error names the
      // call.
      At(node);
      Errorf(rt::Sprintf("error calling %s: %s", name, err->Error()));
    }
    return v;
  }

  Value EvalBuiltin(const Value& dot, const Builtin& b, const Node& node, const std::vector<NodePtr>* args,
                    const Value* final) {
    const std::size_t given = args ? args->size() - 1 : 0;
    const std::size_t num_in = given + (final ? 1 : 0);
    const std::size_t num_params = static_cast<std::size_t>(b.num_fixed) + (b.variadic ? 1 : 0);
    if (b.variadic) {
      if (num_in < static_cast<std::size_t>(b.num_fixed))
        Errorf(rt::Sprintf("wrong number of args for %s: want at least %d got %d", b.name,
                           static_cast<rt::Int>(b.num_fixed), static_cast<rt::Int>(given)));
    } else if (num_in != num_params) {
      Errorf(rt::Sprintf("wrong number of args for %s: want %d got %d", b.name, static_cast<rt::Int>(num_params),
                         static_cast<rt::Int>(num_in)));
    }
    // Parameters past the fixed ones take the variadic kind.
    auto param = [&](std::size_t i) { return ParamOf(i < static_cast<std::size_t>(b.num_fixed) ? b.fixed[i] : b.rest); };
    if (!b.fn) {  // and, or: the first argument that decides, else the last
      const bool is_or = b.name == "or";
      Value v;
      for (std::size_t i = 0; i < given; ++i) {
        v = EvalArg(dot, param(i), *(*args)[i + 1]);
        // For "or" a true value decides, for "and" a false one, and later arguments are not
        // evaluated: {{and false (f)}} gives false without calling f.
        if (IsTrue(IndirectInterface(v)).first == is_or) return v;
      }
      // The piped value was computed before this call, so there is nothing to skip; as the last
      // argument it is the result when no earlier one decided.
      if (final) v = *final;
      return v;
    }
    std::vector<Value> argv;
    argv.reserve(num_in);
    for (std::size_t i = 0; i < given; ++i) argv.push_back(EvalArg(dot, param(i), *(*args)[i + 1]));
    if (final) argv.push_back(ValidateType(*final, param(num_in - 1)));
    auto [v, err] = b.fn(argv);
    if (err) {
      At(node);
      Errorf(rt::Sprintf("error calling %s: %s", b.name, err->Error()));
    }
    // A call used directly as an argument doesn't pass through EvalPipeline, so interface {} is
    // opened here to give the same value in both places.
    if (v.kind() == Kind::Interface && v.type() == AnyType()) return IndirectInterface(v);
    return v;
  }

  // Arguments.
  Value ValidateType(const Value& value0, const ParamType& p) {
    if (p.builtin) {
      if (p.param == Param::Value) return value0;
      // What an interface {} parameter holds.
      if (p.param == Param::Any) return IndirectInterface(value0);
      // A text parameter follows the same rules as a Go string parameter, so a pointer to a string
      // is accepted and a number is not.
      return ValidateType(value0, ParamOf(rt::TypeOf<std::string>()));
    }
    const rt::Type* typ = p.type;
    // No value fits where there is no demand, or as nil where the type has one. For an int or a
    // string it is an error, not a zero.
    if (!value0.IsValid()) {
      if (!typ) return Value();
      if (CanBeNil(typ)) return Value::Zero(typ);
      Errorf("invalid value; expected " + typ->name);
    }
    if (!typ || AssignableTo(value0.type(), typ)) return value0;
    Value value = value0;
    // What an interface holds may fit where the interface doesn't: an interface {} holding a
    // string suits a string parameter. If not, the pointer steps below go on with the held value.
    if (value.kind() == Kind::Interface && !value.IsNil()) {
      value = IndirectInterface(value);
      if (AssignableTo(value.type(), typ)) return value;
    }
    // A *T is followed for a parameter of type T, one level deep.
    if (value.kind() == Kind::Ptr && AssignableTo(value.type()->elem, typ)) {
      if (value.IsNil()) Errorf("dereference of nil pointer of type " + typ->name);
      return value.Elem().WithOwner(value);
    }
    // The reverse case: an addressable T goes to a *T parameter by its address, so the function
    // works on the original and not on a copy.
    if (value.CanAddr() && value.type()->PtrTo() && AssignableTo(value.type()->PtrTo(), typ)) return value.Addr();
    Errorf(rt::Sprintf("wrong type for value; expected %s; got %s", typ->name, value.type()->name));
  }

  // Operands that compute a value are evaluated and then fitted by ValidateType. Literals are
  // built straight in the parameter's type, so that a constant can suit any numeric type it fits,
  // as in Go.
  Value EvalArg(const Value& dot, const ParamType& p, const Node& n) {
    At(n);
    switch (n.type) {
      case NodeType::Dot:
        return ValidateType(dot, p);
      case NodeType::Nil: {
        if (p.builtin) {
          // For predefined functions nil is the invalid value, except where a text is wanted.
          if (p.param != Param::String) return Value();
          Errorf("cannot assign nil to string");
        }
        if (p.type && CanBeNil(p.type)) return Value::Zero(p.type);
        Errorf("cannot assign nil to " + (p.type ? p.type->name : std::string("<nil>")));
      }
      case NodeType::Field:
        return ValidateType(EvalFieldNode(dot, static_cast<const FieldNode&>(n), nullptr, nullptr), p);
      case NodeType::Variable:
        return ValidateType(EvalVariableNode(dot, static_cast<const VariableNode&>(n), nullptr, nullptr), p);
      case NodeType::Pipe:
        return ValidateType(EvalPipeline(dot, static_cast<const PipeNode&>(n)), p);
      case NodeType::Identifier:
        // With null arguments, a bare function name is called with none, so its result is passed
        // and not the function.
        return ValidateType(EvalFunction(dot, static_cast<const IdentifierNode&>(n), n, nullptr, nullptr), p);
      case NodeType::Chain:
        return ValidateType(EvalChainNode(dot, static_cast<const ChainNode&>(n), nullptr, nullptr), p);
      default:
        break;
    }
    if (p.builtin) {
      if (p.param == Param::String) return EvalString(n);
      return EvalLiteral(n);
    }
    const rt::Type* typ = p.type;
    if (!typ) return EvalLiteral(n);
    const Kind k = typ->kind;
    if (k == Kind::Interface && typ == AnyType()) return EvalLiteral(n);
    // Null for anything but a number, so the tests below check it before reading the flags, which
    // tell the types the literal fits: 1.5 for an int parameter stops with "expected integer".
    const auto* num = n.type == NodeType::Number ? static_cast<const NumberNode*>(&n) : nullptr;
    // A literal of the parameter's kind, set into a value of its type.
    auto typed = [&](bool fits, const char* expected, auto set) {
      // Checked before set runs, because the setters cast the node to the type that fits has
      // confirmed.
      if (!fits) Errorf(std::string("expected ") + expected + "; found " + NodeString(n));
      Value v = Value::Zero(typ);
      set(v);
      return v;
    };
    if (k == Kind::Bool)
      return typed(n.type == NodeType::Bool, "bool", [&](Value& v) { v.SetBool(static_cast<const BoolNode&>(n).value); });
    if (k == Kind::String)
      return typed(n.type == NodeType::String, "string",
                   [&](Value& v) { v.SetString(static_cast<const StringNode&>(n).text); });
    if (rt::IsSignedKind(k)) return typed(num && num->is_int, "integer", [&](Value& v) { v.SetInt(num->int64); });
    if (rt::IsUnsignedKind(k))
      return typed(num && num->is_uint, "unsigned integer", [&](Value& v) { v.SetUint(num->uint64); });
    if (rt::IsFloatKind(k)) return typed(num && num->is_float, "float", [&](Value& v) { v.SetFloat(num->float64); });
    if (rt::IsComplexKind(k))
      return typed(num && num->is_complex, "complex", [&](Value& v) { v.SetComplex(num->complex128); });
    Errorf(rt::Sprintf("can't handle %s for arg of type %s", NodeString(n), typ->name));
  }

  Value EvalString(const Node& n) {
    if (n.type != NodeType::String) Errorf("expected string; found " + NodeString(n));
    return ValueOf(static_cast<const StringNode&>(n).text);
  }

  // A literal given where any value will do.
  Value EvalLiteral(const Node& n) {
    switch (n.type) {
      case NodeType::Bool:
        return ValueOf(static_cast<const BoolNode&>(n).value);
      case NodeType::Number:
        return IdealConstant(static_cast<const NumberNode&>(n));
      case NodeType::String:
        return ValueOf(static_cast<const StringNode&>(n).text);
      default:
        Errorf(rt::Sprintf("can't handle %s for arg", NodeString(n)));
    }
  }

  // Variables.
  Value VarValue(std::string_view name) {
    // Searched from the top, so the innermost variable of a name wins.
    for (std::size_t i = vars_.size(); i-- > 0;)
      if (vars_[i].name == name) return vars_[i].value;
    Errorf("undefined variable: " + std::string(name));
  }
  void SetVar(std::string_view name, const Value& value) {
    for (std::size_t i = vars_.size(); i-- > 0;) {
      if (vars_[i].name == name) {
        // Changes the variable where it was declared, so the new value outlasts the block: {{$x :=
        // 1}}{{if true}}{{$x = 2}}{{end}}{{$x}} prints 2.
        vars_[i].value = value;
        return;
      }
    }
    Errorf("undefined variable: " + std::string(name));
  }

  // Printing.
  static rt::Any Printed(const Value& v) { return v.IsValid() && v.CanInterface() ? v.Interface() : rt::Any(); }

  void PrintValue(const Node& n, const Value& v) {
    At(n);
    // A string type with a String, Error or Format hook is left to Printable and Sprint, so that
    // its own formatting isn't passed over.
    if (v.kind() == Kind::String && !v.type()->hooks.String && !v.type()->hooks.Error && !v.type()->hooks.Format) {
      out_ += v.Str();
      return;
    }
    bool ok = false;
    rt::Any printable = Printable(v, &ok);
    if (!ok) Errorf(rt::Sprintf("can't print %s of type %s", NodeString(n), v.type()->name));
    if (const std::string* s = printable.As<std::string>()) out_ += *s;
    else out_ += rt::Sprint(printable);
  }

  const Set& set_;
  // A pointer, since WalkTemplate switches it to the called tree and back.
  const Tree* tree_;
  std::string& out_;
  // The node last passed to At; it isn't reset when a nested node is done, hence the renewed At
  // before call errors.
  const Node* node_ = nullptr;
  std::vector<Variable> vars_;
  int template_depth_ = 0;
  int stack_ = 0;
};

}  // namespace

// Appends to out without clearing it, and text written before a failure stays there. Exceptions
// other than ExecFailure pass through to the caller.
rt::error Render(const Set& set, const Tree& tree, const rt::Any& data, std::string& out) {
  State state(set, tree, out);
  try {
    state.Run(Value::Of(data));
  } catch (const ExecFailure& failure) {
    return failure.err;
  }
  return nullptr;
}

}  // namespace tmpl::detail
