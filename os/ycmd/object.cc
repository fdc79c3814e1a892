/*
 * Turns an object into a command tree: the object becomes a command and its methods become
 * sub-commands. Build takes names and texts from the meta tags, checks each method's signature and
 * derives the arguments from the fields of its input struct. A method whose command name equals
 * the root name is merged into the object's own command instead of being added below it. The first
 * error ends the build, and no command is returned.
 */
#include <set>
#include <string>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/value.h"
#include "os/ycmd/command.h"
#include "os/ycmd/record_handler.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"
#include "util/ymeta/ymeta.h"

namespace ycmd {
namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The value of the first key that is set in meta, else empty.
std::string FirstOf(const rt::Map<std::string, std::string>& meta, std::initializer_list<const char*> keys) {
  // A key that is present with an empty text is passed over, and the next one is tried.
  for (const char* key : keys) {
    const std::string* value = meta.Find(std::string_view(key));
    if (value && !value->empty()) return *value;
  }
  return "";
}

}  // namespace

class ObjectBuilder {
 public:
  // A ready command is passed through: a pointer as the same command, a value as a new copy.
  // Anything else has to be a struct or a non-null pointer to one.
  static rt::Result<rt::Ptr<Command>> Build(const rt::Any& object) {
    if (const rt::Ptr<Command>* cmd = object.As<rt::Ptr<Command>>()) return {*cmd, nullptr};
    if (const Command* cmd = object.As<Command>()) return {rt::New<Command>(*cmd), nullptr};
    const rt::Type* type = object.type();
    const bool by_reference = type && type->kind == rt::Kind::Ptr;
    const rt::Type* record = by_reference ? type->elem : type;
    // The order of the tests matters: the kind is read only once record is known to exist, and the
    // null test is made only for a pointer.
    if (!record || record->kind != rt::Kind::Struct || (by_reference && rt::Value::Of(object).IsNil())) {
      return {nullptr, yerror::Newf("input object should be type of struct, but got \"%s\"", rt::Sprintf("%T", object))};
    }
    // A record given by value is copied into a new one, whose pointer has all its methods.
    rt::Any self = object;
    if (!by_reference) {
      rt::Value copy = rt::Value::Zero(record);
      copy.Set(rt::Value::Of(object));
      self = copy.Addr().Interface();
    }

    // The empty fallback leaves a missing name visible, so the check below can refuse it; methods
    // fall back to their own name instead.
    auto [cmd, err] = FromMeta(ymeta::Data(self), "");
    if (err) return {nullptr, std::move(err)};
    if (cmd->Name.empty()) {
      return {nullptr, yerror::Newf("command name cannot be empty, \"name\" tag not found in meta of struct \"%s\"",
                                    record->name)};
    }
    // The root tag names the method that the command itself runs; without it the command's own
    // name is used. For an object named demo, a method whose command is also demo supplies the
    // handler and arguments, while one named greet becomes the sub-command "demo greet".
    std::string root = ymeta::Data(self).Get("root");
    if (root.empty()) root = cmd->Name;

    // Used only in error messages, and left empty for an object given by pointer.
    const std::string type_name = by_reference ? "" : record->type_name;
    std::set<std::string> names;
    std::vector<rt::Ptr<Command>> subs;
    for (const rt::Method& m : self.type()->Methods()) {
      auto [sub, sub_err] = FromMethod(self, type_name, m);
      if (sub_err) return {nullptr, std::move(sub_err)};
      // Names are recorded before the root test, so two methods with the root name are refused
      // rather than merged one after the other.
      if (!names.insert(sub->Name).second) {
        return {nullptr, yerror::Newf("command name should be unique, found duplicated command name in method \"%s\"",
                                      m.type->name)};
      }
      if (sub->Name == root) {
        Merge(*cmd, *sub);
      } else {
        subs.push_back(std::move(sub));
      }
    }
    // Sub-commands are attached after the loop, when no later method can fail any more.
    if (rt::error add_err = cmd->AddCommand(subs)) return {nullptr, std::move(add_err)};
    return {std::move(cmd), nullptr};
  }

 private:
  static rt::Result<rt::Ptr<Command>> FromMeta(const rt::Map<std::string, std::string>& meta,
                                              const std::string& fallback) {
    auto cmd = rt::New<Command>();
    // Scan fills the fields first; short keys such as dc or eg then fill only what it left empty.
    if (rt::error err = yconv::Scan(rt::Any(meta), cmd)) return {nullptr, std::move(err)};
    if (cmd->Name.empty()) cmd->Name = fallback;
    if (cmd->Brief.empty()) cmd->Brief = FirstOf(meta, {"summary", "sm", "sum"});
    if (cmd->Description.empty()) cmd->Description = FirstOf(meta, {"dc"});
    // A description without a brief moves over: dc alone gives a brief, and the description ends
    // up empty. This has to follow both lookups, or a text under sm would lose its place to the
    // description.
    if (cmd->Brief.empty() && !cmd->Description.empty()) cmd->Brief = std::exchange(cmd->Description, "");
    if (cmd->Examples.empty()) cmd->Examples = FirstOf(meta, {"eg"});
    if (cmd->Additional.empty()) cmd->Additional = FirstOf(meta, {"ad"});
    return {std::move(cmd), nullptr};
  }

  // Values of the object's own command win, and the root method fills only what is still empty.
  // Strict has no unset state, so it ends up true if either side sets it.
  static void Merge(Command& into, const Command& from) {
    auto take = [](auto& mine, const auto& theirs, bool empty) {
      if (empty) mine = theirs;
    };
    take(into.Usage, from.Usage, into.Usage.empty());
    take(into.Brief, from.Brief, into.Brief.empty());
    take(into.Description, from.Description, into.Description.empty());
    take(into.Examples, from.Examples, into.Examples.empty());
    take(into.Func, from.Func, into.Func.IsNil());
    take(into.FuncWithValue, from.FuncWithValue, into.FuncWithValue.IsNil());
    take(into.HelpFunc, from.HelpFunc, into.HelpFunc.IsNil());
    take(into.Arguments, from.Arguments, into.Arguments.Empty());
    take(into.Config, from.Config, into.Config.empty());
    take(into.Strict, from.Strict, !into.Strict);
  }

  static rt::Result<rt::Ptr<Command>> FromMethod(const rt::Any& self, const std::string& type_name,
                                                const rt::Method& m) {
    const rt::Type* sig = m.type;
    auto fail = [&](std::string_view format, const auto&... args) {
      return rt::Result<rt::Ptr<Command>>{nullptr, yerror::NewCodef(ycode::CodeInvalidParameter, format, args...)};
    };
    // The counts are checked first because the later checks index in and out. Each signature error
    // made through fail carries CodeInvalidParameter.
    if (sig->in.size() != 2 || sig->out.size() != 2) {
      return fail(
          "invalid command: %s.%s defined as \"%s\", but \"func(context.Context, Input) (Output, error)\" is required",
          type_name, std::string(m.name), sig->name);
    }
    if (sig->in[0] != rt::TypeOf<rt::Context>()) {
      return fail(
          "invalid command: %s.%s defined as \"%s\", but the first input parameter should be type of "
          "\"context.Context\"",
          type_name, std::string(m.name), sig->name);
    }
    if (sig->out[1] != rt::TypeOf<rt::error>()) {
      return fail("invalid command: %s.%s defined as \"%s\", but the last output parameter should be type of \"error\"",
                  type_name, std::string(m.name), sig->name);
    }
    // The suffix is tested before a pointer is unwrapped, so the name of a pointer type has to end
    // in Input as well.
    if (!EndsWith(sig->in[1]->name, "Input")) {
      return fail("invalid struct naming for input: defined as \"%s\", but it should be named with \"Input\" suffix "
                  "like \"xxxInput\"",
                  sig->in[1]->name);
    }
    if (!EndsWith(sig->out[0]->name, "Output")) {
      return fail("invalid struct naming for output: defined as \"%s\", but it should be named with \"Output\" "
                  "suffix like \"xxxOutput\"",
                  sig->out[0]->name);
    }
    const rt::Type* input = sig->in[1]->kind == rt::Kind::Ptr ? sig->in[1]->elem : sig->in[1];
    if (input->kind != rt::Kind::Struct) {
      return fail("invalid struct naming for input: defined as \"%s\", but it should be named with \"Input\" suffix "
                  "like \"xxxInput\"",
                  sig->in[1]->name);
    }
    // The zero record is only read for its tags and fields. A method Greet whose input has no name
    // tag becomes the command Greet.
    const rt::Value record = rt::Value::Zero(input);
    auto [cmd, err] = FromMeta(ymeta::Data(record), std::string(m.name));
    if (err) return {nullptr, std::move(err)};
    auto [arguments, args_err] = ArgumentsOf(record);
    if (args_err) return {nullptr, std::move(args_err)};
    cmd->Arguments = arguments;
    // Comes after FromMeta because the handler is given the final command name. It also gets the
    // same argument list that the help prints.
    cmd->FuncWithValue = RecordHandler(self, &m, cmd->Name, arguments);
    return {std::move(cmd), nullptr};
  }

  static rt::Result<rt::Slice<Argument>> ArgumentsOf(const rt::Value& record) {
    auto [fields, err] = ystructs::Fields({.Pointer = record, .RecursiveOption = ystructs::RecursiveOptionEmbeddedNoTag});
    if (err) return {nullptr, std::move(err)};
    auto arguments = rt::Slice<Argument>::Make(0, fields.size());
    std::set<std::string> names, shorts;
    const std::string& type = record.type()->name;
    for (const ystructs::Field& field : fields) {
      Argument a{};
      if (rt::error scan_err = yconv::Scan(rt::Any(field.TagMap()), &a)) return {nullptr, std::move(scan_err)};
      // The field's name steps in before the checks below, so it too is compared with help and
      // with the earlier names.
      if (a.Name.empty()) a.Name = field.Name();
      // help and h belong to the built-in help option that the help text lists. The comparison is
      // exact, so Help would pass.
      if (a.Name == "help") {
        return {nullptr, yerror::Newf("argument name \"%s\" defined in \"%s.%s\" is already token by built-in arguments",
                                      a.Name, type, field.Name())};
      }
      if (a.Short == "h") {
        return {nullptr,
                yerror::Newf("short argument name \"%s\" defined in \"%s.%s\" is already token by built-in arguments",
                             a.Short, type, field.Name())};
      }
      if (a.Brief.empty()) a.Brief = field.TagDescription();
      // An arg tag, when present, overrides what Scan put into IsArg.
      if (auto [arg, present] = field.TagLookup("arg"); present) a.IsArg = yconv::Bool(rt::Any(arg));
      if (!names.insert(a.Name).second) {
        return {nullptr, yerror::Newf("argument name \"%s\" defined in \"%s.%s\" is already token by other argument",
                                      a.Name, type, field.Name())};
      }
      // Several arguments may lack a short name, so empty ones are not recorded.
      if (!a.Short.empty() && !shorts.insert(a.Short).second) {
        return {nullptr,
                yerror::Newf("short argument name \"%s\" defined in \"%s.%s\" is already token by other argument",
                             a.Short, type, field.Name())};
      }
      arguments.Append(std::move(a));
    }
    return {std::move(arguments), nullptr};
  }
};

rt::Result<rt::Ptr<Command>> NewFromObject(const rt::Any& object) { return ObjectBuilder::Build(object); }

rt::error Command::AddObject(const std::vector<rt::Any>& objects) {
  // All objects are built before the first is added, so a build error leaves this command
  // unchanged. AddCommand can still stop partway, and then the commands before the refused one
  // stay added.
  std::vector<rt::Ptr<Command>> built;
  for (const rt::Any& object : objects) {
    auto [cmd, err] = NewFromObject(object);
    if (err) return err;
    built.push_back(std::move(cmd));
  }
  return AddCommand(built);
}

}  // namespace ycmd
