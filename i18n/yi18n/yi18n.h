// Translation of texts by key. A Manager reads every translation file of one
// folder (in the default packed Resource, or on disk) the first time it is
// used, one language per file or per folder, and answers the text of a key
// or a whole text whose placeholders ({#key} by default) are replaced by the
// texts of their keys, in the language of the context or its own.
//
//   rt::Ptr<yi18n::Manager> m = yi18n::New({.Path = "/srv/app/i18n", .Language = "en"});
//   rt::Context ctx = yi18n::WithLanguage(rt::Background(), "zh-CN");
//   m->T(ctx, "{#hello}, {#world}!");        // the texts of hello and world in zh-CN
//   m->GetContent(ctx, "hello");             // "" when the key is missing
//   m->Tf(ctx, "{#count}: %d", 3);           // translated, then formatted
//   yi18n::Instance()->T(rt::Background(), "hello");   // the "default" manager
//
// A folder holding en.toml and en/extra.json fills the language "en" from
// both; each file may be in any format yjson::LoadContent reads, and only
// the top-level keys of a file are keys. Loaded translations of a folder on
// disk are dropped when anything under it changes, and read again at the
// next use.
//
// Managers are safe for concurrent use; SetPath, SetLanguage and
// SetDelimiters are meant for the time before other tasks use the manager.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/format.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "internal/rwmutex/rwmutex.h"

namespace yi18n {

// The context key under which a language travels: the plain text, so every
// part of the system that stores a language under it is understood here.
inline constexpr std::string_view CtxLanguage = "I18nLanguage";

inline constexpr std::string_view DefaultLanguage = "en";
inline constexpr std::string_view DefaultLeftDelimiter = "{#";
inline constexpr std::string_view DefaultRightDelimiter = "}";

// The settings of a Manager.
struct Options {
  YX_RECORD(Options, "github.com/yondo/yx/i18n/yi18n");
  // The translation folder: a path in the packed Resource, or an absolute
  // folder on disk.
  YX_FIELD(Path, "", std::string);
  // The language used when the context names none; empty: "en".
  YX_FIELD(Language, "", std::string);
  // The left and the right delimiter of a placeholder; empty: "{#" and "}".
  YX_FIELD(Delimiters, "", rt::Strings);
};

class Manager;

namespace testing {
// How many times m has read its translation files.
rt::Int LoadCount(const Manager& m);
}  // namespace testing

class Manager : public std::enable_shared_from_this<Manager> {
 public:
  YX_RECORD(Manager, "github.com/yondo/yx/i18n/yi18n");

  // A manager with exactly these options (see New). Use New, which hands
  // the manager out by pointer: the watch of its folder refers to it.
  explicit Manager(Options options = {});

  // Takes the folder: a path of the packed Resource as given, else the real
  // path that yfile::Search finds. Fails with CodeInvalidParameter, "<path>
  // does not exist", leaving the manager unchanged. Takes effect at the
  // next load; what is loaded stays loaded.
  rt::error SetPath(std::string_view path);
  // The language used when the context names none.
  void SetLanguage(std::string_view language);
  // The delimiters of a placeholder, matched exactly as written.
  void SetDelimiters(std::string_view left, std::string_view right);

  // The text translated: the translation of the text when the text as a
  // whole is a key, else the text with every placeholder whose key is known
  // replaced by the key's text (unknown ones stay as written); the text
  // unchanged when the language has no translations.
  std::string Translate(const rt::Context& ctx, std::string_view content);
  std::string T(const rt::Context& ctx, std::string_view content) { return Translate(ctx, content); }
  // Translate of the format, then formatted with the values (%s, %d, ...).
  template <class... A>
  std::string TranslateFormat(const rt::Context& ctx, std::string_view format, const A&... values) {
    return rt::Sprintf(Translate(ctx, format), values...);
  }
  template <class... A>
  std::string Tf(const rt::Context& ctx, std::string_view format, const A&... values) {
    return TranslateFormat(ctx, format, values...);
  }
  // The text of exactly that key in the language of the context, "" when
  // the language or the key is missing. Placeholders are not replaced.
  std::string GetContent(const rt::Context& ctx, std::string_view key);

 private:
  friend rt::Int testing::LoadCount(const Manager& m);
  friend rt::Ptr<Manager> New(const Options& options);
  using Texts = rt::Map<std::string, std::string>;

  // The manager as "%#v" shows a record: its type, fields and values.
  std::string GoSyntax() const;
  std::string ChooseLanguage(const rt::Context& ctx) const;
  // Loads the translation files unless they are loaded.
  void Init(const rt::Context& ctx);
  // Under the write lock: reads the files of the folder into data_.
  void Load(const rt::Context& ctx);
  // Under the write lock: the content of one file, whose name relative to
  // the folder is relative, parts separated by separator.
  void AddFile(const rt::Context& ctx, std::string_view name, std::string_view relative, char separator,
               const rt::Bytes& content);
  // Drops this load when anything under the folder on disk changes.
  void Watch(const std::string& folder);

  // Guards data_ and loads_.
  rwmutex::RWMutex mu_ = rwmutex::Create(true);
  // Language to key to text; nil until loaded, and again after a change on
  // disk.
  rt::Map<std::string, Texts> data_;
  // The text of the regular expression that finds placeholders.
  std::string pattern_;
  Options options_;
  // The delimiters the pattern was built from.
  std::string left_;
  std::string right_;
  // Counts the loads; a watch drops only the load it was placed for.
  rt::Int loads_ = 0;
};

// The manager registered under name ("" is "default"), made by New without
// options on first use; each name gets exactly one manager.
rt::Ptr<Manager> Instance(std::string_view name = "");

// A manager with the options found by DefaultOptions.
rt::Ptr<Manager> New();
// A manager with these options (no folder is searched when Path is empty).
// An empty Language becomes "en", empty Delimiters "{#" and "}"; a single
// delimiter panics, and only the first two of a longer list are used.
// Nothing is read yet.
rt::Ptr<Manager> New(const Options& options);

// The first of the folders "manifest/i18n", "manifest/config/i18n" and
// "i18n" that yfile::Search finds (none when that one holds an entry
// "yi18n": the framework's own sources), "en" and the default delimiters.
Options DefaultOptions();

// The language stored in ctx under "I18nLanguage", "" when there is none.
// A value there that is no text panics.
std::string LanguageFromCtx(const rt::Context& ctx);
// A child of ctx holding language under "I18nLanguage".
rt::Context WithLanguage(const rt::Context& ctx, std::string_view language);

}  // namespace yi18n
