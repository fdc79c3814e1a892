// Views: templates found in search folders (the packed file tree first,
// then the disk) or given as texts, rendered with the view's variables and
// functions and translated through a translation manager.
//
//   rt::Ptr<yview::View> view = yview::New("/srv/app/template");
//   view->Assign("site", "example.org");
//   auto [page, err] = view->Parse(ctx, "index.html", rt::AnyMap{{"title", "Home"}});
//   auto [line, err2] = view->ParseContent(ctx, "{{.site}} v{{.YX.version}}");
//
// The templates of a found file's folder (every file with the same
// extension) are parsed once per view, path, delimiters and escaping mode
// and kept until a file of that folder changes on disk or a configuration
// call empties the caches. A view is configured before it is shared;
// rendering may then run on many tasks at once.
//
// The options yx.yview.path (environment YX_YVIEW_PATH) and
// yx.yview.errorprint (YX_YVIEW_ERRORPRINT, on by default) give the search
// folder of views made without one and whether failures to find folders and
// files are also written out as errors.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "internal/tmpl/tmpl.h"
#include "i18n/yi18n/yi18n.h"

namespace yview {

namespace detail {
struct Prepared;
}

// A view's settings; the tags give the keys of a settings map.
struct Config {
  YX_RECORD(Config, "github.com/yondo/yx/os/yview");
  YX_FIELD(Paths, R"(json:"paths")", rt::Strings);            // search folders to add
  YX_FIELD(Data, R"(json:"data")", rt::AnyMap);               // variables to assign
  YX_FIELD(DefaultFile, R"(json:"defaultFile")", std::string);  // what ParseDefault renders
  YX_FIELD(Delimiters, R"(json:"delimiters")", rt::Strings);  // left and right action delimiters
  YX_FIELD(AutoEncode, R"(json:"autoEncode")", bool) = false;        // the HTML-escaping engine
  YX_FIELD(I18nManager, R"(json:"-")", rt::Ptr<yi18n::Manager>);  // translates every output; nil: none
};

// One rendering request. Content wins over File; Orphan renders the file's
// text without the other templates of its folder.
struct Option {
  YX_RECORD(Option, "github.com/yondo/yx/os/yview");
  YX_FIELD(File, "", std::string);
  YX_FIELD(Content, "", std::string);
  YX_FIELD(Orphan, "", bool) = false;
  YX_FIELD(Params, "", rt::AnyMap);
};

class View : public std::enable_shared_from_this<View> {
 public:
  YX_RECORD(View, "github.com/yondo/yx/os/yview");

  View();

  rt::error SetConfig(const Config& config);
  // Keys matched loosely; "path" (one text or a list) stands for "paths".
  rt::error SetConfigWithMap(const rt::AnyMap& m);

  // The folder becomes the only search folder / is appended; a folder in
  // the packed tree is taken as given, one on disk made absolute.
  rt::error SetPath(std::string_view path);
  rt::error AddPath(std::string_view path);

  void Assigns(const rt::AnyMap& data);
  void Assign(std::string_view key, const rt::Any& value);

  void SetDefaultFile(std::string_view file);
  std::string GetDefaultFile() const;
  void SetDelimiters(std::string_view left, std::string_view right);
  void SetAutoEncode(bool enable);
  void SetI18n(const rt::Ptr<yi18n::Manager>& manager);

  // Adds or replaces functions (built-in ones too) and empties the
  // process-wide template cache.
  void BindFunc(std::string_view name, const rt::Any& function);
  void BindFuncMap(const tmpl::FuncMap& functions);

  rt::Result<std::string> Parse(const rt::Context& ctx, std::string_view file, const rt::AnyMap& params = {});
  rt::Result<std::string> ParseDefault(const rt::Context& ctx, const rt::AnyMap& params = {});
  rt::Result<std::string> ParseContent(const rt::Context& ctx, std::string_view content,
                                       const rt::AnyMap& params = {});
  rt::Result<std::string> ParseOption(const rt::Context& ctx, const Option& option);

  // A template file found by the lookup: where it is, the folder whose
  // templates come with it, and its text as read then.
  struct FileCacheItem {
    std::string path;
    std::string folder;
    std::string content;
  };

 private:
  friend rt::Ptr<View> New(std::string_view path);

  rt::error SetFolder(std::string_view path, bool replace);
  rt::Result<FileCacheItem> CachedFile(const rt::Context& ctx, const std::string& file);
  rt::Result<FileCacheItem> LookUpFile(const rt::Context& ctx, const std::string& file);
  // Called with the file cache's write lock held.
  void WatchFolder(const std::string& folder);
  void ClearFileCache();
  rt::Ptr<tmpl::Template> NewTemplate(std::string name) const;
  rt::Result<std::shared_ptr<detail::Prepared>> FolderTemplate(const FileCacheItem& item) const;
  rt::Result<std::string> RenderFile(const rt::Context& ctx, const FileCacheItem& item, const rt::AnyMap& params);
  rt::Result<std::string> RenderContent(const rt::Context& ctx, std::string_view content, const rt::AnyMap& params);
  rt::AnyMap Variables(const rt::Context& ctx, const rt::AnyMap& params) const;
  std::string PostProcess(const rt::Context& ctx, std::string text, const rt::AnyMap& variables) const;
  std::string KeySuffix() const;

  struct FileCache {
    std::shared_mutex mu;
    std::unordered_map<std::string, FileCacheItem> items;
    // The folders watched for this view, each with the token of its watch.
    std::unordered_map<std::string, std::uint64_t> watched;
  };

  std::uint64_t id_;  // the view's identity in the template cache
  rt::Strings searchPaths;
  rt::AnyMap data = rt::AnyMap::Make();
  tmpl::FuncMap funcMap;
  std::shared_ptr<FileCache> fileCacheMap = std::make_shared<FileCache>();
  Config config;
};

namespace testing {
// How many folder template objects have been made in this process.
rt::Int FolderTemplateBuilds();
}  // namespace testing

// A view with the default settings and the built-in functions; without a
// folder, its folders come from yx.yview.path (see the package comment).
rt::Ptr<View> New(std::string_view path = "");

// The view registered under name ("default" for none), made on first use.
rt::Ptr<View> Instance(std::string_view name = "");

}  // namespace yview
