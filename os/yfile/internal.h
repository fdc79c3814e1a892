// Helpers shared by the package's sources.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "os/yfile/yfile.h"

namespace yfile::detail {

// The messages of failed steps that more than one operation reports.
inline constexpr std::string_view kOpenFailed = "os.Open failed for name \"%s\"";
inline constexpr std::string_view kStatFailed = "os.Stat failed for file \"%s\"";
inline constexpr std::string_view kCreateFailed = "os.Create failed for name \"%s\"";
inline constexpr std::string_view kOpenFileFailed = "os.OpenFile failed with name \"%s\", flag \"%d\", perm \"%d\"";
inline constexpr std::string_view kWriteFailed = "Write data to file \"%s\" failed";
inline constexpr std::string_view kCloseFailed = "file close failed for \"%s\"";

// Go's io.ErrShortWrite: fewer bytes written than given, without an error.
const rt::error& ShortWrite();

// stat(2) of path, a link followed.
bool StatPath(std::string_view path, struct ::stat& st);
FileMode ModeFromStat(unsigned st_mode);
unsigned UnixMode(FileMode mode);

// Appends one part as Join does.
void AppendPart(std::string& joined, std::string_view part);

// The names in the folder, without "." and ".."; the platform's error when
// it cannot be listed. ListFolder reads an open folder descriptor, which
// stays open; shown is its path for errors. ListFolderEntries gives each
// name with the kind the folder records for it (a dirent d_type: DT_DIR,
// DT_LNK, DT_UNKNOWN when the file system does not say, ...).
struct FolderEntry {
  std::string name;
  unsigned char type;
};
rt::Result<std::vector<std::string>> ReadDirNames(std::string_view path);
rt::Result<std::vector<std::string>> ListFolder(int fd, std::string_view shown);
rt::Result<std::vector<FolderEntry>> ListFolderEntries(int fd, std::string_view shown);

// Counts a path moved, removed or replaced (PathChanges), after the fact.
void NotePathChange();

// Makes the folder of path by Mkdir when it does not exist.
rt::error MakeParent(std::string_view path);

// The scans stop at this depth (the top folder is at depth 0).
inline constexpr int kMaxScanDepth = 100000;
// ScanDir (ScanDirFile when files_only) with the depth limit given.
rt::Result<rt::Strings> ScanTree(std::string_view path, std::string_view pattern, bool recursive, bool files_only,
                                 int max_depth);

}  // namespace yfile::detail
