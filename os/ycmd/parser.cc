#include "os/ycmd/parser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "encoding/yjson/yjson.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/command/command.h"
#include "internal/rt/env.h"
#include "internal/utils/text.h"

namespace ycmd {
namespace {

// The option name of an argument: what follows one or two dashes, when that
// is at least one character and holds no line feed; none for a positional
// argument. "---x" names "-x" and "--" names "-".
std::optional<std::string_view> OptionName(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg.find('\n') != std::string_view::npos) return std::nullopt;
  return arg.substr(arg.size() > 2 && arg[1] == '-' ? 2 : 1);
}

// One declared key: its names, and whether it takes a value.
struct Declared {
  std::string key;
  std::vector<std::string> names;
  bool takes_value = false;
};

}  // namespace

// The state of one parse against declarations.
class ParseRun {
 public:
  ParseRun(const Declarations& declarations, const ParserOption& option) : parser_(rt::New<Parser>()) {
    parser_->option_ = option;
    parser_->passedOptions_ = declarations;
    parser_->supportedOptions_ = Declarations::Make(declarations.Len());
    for (const auto& [key, takes_value] : declarations) {
      Declared d{key, {}, takes_value};
      for (const std::string& piece : utils::Split(key, ",")) {
        parser_->supportedOptions_.Set(std::string(utils::TrimSpace(piece)), takes_value);
        if (std::string name = utils::Trim(piece); !name.empty()) d.names.push_back(std::move(name));
      }
      declared_.push_back(std::move(d));
    }
    // Keys in byte order, so that a name two keys share always goes to the same key.
    std::sort(declared_.begin(), declared_.end(), [](const Declared& a, const Declared& b) { return a.key < b.key; });
  }

  rt::error Run(const rt::Strings& args) {
    for (std::size_t i = 0; i < args.Len(); ++i) {
      const std::string& arg = args[i];
      const std::optional<std::string_view> name = OptionName(arg);
      if (!name) {
        parser_->parsedArgs_.Append(arg);
        continue;
      }
      const std::size_t eq = name->find('=', 1);
      if (eq != std::string_view::npos && eq + 1 < name->size()) {
        const std::string_view before = name->substr(0, eq);
        if (Match(before)) Record(before, name->substr(eq + 1));
        continue;
      }
      if (const std::optional<bool> takes_value = Match(*name)) {
        if (!*takes_value) {
          Record(*name, "");
        } else if (i + 1 < args.Len()) {
          Record(*name, args[i + 1]);
          ++i;
        }
        continue;
      }
      std::vector<std::string_view> flags;
      if (CombinedFlags(*name, flags)) {
        for (std::string_view flag : flags) Record(flag, "");
      } else if (parser_->option_.Strict) {
        return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid option '%s'", arg);
      }
    }
    return nullptr;
  }

  rt::Ptr<Parser> Take() { return std::move(parser_); }

 private:
  // Whether the recognised name takes a value; none when it is not declared.
  std::optional<bool> Match(std::string_view name) const {
    if (const bool* exact = parser_->supportedOptions_.Find(name)) return *exact;
    if (parser_->option_.CaseSensitive) return std::nullopt;
    for (const auto& [declared, takes_value] : parser_->supportedOptions_) {
      if (utils::EqualFold(declared, name)) return takes_value;
    }
    return std::nullopt;
  }

  // The run of recognised flags that name is made of, each the shortest
  // prefix of what is left; nothing when the rest after a prefix fails.
  bool CombinedFlags(std::string_view name, std::vector<std::string_view>& flags) const {
    while (!name.empty()) {
      std::size_t n = 1;
      while (n <= name.size() && Match(name.substr(0, n)) != std::optional<bool>(false)) ++n;
      if (n > name.size()) return false;
      flags.push_back(name.substr(0, n));
      name.remove_prefix(n);
    }
    return !flags.empty();
  }

  // Stores value under every name of the key that declares name: the key
  // naming it exactly first, else the first key naming it under case folding.
  void Record(std::string_view name, std::string_view value) {
    const Declared* found = nullptr;
    for (const Declared& d : declared_) {
      if (std::find(d.names.begin(), d.names.end(), name) != d.names.end()) {
        found = &d;
        break;
      }
    }
    for (std::size_t i = 0; !found && i < declared_.size(); ++i) {
      for (const std::string& n : declared_[i].names) {
        if (utils::EqualFold(n, name)) found = &declared_[i];
      }
    }
    if (!found) return;
    for (const std::string& n : found->names) parser_->parsedOptions_.Set(n, std::string(value));
  }

  rt::Ptr<Parser> parser_;
  std::vector<Declared> declared_;
};

rt::Result<rt::Ptr<Parser>> ParseArgs(const rt::Strings& args, const Declarations& declarations,
                                      const ParserOption& option) {
  if (declarations.IsNil()) {
    command::Init(args.ToVector());
    auto parser = rt::New<Parser>();
    parser->parsedArgs_ = GetArgAll();
    parser->parsedOptions_ = GetOptAll();
    return {std::move(parser), nullptr};
  }
  ParseRun run(declarations, option);
  if (rt::error err = run.Run(args)) return {nullptr, std::move(err)};
  return {run.Take(), nullptr};
}

rt::Result<rt::Ptr<Parser>> Parse(const Declarations& declarations, const ParserOption& option) {
  return ParseArgs(rt::ProcessArgs(), declarations, option);
}

rt::Ptr<yvar::Var> Parser::GetOpt(std::string_view name) const {
  if (const std::string* value = parsedOptions_.Find(name)) return rt::New<yvar::Var>(rt::Any(*value));
  return nullptr;
}

rt::Ptr<yvar::Var> Parser::GetOpt(std::string_view name, const rt::Any& def) const {
  if (rt::Ptr<yvar::Var> v = GetOpt(name)) return v;
  return rt::New<yvar::Var>(def);
}

bool Parser::ContainsOpt(std::string_view name) const { return parsedOptions_.Find(name) != nullptr; }

rt::Ptr<yvar::Var> Parser::GetArg(rt::Int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= parsedArgs_.Len()) return nullptr;
  return rt::New<yvar::Var>(rt::Any(parsedArgs_[index]));
}

rt::Ptr<yvar::Var> Parser::GetArg(rt::Int index, std::string_view def) const {
  if (rt::Ptr<yvar::Var> v = GetArg(index)) return v;
  return rt::New<yvar::Var>(rt::Any(std::string(def)));
}

rt::Result<rt::Bytes> Parser::MarshalJSON() const {
  return yjson::Marshal(rt::AnyMap{
      {"parsedArgs", rt::Any(parsedArgs_)},
      {"parsedOptions", rt::Any(parsedOptions_)},
      {"passedOptions", rt::Any(passedOptions_)},
      {"supportedOptions", rt::Any(supportedOptions_)},
  });
}

rt::Ptr<Parser> ParserFromCtx(const rt::Context& ctx) {
  const rt::Any value = ctx.Value(CtxKeyParser);
  if (const rt::Ptr<Parser>* parser = value.As<rt::Ptr<Parser>>()) return *parser;
  return nullptr;
}

}  // namespace ycmd
