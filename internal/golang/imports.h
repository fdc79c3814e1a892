// The imports-only parser: a Go file's package clause and its import
// declarations, read as go/parser reads them in ImportsOnly mode.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/golang/token.h"
#include "internal/rt/error.h"

namespace golang {

// One import spec.
struct ImportSpec {
  std::string name;  // the name given to the import ("_", "." or an identifier); empty when none
  std::string path;  // the path literal as written, quotes included: "\"fmt\"" or "`fmt`"
  Position pos;      // where the path literal starts
};

// What the head of a Go file declares.
struct ImportsFile {
  std::string package_name;
  std::vector<ImportSpec> imports;  // in the order of the file
};

// A syntax error of a Go file: the earliest of the errors go/parser would
// list for it. Its text is "file:line:column: message" ("line:column:
// message" without a file name).
class SyntaxError : public rt::ErrorBase {
 public:
  SyntaxError(std::string filename, Position pos, std::string msg)
      : filename_(std::move(filename)), pos_(pos), msg_(std::move(msg)) {}
  std::string Error() const override;
  const std::string& Filename() const { return filename_; }
  Position Pos() const { return pos_; }
  const std::string& Msg() const { return msg_; }

 private:
  std::string filename_;
  Position pos_;
  std::string msg_;
};

// Reads the package clause of src, then its import declarations (single or
// grouped, ended by ";" or a line end), stopping silently at the first other
// token. Fails with a SyntaxError when the file does not start with
// `package` and a name, when an import spec lacks its string path, when an
// import path is not one Go accepts (empty; not Unicode graphic characters;
// spaces or any of !"#$%&'()*,:;<=>?[\]^{|}`), or for a lexical error met
// before the stop. filename only names the file in the error.
rt::Result<ImportsFile> ParseImports(std::string_view filename, std::string_view src);

}  // namespace golang
