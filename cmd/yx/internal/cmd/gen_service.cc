/*
 * Runs `gen service` over a source folder: the Go files of a subfolder go through a fresh
 * srcPackage, and its result is handed to generateServiceFile. After the scan come the optional
 * clearing, the initialisation file and formatting if something was written, and last the check of
 * main. Watch-file mode turns a changed file into a request for one package and calls Service
 * again. The set of generated paths and the list of imports also cover packages that the selection
 * skips, so a partial run still knows the whole folder.
 */
#include "cmd/yx/internal/cmd/gen_service.h"

#include <algorithm>
#include <set>

#include "cmd/yx/internal/cmd/gen_service_analysis.h"
#include "cmd/yx/internal/cmd/gen_service_main.h"
#include "cmd/yx/internal/cmd/watch_lock.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

// The path without trailing blanks or separators, with "/" separators.
std::string NormalisePath(std::string_view path) {
  // Trimming comes before the separators are unified, so both kinds are listed: "internal\logic\"
  // becomes "internal/logic". The suffix test on the watched path relies on this form.
  return ystr::Replace(ystr::TrimRight(path, "\\/"), "\\", "/");
}

// In watch-file mode: the run for the watched file's package alone, from
// the project root, while holding the watch-file lock.
rt::Result<rt::Ptr<CGenServiceOutput>> ServiceOfWatchFile(const rt::Context& ctx, CGenServiceInput in) {
  // A local object, so it lives until this function returns, which includes the nested Service
  // call at the end. When another process holds the lock, the run ends without an error.
  const WatchFileLock lock(genServiceFileLockSeconds);
  if (lock.HeldByOther()) {
    mlog::Debug("another \"gen service\" process is running, exit");
    return {nullptr, nullptr};
  }
  const std::string watch_file_dir = yfile::Dir(in.WatchFile);
  const std::string src_folder_dir = yfile::Dir(watch_file_dir);
  mlog::Debug("watchFileDir:", watch_file_dir);
  mlog::Debug("logicFolderDir:", src_folder_dir);
  if (!ystr::Replace(src_folder_dir, "\\", "/").ends_with(in.SrcFolder)) {
    mlog::Printf("ignore watch file \"%s\", not in source path \"%s\"", in.WatchFile, in.SrcFolder);
    return {nullptr, nullptr};
  }
  // For /p/internal/logic/user/user.go the source folder is /p/internal/logic, and two steps up
  // give the root /p. This expects a source folder two levels below the root, like the default
  // internal/logic.
  const std::string root = yfile::Dir(yfile::Dir(src_folder_dir));
  if (rt::error err = yfile::Chdir(root)) mlog::Fatalf("%+v", err);
  mlog::Debug("Chdir:", root);
  // Must be emptied before the call below, or Service would enter watch-file mode again without
  // end.
  in.WatchFile.clear();
  in.Packages = rt::Strings{yfile::Basename(watch_file_dir)};
  return CGenService{}.Service(ctx, std::move(in));
}

// Removes the service files with the DO-NOT-EDIT mark that no logic
// package produces any more.
rt::error ClearServiceFiles(const CGenServiceInput& in, const std::set<std::string>& generated) {
  auto [files, err] = yfile::ScanDirFile(in.DstFolder, "*.go");
  if (err) return err;
  for (const std::string& file : files) {
    // Rebuilt with the same Join on DstFolder as the recorded paths, because the lookup in the set
    // compares plain text.
    const std::string path = yfile::Join(in.DstFolder, yfile::Basename(file));
    if (generated.contains(path) || !utils::IsFileDoNotEdit(path)) continue;
    mlog::Printf("remove no longer used service file: %s", path);
    if (rt::error remove_err = yfile::Remove(path)) return remove_err;
  }
  return nullptr;
}

}  // namespace

rt::Result<rt::Ptr<CGenServiceOutput>> CGenService::Service(const rt::Context& ctx, CGenServiceInput in) {
  in.SrcFolder = NormalisePath(in.SrcFolder);
  in.WatchFile = NormalisePath(in.WatchFile);
  if (!in.WatchFile.empty()) return ServiceOfWatchFile(ctx, std::move(in));

  if (!yfile::Exists(in.SrcFolder)) mlog::Fatalf("source folder path \"%s\" does not exist", in.SrcFolder);
  if (in.ImportPrefix.empty()) in.ImportPrefix = utils::GetImportPath(in.SrcFolder);
  const std::string dst_package_name = ystr::ToLower(yfile::Basename(in.DstFolder));
  std::set<std::string> generated_dst_file_paths;
  rt::Strings init_import_src_packages;
  bool is_dirty = false;

  auto [entries, scan_err] = yfile::ScanDir(in.SrcFolder, "*");
  if (scan_err) return {nullptr, scan_err};
  for (const std::string& folder : entries) {
    if (!yfile::IsDir(folder)) continue;
    auto [files, files_err] = yfile::ScanDirFile(folder, "*.go");
    if (files_err) return {nullptr, files_err};
    if (files.Empty()) continue;
    const std::string src_package_name = yfile::Basename(folder);
    const std::string dst_file_path =
        yfile::Join(in.DstFolder, getDstFileNameCase(src_package_name, in.DstFileNameCase) + ".go");
    // Recorded before the Packages filter. Otherwise a run with both Packages and Clear would
    // remove the marked service files of the packages it skips.
    generated_dst_file_paths.insert(dst_file_path);

    // One analysis per folder keeps aliases and services of different packages apart. It also runs
    // for packages filtered out below, so an error in one of those ends the run too.
    srcPackage package(in.StPattern);
    for (const std::string& file : files) {
      if (rt::error err = package.AnalyseFile(file, yfile::GetContents(file))) return {nullptr, err};
    }
    init_import_src_packages.Append(rt::Sprintf("%s/%s", in.ImportPrefix, src_package_name));
    if (!in.Packages.Empty() && std::find(in.Packages.begin(), in.Packages.end(), src_package_name) == in.Packages.end()) {
      mlog::Debugf("ignore source package \"%s\" as it is not in desired packages: %+v", src_package_name, in.Packages);
      continue;
    }
    // The flag is false when the file was left as it was; one written file is enough to make the
    // run dirty.
    auto [written, err] =
        generateServiceFile(package.ServiceFileInput(in, dst_file_path, src_package_name, dst_package_name));
    if (err) return {nullptr, err};
    is_dirty = is_dirty || written;
  }

  if (in.Clear) {
    if (rt::error err = ClearServiceFiles(in, generated_dst_file_paths)) return {nullptr, err};
  }
  if (is_dirty) {
    if (!init_import_src_packages.Empty()) {
      if (rt::error err = generateInitializationFile(init_import_src_packages, in)) return {nullptr, err};
    }
    if (rt::error err = utils::ReplaceGeneratedContentYXV2(in.DstFolder)) return {nullptr, err};
    mlog::Printf("gofmt go files in \"%s\"", in.DstFolder);
    utils::GoFmt(in.DstFolder);
  }
  // Runs even when no service file changed, since main may still lack the import.
  rt::error err = checkAndUpdateMain(in.SrcFolder);
  if (!err) mlog::Print("done!");
  return {nullptr, err};
}

}  // namespace cmd
