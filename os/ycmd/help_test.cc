/*
 * Checks the exact help text that commands print and the names that AddCommand refuses. HelpOf
 * captures PrintTo in a string, so whole texts are compared, blanks and line ends included.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "internal/testutil/testutil.h"
#include "os/ycmd/ycmd.h"

namespace {

std::string HelpOf(const ycmd::Command& cmd) {
  std::ostringstream out;
  cmd.PrintTo(out);
  return out.str();
}

rt::Ptr<ycmd::Command> Named(const std::string& name, const std::string& brief = "") {
  auto cmd = rt::New<ycmd::Command>();
  cmd->Name = name;
  cmd->Brief = brief;
  return cmd;
}

TEST(Help, EverySection) {
  ycmd::Command app{};
  app.Name = "app";
  // The fourth value makes file a positional argument and leaves the other two as options. The
  // longest label, "-/--verbose" with 11 characters, puts the option briefs at column 4 + 11 + 4 =
  // 19. Blanks around a text and empty lines inside it are dropped.
  app.Arguments = {
      {"file", "", "the file", true, false},
      {"path", "p", "source folder", false, false},
      {"verbose", "", "  more output\n\n  ", false, true},
  };
  app.Examples = "app build\n\n  app run  ";
  app.Description = "Does things.";
  app.Additional = "  See the docs.\tnow  ";
  ASSERT_FALSE(app.AddCommand(Named("build", "build it"), Named("run", "run it\n  second line")));
  EXPECT_EQ(HelpOf(app),
            "USAGE\n"
            "    app COMMAND ARGUMENT [OPTION]\n"
            "\n"
            "COMMAND\n"
            "    build    build it\n"
            "    run      run it\n"
            "             second line\n"
            "\n"
            "ARGUMENT\n"
            "    file    the file\n"
            "\n"
            "OPTION\n"
            "    -p, --path     source folder\n"
            "    -/--verbose    more output\n"
            "    -h, --help     more information about this command\n"
            "\n"
            "EXAMPLE\n"
            "    app build\n"
            "    app run\n"
            "\n"
            "DESCRIPTION\n"
            "    Does things.\n"
            "\n"
            "See the docs.    now\n");
}

TEST(Help, WithoutOptionsNoOptionSection) {
  auto root = Named("prog");
  auto a = Named("a", "");
  auto b = Named("b");
  ASSERT_FALSE(root->AddCommand(a));
  ASSERT_FALSE(a->AddCommand(b));
  // The usage line follows the parents up to the root. It names [OPTION] even though b declares
  // none, while the OPTION section is left out.
  EXPECT_EQ(HelpOf(*b), "USAGE\n    prog a b [OPTION]\n\n");
  // A sub-command without a brief still gets its line.
  EXPECT_EQ(HelpOf(*root), "USAGE\n    prog COMMAND [OPTION]\n\nCOMMAND\n    a    \n\n");
  b->Usage = "prog a b FILE";
  EXPECT_EQ(HelpOf(*b), "USAGE\n    prog a b FILE\n\n");
  // With neither a name nor a usage, not even the USAGE heading is printed.
  EXPECT_EQ(HelpOf(ycmd::Command{}), "");
}

TEST(Help, LongBriefsWrapIntoTheBriefColumn) {
  std::string words;
  // Twelve words of 9 letters and 11 blanks make 119 characters.
  for (int i = 0; i < 12; ++i) words += (i ? " " : "") + std::string(9, 'a');
  ycmd::Command cmd{};
  cmd.Arguments = {{"x", "", words, false, false}};
  // The label "-h, --help" sets the brief column to 18. Ten words take 10 * 9 + 9 = 99 characters
  // and end at 117; an eleventh would reach 127, past the limit of 120. Index 99 is the blank at
  // the break, so the rest starts at 100.
  const std::string ten = words.substr(0, 99), two = words.substr(100);
  EXPECT_EQ(HelpOf(cmd), "OPTION\n"
                         "    -/--x         " + ten + "\n" + std::string(18, ' ') + two + "\n" +
                         "    -h, --help    more information about this command\n"
                         "\n");
  // Each half is 119 long and just fits into 120. With the four blanks of the indent counted it
  // would be 123 and break a word earlier.
  cmd.Description = words + " " + words;
  const std::string help = HelpOf(cmd);
  const std::string description = help.substr(help.find("DESCRIPTION\n"));
  // The line is wrapped by itself, without the indent in front of it.
  EXPECT_EQ(description, "DESCRIPTION\n    " + words + "\n    " + words + "\n\n");
}

TEST(AddCommand, Refusals) {
  auto root = Named("root");
  // The name is trimmed when it is added, so this command becomes a and the next a is a duplicate.
  ASSERT_FALSE(root->AddCommand(Named("  a \t")));
  EXPECT_EQ(testutil::ErrorText(root->AddCommand(Named("a"))), "command \"a\" is already added to command \"root\"");
  // Adding stops at the blank name, so c after it is not added, as the help below shows.
  EXPECT_EQ(testutil::ErrorText(root->AddCommand(Named("b"), Named(" \n "), Named("c"))),
            "command name should not be empty");
  // The commands before the failing one stay added.
  EXPECT_EQ(HelpOf(*root), "USAGE\n    root COMMAND [OPTION]\n\nCOMMAND\n    a    \n    b    \n\n");
  EXPECT_FALSE(root->AddCommand(Named("A")));  // names compare exactly
}

}  // namespace
