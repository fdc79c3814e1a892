// The collection behind `gen enums`: the walk over a package graph from
// the project's package through its imports, the JSON of the collected
// values and the boot file that registers it.
//
//   auto [graph, err] = golang::ListPackages(".");
//   cmd::EnumsParser parser(graph, standard, {"demo/"});
//   for (const golang::GoPackage& p : graph) if (!p.DepOnly) parser.ParsePackage(p);
//   std::string file = cmd::EnumsBootFile("boot", parser.Export());
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/golang/constant.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace cmd {

// One collected constant.
struct EnumItem {
  std::string Name;
  std::string Value;  // the text of a string, else the exact value ("3/2")
  golang::ConstKind Kind = golang::ConstKind::Unknown;
  std::string Type;   // import path, ".", type name
  double Float64 = 0; // the float64 nearest to a numeric value
};

class EnumsParser {
 public:
  // graph: every package the walk may reach; standard: the import paths
  // of the standard packages, which are never entered.
  EnumsParser(const std::vector<golang::GoPackage>& graph, const std::set<std::string>& standard,
              rt::Strings prefixes);

  // Collects the package's exported constants of named types from
  // packages with a "/" in their path, then the same for its imports,
  // each package once; a package outside the prefixes is not entered.
  void ParsePackage(const golang::GoPackage& pkg);
  // The values grouped by type in collection order, as compact JSON with
  // the types in sorted order.
  std::string Export() const;

 private:
  bool Selected(std::string_view import_path) const;

  std::map<std::string, const golang::GoPackage*, std::less<>> packages_;
  const std::set<std::string>& standard_;
  golang::ConstEvaluator evaluator_;
  std::vector<EnumItem> enums_;
  std::set<std::string> parsedPkg_;
  rt::Strings prefixes_;
};

// The import paths of the standard packages, from `go list std` in the
// working folder, listed once per process.
rt::Result<const std::set<std::string>*> StandardPackages();

// The boot file of a package registering the JSON text at start; a text
// holding a backquote or a byte order mark is written as an interpreted
// string literal.
std::string EnumsBootFile(std::string_view package, std::string_view json);

}  // namespace cmd
