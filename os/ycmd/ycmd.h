// The command-line framework: a parser of command lines against declared
// options, a tree of commands with dispatch by name and help, and commands
// declared as annotated records whose handler methods get their input
// records filled from the command line.
//
//   struct BuildInput {
//     YX_RECORD(BuildInput, "example.com/app/cmd");
//     YX_EMBED(Meta, R"(name:"build" brief:"build the project")", ::ymeta::Meta);
//     YX_FIELD(Path, R"(short:"p" brief:"source folder" d:".")", std::string);
//   };
//   struct BuildOutput { YX_RECORD(BuildOutput, "example.com/app/cmd"); };
//   struct App {
//     YX_RECORD(App, "example.com/app/cmd");
//     YX_EMBED(Meta, R"(name:"app")", ::ymeta::Meta);
//     rt::Result<rt::Ptr<BuildOutput>> Build(const rt::Context& ctx, BuildInput in);
//     YX_METHOD(Build);
//   };
//
//   auto [root, err] = ycmd::NewFromObject(App{});
//   root->Run(yctx::GetInitCtx());   // "app build -p src" calls Build with Path "src"
#pragma once

#include "os/ycmd/command.h"
#include "os/ycmd/parser.h"
