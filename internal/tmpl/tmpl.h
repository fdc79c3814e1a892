// Go's template language (text/template, and html/template's contextual
// escaping in HTML mode) over the runtime layer's values.
//
//   rt::Ptr<tmpl::Template> t = tmpl::New("page");
//   t->Funcs({{"upper", rt::Func<std::string(std::string)>(ToUpper)}});
//   if (rt::error err = t->Parse(R"({{define "row"}}<{{.}}>{{end}})"
//                                R"({{range .}}{{template "row" upper .}}{{end}})")) ...
//   auto [text, err] = t->Execute(rt::AnyList{"a", "b"});  // "<A><B>"
//
// Associated templates (defined with define or block, or made with New on
// a template) share one set of trees by name. Parsing changes the set under
// a lock; each render takes the set's current frozen state and runs without
// a lock, so renders and parses of one template may overlap freely.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/tmpl/set.h"

namespace tmpl {

struct Family;  // the set shared by associated templates, and its lock

class Template {
 public:
  Template(std::string name, std::shared_ptr<Family> family);

  const std::string& Name() const { return name_; }

  // A new template associated with this one (same set, functions,
  // delimiters, options and mode).
  rt::Ptr<Template> New(std::string name) const;
  // The associated template of that name, or nil.
  rt::Ptr<Template> Lookup(std::string_view name) const;
  // The associated templates that have a body.
  std::vector<rt::Ptr<Template>> Templates() const;
  // "; defined templates are: \"a\", \"b\"", or "" when there are none.
  std::string DefinedTemplates() const;

  // Parses text as the body of this template; its define and block
  // actions add or replace associated templates. A body of only blanks and
  // comments replaces no body already there. On error nothing changes.
  rt::error Parse(std::string_view text);
  // Adds tree as the template name's body (this one's when name is empty).
  rt::error AddParseTree(std::string_view name, const Tree& tree);
  // A copy of the set: later parses of either side leave the other as it is.
  rt::Result<rt::Ptr<Template>> Clone() const;

  // Adds functions for later parses and renders; panics when a name is not
  // a valid identifier or a value is not a function of one result, or of a
  // result and an error.
  Template& Funcs(const FuncMap& funcs);
  // Sets the action delimiters of later parses; an empty text restores
  // "{{" or "}}".
  Template& Delims(std::string_view left, std::string_view right);
  // "missingkey=default", "missingkey=invalid", "missingkey=zero",
  // "missingkey=error"; panics on anything else, as Go does.
  Template& Option(std::string_view option);

  Mode mode() const;

  // Renders this template with data as dot: the whole text, or an error
  // and no text.
  rt::Result<std::string> Execute(const rt::Any& data) const;
  rt::Result<std::string> ExecuteTemplate(std::string_view name, const rt::Any& data) const;

 private:
  std::string name_;
  std::shared_ptr<Family> family_;
};

// A template with no associated templates yet, in text mode or HTML mode.
rt::Ptr<Template> New(std::string name, Mode mode = Mode::Text);

}  // namespace tmpl
