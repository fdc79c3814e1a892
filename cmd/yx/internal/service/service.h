// The install service: copies the running yx into a folder of the search
// path that the user picks from a numbered table.
//
//   auto [found, ok] = service::Install.IsInstalled();   // the first folder holding yx
//   rt::error err = service::Install.Run(ctx);           // the table, the question, the copy
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"

namespace service {

// One candidate folder.
struct serviceInstallAvailablePath {
  std::string dirPath;   // the folder
  std::string filePath;  // the folder joined with the tool's file name
  bool writable = false;
  bool installed = false;  // the tool's file exists there
  bool IsSelf = false;     // filePath is the running executable's path
};

class serviceInstall {
 public:
  // The interactive installation; the copy's error.
  rt::error Run(const rt::Context& ctx) const;
  // The first candidate that holds the tool, and whether there is one.
  std::pair<serviceInstallAvailablePath, bool> IsInstalled() const;

  // GOPATH joined with "bin"; empty when GOPATH is unset.
  std::string getGoPathBin() const;
  // The candidates: the Go bin folder, then the search path's folders.
  std::vector<serviceInstallAvailablePath> getAvailablePaths() const;
  // The list with the folder's candidate appended when the folder is
  // writable or holds the file.
  std::vector<serviceInstallAvailablePath> checkAndAppendToAvailablePath(
      std::vector<serviceInstallAvailablePath> list, const std::string& dirPath, const std::string& binaryFileName) const;
};

inline const serviceInstall Install{};

// The tool's file name: "yx" and the platform's executable extension.
std::string BinaryFileName();

// Copies the running executable to path with mode 0755: written to a new
// file beside it, then renamed over it, so a copy of it that is running is
// not disturbed and the target never holds a partial file.
rt::error InstallCopy(const std::string& path);

}  // namespace service
