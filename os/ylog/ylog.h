// The logger: levels that are bits of one integer, a line per entry to a
// writer, standard output and date-named files, chaining that derives a
// configured copy, handlers, asynchronous writing and rotation of the files.
//
//   rt::Ptr<ylog::Logger> log = ylog::New();
//   rt::error err = log->SetPath("/var/log/app");        // files "{Y-m-d}.log" there
//   log->Info(ctx, "started on port", 8080);
//   // 2024-01-02 10:13:01.899 [INFO] started on port 8080
//   log->Cat("sql")->Line()->Debugf(ctx, "%d rows", n);  // a configured clone
//   log->Error(ctx, "disk full");                        // the line, then "Stack:" and the stack
//
// Every logging operation takes a context first; it converts implicitly to
// a `Call`, which records where in the source the call is, so the caller
// shown by the file flags is exact and costs nothing to find. Settings are
// plain fields: set a logger up before sharing it. Logging may come from any
// number of tasks at once.
#pragma once

#include <atomic>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "internal/color/color.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace ylog {

// ---- flags ----
inline constexpr rt::Int F_ASYNC = 1;
inline constexpr rt::Int F_FILE_LONG = 2;
inline constexpr rt::Int F_FILE_SHORT = 4;
inline constexpr rt::Int F_TIME_DATE = 8;
inline constexpr rt::Int F_TIME_TIME = 16;
inline constexpr rt::Int F_TIME_MILLI = 32;
inline constexpr rt::Int F_CALLER_FN = 64;
inline constexpr rt::Int F_TIME_STD = F_TIME_DATE | F_TIME_MILLI;

// ---- levels and level sets ----
inline constexpr rt::Int LEVEL_NONE = 0;
inline constexpr rt::Int LEVEL_DEBU = 16;
inline constexpr rt::Int LEVEL_INFO = 32;
inline constexpr rt::Int LEVEL_NOTI = 64;
inline constexpr rt::Int LEVEL_WARN = 128;
inline constexpr rt::Int LEVEL_ERRO = 256;
inline constexpr rt::Int LEVEL_CRIT = 512;
inline constexpr rt::Int LEVEL_PANI = 1024;
inline constexpr rt::Int LEVEL_FATA = 2048;
inline constexpr rt::Int LEVEL_ALL = LEVEL_DEBU | LEVEL_INFO | LEVEL_NOTI | LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT;
inline constexpr rt::Int LEVEL_DEV = LEVEL_ALL;
inline constexpr rt::Int LEVEL_PROD = LEVEL_WARN | LEVEL_ERRO | LEVEL_CRIT;

// ---- colour numbers of the console ----
using color::COLOR_BLACK;
using color::COLOR_BLUE;
using color::COLOR_CYAN;
using color::COLOR_GREEN;
using color::COLOR_HI_BLACK;
using color::COLOR_HI_BLUE;
using color::COLOR_HI_CYAN;
using color::COLOR_HI_GREEN;
using color::COLOR_HI_MAGENTA;
using color::COLOR_HI_RED;
using color::COLOR_HI_WHITE;
using color::COLOR_HI_YELLOW;
using color::COLOR_MAGENTA;
using color::COLOR_RED;
using color::COLOR_WHITE;
using color::COLOR_YELLOW;

class Logger;
struct HandlerInput;
struct Config;

namespace detail {
// The settings a logger writes with, for the logger's own output code.
const Config& ConfigOf(const Logger& logger);
}  // namespace detail

// Runs for an entry; it passes the entry on by calling in.Next(ctx).
using Handler = rt::Func<void(const rt::Context& ctx, HandlerInput& in)>;

// The settings of a logger. Copies share LevelPrefixes and the
// rotation-started flag with the original.
struct Config {
  YX_RECORD(Config, "github.com/yondo/yx/os/ylog");
  rt::Slice<Handler> Handlers;
  std::ostream* Writer = nullptr;  // when set, entries go only here
  YX_FIELD(Flags, R"(json:"flags")", rt::Int);
  YX_FIELD(TimeFormat, R"(json:"timeFormat")", std::string);
  YX_FIELD(Path, R"(json:"path")", std::string);
  YX_FIELD(File, R"(json:"file")", std::string);
  YX_FIELD(Level, R"(json:"level")", rt::Int);
  YX_FIELD(Prefix, R"(json:"prefix")", std::string);
  YX_FIELD(StSkip, R"(json:"stSkip")", rt::Int);
  YX_FIELD(StStatus, R"(json:"stStatus")", rt::Int);
  YX_FIELD(StFilter, R"(json:"stFilter")", std::string);
  YX_FIELD(CtxKeys, R"(json:"ctxKeys")", rt::AnyList);
  YX_FIELD(HeaderPrint, R"(json:"header")", bool);
  YX_FIELD(StdoutPrint, R"(json:"stdout")", bool);
  YX_FIELD(LevelPrint, R"(json:"levelPrint")", bool);
  YX_FIELD(LevelPrefixes, R"(json:"levelPrefixes")", rt::Map<rt::Int, std::string>);
  YX_FIELD(RotateSize, R"(json:"rotateSize")", std::int64_t);
  YX_FIELD(RotateExpire, R"(json:"rotateExpire")", ytime::Duration);
  YX_FIELD(RotateBackupLimit, R"(json:"rotateBackupLimit")", rt::Int);
  YX_FIELD(RotateBackupExpire, R"(json:"rotateBackupExpire")", ytime::Duration);
  YX_FIELD(RotateBackupCompress, R"(json:"rotateBackupCompress")", rt::Int);
  YX_FIELD(RotateCheckInterval, R"(json:"rotateCheckInterval")", ytime::Duration);
  YX_FIELD(StdoutColorDisabled, R"(json:"stdoutColorDisabled")", bool);
  YX_FIELD(WriterColorEnable, R"(json:"writerColorEnable")", bool);
  // Set once the rotation checks of this logger family have started.
  std::shared_ptr<std::atomic<bool>> rotatedHandlerInitialized;
};

// One entry on its way through the handlers to the outputs.
struct HandlerInput {
  rt::Ptr<::ylog::Logger> Logger;
  std::string Buffer;  // when a handler fills it, the outputs write it unchanged
  ytime::StdTime Time;
  std::string TimeFormat;
  rt::Int Color = 0;
  rt::Int Level = 0;
  std::string LevelFormat;
  std::string CallerFunc;  // "[function]"
  std::string CallerPath;  // "file:line:"
  std::string CtxStr;
  std::string TraceId;
  std::string Prefix;
  std::string Content;
  std::string Stack;
  bool IsAsync = false;

  // Runs the next handler, the default output after the logger's own.
  void Next(const rt::Context& ctx);
  // The entry's line, the level tag coloured when asked and colour is on.
  std::string String(bool withColor = false) const;

  // The handler position: -1 before the first.
  rt::Int index = -1;
  rt::Slice<Handler> handlers;
};

// The context of a logging call and where in the source the call is.
struct Call {
#ifdef __cpp_lib_source_location
  Call(const rt::Context& ctx, std::source_location where = std::source_location::current())
      : ctx(ctx), file(where.file_name()), line(where.line()), function(where.function_name()) {}
#else
  // The compiler's own forms, where the standard library has no
  // source_location for this compiler.
  Call(const rt::Context& ctx, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
       const char* function = __builtin_FUNCTION())
      : ctx(ctx), file(file), line(line), function(function) {}
#endif
  const rt::Context& ctx;
  const char* file;
  unsigned line;
  const char* function;
};

// What other packages hold a logger as.
class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Critical(const Call& at, const rt::AnyList& values) = 0;
  virtual void Criticalf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Debug(const Call& at, const rt::AnyList& values) = 0;
  virtual void Debugf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Error(const Call& at, const rt::AnyList& values) = 0;
  virtual void Errorf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Fatal(const Call& at, const rt::AnyList& values) = 0;
  virtual void Fatalf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Info(const Call& at, const rt::AnyList& values) = 0;
  virtual void Infof(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Notice(const Call& at, const rt::AnyList& values) = 0;
  virtual void Noticef(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Panic(const Call& at, const rt::AnyList& values) = 0;
  virtual void Panicf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Print(const Call& at, const rt::AnyList& values) = 0;
  virtual void Printf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
  virtual void Warning(const Call& at, const rt::AnyList& values) = 0;
  virtual void Warningf(const Call& at, std::string_view format, const rt::AnyList& values) = 0;
};

// A logging operation of one level: the plain form takes any values, the
// "f" form a format text and its values. A filtered call formats nothing.
#define YLOG_LEVEL_OPERATION(Name, level)                                                      \
  template <class... A>                                                                        \
  void Name(const Call& at, const A&... values) {                                              \
    if (Logs(level)) LogValues(at, level, std::initializer_list<rt::Any>{rt::Any(values)...});      \
  }                                                                                            \
  void Name(const Call& at, const rt::AnyList& values) override {                              \
    if (Logs(level)) LogValues(at, level, std::span<const rt::Any>(values.begin(), values.end()));\
  }                                                                                            \
  template <class... A>                                                                        \
  void Name##f(const Call& at, std::string_view format, const A&... values) {                  \
    if (Logs(level)) LogText(at, level, rt::Sprintf(format, values...));                       \
  }                                                                                            \
  void Name##f(const Call& at, std::string_view format, const rt::AnyList& values) override {  \
    if (Logs(level)) LogText(at, level, rt::SprintfList(format, values));                      \
  }

class Logger : public ILogger, public std::enable_shared_from_this<Logger> {
 public:
  // ---- logging ----
  YLOG_LEVEL_OPERATION(Print, 0)
  YLOG_LEVEL_OPERATION(Debug, LEVEL_DEBU)
  YLOG_LEVEL_OPERATION(Info, LEVEL_INFO)
  YLOG_LEVEL_OPERATION(Notice, LEVEL_NOTI)
  YLOG_LEVEL_OPERATION(Warning, LEVEL_WARN)
  YLOG_LEVEL_OPERATION(Error, LEVEL_ERRO)
  YLOG_LEVEL_OPERATION(Critical, LEVEL_CRIT)
  // Log, then raise a panic of the values' text.
  YLOG_LEVEL_OPERATION(Panic, LEVEL_PANI)
  // Log (after every line queued before it is written), then end the
  // process with status 1.
  YLOG_LEVEL_OPERATION(Fatal, LEVEL_FATA)

  // "Stack:\n" and the stack at level 0; an entry without values when the
  // stack is empty.
  void PrintStack(const Call& at);
  void PrintStack(const Call& at, rt::Int skip);
  // The calling task's stack without the logger's own frames and those of
  // StFilter, skipping StSkip frames plus skip.
  std::string GetStack(rt::Int skip = 0) const;
  // As an output stream: the bytes without trailing "\r" and "\n", without
  // header, at level 0; the full length of bytes and no error.
  rt::Result<rt::Int> Write(std::string_view bytes);

  // ---- chaining: a clone of a logger without parent, else the logger ----
  rt::Ptr<Logger> To(std::ostream* writer);
  rt::Ptr<Logger> Path(std::string_view path);
  rt::Ptr<Logger> Cat(std::string_view category);
  rt::Ptr<Logger> File(std::string_view pattern);
  rt::Ptr<Logger> Level(rt::Int level);
  rt::Ptr<Logger> LevelStr(std::string_view name);
  rt::Ptr<Logger> Skip(rt::Int skip);
  rt::Ptr<Logger> Stack(bool enabled);
  rt::Ptr<Logger> Stack(bool enabled, rt::Int skip);
  rt::Ptr<Logger> StackWithFilter(std::string_view filter);
  rt::Ptr<Logger> Stdout(bool enabled = true);
  rt::Ptr<Logger> Header(bool enabled = true);
  rt::Ptr<Logger> Line(bool long_path = false);
  rt::Ptr<Logger> Async(bool enabled = true);
  // Always a new logger whose parent is this one.
  rt::Ptr<Logger> Clone();

  // ---- settings of this logger itself ----
  rt::error SetConfig(const Config& config);
  rt::error SetConfigWithMap(const rt::AnyMap& m);
  Config GetConfig() const { return config_; }
  void SetDebug(bool enabled);
  void SetAsync(bool enabled);
  void SetFlags(rt::Int flags) { config_.Flags = flags; }
  rt::Int GetFlags() const { return config_.Flags; }
  void SetStack(bool enabled) { config_.StStatus = enabled ? 1 : 0; }
  void SetStackSkip(rt::Int skip) { config_.StSkip = skip; }
  void SetStackFilter(std::string_view filter) { config_.StFilter = std::string(filter); }
  void SetCtxKeys(std::initializer_list<rt::Any> keys) { config_.CtxKeys = rt::AnyList(keys); }
  void AppendCtxKeys(std::initializer_list<rt::Any> keys);
  const rt::AnyList& GetCtxKeys() const { return config_.CtxKeys; }
  void SetWriter(std::ostream* writer) { config_.Writer = writer; }
  std::ostream* GetWriter() const { return config_.Writer; }
  rt::error SetPath(std::string_view path);
  const std::string& GetPath() const { return config_.Path; }
  void SetFile(std::string_view pattern) { config_.File = std::string(pattern); }
  void SetTimeFormat(std::string_view layout) { config_.TimeFormat = std::string(layout); }
  void SetStdoutPrint(bool enabled) { config_.StdoutPrint = enabled; }
  void SetHeaderPrint(bool enabled) { config_.HeaderPrint = enabled; }
  void SetLevelPrint(bool enabled) { config_.LevelPrint = enabled; }
  void SetPrefix(std::string_view prefix) { config_.Prefix = std::string(prefix); }
  void SetHandlers(std::initializer_list<Handler> handlers) { config_.Handlers = rt::Slice<Handler>(handlers); }
  void SetWriterColorEnable(bool enabled) { config_.WriterColorEnable = enabled; }
  void SetStdoutColorDisabled(bool disabled) { config_.StdoutColorDisabled = disabled; }
  void SetLevel(rt::Int level);
  rt::Int GetLevel() const { return config_.Level; }
  rt::error SetLevelStr(std::string_view name);
  void SetLevelPrefix(rt::Int level, std::string_view prefix);
  void SetLevelPrefixes(const rt::Map<rt::Int, std::string>& prefixes);
  std::string GetLevelPrefix(rt::Int level) const;

 private:
  friend const Config& detail::ConfigOf(const Logger& logger);
  friend rt::Ptr<Logger> New();

  bool Logs(rt::Int level) const {
    return level == 0 || level == LEVEL_PANI || level == LEVEL_FATA || (config_.Level & level) != 0;
  }
  // The stack when the level carries one, then the entry; then the panic
  // or the exit the level asks for.
  void LogValues(const Call& at, rt::Int level, std::span<const rt::Any> values);
  void LogText(const Call& at, rt::Int level, std::string text);
  // Builds the entry and sends it through the handlers, on the shared
  // worker when F_ASYNC is set and may_queue.
  void print(const Call& at, rt::Int level, std::string stack, std::span<const rt::Any> values, bool may_queue);
  // The receiver itself when it has a parent, else a new clone.
  rt::Ptr<Logger> Chained();

  rt::Ptr<Logger> parent_;
  Config config_;
};

#undef YLOG_LEVEL_OPERATION

// A logger without parent with the settings of DefaultConfig.
rt::Ptr<Logger> New();
// The default settings; without the debug bit when yx.ylog.debug is false.
Config DefaultConfig();

// The default logger's Error and Errorf.
template <class... A>
void Error(const Call& at, const A&... values);
template <class... A>
void Errorf(const Call& at, std::string_view format, const A&... values);
// The default logger's Stack: a clone.
rt::Ptr<Logger> Stack(bool enabled);
rt::Ptr<Logger> Stack(bool enabled, rt::Int skip);
// Sets or clears the debug bit of the default logger.
void SetDebug(bool enabled);

namespace detail {
Logger& DefaultLogger();
}  // namespace detail

template <class... A>
void Error(const Call& at, const A&... values) {
  detail::DefaultLogger().Error(at, values...);
}
template <class... A>
void Errorf(const Call& at, std::string_view format, const A&... values) {
  detail::DefaultLogger().Errorf(at, format, values...);
}

}  // namespace ylog
