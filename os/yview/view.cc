/*
 * Creates views and takes their settings. New chooses the search folders, sets the delimiters and
 * the YX variable, and binds the built-in functions, whose callback renders further files through
 * the same view. Variables go into data, functions into funcMap and the rest into config, all
 * without a lock here, so these calls belong before rendering starts on other tasks.
 */
#include <atomic>

#include "internal/command/command.h"
#include "internal/intlog/intlog.h"
#include "os/ybuild/ybuild.h"
#include "os/yfile/yfile.h"
#include "os/yview/builtin_funcs.h"
#include "os/yview/internal.h"
#include "os/yview/yview.h"

namespace yview {

namespace {

std::uint64_t NextViewId() {
  // Counts up from 1 and is atomic, so views made on different threads get different ids.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

void LogIfFailed(const rt::error& err) {
  if (err) intlog::Printf(rt::Background(), "%+v", err);
}

// The search folders of a view made without one.
void SetDefaultFolders(View& view) {
  const std::string option = command::GetOptWithEnv("yx.yview.path");
  if (!option.empty()) {
    if (yfile::Exists(option)) LogIfFailed(view.SetPath(option));
    else if (detail::ErrorPrintEnabled())
      detail::PrintError(rt::Background(), rt::Sprintf("Template directory path does not exist: %s", option));
    // A set option rules out the fallbacks below even when its folder is missing; the view then
    // has no search folder.
    return;
  }
  LogIfFailed(view.SetPath(yfile::Pwd()));
  if (const std::string self = yfile::SelfDir(); !self.empty() && yfile::Exists(self)) LogIfFailed(view.AddPath(self));
  if (const std::string main = yfile::MainPkgPath(); !main.empty() && yfile::Exists(main))
    LogIfFailed(view.AddPath(main));
}

}  // namespace

View::View() : id_(NextViewId()) {
  config.DefaultFile = "index.html";
  config.Delimiters = {"{{", "}}"};
  config.I18nManager = yi18n::Instance();
}

rt::Ptr<View> New(std::string_view path) {
  rt::Ptr<View> view(std::make_shared<View>());
  if (!path.empty()) LogIfFailed(view->SetPath(path));
  else SetDefaultFolders(*view);
  view->SetDelimiters("{{", "}}");
  view->Assign("YX", rt::AnyMap{{"version", std::string(ybuild::kVersion)}});
  // The callback ends up in the view's own funcMap, so a shared pointer in it would keep the view
  // alive forever.
  std::weak_ptr<View> weak = view.shared();
  view->funcMap = BuiltInFuncs([weak](const std::string& file, const rt::AnyMap& params) -> rt::Result<std::string> {
    std::shared_ptr<View> self = weak.lock();
    if (!self) return {"", rt::NewError("the view of this template is gone")};
    return self->Parse(rt::Background(), file, params);
  });
  detail::ClearTemplates();
  return view;
}

void View::Assigns(const rt::AnyMap& values) {
  for (const auto& [key, value] : values) data.Set(key, value);
}

void View::Assign(std::string_view key, const rt::Any& value) { data.Set(std::string(key), value); }

void View::SetDefaultFile(std::string_view file) { config.DefaultFile = std::string(file); }

std::string View::GetDefaultFile() const { return config.DefaultFile; }

void View::SetDelimiters(std::string_view left, std::string_view right) {
  config.Delimiters = {std::string(left), std::string(right)};
}

void View::SetAutoEncode(bool enable) { config.AutoEncode = enable; }

void View::SetI18n(const rt::Ptr<yi18n::Manager>& manager) { config.I18nManager = manager; }

void View::BindFunc(std::string_view name, const rt::Any& function) {
  funcMap[std::string(name)] = function;
  // Templates parsed earlier may still carry the old function, so they are dropped, for other
  // views in the process too.
  detail::ClearTemplates();
}

void View::BindFuncMap(const tmpl::FuncMap& functions) {
  for (const auto& [name, function] : functions) funcMap[name] = function;
  detail::ClearTemplates();
}

}  // namespace yview
