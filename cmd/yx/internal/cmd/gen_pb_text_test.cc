// The text rewrites of gen pb: comment tags of generated records and the
// services of generated gRPC files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"

namespace cmd::genpb {
namespace {

// Each body is rewritten inside the same record. The wanted texts show field lines without their
// leading tab, because a field line is trimmed, while comment lines keep theirs; the formatter
// that restores the indentation is not part of doTagReplacement.
TEST(GenPbTags, CommentsBecomeTagsOfTheFieldBelowOrBeside) {
  struct Case {
    const char* name;
    const char* body;  // inside "type Req struct {" and "}"
    const char* want;
  } cases[] = {
      {"a key above and a key behind, in that order",
       "\n\t// v: required\n\tName string `json:\"name\"` // dc: user name\n",
       "\n\t// v: required\nName string `json:\"name\" v:\"required\" dc:\"user name\"` // dc: user name\n"},
      {"two comment lines without a key join into one dc value",
       "\n\t// first\n\t// second\n\tName string `json:\"name\"`\n",
       "\n\t// first\n\t// second\nName string `json:\"name\" dc:\"firstsecond\"`\n"},
      {"a field without a tag takes none and drops what was gathered",
       "\n\t// v: required\n\tstate int\n\tName string `json:\"name\"`\n",
       "\n\t// v: required\nstate int\nName string `json:\"name\"`\n"},
      {"a key the tag carries already is not added again",
       "\n\t// v: required\n\tName string `json:\"name\" v:\"required\"` // v: other\n",
       "\n\t// v: required\nName string `json:\"name\" v:\"required\"` // v: other\n"},
      {"a backquote of a comment is a single quote in the tag, kept in the comment",
       "\n\tAt string `json:\"at\"` // a `quoted` comment\n",
       "\nAt string `json:\"at\" dc:\"a 'quoted' comment\"` // a `quoted` comment\n"},
      {"quotes and backslashes are escaped",
       "\n\t// says \"hi\" in C:\\dir\n\tAt string `json:\"at\"`\n",
       "\n\t// says \"hi\" in C:\\dir\nAt string `json:\"at\" dc:\"says \\\"hi\\\" in C:\\\\dir\"`\n"},
      {"block comment lines count", "\n\t/* v: a */\n\tAt string `json:\"at\"`\n",
       "\n\t/* v: a */\nAt string `json:\"at\" v:\"a */\"`\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = std::string("package v1\n\ntype Req struct {") + c.body + "}\n";
    const std::string out = doTagReplacement(in);
    EXPECT_EQ(out, std::string("package v1\n\ntype Req struct {") + c.want + "}\n");
    // The output is fed back in to prove that reruns are stable. The comments are gathered again,
    // but their keys are now in the tag. In the case with "v: other" the gathered value is
    // "requiredother", yet the tag keeps "required".
    EXPECT_EQ(doTagReplacement(out), out) << "a second run changes the text";
  }
}

TEST(GenPbTags, EveryRecordStartsWithNoComments) {
  // The comment in A has no field below it to take it. If gathered comments outlived their record,
  // X in B would receive v:"a".
  const std::string in =
      "type A struct {\n\t// v: a\n}\n\ntype B struct {\n\tX int `json:\"x\"`\n}\n";
  EXPECT_EQ(doTagReplacement(in), "type A struct {\n\t// v: a\n}\n\ntype B struct {\nX int `json:\"x\"`\n}\n");
}

TEST(GenPbControllers, ServicesAndTheirMethods) {
  // The text mixes the three method forms with lines that must be passed over: a comment naming
  // Stream( and an unexported method. The second interface holds nothing but such a method.
  const std::string text =
      "type GreeterServer interface {\n"
      "\tSayHello(context.Context, *HelloRequest) (*HelloReply, error)\n"
      "\t// Stream( is documented here\n"
      "\tStream(Greeter_StreamServer) error\n"
      "\tListen(*HelloRequest, Greeter_ListenServer) error\n"
      "\tmustEmbedUnimplementedGreeterServer()\n"
      "}\n\n"
      "type UnsafeGreeterServer interface {\n\tmustEmbedUnimplementedGreeterServer()\n}\n";
  const std::vector<generateCtrl> ctrls = parseControllerText(text, "greeter", "v1");
  // One result shows that UnsafeGreeterServer was left out. The assertion stops the test before
  // ctrls[0] is read from an empty list.
  ASSERT_EQ(ctrls.size(), 1u);
  EXPECT_EQ(ctrls[0].Name, "Greeter");
  EXPECT_EQ(ctrls[0].Package, "greeter");
  EXPECT_EQ(ctrls[0].Version, "v1");
  struct Want {
    const char* name;
    const char* definition;
    bool streaming;
  } want[] = {
      {"SayHello", "SayHello(ctx context.Context, req *v1.HelloRequest) (res *v1.HelloReply, err error)", false},
      {"Stream", "Stream(stream v1.Greeter_StreamServer) error", true},
      {"Listen", "Listen(req *v1.HelloRequest, stream v1.Greeter_ListenServer) error", true},
  };
  // The sizes must agree before the loop indexes both lists. The order counts as well, since
  // methods are expected as they stand in the interface.
  ASSERT_EQ(ctrls[0].Methods.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(ctrls[0].Methods[i].Name, want[i].name);
    EXPECT_EQ(ctrls[0].Methods[i].Definition, want[i].definition);
    EXPECT_EQ(ctrls[0].Methods[i].Streaming, want[i].streaming);
  }
}

}  // namespace
}  // namespace cmd::genpb
