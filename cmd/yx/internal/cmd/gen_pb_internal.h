// The parts of `gen pb` after the protoc runs: the comment tags of the
// generated records and the gRPC controllers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"

namespace ymap {
class ListMap;
}

namespace cmd::genpb {

// ---- Comment tags ----

// Every "*.pb.go" file below the API folder rewritten by doTagReplacement
// and formatted; the first listing or write error.
rt::error generateStructTag(const rt::Context& ctx, std::string_view api_folder);
// The text with every record's field comments added to the field tags: a
// key of a comment ("v: required") or "dc" gathers the comment lines above
// a field and its trailing comment; a key the tag carries already is not
// added again, and a backquote of a comment is written as a single quote.
std::string doTagReplacement(std::string_view text);
// Appends the comment to the map's value of its key ("^(\w+):(.+)", else
// "dc").
void tagCommentIntoListMap(std::string_view comment, ymap::ListMap& tags);
// The entries as `key:"value"` joined by blanks, each value in Go's
// double-quoted form; keys that existing (a field tag) holds are left out.
std::string listMapToStructTag(const ymap::ListMap& tags, std::string_view existing = "");

// ---- Controllers ----

struct generateCtrlMethod {
  std::string Name;        // the method name
  std::string Definition;  // what follows "func (*Controller) "
  bool Streaming = false;  // returns only an error
};

struct generateCtrl {
  std::string Name;     // the service name
  std::string Package;  // the controller package
  std::string Version;  // the version folder and package of the API
  std::vector<generateCtrlMethod> Methods;
};

// The services of a "*_grpc.pb.go" text whose file stands in
// <package>/<version>/; services without methods are left out.
std::vector<generateCtrl> parseControllerText(std::string_view text, std::string_view package,
                                              std::string_view version);
// The services of one "*_grpc.pb.go" file.
rt::Result<std::vector<generateCtrl>> parseControllers(std::string_view file_path);
// A controller per service of every "*_grpc.pb.go" file below the API
// folder, then the framework's old import paths rewritten below the
// controller folder.
rt::error generateController(std::string_view api_folder, std::string_view ctrl_folder);
// The registration file of the service when absent, and a stub for each
// method whose name and "(" occur in none of the folder's Go files.
rt::error doGenerateController(std::string_view ctrl_folder, const generateCtrl& ctrl);

}  // namespace cmd::genpb
