// One parse of a command line: positional arguments and option values,
// against the declared options of a command or, without declarations, by
// the process-wide option reader.
//
//   auto [parser, err] = ycmd::ParseArgs({"yx", "-p", "src", "build"}, {{"path,p", true}});
//   parser->GetOpt("path")->String();   // "src", stored under path and p
//   parser->GetArg(1)->String();        // "build"
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/context.h"
#include "internal/rt/format.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "os/yctx/yctx.h"

namespace ycmd {


// The context key of the parser of the running command.
inline const yctx::StrKey& CtxKeyParser = *new yctx::StrKey("CtxKeyParser");

// Option declarations: a key of one or more names of one option joined by
// "," (spaces around each name ignored), true when the option takes a value.
using Declarations = rt::Map<std::string, bool>;

struct ParserOption {
  YX_RECORD(ParserOption, "github.com/yondo/yx/os/ycmd");
  YX_FIELD(CaseSensitive, "", bool) = false;  // names matched exactly, else under case folding
  YX_FIELD(Strict, "", bool) = false;         // an undeclared option fails the parse
};

// The result of one parse; only read afterwards, also from several tasks.
class Parser {
 public:
  YX_RECORD(Parser, "github.com/yondo/yx/os/ycmd");

  // The value stored under exactly name (empty text for a given flag), else
  // a Var of def, else nil.
  rt::Ptr<yvar::Var> GetOpt(std::string_view name) const;
  rt::Ptr<yvar::Var> GetOpt(std::string_view name, const rt::Any& def) const;
  bool ContainsOpt(std::string_view name) const;
  // The parser's own map: every name of every recognised option.
  rt::Map<std::string, std::string> GetOptAll() const { return parsedOptions_; }
  // The positional argument at index (0 is the program path), else a Var of
  // def, else nil.
  rt::Ptr<yvar::Var> GetArg(rt::Int index) const;
  rt::Ptr<yvar::Var> GetArg(rt::Int index, std::string_view def) const;
  rt::Strings GetArgAll() const { return parsedArgs_; }

  // {"parsedArgs", "parsedOptions", "passedOptions", "supportedOptions"}; an
  // absent map is null.
  rt::Result<rt::Bytes> MarshalJSON() const;

 private:
  friend class ParseRun;
  friend void FillOptions(Parser& parser, const rt::AnyMap& values);
  friend rt::Result<rt::Ptr<Parser>> ParseArgs(const rt::Strings& args, const Declarations& declarations,
                                               const ParserOption& option);

  ParserOption option_;
  rt::Strings parsedArgs_ = rt::Strings::Make(0);
  rt::Map<std::string, std::string> parsedOptions_ = rt::Map<std::string, std::string>::Make();
  Declarations passedOptions_;
  Declarations supportedOptions_;
};

// A nil declarations map parses with the process-wide reader, which is
// re-initialised from the arguments; any other map (an empty one declares
// no option) parses against the declarations. Only a strict parse fails, on
// an undeclared option, with code 53 and "invalid option '<argument>'".
rt::Result<rt::Ptr<Parser>> ParseArgs(const rt::Strings& args, const Declarations& declarations,
                                      const ParserOption& option = {});
// ParseArgs over the process's whole command line.
rt::Result<rt::Ptr<Parser>> Parse(const Declarations& declarations, const ParserOption& option = {});

// The parser under CtxKeyParser; nil when there is none.
rt::Ptr<Parser> ParserFromCtx(const rt::Context& ctx);

// ---- the process command line, parsed once by the process-wide reader ----

// The option's value when given (empty text for a value-less one), else a
// Var of a non-empty def, else nil.
rt::Ptr<yvar::Var> GetOpt(std::string_view name);
rt::Ptr<yvar::Var> GetOpt(std::string_view name, std::string_view def);
// The option of the key's command-line form (lower case, "_" as ".") when
// given, else the environment variable of its environment form (upper case,
// "." as "_") when set, even to empty text, else a Var of def, else nil.
rt::Ptr<yvar::Var> GetOptWithEnv(std::string_view key);
rt::Ptr<yvar::Var> GetOptWithEnv(std::string_view key, const rt::Any& def);
rt::Strings GetArgAll();
rt::Map<std::string, std::string> GetOptAll();

// ---- console prompts ----

// Writes the values (Sprint's spacing) to standard output and gives the
// next line of standard input trimmed; what was read before an error or
// the end of input otherwise.
template <class... A>
std::string Scan(const A&... values);
// The same with the prompt Sprintf(format, values...).
template <class... A>
std::string Scanf(std::string_view format, const A&... values);

namespace detail {
std::string Prompt(std::string_view prompt);
}  // namespace detail

template <class... A>
std::string Scan(const A&... values) {
  return detail::Prompt(rt::Sprint(values...));
}
template <class... A>
std::string Scanf(std::string_view format, const A&... values) {
  return detail::Prompt(rt::Sprintf(format, values...));
}

}  // namespace ycmd
