/*
 * Checks how ycmd::NewFromObject turns a record into a command. One group of records breaks a rule
 * on method shape, naming or tags; the test compares the text and code of the refusal and expects
 * a nil command. The other group, built around Tool, is well formed, and its tags, merged method
 * and help are compared with fixed values. AddObject is then tried on a command built by hand. The
 * handlers return nil results, since their signatures and tags are what is examined.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "os/ycmd/ycmd.h"
#include "util/ymeta/ymeta.h"

namespace objtest {

struct XInput {
  YX_RECORD(XInput, "main");
};
struct XOutput {
  YX_RECORD(XOutput, "main");
};
struct XArgs {
  YX_RECORD(XArgs, "main");
};
struct XResult {
  YX_RECORD(XResult, "main");
};
using Out = rt::Result<rt::Ptr<XOutput>>;

// A record whose one method Run has the given result and parameters.
#define SHAPE_CASE(Record, Result, ...)                    \
  struct Record {                                          \
    YX_RECORD(Record, "main");                             \
    YX_EMBED(Meta, R"(name:"x")", ::ymeta::Meta);          \
    Result Run(__VA_ARGS__) { return {nullptr, nullptr}; } \
    YX_METHOD(Run);                                        \
  };
// Each record departs from the required form in one place: no input parameter, no context in
// front, or a type without the Input or Output suffix.
SHAPE_CASE(OneParameter, Out, const rt::Context&)
SHAPE_CASE(NoContext, Out, rt::Int, XInput)
SHAPE_CASE(BadInputName, Out, const rt::Context&, XArgs)
SHAPE_CASE(BadOutputName, rt::Result<rt::Ptr<XResult>>, const rt::Context&, XInput)
#undef SHAPE_CASE
// A record of meta data alone.
#define META_RECORD(Record, Tag)           \
  struct Record {                          \
    YX_RECORD(Record, "main");             \
    YX_EMBED(Meta, Tag, ::ymeta::Meta);    \
  };
META_RECORD(NoName, R"(brief:"x")")
META_RECORD(SameInput, R"(name:"same")")
META_RECORD(OtherSameInput, R"(name:"same")")
struct Duplicated {
  // The clash comes from the name tags of the two input records, both "same"; the methods and
  // their input types differ. The expected error names OtherSameInput, so B is the one refused.
  YX_RECORD(Duplicated, "main");
  YX_EMBED(Meta, R"(name:"dup")", ::ymeta::Meta);
  Out A(const rt::Context&, SameInput) { return {nullptr, nullptr}; }
  YX_METHOD(A);
  Out B(const rt::Context&, OtherSameInput) { return {nullptr, nullptr}; }
  YX_METHOD(B);
};

// First keeps the short name f and, having no name tag, goes by its field name. The tags of Second
// vary, so the expected errors point at Second. Pasting Input onto Record gives the type the
// suffix the naming rule asks for.
#define ARGUMENT_CASE(Record, Tags)                                      \
  struct Record##Input {                                                 \
    YX_RECORD(Record##Input, "main");                                    \
    YX_FIELD(First, R"(short:"f")", std::string);                       \
    YX_FIELD(Second, Tags, std::string);                                 \
  };                                                                     \
  struct Record {                                                        \
    YX_RECORD(Record, "main");                                           \
    YX_EMBED(Meta, R"(name:"r")", ::ymeta::Meta);                       \
    Out Run(const rt::Context&, Record##Input) { return {nullptr, nullptr}; } \
    YX_METHOD(Run);                                                      \
  };
ARGUMENT_CASE(HelpName, R"(name:"help")")
ARGUMENT_CASE(HelpShort, R"(short:"h")")
ARGUMENT_CASE(TakenName, R"(name:"First")")
ARGUMENT_CASE(TakenShort, R"(short:"f")")
ARGUMENT_CASE(HelpField, R"(name:"Help" short:"H")")
#undef ARGUMENT_CASE

// Meta data in every form; methods declared out of name order.
META_RECORD(betaInput, R"(name:"beta" sm:"the beta" eg:"tool beta" ad:"more")")
META_RECORD(alphaInput, R"(name:"alpha" dc:"only a description")")
#undef META_RECORD
struct toolInput {
  YX_RECORD(toolInput, "main");
  // The name main is what Tool's root tag holds, so the method taking this record becomes the
  // handler of tool itself instead of a sub-command. These tags fill what Tool's own Meta leaves
  // unset: brief, strict and config go over, while additional loses to the value Tool already has.
  YX_EMBED(Meta, R"(name:"main" brief:"from the method" strict:"true" additional:"method's" config:"a.b")",
           ::ymeta::Meta);
  YX_FIELD(Level, R"(short:"l" brief:"how much")", rt::Int);
};
struct Tool {
  YX_RECORD(Tool, "main");
  YX_EMBED(Meta, R"(name:"tool" root:"main" usage:"tool [x]" Additional:"the record's")", ::ymeta::Meta);
  Out Beta(const rt::Context&, betaInput) { return {nullptr, nullptr}; }
  YX_METHOD(Beta);
  Out Alpha(const rt::Context&, alphaInput) { return {nullptr, nullptr}; }
  YX_METHOD(Alpha);
  Out Main(const rt::Context&, toolInput) { return {nullptr, nullptr}; }
  YX_METHOD(Main);
};
// The handlers of an embedded record are promoted.
struct Wrapper {
  YX_RECORD(Wrapper, "main");
  // Neither brief nor root is set here, so root's help lists wrap with an empty description, while
  // tool shows the brief merged from Main.
  YX_EMBED(Meta, R"(name:"wrap")", ::ymeta::Meta);
  YX_EMBED(Tool, "", ::objtest::Tool);
};

}  // namespace objtest

namespace {

using namespace objtest;

std::string HelpOf(const ycmd::Command& cmd) {
  std::ostringstream out;
  cmd.PrintTo(out);
  return out.str();
}

TEST(NewFromObject, Refusals) {
  const std::string shape = "\"func(context.Context, Input) (Output, error)\" is required";
  struct Case {
    rt::Any object;
    std::string want;
    int code;
  };
  // Refusals over a method's signature or the naming of its types carry code 53, the others none.
  // Tool is accepted in the next test, so the last row fails on the empty Ptr and not on the
  // record.
  const Case cases[] = {
      {rt::Any(OneParameter{}),
       "invalid command: OneParameter.Run defined as \"func(context.Context) (*main.XOutput, error)\", but " + shape,
       53},
      {rt::Any(rt::New<OneParameter>()),  // the type's name is left out for a record given by reference
       "invalid command: .Run defined as \"func(context.Context) (*main.XOutput, error)\", but " + shape, 53},
      {rt::Any(NoContext{}),
       "invalid command: NoContext.Run defined as \"func(int, main.XInput) (*main.XOutput, error)\", but the first "
       "input parameter should be type of \"context.Context\"",
       53},
      {rt::Any(BadInputName{}),
       "invalid struct naming for input: defined as \"main.XArgs\", but it should be named with \"Input\" suffix like "
       "\"xxxInput\"",
       53},
      {rt::Any(BadOutputName{}),
       "invalid struct naming for output: defined as \"*main.XResult\", but it should be named with \"Output\" "
       "suffix like \"xxxOutput\"",
       53},
      {rt::Any(NoName{}), "command name cannot be empty, \"name\" tag not found in meta of struct \"main.NoName\"", -1},
      {rt::Any(Duplicated{}),
       "command name should be unique, found duplicated command name in method \"func(context.Context, "
       "main.OtherSameInput) (*main.XOutput, error)\"",
       -1},
      {rt::Any(HelpName{}), "argument name \"help\" defined in \"main.HelpNameInput.Second\" is already token by built-in arguments", -1},
      {rt::Any(HelpShort{}), "short argument name \"h\" defined in \"main.HelpShortInput.Second\" is already token by built-in arguments", -1},
      {rt::Any(TakenName{}), "argument name \"First\" defined in \"main.TakenNameInput.Second\" is already token by other argument", -1},
      {rt::Any(TakenShort{}), "short argument name \"f\" defined in \"main.TakenShortInput.Second\" is already token by other argument", -1},
      {rt::Any(42), "input object should be type of struct, but got \"int\"", -1},
      {rt::Any(rt::Ptr<Tool>()), "input object should be type of struct, but got \"*main.Tool\"", -1},
  };
  for (const Case& c : cases) {
    auto [cmd, err] = ycmd::NewFromObject(c.object);
    EXPECT_EQ(testutil::ErrorText(err), c.want);
    EXPECT_EQ(yerror::Code(err).Code(), c.code) << c.want;  // -1: no code
    EXPECT_TRUE(cmd.IsNil());
  }
  // A field named Help, or with the short name H, is no built-in name.
  auto [cmd, err] = ycmd::NewFromObject(HelpField{});
  EXPECT_EQ(testutil::ErrorText(err), "<nil>");
}

TEST(NewFromObject, MetaDataMethodsAndMerging) {
  auto [tool, err] = ycmd::NewFromObject(Tool{});
  // ASSERT stops the test on failure, because the lines below dereference tool.
  ASSERT_EQ(testutil::ErrorText(err), "<nil>");
  EXPECT_EQ(tool->Name, "tool");
  EXPECT_EQ(tool->Usage, "tool [x]");
  EXPECT_EQ(tool->Brief, "from the method");       // taken from the merged method
  EXPECT_EQ(tool->Additional, "the record's");      // the record's own stays
  EXPECT_TRUE(tool->Strict);
  EXPECT_EQ(tool->Config, "a.b");
  EXPECT_FALSE(tool->FuncWithValue.IsNil());
  // The built-in help option appears in the help text but is not counted among Arguments.
  ASSERT_EQ(tool->Arguments.Len(), 1u);
  EXPECT_EQ(tool->Arguments[0].Name, "Level");
  EXPECT_EQ(tool->Arguments[0].Short, "l");
  // Sub-commands made from methods come out in name order, alpha before beta, though Beta is
  // declared first. Alpha has no brief, so its dc text stands in. Main is absent from the list
  // because it was merged.
  EXPECT_EQ(HelpOf(*tool),
            "USAGE\n    tool [x]\n\n"
            "COMMAND\n    alpha    only a description\n    beta     the beta\n\n"
            "OPTION\n    -l, --Level    how much\n    -h, --help     more information about this command\n\n"
            "the record's\n");
  // The same through an embedded record, and as a sub-command added by AddObject.
  ycmd::Command root{};
  root.Name = "root";
  ASSERT_EQ(testutil::ErrorText(root.AddObject(Wrapper{}, rt::New<Tool>())), "<nil>");
  // Commands added as objects keep the order of the call, wrap before tool, unlike the sorted
  // methods above.
  EXPECT_EQ(HelpOf(root), "USAGE\n    root COMMAND [OPTION]\n\nCOMMAND\n    wrap    \n    tool    from the method\n\n");
  // The first failure leaves the tree as it was.
  EXPECT_EQ(testutil::ErrorText(root.AddObject(HelpField{}, NoName{})),
            "command name cannot be empty, \"name\" tag not found in meta of struct \"main.NoName\"");
  // HelpField is valid and comes first in the call, yet it is missing here: objects before the
  // failing one are not kept either.
  EXPECT_EQ(HelpOf(root), "USAGE\n    root COMMAND [OPTION]\n\nCOMMAND\n    wrap    \n    tool    from the method\n\n");
}

}  // namespace
