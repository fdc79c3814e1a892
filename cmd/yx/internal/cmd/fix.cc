/*
 * Rewrites Go sources for newer framework versions by text and pattern replacement, without
 * parsing them. Index settles the folder and the version, detecting the latter from go.mod if none
 * is given, and doFix walks the fixer table and applies the entries that version reaches. Every
 * applied fixer scans and reads the files anew, so a later one works on what an earlier one wrote
 * to disk.
 */
#include "cmd/yx/internal/cmd/fix.h"

#include <string>

#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

struct Fixer {
  std::string_view version;
  rt::Result<std::string> (*fix)(std::string_view content);
};

// Gives the v2.3 fixer, which cannot fail, the signature that the table needs.
rt::Result<std::string> FixV23(std::string_view content) { return {doFixV23Content(content), nullptr}; }

// Fixers run in this order, from the oldest version to the newest.
constexpr Fixer kFixers[] = {{"v2.3", FixV23}, {"v2.5", doFixV25Content}};

// Rewrites every "*.go" file below path with fix, each written back only
// when its text changed; the first failure.
rt::error FixFiles(std::string_view path, const Fixer& fixer) {
  auto [files, err] = yfile::ScanDirFile(path, "*.go", true);
  if (err) return err;
  for (const std::string& file : files) {
    const std::string content = yfile::GetContents(file);
    auto [fixed, fix_err] = fixer.fix(content);
    if (fix_err) return fix_err;
    if (fixed == content) continue;
    // Files written before a failure keep their new text.
    if (rt::error put_err = yfile::PutContents(file, fixed)) return put_err;
  }
  return nullptr;
}

}  // namespace

std::string doFixV23Content(std::string_view content) {
  std::string text = ystr::Replace(content, "*ydb.TX", "ydb.TX");
  const std::string_view module = settings::ModulePath();
  // "github.com/yondo/yx" gives "yx". Without a slash rfind returns npos, and npos + 1 wraps to 0,
  // which keeps the whole path.
  const std::string name(module.substr(module.rfind('/') + 1));
  // Other types, such as those of Go's net package, may have methods with similar names, so the
  // calls are renamed only in files that mention the framework's packages.
  if (ystr::Contains(text, name + "/v2/net/ytcp") || ystr::Contains(text, name + "/v2/net/yudp")) {
    text = ystr::Replace(text, ".SetSendDeadline", ".SetDeadlineSend");
    text = ystr::Replace(text, ".SetReceiveDeadline", ".SetDeadlineRecv");
    text = ystr::Replace(text, ".SetReceiveBufferWait", ".SetBufferWaitRecv");
  }
  return text;
}

rt::Result<std::string> doFixV25Content(std::string_view content) {
  if (!ystr::Contains(content, ".BindHookHandlerByMap(")) return {std::string(content), nullptr};
  // The lazy group takes as little as possible before the map type, so it ends at the call's own
  // map even when the first argument contains parentheses, as in p("/a").
  return yregex::ReplaceString(R"(\.BindHookHandlerByMap\((.+?), map\[string\]yhttp\.HandlerFunc)",
                               ".BindHookHandlerByMap($1, map[yhttp.HookName]yhttp.HandlerFunc", content);
}

rt::Result<std::string> autoDetectVersion(std::string_view path) {
  const std::string go_mod = yfile::Join(path, "go.mod");
  if (!yfile::Exists(go_mod)) mlog::Fatalf("\"%s\" not found in current working directory", go_mod);
  std::string version;
  rt::error err = yfile::ReadLines(go_mod, [&](std::string_view line) -> rt::error {
    if (std::optional<Package> p = RequiredPackage(line)) version = p->Version;
    return nullptr;
  });
  if (err) mlog::Fatalf("%+v", err);
  return {version, nullptr};
}

rt::error doFix(std::string_view path, std::string_view version) {
  for (const Fixer& fixer : kFixers) {
    // For v2.4.0 the v2.3 fixer runs and the v2.5 one is skipped; an equal version counts as
    // reached.
    if (ystr::CompareVersionGo(version, fixer.version) < 0) {
      mlog::Debugf("current Yondo or contrib package version \"%s\" is lesser than \"%s\", nothing to do", version,
                   fixer.version);
      continue;
    }
    if (rt::error err = FixFiles(path, fixer)) return err;
  }
  return nullptr;
}

rt::Result<rt::Ptr<cFixOutput>> cFix::Index(const rt::Context& ctx, cFixInput in) {
  const std::string path = in.Path.empty() ? yfile::Pwd() : in.Path;
  std::string version = in.Version;
  if (version.empty()) {
    // The error can be ignored here: failures inside end the tool, and the returned error is
    // nullptr.
    version = autoDetectVersion(path).value;
    if (version.empty()) {
      mlog::Print("no Yondo usage found, exit fixing");
      return {rt::New<cFixOutput>(), nullptr};
    }
    mlog::Debugf("current Yondo version auto detect \"%s\"", version);
  }
  // A run started by another process of the framework prints neither the start nor the end line.
  const bool banner = !yproc::IsChild();
  if (banner) mlog::Printf("start auto fixing directory path \"%s\"...", path);
  rt::error err = doFix(path, version);
  if (banner) mlog::Print("done!");
  if (err) return {nullptr, err};
  return {rt::New<cFixOutput>(), nullptr};
}

}  // namespace cmd
