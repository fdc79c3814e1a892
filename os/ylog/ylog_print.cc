// Logging calls: the stack, the entry, the handler chain and the line.
#include <cstdio>
#include <ostream>

#include "debug/ydebug/ydebug.h"
#include "internal/color/color.h"
#include "internal/intlog/intlog.h"
#include "internal/platform/platform.h"
#include "internal/rt/panic.h"
#include "os/yctx/yctx.h"
#include "os/ylog/clock.h"
#include "os/ylog/ylog.h"
#include "os/ylog/ylog_internal.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace ylog {
namespace {

// The frames of the logger's own source files.
constexpr const char* kOwnFiles = "/os/ylog/ylog";
// Callers are searched outside the framework's own sources.
constexpr const char* kModulePath = YX_SOURCE_ROOT "/";

// Digits are collected lowest first and then appended in reverse, with zeros up to width: 7 with
// width 3 gives "007". The value must not be negative, and width must not exceed the 20 characters
// of buf.
void AppendDigits(std::string& out, long long value, int width) {
  char buf[20];
  int n = 0;
  for (; value > 0 || n < width; value /= 10) buf[n++] = static_cast<char>('0' + value % 10);
  while (n > 0) out += buf[--n];
}

// The numbers joined by sep, the first with first_width digits, the
// others with two.
void AppendJoined(std::string& out, std::initializer_list<int> numbers, int first_width, char sep) {
  // {2024, 1, 2} with first_width 4 and '-' gives "2024-01-02".
  bool first = true;
  for (int n : numbers) {
    if (!first) out += sep;
    AppendDigits(out, n, first ? first_width : 2);
    first = false;
  }
}

// The date ("2006-01-02") and clock ("15:04:05") of one second, kept per
// thread, as lines of the same second share them.
struct SecondTexts {
  std::int64_t unix = 0;
  ytime::Location location;
  // Needed because unix 0 is a real second: without it, fresh texts could pass for a match and
  // yield empty strings.
  bool set = false;
  std::string date;
  std::string clock;
};

// The reference is to the thread's own copy and holds until the thread asks for another second or
// location. The location is part of the key because the same instant reads differently in another
// zone.
const SecondTexts& TextsOf(const ytime::StdTime& t) {
  thread_local SecondTexts texts;
  if (texts.set && texts.unix == t.Unix() && texts.location == t.Location()) return texts;
  const ytime::CivilDate d = t.Date();
  const ytime::CivilClock c = t.Clock();
  texts.date.clear();
  AppendJoined(texts.date, {d.year, d.month, d.day}, 4, '-');
  texts.clock.clear();
  AppendJoined(texts.clock, {c.hour, c.minute, c.second}, 2, ':');
  texts.unix = t.Unix();
  texts.location = t.Location();
  texts.set = true;
  return texts;
}

// The time text of the flags (or of TimeFormat): date, clock, clock with
// milliseconds, each after the first preceded by a space.
std::string TimeText(const Config& c, const ytime::StdTime& t) {
  // A TimeFormat replaces the time flags altogether.
  if (!c.TimeFormat.empty()) return ytime::Time(t).Format(c.TimeFormat);
  std::string out;
  if (!(c.Flags & (F_TIME_DATE | F_TIME_TIME | F_TIME_MILLI))) return out;
  const SecondTexts& texts = TextsOf(t);
  if (c.Flags & F_TIME_DATE) out += texts.date;
  if (c.Flags & F_TIME_TIME) {
    if (!out.empty()) out += ' ';
    out += texts.clock;
  }
  if (c.Flags & F_TIME_MILLI) {
    if (!out.empty()) out += ' ';
    out += texts.clock;
    out += '.';
    // Whole milliseconds, padded: 5000000 ns gives "005".
    AppendDigits(out, t.Nanosecond() / 1000000, 3);
  }
  return out;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// CallerFunc and CallerPath: the call site itself, or with a skip the
// frame that far beyond the first one outside the framework.
void FindCaller(const Config& c, const Call& at, HandlerInput& in) {
  // Leaves before any work when no flag asks for the caller, which also spares the stack walk
  // below.
  if (!(c.Flags & (F_FILE_LONG | F_FILE_SHORT | F_CALLER_FN))) return;
  std::string function, path;
  long long line = -1;
  // Without a skip the call site recorded in the Call is enough; the stack is searched just when
  // another frame is wanted.
  if (c.StSkip == 0) {
    function = at.function;
    path = at.file;
    line = at.line;
  } else {
    ydebug::CallerInfo caller = ydebug::CallerWithFilter({kModulePath}, static_cast<int>(c.StSkip));
    function = std::move(caller.function);
    path = std::move(caller.path);
    line = caller.line;
  }
  if ((c.Flags & F_CALLER_FN) && function.size() > 2) in.CallerFunc = "[" + function + "]";
  // line is still -1 when no caller was found; the path is then left out of the line.
  if (line < 0 || path.size() <= 1) return;
  // The short form wins when both file flags are set.
  if (c.Flags & F_FILE_SHORT) {
    in.CallerPath = BaseName(path) + ":" + std::to_string(line) + ":";
  } else if (c.Flags & F_FILE_LONG) {
    in.CallerPath = path + ":" + std::to_string(line) + ":";
  }
}

std::string TraceIdOf(const rt::Context& ctx) {
  // No span, or a span whose id is all zero bytes, counts as no trace and adds nothing to the
  // line.
  const auto span = rt::SpanFromContext(ctx);
  if (!span) return "";
  bool zero = true;
  for (auto b : span->trace_id) zero = zero && b == 0;
  if (zero) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : span->trace_id) {
    // High half first, so the byte 0xaf becomes "af" and each byte takes two characters.
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out;
}

std::string CtxText(const rt::AnyList& keys, const rt::Context& ctx) {
  std::string out;
  for (const rt::Any& key : keys) {
    rt::Any value = ctx.Value(key);
    // A value may be stored under the key itself or under a StrKey with the key's text; the second
    // is tried when the first finds nothing. Keys without a value are skipped and leave no
    // separator.
    if (value.IsNil()) {
      yctx::StrKey text_key{};
      text_key.v = yconv::String(key);
      value = ctx.Value(text_key);
    }
    if (value.IsNil()) continue;
    if (!out.empty()) out += ", ";
    out += yconv::String(value);
  }
  return out;
}

// The values joined: a space between two, none after a line feed, and a
// line feed that starts a value after one is dropped.
std::string ContentOf(std::span<const rt::Any> values) {
  std::string content;
  for (const rt::Any& v : values) {
    // A string value is used where it lies; other types are converted first.
    const std::string* given = v.As<std::string>();
    std::string converted;
    if (!given) converted = yconv::String(v);
    const std::string& text = given ? *given : converted;
    // Empty values at the start vanish: "" and "x" give "x". Later ones still bring their space,
    // so "a" and "" give "a ".
    if (content.empty()) {
      content = text;
      content.reserve(text.size() + 32);
    } else if (content.back() != '\n') {
      content += ' ';
      content += text;
    } else if (!text.empty() && text.front() == '\n') {
      // Appends from the second character on, so "a\n" and "\nb" give "a\nb" without an empty line
      // between.
      content.append(text, 1);
    } else {
      content += text;
    }
  }
  return content;
}

void AppendPiece(std::string& line, std::string_view piece) {
  // An empty piece adds no space either, so parts that are missing leave no gap in the line.
  if (piece.empty()) return;
  if (!line.empty()) line += ' ';
  line += piece;
}

void AppendBraced(std::string& line, std::string_view piece) {
  if (piece.empty()) return;
  if (!line.empty()) line += ' ';
  line += '{';
  line += piece;
  line += '}';
}

}  // namespace

namespace detail {

// Gives the functions outside Logger a view of its live settings, not a copy; the logger must
// outlive the reference.
const Config& ConfigOf(const Logger& logger) { return logger.config_; }

}  // namespace detail

// The stack is taken here, on the calling thread, as a queued entry is written on another one. For
// PANI the line is written or queued before the throw, so the entry is not lost to it.
void Logger::LogValues(const Call& at, rt::Int level, std::span<const rt::Any> values) {
  std::string stack;
  // A comparison of numbers, so it relies on the order of the level constants and not on their use
  // as mask bits.
  if (level >= LEVEL_ERRO && config_.StStatus == 1) stack = GetStack();
  if (level == LEVEL_FATA) {
    // The lines queued before go first; this one is written here and now,
    // as the process ends right after it.
    detail::DrainQueue();
    print(at, level, std::move(stack), values, false);
    platform::Exit(1);
  }
  print(at, level, std::move(stack), values, true);
  if (level == LEVEL_PANI) rt::Throw(rt::SprintList(values));
}

void Logger::LogText(const Call& at, rt::Int level, std::string text) {
  const rt::Any value(std::move(text));
  // The span points at a local value, which is enough because print turns the values into text
  // before it queues anything.
  LogValues(at, level, std::span<const rt::Any>(&value, 1));
}

void Logger::PrintStack(const Call& at) { PrintStack(at, 0); }

void Logger::PrintStack(const Call& at, rt::Int skip) {
  const std::string stack = GetStack(skip);
  if (stack.empty()) {
    print(at, 0, "", {}, true);
    return;
  }
  // Level 0 lies below LEVEL_ERRO, so LogValues does not collect a second stack beside the one
  // that is the text here.
  LogText(at, 0, "Stack:\n" + stack);
}

std::string Logger::GetStack(rt::Int skip) const {
  // The first filter drops the logger's own frames, so the stack starts at its caller. The two
  // skips add up: StSkip 2 and skip 1 pass over 3 frames.
  rt::Strings filters{kOwnFiles};
  if (!config_.StFilter.empty()) filters.Append(config_.StFilter);
  return ydebug::StackWithFilters(filters, static_cast<int>(config_.StSkip + skip));
}

rt::Result<rt::Int> Logger::Write(std::string_view bytes) {
  // String ends each line with its own line feed, so the ones given are cut off first.
  std::string_view text = bytes;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  rt::Ptr<Logger> l = Header(false);
  const rt::Any value{std::string(text)};
  l->print(Call(rt::Background()), 0, "", std::span<const rt::Any>(&value, 1), true);
  // Reports the full length given, trimmed line ends included, so the caller does not take it for
  // a short write: "hello\n" logs "hello" and returns 6.
  return {rt::Int(static_cast<std::int64_t>(bytes.size())), nullptr};
}

// Time, caller, context values and text are fixed here on the calling thread, so a queued entry
// does not depend on the values still existing. Layout settings such as HeaderPrint are read from
// the logger later, when the line is written.
void Logger::print(const Call& at, rt::Int level, std::string stack, std::span<const rt::Any> values,
                   bool may_queue) {
  const Config& c = config_;
  rt::Ptr<Logger> self(shared_from_this());
  if ((c.RotateSize > 0 || c.RotateExpire > 0) && c.rotatedHandlerInitialized) {
    bool expected = false;
    // Of all threads and clones that share the flag, just the one that turns it from false to true
    // starts the checks, which then renew themselves.
    if (c.rotatedHandlerInitialized->compare_exchange_strong(expected, true)) {
      detail::RotateChecksTimely(at.ctx, self);
      intlog::Printf(at.ctx, "logger rotation initialized: every %s", c.RotateCheckInterval.String());
    }
  }
  HandlerInput in;
  // Holds the logger for as long as the entry exists, as a queued entry may be written after the
  // caller has let go of it.
  in.Logger = self;
  in.Time = clock::Now();
  in.Level = level;
  in.Stack = std::move(stack);
  in.Color = detail::LevelColor(level);
  in.handlers = c.Handlers;
  in.TimeFormat = TimeText(c, in.Time);
  if (const std::string* tag = c.LevelPrefixes.Find(level)) in.LevelFormat = *tag;
  FindCaller(c, at, in);
  in.Prefix = c.Prefix;
  in.TraceId = TraceIdOf(at.ctx);
  in.CtxStr = CtxText(c.CtxKeys, at.ctx);
  in.Content = ContentOf(values);
  if (may_queue && (c.Flags & F_ASYNC)) {
    in.IsAsync = true;
    detail::QueueEntry(at.ctx, rt::New<HandlerInput>(std::move(in)));
  } else {
    in.Next(at.ctx);
  }
}

// A handler passes the entry on by calling Next; one that does not ends it there, without the
// default output. With two handlers, index 0 and 1 run them, 2 runs the default output, and a
// further call does nothing.
void HandlerInput::Next(const rt::Context& ctx) {
  index = index + 1;
  const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(index));
  if (at < handlers.Len()) {
    handlers[at](ctx, *this);
  } else if (at == handlers.Len()) {
    std::string written = detail::DefaultPrint(ctx, *this);
    // Lets a handler read the written text after its call to Next; a Buffer that a handler filled
    // itself is kept.
    if (Buffer.empty()) Buffer = std::move(written);
  }
}

std::string HandlerInput::String(bool withColor) const {
  const Config& c = detail::ConfigOf(*Logger);
  std::string line;
  line.reserve(48 + Content.size() + Stack.size());
  if (c.HeaderPrint) AppendPiece(line, TimeFormat);
  if (c.HeaderPrint && c.LevelPrint && !LevelFormat.empty()) {
    if (!line.empty()) line += ' ';
    const std::string tag = "[" + LevelFormat + "]";
    if (withColor) {
      color::AppendPainted(line, Color, tag);
    } else {
      line += tag;
    }
  }
  // The trace id and context values stay in the line even with HeaderPrint off.
  AppendBraced(line, TraceId);
  AppendBraced(line, CtxStr);
  if (c.HeaderPrint) {
    AppendPiece(line, Prefix);
    AppendPiece(line, CallerFunc);
    AppendPiece(line, CallerPath);
  }
  if (!Content.empty()) {
    AppendPiece(line, Content);
    if (!Stack.empty()) {
      line += "\nStack:\n";
      line += Stack;
    }
  }
  line += '\n';
  return line;
}

namespace detail {

std::string DefaultPrint(const rt::Context& ctx, HandlerInput& in) {
  const Config& c = ConfigOf(*in.Logger);
  // A Writer takes the place of both stdout and the file. In each case a Buffer filled by a
  // handler is written as it is, in place of the formatted line.
  if (c.Writer) {
    std::string text = in.Buffer.empty() ? in.String(c.WriterColorEnable) : in.Buffer;
    c.Writer->write(text.data(), static_cast<std::streamsize>(text.size()));
    c.Writer->flush();
    if (!*c.Writer) intlog::Printf(ctx, "%+v", rt::NewError("writing the log line to the writer failed"));
    return text;
  }
  std::string text;
  if (c.StdoutPrint) {
    text = in.Buffer.empty() ? in.String(!c.StdoutColorDisabled) : in.Buffer;
    if (rt::error err = color::Print(text)) intlog::Printf(ctx, "%+v", err);
  }
  // The file text is formed anew, as its colour setting differs from that of stdout, and it is the
  // one returned when both are written.
  if (!c.Path.empty()) text = PrintToFile(ctx, in, c);
  return text;
}

}  // namespace detail
}  // namespace ylog
