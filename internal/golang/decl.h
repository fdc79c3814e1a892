// The declaration parser: a Go file's package clause, its imports and
// every top-level declaration, with the expression trees of constants.
//
//   auto [file, err] = golang::ParseDecls("size.go", src);
//   if (err) return err;                       // "size.go:3:9: expected ..."
//   for (const golang::ConstDecl& c : file.consts) use(c.name, c.iota, c.Value());
//
// Types are classified (predeclared, local or qualified name, composite);
// variables and functions are kept by name alone, their initialisers and
// bodies skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/golang/token.h"
#include "internal/rt/error.h"

namespace golang {

// A node of a constant expression. Constructs no constant can hold
// (composite literals, function literals, index expressions, type
// expressions other than names) are Other nodes.
struct Expr {
  enum class Kind : std::uint8_t { Literal, Ident, Selector, Paren, Unary, Binary, Call, Other };
  Kind kind = Kind::Other;
  Token tok = Token::Illegal;  // the literal's kind, or the operator
  std::string text;            // literal text, identifier, or selected name
  Position pos;
  // Unary: the operand; Binary: both operands; Paren: the inner one;
  // Selector: the selected-from operand; Call: the function, then the
  // arguments.
  std::vector<Expr> operands;
};

// The type a declaration names.
struct TypeRef {
  enum class Kind : std::uint8_t { None, Predeclared, Local, Qualified, Composite };
  Kind kind = Kind::None;
  std::string qualifier;  // the package name of a qualified reference
  std::string name;
};

// One constant: its name, the value of iota in its entry of the group, and
// the type and value expression of the entry it takes them from (its own,
// or the last entry with values before it in the group).
struct ConstDecl {
  std::string name;
  int iota = 0;
  Position pos;
  std::shared_ptr<const TypeRef> type;  // Kind::None: untyped
  std::shared_ptr<const std::vector<Expr>> values;
  std::size_t index = 0;  // which of values is this constant's

  // This constant's expression, or null when its entry has too few values.
  const Expr* Value() const { return index < values->size() ? &(*values)[index] : nullptr; }
};

struct TypeDecl {
  std::string name;
  bool alias = false;
  TypeRef rhs;
};

struct ImportDecl {
  std::string name;  // the alias, ".", "_", or empty
  std::string path;  // without quotes
};

struct DeclFile {
  std::string package;
  std::vector<ImportDecl> imports;
  std::vector<ConstDecl> consts;
  std::vector<TypeDecl> types;
  std::vector<std::string> vars;
  std::vector<std::string> funcs;  // functions, not methods
};

// Parses one Go file; a syntax error is returned with the file's name and
// the position ("name:line:column: message").
rt::Result<DeclFile> ParseDecls(std::string_view filename, std::string_view src);

}  // namespace golang
