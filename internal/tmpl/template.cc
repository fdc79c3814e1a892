/*
 * Keeps one changeable Set per family of associated templates and renders from frozen copies of
 * it. Parse, AddParseTree, Funcs and Option change the set under the family's lock and drop the
 * frozen copy; the next ExecuteTemplate finds the name, escapes it in HTML mode, freezes a new
 * copy if none is left, and renders after releasing the lock. A Template is just a name and a
 * pointer to its family, so a change made through one handle shows through the family's other
 * handles.
 */
#include "internal/tmpl/tmpl.h"

#include <mutex>

#include "internal/rt/format.h"
#include "internal/rt/panic.h"
#include "internal/rt/utf8.h"
#include "internal/tmpl/builtins.h"
#include "internal/tmpl/exec.h"
#include "internal/tmpl/html_escape.h"
#include "internal/tmpl/lex.h"
#include "internal/tmpl/parse.h"

namespace tmpl {

// The set shared by associated templates: changed under the lock, and
// frozen into a copy (sharing the trees, which are never changed once a
// copy holds them) for the renders of each generation.
struct Family {
  mutable std::mutex mu;
  Set set;
  std::shared_ptr<const Set> frozen;  // null until the next render freezes the set
  // Set in both modes, but only HTML mode refuses changes because of it.
  bool executed = false;
};

namespace {

bool IsIdentifier(std::string_view name);

// HTML mode: escapes the template name of set once, before its first render.
rt::error EscapeOnce(Family& f, std::string_view name) {
  if (f.set.mode != Mode::Html || f.set.escaped.contains(name)) return nullptr;
  // The escaper changes trees in place: a tree that a frozen copy or
  // another set shares is copied first.
  for (auto& [tree_name, tree] : f.set.trees)
    if (tree.use_count() > 1) tree = tree->Copy();
  if (rt::error err = EscapeForHtml(f.set, name)) return err;
  f.set.escaped.emplace(name);
  // A copy frozen by an earlier render lacks this escaping. After a render of "a", that copy
  // shares the trees, so escaping "b" works on fresh copies and leaves renders still using the old
  // ones undisturbed.
  f.frozen.reset();
  return nullptr;
}

}  // namespace

Template::Template(std::string name, std::shared_ptr<Family> family) : name_(std::move(name)), family_(std::move(family)) {}

rt::Ptr<Template> New(std::string name, Mode mode) {
  auto family = std::make_shared<Family>();
  family->set.mode = mode;
  return rt::New<Template>(std::move(name), std::move(family));
}

// Adds no tree: Lookup and Templates do not see the name until Parse or AddParseTree gives it a
// body.
rt::Ptr<Template> Template::New(std::string name) const { return rt::New<Template>(std::move(name), family_); }

rt::Ptr<Template> Template::Lookup(std::string_view name) const {
  std::lock_guard lock(family_->mu);
  if (!family_->set.Find(name)) return nullptr;
  return rt::New<Template>(std::string(name), family_);
}

std::vector<rt::Ptr<Template>> Template::Templates() const {
  std::lock_guard lock(family_->mu);
  std::vector<rt::Ptr<Template>> out;
  for (const auto& [name, tree] : family_->set.trees) out.push_back(rt::New<Template>(name, family_));
  return out;
}

std::string Template::DefinedTemplates() const {
  std::lock_guard lock(family_->mu);
  std::string out;
  for (const auto& [name, tree] : family_->set.trees) {
    out += out.empty() ? "; defined templates are: " : ", ";
    out += rt::Quote(name);
  }
  return out;
}

Mode Template::mode() const {
  std::lock_guard lock(family_->mu);
  return family_->set.mode;
}

rt::error Template::Parse(std::string_view text) {
  std::lock_guard lock(family_->mu);
  Set& set = family_->set;
  if (set.mode == Mode::Html && family_->executed)
    return rt::NewError(rt::Sprintf("html/template: cannot Parse after Execute"));
  detail::ParseRequest request;
  request.name = name_;
  request.text = text;
  request.left_delim = set.left_delim;
  request.right_delim = set.right_delim;
  // Names are checked during the parse, so Funcs must install a function before the text that
  // calls it is parsed.
  request.has_function = [&set](std::string_view fn) { return set.FindFunc(fn) || detail::IsBuiltin(fn); };
  auto [trees, err] = detail::Parse(request);
  if (err) return err;
  for (auto& [name, tree] : trees) {
    // A body of blanks and comments keeps the body already defined.
    if (const Tree* old = set.Find(name); old && IsEmptyTree(*tree->root)) continue;
    // The new body is not escaped yet; were its name left here, EscapeOnce would skip it.
    set.escaped.erase(name);
    set.Add(std::move(tree));
  }
  family_->frozen.reset();
  return nullptr;
}

rt::error Template::AddParseTree(std::string_view name, const Tree& tree) {
  std::lock_guard lock(family_->mu);
  if (family_->set.mode == Mode::Html && family_->executed)
    return rt::NewError("html/template: cannot AddParseTree after Execute");
  // Stores a copy under the chosen name, so the caller keeps its own tree. Unlike Parse, an empty
  // body replaces an existing one here.
  std::shared_ptr<Tree> copy = tree.CopyAs(std::string(name.empty() ? std::string_view(name_) : name));
  family_->set.escaped.erase(copy->name);
  family_->set.Add(std::move(copy));
  family_->frozen.reset();
  return nullptr;
}

rt::Result<rt::Ptr<Template>> Template::Clone() const {
  std::lock_guard lock(family_->mu);
  if (family_->set.mode == Mode::Html && family_->executed)
    return {nullptr, rt::NewError(rt::Sprintf("html/template: cannot Clone %q after it has executed", name_))};
  auto family = std::make_shared<Family>();
  // Copies the maps but shares the trees. That is enough to separate the two sides: Parse replaces
  // map entries rather than editing trees, and EscapeOnce copies a shared tree before changing it.
  family->set = family_->set;
  return {rt::New<Template>(name_, std::move(family)), nullptr};
}

Template& Template::Funcs(const FuncMap& funcs) {
  // Checks the whole map before installing anything, so one bad entry leaves the set unchanged.
  for (const auto& [name, fn] : funcs) {
    if (!IsIdentifier(name)) rt::Throw(rt::NewError(rt::Sprintf("function name %q is not a valid identifier", name)));
    const rt::Type* t = fn.type();
    if (!t || t->kind != rt::Kind::Func) rt::Throw(rt::NewError("value for " + name + " not a function"));
    if (!detail::GoodFunc(t))
      rt::Throw(rt::NewError(rt::Sprintf("can't install method/function %q with %d results", name,
                                         static_cast<rt::Int>(t->out.size()))));
  }
  std::lock_guard lock(family_->mu);
  for (const auto& [name, fn] : funcs) family_->set.funcs[name] = fn;
  family_->frozen.reset();
  return *this;
}

// Leaves the frozen copy in place, since Parse reads the delimiters from the set itself.
Template& Template::Delims(std::string_view left, std::string_view right) {
  std::lock_guard lock(family_->mu);
  family_->set.left_delim = left.empty() ? "{{" : std::string(left);
  family_->set.right_delim = right.empty() ? "}}" : std::string(right);
  return *this;
}

Template& Template::Option(std::string_view option) {
  if (option.empty()) rt::Throw(rt::NewError("empty option string"));
  MissingKey key;
  if (option == "missingkey=default" || option == "missingkey=invalid") key = MissingKey::Default;
  else if (option == "missingkey=zero") key = MissingKey::Zero;
  else if (option == "missingkey=error") key = MissingKey::Error;
  else rt::Throw(rt::NewError("unrecognized option: " + std::string(option)));
  std::lock_guard lock(family_->mu);
  family_->set.missing_key = key;
  family_->frozen.reset();
  return *this;
}

rt::Result<std::string> Template::Execute(const rt::Any& data) const { return ExecuteTemplate(name_, data); }

rt::Result<std::string> Template::ExecuteTemplate(std::string_view name, const rt::Any& data) const {
  std::shared_ptr<const Set> set;
  {
    std::lock_guard lock(family_->mu);
    Family& f = *family_;
    if (!f.set.Find(name)) {
      if (name == name_) return {"", rt::NewError(rt::Sprintf("template: %s: %q is an incomplete or empty template", name, name))};
      return {"", rt::NewError(rt::Sprintf("template: no template %q associated with template %q", name, name_))};
    }
    if (rt::error err = EscapeOnce(f, name)) return {"", err};
    // Reached only when escaping succeeded, so a failed escape does not by itself close an HTML
    // set to Parse.
    f.executed = true;
    if (!f.frozen) f.frozen = std::make_shared<const Set>(f.set);
    // Holding a reference keeps this copy alive through the unlocked render, even if a Parse drops
    // it from the family meanwhile. The name found above is in it too, because changes to the
    // trees reset the frozen copy.
    set = f.frozen;
  }
  std::string out;
  if (rt::error err = detail::Render(*set, *set->Find(name), data, out)) return {"", err};
  return {std::move(out), nullptr};
}

namespace {

// Goes rune by rune; a digit passes anywhere but first, so "x1" and "_1" are valid while "1x" and
// "" are not.
bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  bool first = true;
  for (std::size_t i = 0; i < name.size();) {
    const rt::DecodedRune r = rt::DecodeRune(name.substr(i));
    const bool letter = r.value == '_' || detail::IsLetter(r.value);
    if (!letter && (first || !detail::IsDigit(r.value))) return false;
    first = false;
    i += r.width;
  }
  return true;
}

}  // namespace

}  // namespace tmpl
