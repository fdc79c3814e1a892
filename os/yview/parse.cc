/*
 * Renders templates, from a file or from a given text, into the final output. The public entries
 * meet in ParseOption, which goes straight to the text path or first looks the file up. Both paths
 * take a prepared template from the process-wide cache, parse under a named lock when it is
 * missing or its text has changed, and execute a snapshot outside that lock. The output then loses
 * its markers for missing values and is translated if a manager is set.
 */
#include <atomic>

#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"
#include "os/ymlock/ymlock.h"
#include "os/yres/yres.h"
#include "os/yview/internal.h"
#include "os/yview/yview.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace yview {

namespace {

constexpr std::string_view kLanguageKey = "I18nLanguage";
constexpr std::string_view kNoValue = "<no value>";
// The marker as the HTML-escaping engine writes it into text and attributes.
constexpr std::string_view kEscapedNoValue = "&lt;no value&gt;";
// Parses of texts share this many named locks, chosen by the text's hash.
constexpr std::uint64_t kContentLocks = 64;

// Counts the runs of the build function in FolderTemplate, failed ones included, so a cache hit
// leaves it unchanged.
std::atomic<std::int64_t> folder_builds{0};

// The error of a folder's template, naming the failing file in place of
// the object's name.
rt::error FolderError(const rt::error& err, const std::string& name, const std::string& file) {
  // The new error is made from the message text alone; err itself is not kept as its cause.
  return yerror::New(ystr::Replace(err->Error(), name, file));
}

}  // namespace

namespace testing {
rt::Int FolderTemplateBuilds() { return rt::Int(folder_builds.load()); }
}  // namespace testing

rt::Result<std::string> View::Parse(const rt::Context& ctx, std::string_view file, const rt::AnyMap& params) {
  Option option;
  option.File = std::string(file);
  option.Params = params;
  return ParseOption(ctx, option);
}

rt::Result<std::string> View::ParseDefault(const rt::Context& ctx, const rt::AnyMap& params) {
  return Parse(ctx, config.DefaultFile, params);
}

rt::Result<std::string> View::ParseContent(const rt::Context& ctx, std::string_view content, const rt::AnyMap& params) {
  Option option;
  option.Content = std::string(content);
  option.Params = params;
  return ParseOption(ctx, option);
}

rt::Result<std::string> View::ParseOption(const rt::Context& ctx, const Option& option) {
  // Content wins over File when both are given, and empty Content counts as not given.
  if (!option.Content.empty()) return RenderContent(ctx, option.Content, option.Params);
  if (option.File.empty()) return {"", yerror::New("template file cannot be empty")};
  auto [item, err] = CachedFile(ctx, option.File);
  if (err) return {"", err};
  if (item.content.empty()) return {"", nullptr};
  // An orphan is parsed alone, without its folder, so it cannot use templates defined in
  // neighbouring files.
  if (option.Orphan) return RenderContent(ctx, item.content, option.Params);
  return RenderFile(ctx, item, option.Params);
}

// Delimiters and mode decide how a text is parsed, and id_ keeps the templates of different views
// apart, as each is built with its own view's functions. The zero byte separates the parts of the
// key.
std::string View::KeySuffix() const {
  return rt::Sprintf("%v_%v", config.Delimiters, config.AutoEncode) + '\0' + std::to_string(id_);
}

rt::Ptr<tmpl::Template> View::NewTemplate(std::string name) const {
  rt::Ptr<tmpl::Template> t = tmpl::New(std::move(name), config.AutoEncode ? tmpl::Mode::Html : tmpl::Mode::Text);
  const rt::Strings& d = config.Delimiters;
  t->Delims(d.Len() > 0 ? std::string_view(d[0]) : "", d.Len() > 1 ? std::string_view(d[1]) : "");
  t->Funcs(funcMap);
  return t;
}

// The key holds the file's path, so two files of one folder get separate objects, each built from
// the whole folder. For page.html the pattern is "*.html". Packed entries are used if there are
// some; otherwise the disk is scanned. The snapshot stays null until RenderFile first parses the
// file's own text.
rt::Result<detail::PreparedPtr> View::FolderTemplate(const FileCacheItem& item) const {
  return detail::CachedTemplate(item.path + '\0' + KeySuffix(), [&]() -> rt::Result<detail::PreparedPtr> {
    folder_builds.fetch_add(1);
    rt::Ptr<tmpl::Template> t = NewTemplate(item.path);
    const std::string pattern = "*" + yfile::Ext(item.path);
    if (!yres::IsEmpty()) {
      yres::Files entries = yres::ScanDirFile(item.folder, pattern, true);
      if (!entries.Empty()) {
        for (const rt::Ptr<yres::File>& entry : entries)
          if (rt::error err = t->New(entry->Name())->Parse(rt::ToString(entry->Content())))
            return {nullptr, FolderError(err, item.path, entry->Name())};
        return {std::make_shared<detail::Prepared>(detail::Prepared{t, {}, nullptr}), nullptr};
      }
    }
    auto [files, err] = yfile::ScanDirFile(item.folder, pattern, true);
    if (err) return {nullptr, err};
    // These files are parsed into the object itself, unlike packed entries, which get a named
    // template each. RenderFile must therefore parse the requested text afterwards to make it the
    // body.
    for (const std::string& file : files)
      if (rt::error parse_err = t->Parse(rt::ToString(yfile::GetBytes(file))))
        return {nullptr, FolderError(parse_err, item.path, file)};
    return {std::make_shared<detail::Prepared>(detail::Prepared{t, {}, nullptr}), nullptr};
  });
}

rt::Result<std::string> View::RenderFile(const rt::Context& ctx, const FileCacheItem& item, const rt::AnyMap& params) {
  rt::Result<detail::PreparedPtr> prepared = FolderTemplate(item);
  if (prepared.err) return {"", prepared.err};
  // The file's text becomes the folder object's body and a copy is taken
  // for the renders, both under the lock; the copy stays while the text is
  // the same, so a later parse never changes a running render.
  rt::error parse_err;
  rt::error clone_err;
  rt::Ptr<tmpl::Template> snapshot;
  ymlock::LockFunc("yview.Parse:" + item.path, [&] {
    detail::Prepared& p = *prepared.value;
    if (!p.snapshot || p.body != item.content) {
      // A failed parse or clone leaves body and snapshot as they were, so the next render of this
      // text tries again.
      if ((parse_err = p.object->Parse(item.content))) return;
      auto [copy, copy_err] = p.object->Clone();
      if ((clone_err = copy_err)) return;
      p.body = item.content;
      p.snapshot = copy;
    }
    // Taken while the lock is held, since another render may replace p.snapshot; this reference
    // keeps the copy alive during execution.
    snapshot = p.snapshot;
  });
  if (parse_err) return {"", yerror::Wrap(parse_err, item.path)};
  if (clone_err) return {"", yerror::Wrap(clone_err, "template clone failed")};
  const rt::AnyMap variables = Variables(ctx, params);
  auto [out, exec_err] = snapshot->Execute(variables);
  if (exec_err) return {"", exec_err};
  return {PostProcess(ctx, std::move(out), variables), nullptr};
}

rt::Result<std::string> View::RenderContent(const rt::Context& ctx, std::string_view content,
                                            const rt::AnyMap& params) {
  if (content.empty()) return {"", nullptr};
  // Each text has an object of its own, parsed once: defines of one text
  // never reach another, and no render sees a parse.
  const std::string key = "TemplateContent_" + KeySuffix() + '\0' + std::string(content);
  detail::PreparedPtr t = detail::FindTemplate(key);
  if (!t) {
    // The hash picks a lock and nothing else; the key has the full text, so texts with equal
    // hashes just wait for each other. For "a" it is 5381 * 33 + 97 = 177670, and modulo 64 that
    // is lock 6.
    const std::uint64_t hash = detail::ContentHash(content);
    rt::error err;
    ymlock::LockFunc("yview.ParseContent:" + std::to_string(hash % kContentLocks), [&] {
      // Looked up again because another thread may have stored the text while this one waited for
      // the lock.
      if ((t = detail::FindTemplate(key))) return;
      rt::Ptr<tmpl::Template> made = NewTemplate("TemplateContent");
      if ((err = made->Parse(content))) return;
      t = detail::StoreTemplate(key, std::make_shared<detail::Prepared>(detail::Prepared{made, {}, made}));
    });
    if (err) return {"", yerror::Wrap(err, "template parsing failed")};
  }
  const rt::AnyMap variables = Variables(ctx, params);
  auto [out, err] = t->snapshot->Execute(variables);
  if (err) return {"", yerror::Wrap(err, "template parsing failed")};
  return {PostProcess(ctx, std::move(out), variables), nullptr};
}

rt::AnyMap View::Variables(const rt::Context& ctx, const rt::AnyMap& params) const {
  rt::AnyMap variables = rt::AnyMap::Make(params.Len() + data.Len() + 1);
  for (const auto& [key, value] : params) variables.Set(key, value);
  // Set after the parameters, so the view's data wins on equal keys: a = 1 in params and a = 2 in
  // data gives 2.
  for (const auto& [key, value] : data) variables.Set(key, value);
  // The context's language is a fallback, used when neither map names one.
  if (!variables.Contains(std::string(kLanguageKey)))
    if (std::string language = yi18n::LanguageFromCtx(ctx); !language.empty())
      variables.Set(std::string(kLanguageKey), language);
  return variables;
}

std::string View::PostProcess(const rt::Context& ctx, std::string text, const rt::AnyMap& variables) const {
  text = ystr::Replace(text, kNoValue, "");
  // The first replacement cannot match the escaped form. Both come before translation, so the
  // manager gets text without markers.
  if (config.AutoEncode) text = ystr::Replace(text, kEscapedNoValue, "");
  if (!config.I18nManager) return text;
  // The language in the variables, possibly set by the caller, takes precedence over the one ctx
  // carries.
  if (const rt::Any* language = variables.Find(std::string(kLanguageKey)))
    return config.I18nManager->Translate(yi18n::WithLanguage(ctx, yconv::String(*language)), text);
  return config.I18nManager->Translate(ctx, text);
}

}  // namespace yview
