// A template set: the trees of associated templates by name, with the
// functions, delimiters and options they were parsed and run with. A
// Template's family holds one Set, changed by Parse under the family's
// lock, and freezes a copy of it (sharing the trees) for each generation of
// renders.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/tmpl/tree.h"

namespace tmpl {

// Functions by name: each value holds an rt::Func returning one value, or a
// value and an error (rt::Result<T>).
using FuncMap = std::map<std::string, rt::Any, std::less<>>;

enum class Mode { Text, Html };

// What a map index with a missing key gives: "no value" (missingkey=default
// or invalid), the zero value of the map's element type (zero), or an
// error (error).
enum class MissingKey { Default, Zero, Error };

struct Set {
  std::map<std::string, std::shared_ptr<Tree>, std::less<>> trees;
  FuncMap funcs;
  Mode mode = Mode::Text;
  MissingKey missing_key = MissingKey::Default;
  std::string left_delim = "{{";
  std::string right_delim = "}}";
  // HTML mode: the names whose trees are escaped. Each tree in the set is
  // this set's own (no other set or render shares it) while
  // EscapeForHtml runs.
  std::set<std::string, std::less<>> escaped;

  // The tree of that name, or null.
  Tree* Find(std::string_view name) const;
  // Adds the tree under its name, replacing one of the same name.
  void Add(std::shared_ptr<Tree> tree);
  // The function of that name among funcs, or null.
  const rt::Any* FindFunc(std::string_view name) const;
};

}  // namespace tmpl
