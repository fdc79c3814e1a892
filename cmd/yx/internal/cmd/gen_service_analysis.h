// What `gen service` reads from one logic package: its implementation
// records with the heads of their exported methods, the doc comments above
// those methods and the imports the heads need; and the service file made
// from that.
//
//   cmd::srcPackage pkg(in.StPattern);
//   for (const std::string& file : go_files) {
//     if (rt::error err = pkg.AnalyseFile(file, yfile::GetContents(file))) return err;
//   }
//   auto [written, err] = cmd::generateServiceFile(pkg.ServiceFileInput(in, dst, "user", "service"));
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/yx/internal/cmd/gen_service.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace cmd {

// One import of a logic file.
struct packageItem {
  std::string Alias;      // the name given in the import; empty when none
  std::string Path;       // the path literal with its quotes
  std::string RawImport;  // the import as the service file writes it
};

// A service and the heads of its record's exported methods, in the order
// found.
struct serviceFunctions {
  std::string name;  // User for the record sUser
  rt::Strings heads;
};

struct generateServiceFilesInput {
  CGenServiceInput Input;
  std::string DstFilePath;
  // In the order the analysis first met the services: the interfaces,
  // holders and accessors all follow it.
  std::vector<serviceFunctions> SrcStructFunctions;
  rt::Strings SrcImportedPackages;  // sorted
  std::string SrcPackageName;
  std::string DstPackageName;
  std::map<std::string, std::string> SrcCodeCommentedMap;  // "Service-head" to its comment block
};

// The analysis of one logic package, fed its Go files in listing order.
class srcPackage {
 public:
  explicit srcPackage(std::string st_pattern) : st_pattern_(std::move(st_pattern)) {}

  // Adds what the file declares; file_name names it in a parse error. The
  // errors: stPattern not compiling, the file's head not parsing, a
  // pattern of the alias renaming not compiling.
  rt::error AnalyseFile(std::string_view file_name, std::string_view content);

  generateServiceFilesInput ServiceFileInput(const CGenServiceInput& in, std::string dst_file_path,
                                             std::string src_package_name, std::string dst_package_name) const;

 private:
  rt::error calculateCodeCommented(std::string_view content);
  rt::Result<std::vector<packageItem>> calculateImportedPackages(std::string_view file_name,
                                                                 std::string_view stripped) const;
  rt::error renameImports(std::vector<packageItem> items, std::string& stripped);
  rt::error calculateInterfaceFunctions(std::string_view stripped);
  // The service list of name, made when missing.
  rt::Strings& serviceHeads(const std::string& name);
  // The service of the record, or empty when stPattern refuses the record.
  rt::Result<std::string> serviceOf(std::string_view record_name) const;

  std::string st_pattern_;
  std::vector<serviceFunctions> srcPkgInterfaceMap_;
  std::set<std::string> srcImportedPackages_;
  std::map<std::string, std::string> importAliasToPathMap_;
  std::map<std::string, std::string> importPathToAliasMap_;
  std::map<std::string, std::string> srcCodeCommentedMap_;
};

// Writes the service file unless it is maintained by hand or its interface
// method lines already agree; whether it was written, and the write's error.
rt::Result<bool> generateServiceFile(const generateServiceFilesInput& in);

// The service file's text.
rt::Result<std::string> serviceFileText(const generateServiceFilesInput& in);

// Whether the service file at path must be written for these heads: it is
// empty or unreadable, or its interface method lines differ from them.
rt::Result<bool> isToGenerateServiceGoFile(std::string_view dst_package_name, std::string_view file_path,
                                           const rt::Strings& heads);

// The Go text with every comment cut from its "//", "/*" or "/|" to the end
// of its line.
rt::Result<std::string> stripComments(std::string_view content);

// A method head normalised: line breaks removed, trimmed, ",)" and "(" with
// blanks after it closed up, runs of blanks made one.
rt::Result<std::string> normaliseHead(std::string_view head);

// The record name of a method receiver: sUser for "s *sUser", "s sUser"
// and "*sUser".
std::string receiverRecordName(std::string_view receiver);

}  // namespace cmd
