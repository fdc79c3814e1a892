// The command tree: a root command for the program and a sub-command for
// each word that follows it, each with its options, positional arguments,
// handler and help text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/func.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "os/ycmd/parser.h"
#include "os/yctx/yctx.h"

namespace ycmd {

// The running command and, for a command with positional arguments, the
// positional texts that followed its name.
inline const yctx::StrKey& CtxKeyCommand = *new yctx::StrKey("CtxKeyCommand");
inline const yctx::StrKey& CtxKeyArguments = *new yctx::StrKey("CtxKeyArguments");

// One declared option or positional argument.
struct Argument {
  YX_RECORD(Argument, "github.com/yondo/yx/os/ycmd");
  YX_FIELD(Name, "", std::string);   // the long option name, or the positional argument's name
  YX_FIELD(Short, "", std::string);  // the short option name; empty for none
  YX_FIELD(Brief, "", std::string);  // the help text, maybe of several lines
  YX_FIELD(IsArg, "", bool) = false;   // a positional argument
  YX_FIELD(Orphan, "", bool) = false;  // an option that takes no value
};

using Function = rt::Func<rt::error(const rt::Context& ctx, const rt::Ptr<Parser>& parser)>;
using FuncWithValue = rt::Func<rt::Result<rt::Any>(const rt::Context& ctx, const rt::Ptr<Parser>& parser)>;

class Command {
 public:
  YX_RECORD(Command, "github.com/yondo/yx/os/ycmd");
  YX_FIELD(Name, "", std::string);   // unique among its siblings
  YX_FIELD(Usage, "", std::string);  // printed in place of the computed usage line
  YX_FIELD(Brief, "", std::string);  // the one line in the parent's list
  YX_FIELD(Description, "", std::string);
  YX_FIELD(Arguments, "", rt::Slice<::ycmd::Argument>);
  YX_FIELD(Func, "", ::ycmd::Function);
  YX_FIELD(FuncWithValue, "", ::ycmd::FuncWithValue);
  YX_FIELD(HelpFunc, "", ::ycmd::Function);
  YX_FIELD(Examples, "", std::string);
  YX_FIELD(Additional, "", std::string);  // printed last, without a heading
  YX_FIELD(Strict, "", bool) = false;       // the command's parse refuses undeclared options
  YX_FIELD(CaseSensitive, "", bool) = false;  // the command's parse matches names exactly
  YX_FIELD(Config, "", std::string);  // the configuration node whose values fill options not given

  // Adds each command as a sub-command, its name trimmed; stops at the
  // first that has an empty name or the name of an existing sub-command.
  rt::error AddCommand(const std::vector<rt::Ptr<Command>>& commands);
  template <class... C>
    requires(std::is_convertible_v<const C&, const rt::Ptr<Command>&> && ...)
  rt::error AddCommand(const C&... commands) {
    return AddCommand(std::vector<rt::Ptr<Command>>{commands...});
  }
  // Builds a command from each annotated record (NewFromObject), all before
  // any is added, then adds them in order.
  rt::error AddObject(const std::vector<rt::Any>& objects);
  template <class... O>
  rt::error AddObject(const O&... objects) {
    return AddObject(std::vector<rt::Any>{rt::Any(objects)...});
  }

  // Parses the process's command line, finds the deepest command its words
  // name and runs it (or prints its help); a panic inside becomes the error.
  rt::Result<rt::Any> RunWithValueError(const rt::Context& ctx);
  rt::error RunWithError(const rt::Context& ctx) { return RunWithValueError(ctx).err; }
  // On an error these print it (with help for a command not found) and end
  // the process with status 1.
  rt::Any RunWithValue(const rt::Context& ctx);
  void Run(const rt::Context& ctx) { (void)RunWithValue(ctx); }

  // The help text, in one write.
  void Print() const;
  void PrintTo(std::ostream& out) const;

 private:
  friend class Runner;
  friend class ObjectBuilder;

  // Whether one of the Arguments is positional; whether one is an option.
  bool hasArgumentFromIndex() const;
  bool hasArgumentFromOption() const;

  const Command* parent_ = nullptr;  // null for the root; the tree lives as long as the program
  std::vector<rt::Ptr<Command>> commands_;
};

// The command under CtxKeyCommand; nil when there is none.
rt::Ptr<Command> CommandFromCtx(const rt::Context& ctx);

// A command from an annotated record (a Command itself is taken as it is):
// its meta data, and a sub-command for every handler method.
rt::Result<rt::Ptr<Command>> NewFromObject(const rt::Any& object);

}  // namespace ycmd
