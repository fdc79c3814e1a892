// The few path operations the watcher needs of the host. (The file package
// sits above this one, since its content cache watches files.)
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace yfsnotify::detail {

// The parent of a cleaned absolute path; "/" is its own parent.
std::string ParentDir(const std::string& path);
bool PathExists(const std::string& path);
// Exists and is a folder (a link to a folder counts).
bool IsFolder(const std::string& path);

// How WalkTree goes through a tree.
enum class Walk {
  kFolders,        // the root and every folder below, as the host lists them
  kEntriesSorted,  // every entry below the root, each folder's by name
};

// Calls f with the paths of the tree at root, parents before what is in
// them. Links are not followed, and a folder met again (same device and
// inode, through a mount) is not entered twice. Folders that cannot be
// listed are passed over.
void WalkTree(const std::string& root, Walk walk, const std::function<void(const std::string& path)>& f);

}  // namespace yfsnotify::detail
