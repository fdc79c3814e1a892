/*
 * Fills the entry tree of a Resource from packs and answers lookups of single entries. Add unpacks
 * the content before it touches the tree, and Load hands it the bytes of a file found on disk.
 * GetWithIndex and GetContent both go through Get, so one rule for normalising paths covers them
 * all.
 */
#include <cstdio>
#include <string>

#include "container/ytree/ytree.h"
#include "internal/intlog/intlog.h"
#include "os/yfile/yfile.h"
#include "os/yres/names.h"
#include "os/yres/yres.h"

namespace yres {

namespace {

// Entry names compared byte by byte.
int CompareNames(const rt::Any& a, const rt::Any& b) { return a.Get<std::string>().compare(b.Get<std::string>()); }

}  // namespace

Resource::Resource() : tree_(ytree::NewBTree(defaultTreeM, CompareNames)) {}

bool Resource::IsEmpty() const { return tree_->IsEmpty(); }

rt::error Resource::Add(std::string_view content, std::string_view prefix) {
  auto [files, err] = UnpackContent(content);
  if (err) {
    intlog::Printf(rt::Background(), "Add resource files failed: %v", err);
    return err;
  }
  // The tree owns its files, so a file points back weakly; a shared pointer here would make a
  // cycle that keeps both alive.
  const std::weak_ptr<const Resource> self = weak_from_this();
  for (const rt::Ptr<File>& file : files) {
    file->resource_ = self;
    // Prefix and name are joined with no separator: "web/" and "resource/a.txt" give
    // "web/resource/a.txt", so the prefix must bring its own "/".
    file->key_ = std::string(prefix) + file->Name();
    tree_->Set(rt::Any(file->key_), rt::Any(file));
  }
  intlog::Printf(rt::Background(), "Add %d files to resource manager", tree_->Size());
  return nullptr;
}

rt::error Resource::Load(std::string_view path, std::string_view prefix) {
  auto [found, err] = yfile::Search(path);
  if (err) return err;
  return Add(rt::View(yfile::GetBytes(found)), prefix);
}

rt::Ptr<File> Resource::Get(std::string_view path) const {
  const std::string key = detail::NormalizePath(path);
  if (key.empty()) return nullptr;
  auto [value, found] = tree_->Search(rt::Any(key));
  if (!found) return nullptr;
  return value.Get<rt::Ptr<File>>();
}

rt::Ptr<File> Resource::GetWithIndex(std::string_view path, const rt::Strings& indexFiles) const {
  const std::string folder = detail::NormalizePath(path);
  rt::Ptr<File> file = Get(folder);
  // Only a folder tries the index names; a plain file or a null result goes back at once.
  if (!file || !file->IsDir()) return file;
  for (const std::string& index : indexFiles) {
    // The caller's order decides, not the tree's: the first name that exists wins.
    if (rt::Ptr<File> found = Get(folder + "/" + index)) return found;
  }
  return file;
}

rt::Bytes Resource::GetContent(std::string_view path) const {
  rt::Ptr<File> file = Get(path);
  return file ? file->Content() : nullptr;
}

void Resource::Dump() const {
  rt::Int count = 0;
  tree_->IteratorAsc([&count](const rt::Any& key, const rt::Any& value) {
    const rt::Ptr<File>& file = value.Get<rt::Ptr<File>>();
    const fileinfo::Info info = file->FileInfo();
    // The size is padded on the left to 8 columns to keep the names aligned.
    std::fputs(rt::Sprintf("%v %8s %s\n", info.ModTime().Format("2006-01-02T15:04:05-07:00"),
                           yfile::FormatSize(info.Size()), key.Get<std::string>())
                   .c_str(),
               stdout);
    ++count;
    // False would end the walk here.
    return true;
  });
  std::fputs(rt::Sprintf("TOTAL FILES: %d\n", count).c_str(), stdout);
}

}  // namespace yres
