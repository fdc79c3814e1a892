// Named configuration objects over configuration files: a file is found by
// name in the packed resource tree, then on disk in the search folders,
// parsed once into a document and kept until it changes on disk.
//
//   rt::Ptr<ycfg::Config> cfg = ycfg::Instance();            // "config"
//   auto [v, err] = cfg->Get(ctx, "yxcli.gen.dao");           // v.IsNil() when missing
//   auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(cfg->GetAdapter().shared());
//   err = file->SetPath("hack");                              // the one search folder
//   if (cfg->Available(ctx)) { rt::AnyMap all = cfg->MustData(ctx); }
//   file->SetContent("a: 1");                                 // text in place of "config"
//
// A name without one of the supported extensions (toml, yaml, yml, json,
// ini, xml, properties) is looked up as given first, then with each of them
// in that order. The options yx.ycfg.file (environment YX_YCFG_FILE) and
// yx.ycfg.path (YX_YCFG_PATH) give the default file name and the one
// search folder.
//
// Every object and adapter may be used from several tasks at once, except
// that SetAdapter must not race with the object's other operations.
#pragma once

#include <concepts>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace ycfg {

// The name of the default object and the default file name.
inline constexpr std::string_view DefaultName = "config";

// Where a configuration object reads from.
class Adapter {
 public:
  virtual ~Adapter() = default;
  // Whether a configuration can be read; resource names it, when not empty.
  virtual bool Available(const rt::Context& ctx, std::string_view resource) = 0;
  // The whole configuration.
  virtual rt::Result<rt::AnyMap> Data(const rt::Context& ctx) = 0;
  // The value at the pattern; nil when there is none.
  virtual rt::Result<rt::Any> Get(const rt::Context& ctx, std::string_view pattern) = 0;
};

namespace detail {
struct FileState;
}  // namespace detail

// The adapter over configuration files.
class AdapterFile final : public Adapter {
 public:
  AdapterFile();

  // True when custom text is stored for the name (file, else the default
  // name) or when GetFilePath finds it.
  bool Available(const rt::Context& ctx, std::string_view file = "") override;
  // The document's map; nil without a document.
  rt::Result<rt::AnyMap> Data(const rt::Context& ctx) override;
  // The document's value at the pattern; nil when missing, when the pattern
  // is empty or without a document.
  rt::Result<rt::Any> Get(const rt::Context& ctx, std::string_view pattern) override;
  // Get; an error is raised as a panic.
  yvar::Var MustGet(const rt::Context& ctx, std::string_view pattern);

  // Sets the value in the parsed document, in memory only.
  rt::error Set(std::string_view pattern, const rt::Any& value);
  // Prints the parsed document; a load error prints nothing.
  void Dump();
  // Drops every parsed document of this adapter.
  void Clear();
  // The violence check of every document parsed from now on; drops the
  // parsed ones.
  void SetViolenceCheck(bool check);

  void SetFileName(std::string_view name);
  std::string GetFileName() const;

  // Makes the folder (an entry of the default resource tree, a path on
  // disk, or a folder found in the search folders) the only search folder,
  // unless it already is one of them.
  rt::error SetPath(std::string_view path);
  // Appends each folder, found as for SetPath, that is not yet there; the
  // first error ends it.
  template <class... T>
    requires(std::convertible_to<const T&, std::string_view> && ...)
  rt::error AddPath(const T&... paths) {
    return AddPaths({std::string_view(paths)...});
  }
  rt::error AddPaths(std::initializer_list<std::string_view> paths);
  // The search folders in order.
  rt::Strings GetPaths() const;

  // The path of the configuration file of the default name, or of name.
  rt::Result<std::string> GetFilePath() const;
  rt::Result<std::string> GetFilePath(std::string_view name) const;

  // The custom texts, shared by every adapter of the process: a text stored
  // for a name is read in place of the file of that name.
  void SetContent(std::string_view content, std::string_view file = DefaultName);
  std::string GetContent(std::string_view file = DefaultName) const;
  void RemoveContent(std::string_view file = DefaultName);
  void ClearContent();

  // The adapter's shared state, for the package's own code.
  const std::shared_ptr<detail::FileState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::FileState> state_;
};

// A configuration object: its operations go to its adapter.
class Config {
 public:
  explicit Config(rt::Ptr<Adapter> adapter) : adapter_(std::move(adapter)) {}

  // The adapter's value, else def (when given), else a nil Var; an
  // adapter's error comes with a nil Var.
  rt::Result<yvar::Var> Get(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;
  yvar::Var MustGet(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;

  // Get; when it gives no value (also when no configuration is found), the
  // environment variable of the pattern ("a.b" reads A_B) when set, else
  // def, else a nil Var. Other errors are returned.
  rt::Result<yvar::Var> GetWithEnv(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;
  yvar::Var MustGetWithEnv(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;
  // As GetWithEnv, with the command-line option of the pattern ("A_B" reads
  // a.b) when its text is not empty.
  rt::Result<yvar::Var> GetWithCmd(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;
  yvar::Var MustGetWithCmd(const rt::Context& ctx, std::string_view pattern, const rt::Any& def = {}) const;

  rt::Result<rt::AnyMap> Data(const rt::Context& ctx) const { return adapter_->Data(ctx); }
  rt::AnyMap MustData(const rt::Context& ctx) const;
  bool Available(const rt::Context& ctx, std::string_view resource = "") const {
    return adapter_->Available(ctx, resource);
  }

  template <std::derived_from<Adapter> A>
  void SetAdapter(const rt::Ptr<A>& adapter) {
    adapter_ = rt::Ptr<Adapter>(adapter.shared());
  }
  const rt::Ptr<Adapter>& GetAdapter() const { return adapter_; }

 private:
  rt::Ptr<Adapter> adapter_;
};

// The object of that name ("" is "config"), made on first use over a new
// AdapterFile whose file name is the object's name (the default file name
// for "config"). When the adapter cannot be made (yx.ycfg.path names no
// folder), the object given is kept nowhere and every read of it fails
// with that error.
rt::Ptr<Config> Instance(std::string_view name = "");

// A new adapter with the file name yx.ycfg.file, else "config", or with
// file; its search folders are the folder of yx.ycfg.path, else the
// working folder, the main source folder and the program's folder.
rt::Result<rt::Ptr<AdapterFile>> NewAdapterFile();
rt::Result<rt::Ptr<AdapterFile>> NewAdapterFile(std::string_view file);

}  // namespace ycfg
