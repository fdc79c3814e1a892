// Operations the tool's commands and generators share: formatting Go
// source with import fixing (goimports), tidying a module, the test for
// files the tool maintains, rewriting old framework import paths to the
// version-2 module, and finding a folder's import path and the nearest
// go.mod. Messages go to the tool's logger; nothing here ends the process.
//
//   utils::GoFmt("internal/dao");                         // every *.go below
//   utils::GoFmtSources({{"internal/dao/user.go", code}}); // one goimports run
//   if (utils::IsFileDoNotEdit(path)) { /* the tool may rewrite it */ }
//   std::string pkg = utils::GetImportPath("internal/dao");  // "demo/internal/dao"
//   rt::error err = utils::GoModTidy(ctx, project_dir);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"

namespace utils {

// The marker that tells a file the tool rewrites or removes.
inline constexpr std::string_view kDoNotEditMarker = "DO NOT EDIT";

// Formats a Go file in place with import fixing, or, for a folder (or a
// path that is no file), every "*.go" file below it in sorted order. A file
// other than "*.go" is left alone; a file is written only when its text
// changes; a file that cannot be formatted keeps its text, and that failure
// and every other one are logged as "error format \"<path>\" go files: ...".
void GoFmt(std::string_view path);

// A Go source text and the file it is meant for.
struct GoSource {
  std::string path;
  std::string content;
};

// Formats each text as Go source with import fixing, resolving imports
// from its file's folder (made when missing), and writes it to its file
// unless the file holds those bytes already. All texts go through one
// goimports process (a few when their paths would make its argument list
// too long). A text that cannot be formatted is written as it is, and the
// failure is logged with goimports' "path:line:col: message" report.
void GoFmtSources(const std::vector<GoSource>& sources);

// Runs "go mod tidy" through the system shell in the folder; the shell
// run's error.
rt::error GoModTidy(const rt::Context& ctx, std::string_view folder);

// Whether the tool maintains the file: true when it does not exist or its
// text holds "DO NOT EDIT" (an unreadable file reads as empty text).
bool IsFileDoNotEdit(std::string_view file_path);

// Rewrites, in every "*.go" file below the folder, the framework's import
// paths to those of its version-2 module, leaving those of its contributed
// packages and any file that already imports the version-2 module; the
// first failure.
rt::error ReplaceGeneratedContentYXV2(std::string_view folder);

// The Go import path of the folder (of the file's folder for a file), from
// the nearest go.mod above it, with "/" separators; a missing path is made
// as a folder first. Empty when no go.mod is found or the go.mod found does
// not begin with a module line.
std::string GetImportPath(std::string_view file_path);

// The path of the nearest "go.mod" at or above the working folder, or empty.
std::string GetModPath();

}  // namespace utils
