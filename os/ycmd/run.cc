#include <cstdio>
#include <exception>
#include <sstream>
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "net/ytrace/ytrace.h"
#include "os/ycmd/command.h"
#include "os/ycmd/config_fill.h"
#include "os/yenv/yenv.h"
#include "os/ylog/ylog.h"
#include "text/ystr/ystr.h"

namespace ycmd {
namespace {

// A handle to a command of the tree, which owns it.
rt::Ptr<Command> Borrow(const Command& cmd) {
  return rt::Ptr<Command>(std::shared_ptr<Command>(std::shared_ptr<Command>(), const_cast<Command*>(&cmd)));
}

std::string JoinArgs(const rt::Strings& args) { return ystr::Join(args, " "); }

// Ends the span when the run ends, also by an exception.
struct SpanEnd {
  ytrace::Span span;
  ~SpanEnd() { span.End(); }
};

}  // namespace

class Runner {
 public:
  static rt::Result<rt::Any> Dispatch(Command& root, const rt::Context& ctx) {
    auto [parser, err] = Parse(nullptr);
    if (err) return {rt::Any(), std::move(err)};
    const rt::Strings words = parser->GetArgAll().Len() > 1 ? parser->GetArgAll().Sub(1) : rt::Strings();
    if (words.Empty()) return DoRun(root, ctx, parser);
    rt::Context run_ctx = ctx;
    const Command* nearest = &root;
    if (const Command* found = Search(root, words, run_ctx, nearest)) return DoRun(*found, run_ctx, parser);
    return {rt::Any(), yerror::NewCodef(ycode::WithCode(ycode::CodeNotFound, rt::Any(Borrow(*nearest))),
                                        "command \"%s\" not found for command \"%s\", command line: %s",
                                        JoinArgs(words), root.Name, JoinArgs(rt::ProcessArgs()))};
  }

 private:
  // The deepest command the words name; null when a word names none, with
  // nearest the last command whose sub-commands were searched.
  static const Command* Search(const Command& from, rt::Strings words, rt::Context& ctx, const Command*& nearest) {
    const Command* at = &from;
    while (!words.Empty()) {
      nearest = at;
      const Command* match = nullptr;
      for (const rt::Ptr<Command>& c : at->commands_) {
        if (c->Name == words[0]) {
          match = c.get();
          break;
        }
      }
      if (!match) return nullptr;
      words = words.Sub(1);
      if (match->hasArgumentFromIndex()) {
        ctx = rt::WithValue(ctx, CtxKeyArguments, rt::Any(words.Empty() ? rt::Strings::Make(0) : words));
        return match;
      }
      if (words.Empty()) return match;
      at = match;
    }
    return nullptr;
  }

  static rt::Result<rt::Any> DoRun(const Command& cmd, const rt::Context& ctx, const rt::Ptr<Parser>& parser) {
    try {
      return Handle(cmd, rt::WithValue(ctx, CtxKeyCommand, rt::Any(Borrow(cmd))), parser);
    } catch (const rt::Panic& p) {
      const rt::error err = p.value().AsError();
      if (err && yerror::HasStack(err)) return {rt::Any(), err};
      return {rt::Any(), yerror::Newf("exception recovered: %+v", p.value())};
    } catch (const std::exception& e) {
      return {rt::Any(), yerror::Newf("exception recovered: %+v", std::string(e.what()))};
    }
  }

  static rt::Result<rt::Any> Handle(const Command& cmd, const rt::Context& ctx, const rt::Ptr<Parser>& parser) {
    if (parser->ContainsOpt("help") || parser->ContainsOpt("h")) return {rt::Any(), Help(cmd, ctx, parser)};

    const rt::Strings& args = rt::ProcessArgs();
    ytrace::Tracer tracer = ytrace::GetTracerProvider()->Tracer(rt::TypeOf<Command>()->pkg_path + ".Command", "v2.5.0");
    const rt::Context parent = ytrace::GetTextMapPropagator()->Extract(ctx, yenv::Map());
    auto [span_ctx, span] = tracer.Start(parent, JoinArgs(args), {ytrace::SpanKind::Server, ytrace::CommonLabels()});
    SpanEnd end{span};

    rt::Ptr<Parser> own = parser;
    if (!cmd.Arguments.Empty()) {
      auto declarations = Declarations::Make(cmd.Arguments.Len());
      for (const Argument& a : cmd.Arguments) {
        if (!a.IsArg) declarations.Set(a.Short.empty() ? a.Name : a.Name + "," + a.Short, !a.Orphan);
      }
      auto [reparsed, err] = Parse(declarations, {cmd.CaseSensitive, cmd.Strict});
      if (err) return {rt::Any(), std::move(err)};
      own = std::move(reparsed);
    }
    if (rt::error err = FillFromConfig(span_ctx, cmd.Config, *own)) return {rt::Any(), std::move(err)};

    if (cmd.Func) return {rt::Any(), cmd.Func(span_ctx, own)};
    if (cmd.FuncWithValue) return cmd.FuncWithValue(span_ctx, own);
    if (cmd.HelpFunc) return {rt::Any(), cmd.HelpFunc(span_ctx, own)};
    cmd.Print();
    return {rt::Any(), nullptr};
  }

  static rt::error Help(const Command& cmd, const rt::Context& ctx, const rt::Ptr<Parser>& parser) {
    if (cmd.HelpFunc) return cmd.HelpFunc(ctx, parser);
    cmd.Print();
    return nullptr;
  }
};

rt::Result<rt::Any> Command::RunWithValueError(const rt::Context& ctx) { return Runner::Dispatch(*this, ctx); }

rt::Any Command::RunWithValue(const rt::Context& ctx) {
  auto [value, err] = RunWithValueError(ctx);
  if (!err) return value;
  std::string text;
  const ycode::Code code = yerror::Code(err);
  if (code.Code() == ycode::CodeNotFound.Code()) {
    const rt::Ptr<Command>* detail = code.Detail().As<rt::Ptr<Command>>();
    std::ostringstream help;
    (detail && *detail ? **detail : *this).PrintTo(help);
    text = rt::Sprintf("ERROR: %s\n", utils::Trim(err->Error())) + help.str();
  } else {
    text = rt::Sprintf("%+v\n", err);
  }
  if (!ytrace::GetTraceID(ctx).empty()) {
    // Fatal writes the line and ends the process.
    ylog::Stack(false)->Fatal(ctx, text);
  }
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  platform::Exit(1);
}

}  // namespace ycmd
