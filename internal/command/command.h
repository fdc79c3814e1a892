// The process command line as the framework reads it: positional arguments
// and options, shared by the whole process, and framework options looked up
// on the command line first, then in the environment, then a default.
//
//   command::Init({"yx", "build", "--debug", "-o=out"});
//   command::GetArgAll();                  // "yx", "build"
//   command::GetOpt("o");                  // "out"
//   command::GetOptWithEnv("yx.ycfg.path");  // option "yx.ycfg.path", else YX_YCFG_PATH
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace command {

// One parse of an argument list.
struct Parsed {
  std::vector<std::string> args;                 // positional, in order
  std::map<std::string, std::string> options;    // a name given twice keeps the last value
};

// With no arguments: parses the process command line, once, while the parse
// state is still empty. With arguments: replaces the parse state by theirs.
void Init();
void Init(const std::vector<std::string>& args);

// Parses arguments without touching the shared state: "-k=v", "--k=v" and
// "-k v" set option k to v; "-k" before another option or at the end sets it
// to empty text; anything not shaped like an option is positional.
Parsed ParseUsingDefaultAlgorithm(const std::vector<std::string>& args);

// The parsed option's value (also when empty), else def.
std::string GetOpt(std::string_view name, std::string_view def = "");
bool ContainsOpt(std::string_view name);

// The framework option key: the command-line option in its command-line
// form when given (also when empty), else the environment variable in its
// environment form when set (also when empty), else def.
std::string GetOptWithEnv(std::string_view key, std::string_view def = "");

// The live positional list and option map; read them, do not change them.
const std::vector<std::string>& GetArgAll();
const std::map<std::string, std::string>& GetOptAll();

}  // namespace command
