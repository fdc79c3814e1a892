// The service file of one logic package: its text, and whether it is
// written.
#include <algorithm>
#include <string>

#include "cmd/yx/internal/cmd/gen_service_analysis.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

// The pattern of a reference to the service package itself, with one "*"
// before it.
std::string OwnQualifierPattern(std::string_view dst_package_name) {
  return R"(\*{0,1})" + yregex::Quote(dst_package_name) + R"(\.)";
}

std::string InterfaceBlock(const generateServiceFilesInput& in, const serviceFunctions& service) {
  std::string definitions;
  for (const std::string& head : service.heads) {
    if (!definitions.empty()) definitions += "\n\t";
    const auto comment = in.SrcCodeCommentedMap.find(service.name + "-" + head);
    if (comment != in.SrcCodeCommentedMap.end()) definitions += comment->second;
    definitions += head;
  }
  return ystr::Trim(rt::Sprintf("\nI%s interface {\n\t%s\n}\n", service.name, definitions)) + "\n";
}

std::string AccessorPair(const std::string& name) {
  constexpr std::string_view kTemplate = R"(
func {StructName}() I{StructName} {
	if local{StructName} == nil {
		panic("implement not found for interface I{StructName}, forgot register?")
	}
	return local{StructName}
}

func Register{StructName}(i I{StructName}) {
	local{StructName} = i
}
)";
  return ystr::Trim(ystr::Replace(kTemplate, "{StructName}", name)) + "\n\n";
}

}  // namespace

rt::Result<std::string> serviceFileText(const generateServiceFilesInput& in) {
  const std::string rule = "// " + std::string(80, '=');
  std::string text = "\n" + rule +
                     "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n"
                     "// You can delete these comments if you wish manually maintain this interface file.\n" +
                     rule + "\n\n";
  text += "package " + in.DstPackageName + "\n\n";
  text += rt::Sprintf("import (\n%s\n)", ystr::Join(in.SrcImportedPackages, "\n")) + "\n";
  text += "type(\n";
  for (const serviceFunctions& service : in.SrcStructFunctions) text += InterfaceBlock(in, service);
  text += ")\n";

  // A service whose interface the heads already take from the service
  // package gets neither holder nor accessors.
  auto referred = [&](const std::string& name) {
    return yregex::IsMatchString(
        rt::Sprintf(R"([^\w\d]+%s.I%s[^\w\d])", yregex::Quote(in.DstPackageName), yregex::Quote(name)), text);
  };
  std::string holders;
  for (const serviceFunctions& service : in.SrcStructFunctions) {
    if (!referred(service.name)) holders += rt::Sprintf("local%s I%s", service.name, service.name) + "\n";
  }
  if (!holders.empty()) text += "var(\n" + holders + ")\n";
  for (const serviceFunctions& service : in.SrcStructFunctions) {
    if (!referred(service.name)) text += AccessorPair(service.name);
  }

  auto [closed, err] = yregex::ReplaceString(R"({[\s\t]+})", "{}", text);
  if (err) return {"", err};
  return yregex::ReplaceString(OwnQualifierPattern(in.DstPackageName), "", closed);
}

rt::Result<bool> isToGenerateServiceGoFile(std::string_view dst_package_name, std::string_view file_path,
                                           const rt::Strings& heads) {
  std::vector<std::string> generated(heads.begin(), heads.end());
  std::sort(generated.begin(), generated.end());
  const std::string content = yfile::GetContents(file_path);
  if (content.empty()) return {true, nullptr};
  auto [stripped, err] = stripComments(content);
  if (err) return {false, err};
  auto [bodies, bodies_err] = yregex::MatchAllString(R"(\s+interface\s+{([\s\S]+?)})", stripped);
  if (bodies_err) return {false, bodies_err};
  std::vector<std::string> written;
  for (const rt::Strings& body : bodies) {
    for (const std::string& line : ystr::SplitAndTrim(body[1], "\n")) written.push_back(line);
  }
  std::sort(written.begin(), written.end());
  if (generated.size() != written.size()) {
    mlog::Debugf("dirty, generatedFuncArray.Len()[%d] != contentFuncArray.Len()[%d]", generated.size(),
                 written.size());
    return {true, nullptr};
  }
  for (std::size_t i = 0; i < generated.size(); ++i) {
    auto [head, head_err] = yregex::ReplaceString(OwnQualifierPattern(dst_package_name), "", generated[i]);
    if (head_err) return {false, head_err};
    if (head != written[i]) {
      mlog::Debugf("dirty, %s != %s", head, written[i]);
      return {true, nullptr};
    }
  }
  return {false, nullptr};
}

rt::Result<bool> generateServiceFile(const generateServiceFilesInput& in) {
  rt::Strings all_heads;
  for (const serviceFunctions& service : in.SrcStructFunctions) all_heads.Append(service.heads);
  auto [text, err] = serviceFileText(in);
  if (err) return {false, err};
  if (yfile::Exists(in.DstFilePath)) {
    if (!utils::IsFileDoNotEdit(in.DstFilePath)) {
      mlog::Printf("ignore file as it is manually maintained: %s", in.DstFilePath);
      return {false, nullptr};
    }
    auto [dirty, dirty_err] = isToGenerateServiceGoFile(in.DstPackageName, in.DstFilePath, all_heads);
    if (dirty_err) return {false, dirty_err};
    if (!dirty) {
      mlog::Printf("not dirty, ignore generating service go file: %s", in.DstFilePath);
      return {false, nullptr};
    }
  }
  mlog::Printf("generating service go file: %s", in.DstFilePath);
  return {true, yfile::PutContents(in.DstFilePath, text)};
}

}  // namespace cmd
