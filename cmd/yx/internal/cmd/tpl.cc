/*
 * Fills template files with values read from data files and writes the results. Parse checks its
 * options, sets the delimiters on the view, merges the values into one map and only then renders,
 * so a bad option or data file leaves the targets untouched. Rendering takes the path as a single
 * file or scans it as a folder. The first error ends the run, and files written before it keep
 * their new content.
 */
#include "cmd/yx/internal/cmd/tpl.h"

#include <string>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "encoding/yjson/yjson.h"
#include "errors/yerror/yerror.h"
#include "frame/yins/yins.h"
#include "os/yfile/yfile.h"
#include "os/yview/yview.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {
namespace {

// Selects data files in a folder scan only; a file named directly is loaded whatever its
// extension.
constexpr std::string_view kValuesPattern = "*.json,*.xml,*.yaml,*.yml,*.toml,*.ini";

// Copies the top-level entries of the data file into values: read in the
// format its extension names, else in the one its content shows (an INI
// section header alone reads as TOML).
rt::error LoadValuesFile(const std::string& file, rt::AnyMap& values) {
  const rt::Any content(yfile::GetBytes(file));
  const std::string type = yfile::ExtName(file);
  auto [doc, err] = yjson::IsValidDataType(type) ? yjson::LoadContentType(type, content) : yjson::LoadContent(content);
  if (err) return err;
  // An entry is set as a whole, without merging nested maps: after {"db":{"host":"a"}}, a file
  // with {"db":{"port":1}} leaves db with the port alone.
  for (const auto& [key, value] : doc->Map()) values.Set(key, value);
  return nullptr;
}

// Renders one template file to output, or over itself with replace.
rt::error RenderFile(const rt::Context& ctx, yview::View& view, const cTplParseInput& in, const std::string& file,
                     std::string output, const rt::AnyMap& values) {
  // Makes doubled separators single, so "out//a.tpl" becomes "out/a.tpl".
  output = ystr::Replace(ystr::Replace(output, "\\\\", "\\"), "//", "/");
  // The text is complete before anything is written, so a template error cannot damage the target,
  // which may be the template itself.
  auto [text, err] = view.Parse(ctx, file, values);
  if (err) return err;
  // A given output wins over replace; with both set, the template stays as it is.
  if (!output.empty()) {
    mlog::Printf("parse file \"%s\" to \"%s\"", file, output);
    return yfile::PutContents(output, text, yfile::DefaultPermOpen);
  }
  if (in.Replace) {
    mlog::Printf("parse and replace file \"%s\"", file);
    return yfile::PutContents(file, text, yfile::DefaultPermOpen);
  }
  return nullptr;
}

// Pattern and Recursive matter for a folder only; a single file is rendered even if its name does
// not match.
rt::error RenderPath(const rt::Context& ctx, yview::View& view, const cTplParseInput& in, const rt::AnyMap& values) {
  if (!yfile::Exists(in.Path)) return yerror::Newf("path \"%s\" does not exist", in.Path);
  const std::string real = yfile::RealPath(in.Path);
  if (!yfile::IsDir(real)) return RenderFile(ctx, view, in, real, in.Output, values);
  auto [files, err] = yfile::ScanDirFile(real, in.Pattern, in.Recursive);
  if (err) return err;
  for (const std::string& file : files) {
    // Cuts the folder off to keep the layout below it: with real "/w/tpl", the file
    // "/w/tpl/sub/a.tpl" gives "/sub/a.tpl", which lands in sub under the output folder.
    const std::string relative = ystr::Replace(file, real, "");
    // Stays empty when no output is given, because RenderFile takes an empty output as the sign to
    // look at Replace.
    const std::string output = in.Output.empty() ? "" : yfile::Join(in.Output, relative);
    if (rt::error render_err = RenderFile(ctx, view, in, file, output, values)) return render_err;
  }
  return nullptr;
}

}  // namespace

void RegisterTplTexts() {
  ytag::Sets({
      {"cTplBrief", "template parsing and building commands"},
      {"cTplDc",
       "\nThe \"tpl\" command parses a template file or folder with values of several types:\n"
       "json, xml, yaml, toml and ini.\n"},
      {"cTplParseBrief", "parse either template file or folder with multiple types of values"},
      {"cTplParseEg",
       "\nyx tpl parse -p ./template -v values.json -r\n"
       "yx tpl parse -p ./template -n '*.tpl' -v values.json -r\n"
       "yx tpl parse -p ./template -v values.json -d '${{,}}' -r\n"
       "yx tpl parse -p ./template -v values.json -o ./template.parsed\n"},
  });
}

// Loads one data file or a whole folder into a single map. On an error the map can already hold
// entries from earlier files, so the error has to be checked first.
rt::Result<rt::AnyMap> LoadTemplateValues(std::string_view path) {
  rt::AnyMap values = rt::AnyMap::Make();
  if (!yfile::Exists(path)) return {values, yerror::Newf("values file/folder \"%s\" does not exist", path)};
  if (!yfile::IsDir(path)) return {values, LoadValuesFile(std::string(path), values)};
  // The scan goes into subfolders, independent of the Recursive option for templates. Where files
  // share a top-level key, the one scanned last wins.
  auto [files, err] = yfile::ScanDirFile(path, kValuesPattern, true);
  if (err) return {values, err};
  for (const std::string& file : files) {
    if (rt::error load_err = LoadValuesFile(file, values)) return {values, load_err};
  }
  return {values, nullptr};
}

rt::Result<rt::Ptr<cTplParseOutput>> cTpl::Parse(const rt::Context& ctx, cTplParseInput in) {
  // Ensures that RenderFile has somewhere to write each result.
  if (in.Output.empty() && !in.Replace) {
    return {nullptr, yerror::New("parameter output and replace should not be both empty")};
  }
  const rt::Strings delimiters = ystr::SplitAndTrim(in.Delimiters, ",");
  mlog::Debugf("delimiters input:%s, parsed:%#v", in.Delimiters, delimiters);
  // The comma separates the two, so neither delimiter can contain one: "${{,}}" gives "${{" and
  // "}}".
  if (delimiters.Len() != 2) return {nullptr, yerror::Newf("invalid delimiters: %s", in.Delimiters)};
  rt::Ptr<yview::View> view = yins::View();
  view->SetDelimiters(delimiters[0], delimiters[1]);
  auto [values, err] = LoadTemplateValues(in.Values);
  if (err) return {nullptr, err};
  // Also catches a folder without a matching data file, before a template is rendered with nothing
  // to fill it.
  if (values.Empty()) return {nullptr, yerror::Newf("empty values loaded from values file/folder \"%s\"", in.Values)};
  if (rt::error render_err = RenderPath(ctx, *view, in, values)) return {nullptr, render_err};
  mlog::Print("done!");
  return {rt::New<cTplParseOutput>(), nullptr};
}

}  // namespace cmd
