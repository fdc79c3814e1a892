// demo: a program whose commands are annotated records.
//
//   demo greet -n Ann -t 2      Hello, Ann! (twice)
//   demo echo a b               a b
//   demo greet                  the name from the configuration node
//                               demo.greet, else a validation error
#include <cstdio>
#include <string>

#include "internal/rt/context.h"
#include "os/ycmd/ycmd.h"
#include "util/ymeta/ymeta.h"

namespace demo {

struct cGreetInput {
  YX_RECORD(cGreetInput, "main");
  YX_EMBED(Meta, R"(name:"greet" brief:"print a greeting" config:"demo.greet" eg:"demo greet -n Ann -t 2")",
           ::ymeta::Meta);
  YX_FIELD(Name, R"(short:"n" brief:"who to greet" v:"required#give a name with -n")", std::string);
  YX_FIELD(Times, R"(short:"t" brief:"how many times" d:"1" v:"between:1,5")", rt::Int);
  YX_FIELD(Loud, R"(short:"l" brief:"in capitals" orphan:"true")", bool) = false;
};
struct cGreetOutput {
  YX_RECORD(cGreetOutput, "main");
};

struct cEchoInput {
  YX_RECORD(cEchoInput, "main");
  YX_EMBED(Meta, R"(name:"echo" brief:"print the words")", ::ymeta::Meta);
  YX_FIELD(First, R"(arg:"true" brief:"the first word")", std::string);
  YX_FIELD(Second, R"(arg:"true" brief:"the second word" d:"world")", std::string);
};
struct cEchoOutput {
  YX_RECORD(cEchoOutput, "main");
};

struct cDemo {
  YX_RECORD(cDemo, "main");
  YX_EMBED(Meta, R"(name:"demo" brief:"a small program built from records" ad:"Options not given are read from the configuration file.")",
           ::ymeta::Meta);

  rt::Result<rt::Ptr<cGreetOutput>> Greet(const rt::Context&, cGreetInput in) {
    std::string name = in.Name;
    if (in.Loud) {
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    for (rt::Int i = 0; i < in.Times; ++i) std::printf("Hello, %s!\n", name.c_str());
    return {rt::New<cGreetOutput>(), nullptr};
  }
  YX_METHOD(Greet);

  rt::Result<rt::Ptr<cEchoOutput>> Echo(const rt::Context&, cEchoInput in) {
    std::printf("%s %s\n", in.First.c_str(), in.Second.c_str());
    return {rt::New<cEchoOutput>(), nullptr};
  }
  YX_METHOD(Echo);
};

}  // namespace demo

int main() {
  auto [root, err] = ycmd::NewFromObject(demo::cDemo{});
  if (err) {
    std::printf("%s\n", err->Error().c_str());
    return 1;
  }
  root->Run(rt::Background());
  return 0;
}
