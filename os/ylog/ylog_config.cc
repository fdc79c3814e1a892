// Settings: the defaults, the level tables, settings from a map, the path.
#include <algorithm>
#include <cctype>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/intlog/intlog.h"
#include "os/yfile/yfile.h"
#include "os/ylog/ylog.h"
#include "os/ylog/ylog_internal.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace ylog {
namespace {

// One level's default tag and colour; the table feeds both LevelColor and the LevelPrefixes of
// DefaultConfig.
struct LevelInfo {
  rt::Int level;
  const char* tag;
  rt::Int color;
};

constexpr LevelInfo kLevels[] = {
    {LEVEL_DEBU, "DEBU", COLOR_YELLOW}, {LEVEL_INFO, "INFO", COLOR_GREEN},  {LEVEL_NOTI, "NOTI", COLOR_CYAN},
    {LEVEL_WARN, "WARN", COLOR_MAGENTA}, {LEVEL_ERRO, "ERRO", COLOR_RED},   {LEVEL_CRIT, "CRIT", COLOR_HI_RED},
    {LEVEL_PANI, "PANI", COLOR_HI_RED},  {LEVEL_FATA, "FATA", COLOR_HI_RED},
};

struct LevelName {
  const char* name;
  rt::Int level;
};

// A level's name stands for a mask of that level and the more severe ones: WARN gives WARN, ERRO
// and CRIT. Names are stored in upper case, as LevelOfName compares them that way.
constexpr LevelName kLevelNames[] = {
    {"ALL", LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"DEV", LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"DEVELOP", LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"DEBU", LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"DEBUG", LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"INFO", LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"NOTI", LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"NOTICE", LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"PROD", LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"PRODUCT", LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"WARN", LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"WARNING", LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT},
    {"ERRO", LEVEL_ERRO | LEVEL_CRIT},
    {"ERROR", LEVEL_ERRO | LEVEL_CRIT},
    {"CRIT", LEVEL_CRIT},
    {"CRITICAL", LEVEL_CRIT},
};

constexpr rt::Int kAlwaysLogged = LEVEL_CRIT | LEVEL_PANI | LEVEL_FATA;

// The level of a name, compared upper-cased; 0 when unknown.
rt::Int LevelOfName(std::string_view name) {
  // Input such as "warn" matches too. The characters go through unsigned char because toupper is
  // undefined for negative values.
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const LevelName& n : kLevelNames) {
    if (upper == n.name) return n.level;
  }
  // No table entry has an empty mask, so 0 can tell the callers that the name is unknown.
  return 0;
}

// The option yx.ylog.debug, read once.
bool DebugOption() {
  // A function static, so a change of the option after the first call has no effect.
  static const bool enabled = yconv::Bool(rt::Any(command::GetOptWithEnv("yx.ylog.debug", "true")));
  return enabled;
}

// The value of the entry loosely named key, or null; its key in found.
rt::Any* PossibleItem(rt::AnyMap& m, std::string_view key) {
  // The pointer leads into m itself, so SetConfigWithMap can replace a value in place under the
  // key as the caller spelled it.
  const auto [found, value] = yutil::MapPossibleItemByKey(m, key);
  if (found.empty()) return nullptr;
  return m.Find(found);
}

// The path without trailing separators, except the one of a root folder
// ("/", and "C:\\" on Windows), which would otherwise name another folder.
std::string TrimTrailingSeparators(std::string_view path) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
  const std::size_t root = path.size() >= 3 && path[1] == ':' ? 3 : 1;
#else
  constexpr char kSeparator = '/';
  constexpr std::size_t root = 1;
#endif
  // "/var/log//" becomes "/var/log"; the root length stops the loop before it would empty "/".
  std::size_t end = path.size();
  while (end > root && path[end - 1] == kSeparator) --end;
  return std::string(path.substr(0, end));
}

}  // namespace

namespace detail {

rt::Int LevelColor(rt::Int level) {
  // Levels are compared whole, so 0 or a mask of several levels finds no entry and has no colour.
  for (const LevelInfo& l : kLevels) {
    if (l.level == level) return l.color;
  }
  return 0;
}

Logger& DefaultLogger() {
  // Made on first use and kept for the life of the process, so destructors of other statics can
  // still log at exit.
  static rt::Ptr<Logger>* logger = [] {
    auto* l = new rt::Ptr<Logger>(New());  // never destroyed
    (*l)->SetDebug(DebugOption());
    return l;
  }();
  return **logger;
}

}  // namespace detail

Config DefaultConfig() {
  Config c{};
  c.Flags = F_TIME_STD;
  c.File = "{Y-m-d}.log";
  c.Level = LEVEL_ALL;
  c.StStatus = 1;
  c.CtxKeys = rt::AnyList(std::initializer_list<rt::Any>{});
  c.HeaderPrint = true;
  c.StdoutPrint = true;
  c.LevelPrint = true;
  c.LevelPrefixes = rt::Map<rt::Int, std::string>::Make(std::size(kLevels));
  for (const LevelInfo& l : kLevels) c.LevelPrefixes.Set(l.level, l.tag);
  c.RotateCheckInterval = ytime::Duration(ytime::Hour);
  // Copies of a Config share this flag, as the pointer is copied and not the flag: a logger and
  // its clones start the rotation checks once between them.
  c.rotatedHandlerInitialized = std::make_shared<std::atomic<bool>>(false);
  // The debug bit is taken out here, so each logger from New follows the option and not just the
  // default one.
  if (!DebugOption()) c.Level = c.Level & ~LEVEL_DEBU;
  return c;
}

rt::Ptr<Logger> New() {
  rt::Ptr<Logger> l = rt::New<Logger>();
  l->config_ = DefaultConfig();
  return l;
}

rt::Ptr<Logger> Stack(bool enabled) { return detail::DefaultLogger().Stack(enabled); }
rt::Ptr<Logger> Stack(bool enabled, rt::Int skip) { return detail::DefaultLogger().Stack(enabled, skip); }
void SetDebug(bool enabled) { detail::DefaultLogger().SetDebug(enabled); }

// The settings are replaced before the path is checked, so after an error the logger already has
// the new ones, with Path as given. SetPath is still run on a path, to create the folder and trim
// the text.
rt::error Logger::SetConfig(const Config& config) {
  config_ = config;
  if (!config_.Path.empty()) {
    if (rt::error err = SetPath(config_.Path)) {
      intlog::Errorf(rt::Background(), "%+v", err);
      return err;
    }
  }
  intlog::Printf(rt::Background(), "SetConfig: %+v", config_);
  return nullptr;
}

rt::error Logger::SetConfigWithMap(const rt::AnyMap& given) {
  if (given.Len() == 0) return yerror::NewCode(ycode::CodeInvalidParameter, "configuration cannot be empty");
  // Works on a copy of the map, as the level name and the size text are replaced by numbers before
  // Scan reads them. Scan fills a copy of the current settings, so those the map does not name are
  // carried over, and SetConfig is reached just when each step before it has succeeded.
  rt::AnyMap m = rt::AnyMap::Make(given.Len());
  for (const auto& [k, v] : given) m.Set(k, v);
  if (rt::Any* level = PossibleItem(m, "Level")) {
    // The value has to be a name: the number 16 turns into the text "16", which no table entry
    // matches, and is refused.
    const rt::Int value = LevelOfName(yconv::String(*level));
    if (value == 0) return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid level string: %v", *level);
    *level = value;
  }
  if (rt::Any* size = PossibleItem(m, "RotateSize")) {
    const std::int64_t bytes = yfile::StrToSize(yconv::String(*size));
    if (bytes == -1) return yerror::NewCodef(ycode::CodeInvalidConfiguration, "invalid rotate size: %v", *size);
    *size = bytes;
  }
  Config filled = config_;
  if (rt::error err = yconv::Scan(m, &filled)) return err;
  return SetConfig(filled);
}

rt::error Logger::SetPath(std::string_view path) {
  if (path.empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "logging path is empty");
  // The folder is made before the path is stored, so a failure here leaves config_.Path as it was.
  if (!yfile::Exists(path)) {
    if (rt::error err = yfile::Mkdir(path)) {
      return yerror::Wrapf(err, "Mkdir \"%s\" failed in PWD \"%s\"", path, yfile::Pwd());
    }
  }
  // SetConfig passes config_.Path itself as the argument. The trimmed text is a new string, so the
  // assignment does not read from what it overwrites.
  config_.Path = TrimTrailingSeparators(path);
  return nullptr;
}

void Logger::SetDebug(bool enabled) {
  if (enabled) {
    config_.Level = config_.Level | LEVEL_DEBU;
  } else {
    config_.Level = config_.Level & ~LEVEL_DEBU;
  }
}

// print tests this flag for each entry, so a change holds from the next line on; entries already
// queued stay queued.
void Logger::SetAsync(bool enabled) {
  if (enabled) {
    config_.Flags = config_.Flags | F_ASYNC;
  } else {
    config_.Flags = config_.Flags & ~F_ASYNC;
  }
}

// CRIT, PANI and FATA stay in the mask whatever is passed: SetLevel(0) leaves just these three.
void Logger::SetLevel(rt::Int level) { config_.Level = level | kAlwaysLogged; }

rt::error Logger::SetLevelStr(std::string_view name) {
  const rt::Int level = LevelOfName(name);
  // An unknown name leaves the level as it was.
  if (level == 0) return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid level string: %s", name);
  config_.Level = level;
  return nullptr;
}

void Logger::SetLevelPrefix(rt::Int level, std::string_view prefix) { config_.LevelPrefixes.Set(level, std::string(prefix)); }

void Logger::SetLevelPrefixes(const rt::Map<rt::Int, std::string>& prefixes) {
  // Merges into the table: levels that are not given keep their prefix.
  for (const auto& [level, prefix] : prefixes) config_.LevelPrefixes.Set(level, prefix);
}

std::string Logger::GetLevelPrefix(rt::Int level) const {
  const std::string* p = config_.LevelPrefixes.Find(level);
  return p ? *p : std::string();
}

}  // namespace ylog
