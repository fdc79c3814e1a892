// The escaping pass of the HTML mode: walks a template and the templates
// it calls with the context of the text around each node, follows both
// sides of every if, range and with and joins their contexts, and then
// appends to each action's pipeline the escapers of the context its output
// lands in. A template called in a context other than HTML text is escaped
// in a copy of its own, named after that context. Edits are collected
// first and made only when the whole template escapes without error.
#include "internal/tmpl/html_escape.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal/rt/format.h"
#include "internal/rt/fresh_stack.h"
#include "internal/rt/func.h"
#include "internal/tmpl/html_context.h"
#include "internal/tmpl/html_escapers.h"
#include "internal/tmpl/html_transition.h"

namespace tmpl {
namespace {

using html::Context;
using html::ErrorCode;
using html::State;

// The contexts at the break and continue actions of the loop being walked.
struct RangeContext {
  RangeContext* outer = nullptr;
  std::vector<Context> breaks;
  std::vector<Context> continues;
};

// What the walk has found so far. A trial walk (of a recursive template
// under an assumed output context, or of a loop's body once more) that
// fails is undone through the journal, so that its findings are dropped
// without copying them for each trial.
struct Findings {
  // The output context of each template escaped so far, by its name.
  std::map<std::string, Context, std::less<>> output;
  // The copies of called templates made for their contexts.
  std::map<std::string, std::shared_ptr<Tree>, std::less<>> derived;
  // How often each template name was called.
  std::map<std::string, int, std::less<>> called;
  std::map<ActionNode*, std::vector<std::string>> action_edits;
  std::map<TemplateNode*, std::string> template_edits;
  std::map<TextNode*, std::string> text_edits;
  std::vector<std::function<void()>> journal;
  // Every copy made, kept until the pass ends: edits point into them.
  std::vector<std::shared_ptr<Tree>> copies;

  void SetOutput(const std::string& name, const Context& c) {
    auto [it, added] = output.try_emplace(name, c);
    if (added) {
      journal.push_back([this, name] { output.erase(name); });
    } else {
      journal.push_back([this, name, old = it->second] { output[name] = old; });
      it->second = c;
    }
  }
  template <class Map, class Key, class Value>
  void Add(Map& map, const Key& key, Value value) {
    if (map.try_emplace(key, std::move(value)).second) journal.push_back([&map, key] { map.erase(key); });
  }
  void Call(const std::string& name) {
    ++called[name];
    journal.push_back([this, name] { --called[name]; });
  }
  int Calls(std::string_view name) const {
    auto it = called.find(name);
    return it == called.end() ? 0 : it->second;
  }
  void Undo(std::size_t mark) {
    while (journal.size() > mark) {
      journal.back()();
      journal.pop_back();
    }
  }
};

class Escaper {
 public:
  explicit Escaper(Set& set) : set_(set), pass_escaped_(set.escaped) {}

  // The context after template name called in context c from node (at the
  // top: the template's root), and the name of the tree that serves c.
  std::pair<Context, std::string> EscapeTree(Context c, const Node& node, const std::string& name);

  // Makes the edits: derived trees join the set, pipelines get their
  // escapers, text and template calls change, the escapers become
  // functions of the set and the trees reached count as escaped.
  void Commit();

 private:
  Context Escape(Context c, Node& n);
  Context EscapeHere(Context c, Node& n);
  Context EscapeList(Context c, ListNode* list);
  Context EscapeAction(Context c, ActionNode& n);
  Context EscapeBranch(Context c, BranchNode& n, const char* node_name);
  Context EscapeTemplate(Context c, TemplateNode& n);
  Context EscapeText(Context c, TextNode& n);
  Context Join(const Context& a, const Context& b, const Node& node, const char* node_name);
  Context JoinRange(Context c0, const RangeContext& rc);
  Context ComputeOutCtx(Context c, Tree& t);
  std::pair<Context, bool> EscapeTemplateBody(Context c, Tree& t);
  Tree* FindTree(std::string_view name) const;
  Context Failed(ErrorCode code, const Node& node, std::string description) const;

  Set& set_;
  // The trees escaped by earlier passes.
  const std::set<std::string, std::less<>>& pass_escaped_;
  Findings found_;
  const Tree* tree_ = nullptr;  // the tree whose nodes are being walked
  RangeContext* range_context_ = nullptr;
  int depth_ = 0;  // of the walk's recursion, for rt::StackDepth
  // Walking a tree an earlier pass escaped, for its output context only:
  // its pipelines hold their escapers and its calls name their copies.
  bool escaped_before_ = false;
};

bool IsPredefinedEscaper(std::string_view name) { return name == "html" || name == "urlquery"; }

// The predefined function an escaper counts as, or the escaper itself.
std::string_view NormalizeEscaper(std::string_view name) {
  std::string_view equivalent = html::EquivalentPredefined(name);
  return equivalent.empty() ? name : equivalent;
}

const IdentifierNode* FirstIdentifier(const CommandNode& cmd) {
  if (cmd.args.empty() || cmd.args[0]->type != NodeType::Identifier) return nullptr;
  return static_cast<const IdentifierNode*>(cmd.args[0].get());
}

std::unique_ptr<CommandNode> IdentCommand(std::string name, Pos pos) {
  auto cmd = std::make_unique<CommandNode>(pos);
  cmd->args.push_back(std::make_unique<IdentifierNode>(pos, std::move(name)));
  return cmd;
}

// Ends the pipeline with the escapers s, in order. A pipeline that already
// ends in a predefined escaper equivalent to one of them has it replaced;
// escapers already in the pipeline are not added again.
void EnsurePipelineContains(PipeNode& p, std::vector<std::string> s) {
  if (s.empty()) return;
  std::size_t keep = p.cmds.size();
  if (keep > 0) {
    CommandNode& last = *p.cmds.back();
    if (const IdentifierNode* id = FirstIdentifier(last); id && IsPredefinedEscaper(id->ident)) {
      std::string esc = id->ident;
      if (p.cmds.size() == 1 && last.args.size() > 1) {
        // {{html .X .Y}} becomes {{_eval_args_ .X .Y | html}}, so that html
        // can merge with the escapers.
        last.args[0] = std::make_unique<IdentifierNode>(last.args[0]->pos, "_eval_args_");
        p.cmds.push_back(IdentCommand(esc, p.pos));
        ++keep;
      }
      bool dup = false;
      for (std::string& name : s) {
        if (NormalizeEscaper(name) == NormalizeEscaper(esc)) {
          name = esc;
          dup = true;
        }
      }
      // The predefined escaper is added again in its place among s.
      if (dup) --keep;
    }
  }
  p.cmds.resize(keep);
  std::set<std::string, std::less<>> inserted;
  for (const auto& cmd : p.cmds) {
    if (const IdentifierNode* id = FirstIdentifier(*cmd)) inserted.emplace(NormalizeEscaper(id->ident));
  }
  for (const std::string& name : s) {
    // A tree copied from an escaped one already has them.
    if (!inserted.contains(NormalizeEscaper(name))) p.cmds.push_back(IdentCommand(name, p.pos));
  }
}

Context Escaper::Failed(ErrorCode code, const Node& node, std::string description) const {
  Context c = Context::Failed(code, std::move(description));
  if (tree_) c.err->location = tree_->Location(node);
  return c;
}

Tree* Escaper::FindTree(std::string_view name) const {
  if (Tree* t = set_.Find(name)) return t;
  auto it = found_.derived.find(name);
  return it == found_.derived.end() ? nullptr : it->second.get();
}

Context Escaper::Escape(Context c, Node& n) {
  // Nesting and calls may go as deep as the template text says.
  rt::StackDepth depth(depth_);
  if (depth.Fresh()) {
    Context out;
    rt::OnFreshStack([&] { out = EscapeHere(c, n); });
    return out;
  }
  return EscapeHere(c, n);
}

Context Escaper::EscapeHere(Context c, Node& n) {
  switch (n.type) {
    case NodeType::Action: return EscapeAction(c, static_cast<ActionNode&>(n));
    case NodeType::Break:
      c.node = &n;
      range_context_->breaks.push_back(c);
      return Context{.state = State::kDead};
    case NodeType::Continue:
      c.node = &n;
      range_context_->continues.push_back(c);
      return Context{.state = State::kDead};
    case NodeType::If: return EscapeBranch(c, static_cast<BranchNode&>(n), "if");
    case NodeType::List: return EscapeList(c, static_cast<ListNode*>(&n));
    case NodeType::Range: return EscapeBranch(c, static_cast<BranchNode&>(n), "range");
    case NodeType::Template: return EscapeTemplate(c, static_cast<TemplateNode&>(n));
    case NodeType::Text: return EscapeText(c, static_cast<TextNode&>(n));
    case NodeType::With: return EscapeBranch(c, static_cast<BranchNode&>(n), "with");
    default: return c;  // comments write nothing
  }
}

Context Escaper::EscapeList(Context c, ListNode* list) {
  if (!list) return c;
  for (NodePtr& m : list->nodes) {
    c = Escape(c, *m);
    // What follows a break or continue in the same list is never reached.
    if (c.state == State::kDead) break;
  }
  return c;
}

Context Escaper::EscapeAction(Context c, ActionNode& n) {
  // A variable declaration writes nothing.
  if (!n.pipe->decl.empty()) return c;
  c = html::Nudge(c);
  for (std::size_t pos = 0; pos < n.pipe->cmds.size() && !escaped_before_; ++pos) {
    const IdentifierNode* id = FirstIdentifier(*n.pipe->cmds[pos]);
    if (!id || !IsPredefinedEscaper(id->ident)) continue;
    if (pos + 1 < n.pipe->cmds.size() ||
        (c.state == State::kAttr && c.delim == html::Delim::kSpaceOrTagEnd && id->ident == "html")) {
      return Failed(ErrorCode::kPredefinedEscaper, n,
                    rt::Sprintf("predefined escaper %q disallowed in template", id->ident));
    }
  }
  std::vector<std::string> s;
  switch (c.state) {
    case State::kError: return c;
    case State::kURL:
    case State::kCSSDqStr:
    case State::kCSSSqStr:
    case State::kCSSDqURL:
    case State::kCSSSqURL:
    case State::kCSSURL:
      switch (c.url_part) {
        case html::UrlPart::kNone:
          s.push_back("_html_template_urlfilter");
          [[fallthrough]];
        case html::UrlPart::kPreQuery:
          if (c.state == State::kCSSDqStr || c.state == State::kCSSSqStr) s.push_back("_html_template_cssescaper");
          else s.push_back("_html_template_urlnormalizer");
          break;
        case html::UrlPart::kQueryOrFrag:
          s.push_back("_html_template_urlescaper");
          break;
        case html::UrlPart::kUnknown:
          return Failed(ErrorCode::kAmbigContext, n, NodeString(n) + " appears in an ambiguous context within a URL");
      }
      break;
    case State::kJS:
      s.push_back("_html_template_jsvalescaper");
      // A "/" after a value divides.
      c.js_ctx = html::JsCtx::kDivOp;
      break;
    case State::kJSDqStr:
    case State::kJSSqStr: s.push_back("_html_template_jsstrescaper"); break;
    case State::kJSBqStr:
      return Failed(ErrorCode::kJSTemplate, n, NodeString(n) + " appears in a JS template literal");
    case State::kJSRegexp: s.push_back("_html_template_jsregexpescaper"); break;
    case State::kCSS: s.push_back("_html_template_cssvaluefilter"); break;
    case State::kText: s.push_back("_html_template_htmlescaper"); break;
    case State::kRCDATA: s.push_back("_html_template_rcdataescaper"); break;
    case State::kAttr: break;  // the delimiter's escaper below
    case State::kAttrName:
    case State::kTag:
      c.state = State::kAttrName;
      s.push_back("_html_template_htmlnamefilter");
      break;
    case State::kSrcset: s.push_back("_html_template_srcsetescaper"); break;
    default:
      // Comments; nudged contexts never stay between a tag's parts.
      s.push_back("_html_template_commentescaper");
      break;
  }
  switch (c.delim) {
    case html::Delim::kNone: break;
    case html::Delim::kSpaceOrTagEnd: s.push_back("_html_template_nospaceescaper"); break;
    default: s.push_back("_html_template_attrescaper"); break;
  }
  if (!escaped_before_) found_.Add(found_.action_edits, &n, std::move(s));
  return c;
}

Context Escaper::EscapeBranch(Context c, BranchNode& n, const char* node_name) {
  const bool is_range = n.type == NodeType::Range;
  RangeContext first{range_context_};
  if (is_range) range_context_ = &first;
  Context c0 = EscapeList(c, n.list.get());
  if (is_range) {
    if (c0.state != State::kError) c0 = JoinRange(c0, first);
    range_context_ = first.outer;
    if (c0.state == State::kError) return c0;
    // The body of a range may run again: running it a second time must
    // end in the same context as running it once.
    RangeContext again{range_context_};
    range_context_ = &again;
    const std::size_t mark = found_.journal.size();
    Context c1 = EscapeList(c0, n.list.get());
    // Only the context counts: the findings of the second walk are dropped.
    found_.Undo(mark);
    c0 = Join(c0, c1, n, node_name);
    if (c0.state == State::kError) {
      range_context_ = again.outer;
      c0.err->line = n.line;
      c0.err->description = "on range loop re-entry: " + c0.err->description;
      return c0;
    }
    c0 = JoinRange(c0, again);
    range_context_ = again.outer;
    if (c0.state == State::kError) return c0;
  }
  Context c1 = EscapeList(c, n.else_list.get());
  return Join(c0, c1, n, node_name);
}

Context Escaper::JoinRange(Context c0, const RangeContext& rc) {
  // Break and continue both lead back to the loop's start (and so maybe
  // out of it).
  for (const auto* list : {&rc.breaks, &rc.continues}) {
    const bool breaks = list == &rc.breaks;
    for (const Context& c : *list) {
      c0 = Join(c0, c, *c.node, "range");
      if (c0.state == State::kError) {
        c0.err->line = breaks ? static_cast<const BreakNode*>(c.node)->line
                              : static_cast<const ContinueNode*>(c.node)->line;
        c0.err->description =
            std::string(breaks ? "at range loop break: " : "at range loop continue: ") + c0.err->description;
        return c0;
      }
    }
  }
  return c0;
}

Context Escaper::Join(const Context& a, const Context& b, const Node& node, const char* node_name) {
  if (a.state == State::kError) return a;
  if (b.state == State::kError) return b;
  if (a.state == State::kDead) return b;
  if (b.state == State::kDead) return a;
  if (a.Same(b)) return a;
  Context c = a;
  c.url_part = b.url_part;
  if (c.Same(b)) {
    // Only the URL part differs.
    c.url_part = html::UrlPart::kUnknown;
    return c;
  }
  c = a;
  c.js_ctx = b.js_ctx;
  if (c.Same(b)) {
    // Only what a "/" would start differs.
    c.js_ctx = html::JsCtx::kUnknown;
    return c;
  }
  // A nudged context joins an unnudged one: <p title={{if .C}}{{.}}{{end}}
  // ends in an unquoted value on both sides.
  Context na = html::Nudge(a), nb = html::Nudge(b);
  if (!(na.Same(a) && nb.Same(b))) {
    Context e = Join(na, nb, node, node_name);
    if (e.state != State::kError) return e;
  }
  return Failed(ErrorCode::kBranchEnd, node,
                rt::Sprintf("{{%s}} branches end in different contexts: %s, %s", node_name, a.String(), b.String()));
}

Context Escaper::EscapeTemplate(Context c, TemplateNode& n) {
  auto [out, name] = EscapeTree(c, n, n.name);
  if (name != n.name && !escaped_before_) found_.Add(found_.template_edits, &n, name);
  return out;
}

std::pair<Context, std::string> Escaper::EscapeTree(Context c, const Node& node, const std::string& name) {
  // The copy for this context has a name that says which context it is for.
  std::string dname = c.Mangle(name);
  // In a tree escaped before, the call already names the copy for c.
  if (escaped_before_ && dname != name && name.ends_with(c.Mangle(""))) dname = name;
  found_.Call(dname);
  if (auto it = found_.output.find(dname); it != found_.output.end()) return {it->second, dname};
  Tree* t = FindTree(name);
  if (!t) return {Failed(ErrorCode::kNoSuchTemplate, node, rt::Sprintf("no such template %q", name)), dname};
  if (dname != name) {
    Tree* dt = FindTree(dname);
    if (!dt) {
      std::shared_ptr<Tree> copy = t->CopyAs(dname);
      found_.copies.push_back(copy);
      found_.Add(found_.derived, dname, copy);
      dt = copy.get();
    }
    t = dt;
  }
  const bool saved = escaped_before_;
  escaped_before_ = escaped_before_ || pass_escaped_.contains(dname);
  Context out = ComputeOutCtx(c, *t);
  escaped_before_ = saved;
  return {out, dname};
}

Context Escaper::ComputeOutCtx(Context c, Tree& t) {
  auto [c1, ok] = EscapeTemplateBody(c, t);
  if (!ok) {
    // A recursive template: assume it ends where its first walk ended.
    auto [c2, ok2] = EscapeTemplateBody(c1, t);
    if (ok2) {
      c1 = c2;
      ok = true;
    }
  }
  if (!ok && c1.state != State::kError) {
    const Tree* saved = tree_;
    tree_ = &t;
    Context failed = Failed(ErrorCode::kOutputContext, *t.root,
                            "cannot compute output context for template " + t.name);
    tree_ = saved;
    return failed;
  }
  return c1;
}

std::pair<Context, bool> Escaper::EscapeTemplateBody(Context c, Tree& t) {
  // Calls of the template from inside itself take its output to be c.
  found_.SetOutput(t.name, c);
  const std::size_t mark = found_.journal.size();
  const int calls_before = found_.Calls(t.name);
  const Tree* saved = tree_;
  tree_ = &t;
  Context c1 = EscapeList(c, t.root.get());
  tree_ = saved;
  // Not called from inside itself, the walk's context is exact; called so,
  // only when it is what the calls assumed.
  bool ok = c1.state != State::kError && (found_.Calls(t.name) == calls_before || c.Same(c1));
  if (!ok) found_.Undo(mark);
  return {c1, ok};
}

Context Escaper::EscapeText(Context c, TextNode& n) {
  std::string rewritten;
  bool changed = false;
  c = html::EscapeTextNode(c, n.text, &rewritten, &changed);
  if (changed && !escaped_before_) found_.Add(found_.text_edits, &n, std::move(rewritten));
  return c;
}

void Escaper::Commit() {
  Set& set = set_;
  using EscaperFn = rt::Func<std::string(rt::Variadic<rt::Any>)>;
  for (const html::EscaperFunc& f : html::EscaperFuncs()) {
    auto fn = f.fn;
    set.funcs[std::string(f.name)] = EscaperFn([fn](rt::Variadic<rt::Any> args) {
      return fn(std::span<const rt::Any>(args.begin(), args.end()));
    });
  }
  for (auto& [name, tree] : found_.derived) set.Add(tree);
  for (auto& [n, s] : found_.action_edits) EnsurePipelineContains(*n->pipe, std::move(s));
  for (auto& [n, name] : found_.template_edits) n->name = name;
  for (auto& [n, text] : found_.text_edits) n->text = std::move(text);
  for (const auto& [name, ctx] : found_.output) set.escaped.insert(name);
}

}  // namespace

rt::error EscapeForHtml(Set& set, std::string_view name) {
  Tree* t = set.Find(name);
  if (!t) return rt::NewError(rt::Sprintf("html/template: no such template %q", std::string(name)));
  Escaper e(set);
  const std::string top(name);
  Context c = e.EscapeTree(Context{}, *t->root, top).first;
  if (c.err) {
    c.err->name = top;
    return rt::NewError(c.err->Text());
  }
  if (c.state != State::kText) {
    html::Error err{ErrorCode::kEndContext, "", top, 0, "ends in a non-text context: " + c.String()};
    return rt::NewError(err.Text());
  }
  e.Commit();
  return nullptr;
}

}  // namespace tmpl
