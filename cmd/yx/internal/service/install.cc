/*
 * Finds folders that can take the tool, lets the user choose one and copies the running executable
 * there. Run gathers candidates from the Go bin folder and the search path, drops repeats, prints
 * the table and asks for a number with a default already worked out. That number is the index into
 * the candidate vector, so the vector must stay unchanged between the table and the choice.
 * IsInstalled walks the same candidates without asking. Nothing is cached: the environment and the
 * folders are examined anew on each call.
 */
#include <string_view>

#include "cmd/yx/internal/service/service.h"
#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/ycmd/ycmd.h"
#include "os/yenv/yenv.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace service {
namespace {

// A missing variable and an empty one both come back as "".
std::string EnvText(std::string_view name) {
  const rt::Ptr<yvar::Var> v = yenv::Get(name);
  return v ? v->String() : "";
}

// The candidates without repeated folders, the first of each kept.
std::vector<serviceInstallAvailablePath> Distinct(const std::vector<serviceInstallAvailablePath>& paths) {
  std::vector<serviceInstallAvailablePath> out;
  for (const serviceInstallAvailablePath& p : paths) {
    bool seen = false;
    // Compares the exact text, so "/usr/bin" and "/usr/bin/" remain two candidates.
    for (const serviceInstallAvailablePath& q : out) seen = seen || q.dirPath == p.dirPath;
    if (!seen) out.push_back(p);
  }
  return out;
}

// The first installed candidate; else the first preference folder that is a
// candidate, ignoring case; else 0.
rt::Int DefaultIndex(const std::vector<serviceInstallAvailablePath>& paths, const std::string& goPathBin) {
  // An installed copy comes before any preference, so accepting the default replaces the copy
  // found first instead of adding another elsewhere.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].installed) return static_cast<rt::Int>(i);
  }
  const std::string preferences[] = {goPathBin,      "/usr/local/bin",      "/usr/bin",
                                     "/usr/sbin",    "C:\\Windows",         "C:\\Windows\\system32",
                                     "C:\\Go\\bin",  "C:\\Program Files",   "C:\\Program Files (x86)"};
  // The order of preferences outranks the order of candidates: with "/usr/bin" at 0 and
  // "/usr/local/bin" at 1, and neither the Go bin folder listed nor a copy installed, the default
  // is 1.
  for (const std::string& preference : preferences) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (ystr::Equal(paths[i].dirPath, preference)) return static_cast<rt::Int>(i);
    }
  }
  return 0;
}

// Expects `count` above 0 and `def` within range, because the default is returned unchecked.
rt::Int AskIndex(rt::Int def, rt::Int count) {
  if (allyes::Check()) {
    mlog::Printf("please choose one installation destination [default %d]: %d", def, def);
    return def;
  }
  for (;;) {
    const std::string answer = ycmd::Scanf("please choose one installation destination [default %d]: ", def);
    if (answer.empty()) return def;
    // An answer that is not a number counts as 0.
    const rt::Int id = yconv::Int(answer);
    // With three candidates, "3" and "-1" ask again, while "abc" picks candidate 0.
    if (id >= 0 && id < count) return id;
    mlog::Printf("invalid install destination Id: %d", id);
  }
}

}  // namespace

std::string serviceInstall::getGoPathBin() const {
  const std::string goPath = EnvText("GOPATH");
  return goPath.empty() ? "" : yfile::Join(goPath, "bin");
}

std::vector<serviceInstallAvailablePath> serviceInstall::checkAndAppendToAvailablePath(
    std::vector<serviceInstallAvailablePath> list, const std::string& dirPath,
    const std::string& binaryFileName) const {
  serviceInstallAvailablePath p;
  p.dirPath = dirPath;
  p.filePath = yfile::Join(dirPath, binaryFileName);
  p.writable = yfile::IsWritable(dirPath);
  p.installed = yfile::Exists(p.filePath);
  p.IsSelf = p.filePath == yfile::SelfPath();
  // A folder that holds the tool is listed even when it is not writable; otherwise IsInstalled
  // would miss that copy.
  if (p.writable || p.installed) list.push_back(std::move(p));
  return list;
}

std::vector<serviceInstallAvailablePath> serviceInstall::getAvailablePaths() const {
  const std::string name = BinaryFileName();
  std::vector<serviceInstallAvailablePath> list;
  // Placed first so that the Go bin folder wins wherever the first match is taken.
  if (const std::string goPathBin = getGoPathBin(); !goPathBin.empty()) {
    list = checkAndAppendToAvailablePath(std::move(list), goPathBin, name);
  }
  const rt::Ptr<yvar::Var> path = yenv::Get("PATH");
  // The "Path" spelling is tried only when PATH is missing, not when it is empty.
  const std::string search = path ? path->String() : EnvText("Path");
  // The semicolon is looked for first because a Windows list also contains drive colons:
  // "C:\\Go\\bin;C:\\Windows" must split at the semicolon.
  const char* separator = search.find(';') != std::string::npos   ? ";"
                          : search.find(':') != std::string::npos ? ":"
                                                                  : nullptr;
  if (separator == nullptr) {
    // Without a separator the whole text is a single folder, and an empty text falls back to
    // "/usr/local/bin".
    return checkAndAppendToAvailablePath(std::move(list), search.empty() ? "/usr/local/bin" : search, name);
  }
  for (const std::string& part : ystr::SplitAndTrim(search, separator)) {
    // The entry "." is left out, since it means a different folder depending on where the tool is
    // started.
    if (part != ".") list = checkAndAppendToAvailablePath(std::move(list), part, name);
  }
  return list;
}

std::pair<serviceInstallAvailablePath, bool> serviceInstall::IsInstalled() const {
  // The loop keeps the returned temporary vector alive, and the match can be moved out because the
  // vector is discarded on return.
  for (serviceInstallAvailablePath& p : getAvailablePaths()) {
    if (p.installed) return {std::move(p), true};
  }
  return {{}, false};
}

rt::error serviceInstall::Run(const rt::Context& ctx) const {
  // The Go bin folder may also be on the search path and would then appear twice in the table.
  const std::vector<serviceInstallAvailablePath> paths = Distinct(getAvailablePaths());
  if (paths.empty()) {
    mlog::Print("no path detected, you can manually install yx by copying the binary to path folder.");
    // Having no candidate is reported to the user but is not an error to the caller.
    return nullptr;
  }
  mlog::Print("I found some installable paths for you(from $PATH): ");
  mlog::Printf("  %2s | %8s | %9s | %s", "Id", "Writable", "Installed", "Path");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    mlog::Printf("  %2d | %8t | %9t | %s", static_cast<rt::Int>(i), paths[i].writable, paths[i].installed,
                 paths[i].dirPath);
  }
  const serviceInstallAvailablePath& chosen =
      paths[AskIndex(DefaultIndex(paths, getGoPathBin()), static_cast<rt::Int>(paths.size()))];
  mlog::Debugf("copy file from \"%s\" to \"%s\"", yfile::SelfPath(), chosen.filePath);
  if (rt::error err = InstallCopy(chosen.filePath)) {
    mlog::Printf("install yx binary to '%s' failed: %v", chosen.dirPath, err);
    mlog::Printf("you can manually install yx by copying the binary to folder: %s", chosen.dirPath);
    return err;
  }
  mlog::Printf("yx binary is successfully installed to: %s", chosen.filePath);
  return nullptr;
}

}  // namespace service
