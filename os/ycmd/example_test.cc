/*
 * Runs the example program as a separate process and compares its exit status and printed text
 * with what a user should see. Run starts it in the test's own folder and returns output and
 * error; ExpectOutputs repeats that for a table of cases that must succeed. Each run is a new
 * process, so within a test only the folder's files carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yproc/yproc.h"

namespace {

struct Outcome {
  std::string output;
  std::string error;  // "<nil>" for exit status 0
};

struct Case {
  std::vector<std::string> args;
  std::string want;  // the whole output
};

// The example program, run in a fresh folder whose config.yaml (when
// written) is its configuration file.
class Example : public testutil::TempFolder {
 protected:
  // Standard output and standard error go into one buffer, so error messages are part of the
  // compared text too. The environment entry points the program's configuration lookup at the same
  // folder it runs in.
  Outcome Run(const std::vector<std::string>& args) const {
    auto output = std::make_shared<std::string>();
    yproc::ProcessPtr p = yproc::NewProcess(YCMD_EXAMPLE_PROGRAM, rt::Strings(args), {"YX_YCFG_PATH=" + At("")});
    p->Dir = At("");
    p->Stdout = p->Stderr = yproc::Stream::Buffer(output);
    const rt::error err = p->Run(rt::Background());
    return {*output, testutil::ErrorText(err)};
  }

  // The array's length is deduced from the argument, so the tables need no count. The checks are
  // EXPECT, so a failing case does not stop the ones after it.
  template <std::size_t N>
  void ExpectOutputs(const Case (&cases)[N]) const {
    for (const Case& c : cases) {
      const Outcome run = Run(c.args);
      EXPECT_EQ(run.error, "<nil>");
      EXPECT_EQ(run.output, c.want);
    }
  }
};

// It has no OPTION section because the root declares no options of its own. The last line is text
// without a heading, and no blank line follows it.
const char* const kRootHelp =
    "USAGE\n"
    "    demo COMMAND [OPTION]\n"
    "\n"
    "COMMAND\n"
    "    echo     print the words\n"
    "    greet    print a greeting\n"
    "\n"
    "Options not given are read from the configuration file.\n";

TEST_F(Example, PrintsHelp) {
  const std::string greet_help =
      "USAGE\n"
      "    demo greet [OPTION]\n"
      "\n"
      "OPTION\n"
      "    -n, --Name     who to greet\n"
      "    -t, --Times    how many times\n"
      "    -l, --Loud     in capitals\n"
      "    -h, --help     more information about this command\n"
      "\n"
      "EXAMPLE\n"
      "    demo greet -n Ann -t 2\n"
      "\n";
  // echo takes positional words only, so its help flag is not listed although -h works.
  const std::string echo_help =
      "USAGE\n"
      "    demo echo ARGUMENT [OPTION]\n"
      "\n"
      "ARGUMENT\n"
      "    First     the first word\n"
      "    Second    the second word\n"
      "\n";
  // An empty command line prints the same help as -h. In "greet -h --bogus" the unknown option
  // raises no error, since the help is shown instead of running the command.
  const Case cases[] = {
      {{}, kRootHelp},
      {{"-h"}, kRootHelp},
      {{"--help", "greet"}, kRootHelp},  // the flag takes the word as its value
      {{"greet", "--help"}, greet_help},
      {{"greet", "-h", "--bogus"}, greet_help},
      {{"echo", "-h"}, echo_help},
  };
  ExpectOutputs(cases);
}

TEST_F(Example, RunsSubCommands) {
  // --name=Bo fills Name although the case differs, and its single line of output shows that Times
  // defaults to 1.
  const Case cases[] = {
      {{"greet", "-n", "Ann", "-t", "2", "-l"}, "Hello, ANN!\nHello, ANN!\n"},
      {{"greet", "--name=Bo"}, "Hello, Bo!\n"},
      {{"echo", "a", "b"}, "a b\n"},
      {{"echo", "a"}, "a world\n"},  // the second word's default
  };
  ExpectOutputs(cases);
}

TEST_F(Example, OptionsNotGivenComeFromTheConfiguration) {
  // Has to exist before the first process starts. The keys follow the command path demo, greet,
  // and name and TIMES reach the options Name and Times in spite of their case.
  Write("config.yaml", "demo:\n  greet:\n    name: Cfg\n    TIMES: 2\n");
  // Precedence is settled option by option: with -n Cli the name comes from the command line, yet
  // Times is still 2 from the file, which gives two lines.
  const Case cases[] = {
      {{"greet"}, "Hello, Cfg!\nHello, Cfg!\n"},            // over the default of Times too
      {{"greet", "-n", "Cli"}, "Hello, Cli!\nHello, Cli!\n"},  // the command line wins
      {{"greet", "--Times", "1"}, "Hello, Cfg!\n"},
  };
  ExpectOutputs(cases);
}

TEST_F(Example, BadInputEndsWithTheError) {
  struct Failure {
    std::vector<std::string> args;
    std::string first_line;
  };
  // Times allows 1 to 5. 9 is a number out of range and x is no number at all, but both get the
  // same message, quoting the value as typed.
  const Failure cases[] = {
      {{"greet"}, "arguments validation failed for command \"greet\": give a name with -n"},
      {{"greet", "-n", "A", "-t", "9"},
       "arguments validation failed for command \"greet\": The Times value `9` must be between 1 and 5"},
      {{"greet", "-n", "A", "-t", "x"},
       "arguments validation failed for command \"greet\": The Times value `x` must be between 1 and 5"},
  };
  for (const Failure& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.error, "exit status 1");
    // Only the first line is compared. Without a newline find gives npos, and substr keeps the
    // whole output.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.first_line) << run.output;
  }
  const Outcome missing = Run({"nope"});
  EXPECT_EQ(missing.error, "exit status 1");
  const std::string head = "ERROR: command \"nope\" not found for command \"demo\", command line: ";
  EXPECT_EQ(missing.output.substr(0, head.size()), head) << missing.output;
  // The first line ends with the real command line, which varies with the program's path, so the
  // exact comparison starts after its newline. One extra newline follows the help here.
  EXPECT_EQ(missing.output.substr(missing.output.find('\n') + 1), std::string(kRootHelp) + "\n");
}

}  // namespace
