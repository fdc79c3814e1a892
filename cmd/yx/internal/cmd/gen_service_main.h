// The files `gen service` keeps beside the service files: the logic
// folder's initialisation file, which imports every logic package for its
// registrations, and the blank import of the logic folder in main.go.
//
//   if (rt::error err = cmd::generateInitializationFile({"demo/internal/logic/user"}, in)) return err;
//   if (rt::error err = cmd::checkAndUpdateMain("internal/logic")) return err;
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_service.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace cmd {

// The initialisation file of the source folder: internal/logic/logic.go.
std::string initializationFilePath(std::string_view src_folder);

// Writes the initialisation file importing the packages in this order,
// unless the file is maintained by hand.
rt::error generateInitializationFile(const rt::Strings& import_paths, const CGenServiceInput& in);

// main.go's text with import_line added to its first parenthesised import
// block: before its first line that is not a blank import, or at its end
// when every line is one. Nothing (no text) when the text already holds
// the line or has no such block.
rt::Result<std::optional<std::string>> mainWithImport(std::string_view main_text, std::string_view import_line);

// Adds the blank import of the source folder's package to the main.go two
// folders above it (when it exists and lacks it), then formats it.
rt::error checkAndUpdateMain(std::string_view src_folder);

}  // namespace cmd
