/*
 * Runs the go command as a child process and decodes the JSON objects it prints, one after
 * another, into packages. Both output streams are collected in shared buffers, which are read only
 * after Run has returned.
 */
#include "internal/golang/constant_packages.h"

#include <memory>

#include "internal/json/json.h"
#include "internal/rt/context.h"
#include "os/yproc/yproc.h"

namespace golang {

rt::Result<std::vector<GoPackage>> ListPackages(std::string_view folder, const rt::Strings& patterns) {
  std::string go = yproc::SearchBinary("go");
  if (go.empty()) return {{}, rt::NewError("go list: the go command was not found")};
  auto out = std::make_shared<std::string>();
  auto errors = std::make_shared<std::string>();
  // Offline: the listing reads the module cache and replaced folders only.
  rt::Strings args{"list", "-e", "-json", "-deps"};
  args.Append(patterns);
  yproc::ProcessPtr p = yproc::NewProcess(go, args, {"GOPROXY=off"});
  p->Dir = std::string(folder);
  p->Stdout = yproc::Stream::Buffer(out);
  p->Stderr = yproc::Stream::Buffer(errors);
  if (rt::error err = p->Run(rt::Background())) {
    // The command's own message says more than its exit status, which is used only if nothing was
    // printed.
    std::string text = *errors;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return {{}, rt::NewError("go list -e -json -deps in " + std::string(folder) + ": " + (text.empty() ? err->Error() : text))};
  }
  std::vector<GoPackage> packages;
  json::Decoder decoder(rt::BytesOf(*out));
  for (;;) {
    // A fresh record each turn keeps fields missing from one object from inheriting the previous
    // package's values.
    GoPackage pkg{};
    rt::error err = decoder.Decode(&pkg);
    // The end of the output arrives as an error with the text "EOF"; any other error discards the
    // packages decoded so far.
    if (err && err->Error() == "EOF") break;
    if (err) return {{}, rt::NewError("go list -e -json -deps in " + std::string(folder) + ": " + err->Error())};
    packages.push_back(std::move(pkg));
  }
  return {std::move(packages), nullptr};
}

}  // namespace golang
