// The constant evaluator: the exported constants of Go packages with their
// types, kinds and exact values, as go/types and go/constant give them,
// computed from the sources alone. Packages are parsed when first needed,
// constants evaluated on first use (across packages, with cycles found).
//
//   golang::ConstEvaluator ev;
//   auto [graph, err] = golang::ListPackages("/path/to/module");
//   for (const golang::GoPackage& p : graph) ev.AddPackage(p);
//   auto [pkg, err2] = ev.ExportedConstants("demo/internal/consts");
//   for (const golang::ConstantInfo& c : pkg.constants)
//     std::cout << c.name << ' ' << c.type << ' ' << golang::ConstKindName(c.kind) << ' ' << c.exact << '\n';
//   // Half demo/internal/consts.Size Float 3/2
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/golang/constant_packages.h"
#include "internal/rt/error.h"

namespace golang {

// go/constant's Kind, in its order.
enum class ConstKind : std::uint8_t { Unknown, Bool, String, Int, Float, Complex };

// The kind's name as go/constant's Kind.String gives it ("Int", "Float", ...).
std::string_view ConstKindName(ConstKind k);

// One evaluated constant.
struct ConstantInfo {
  std::string name;
  std::string type;   // "int", "untyped float", "demo/internal/consts.Size"
  ConstKind kind = ConstKind::Unknown;
  std::string exact;  // go/constant's ExactString
  std::string text;   // the string kind's value, unquoted
  double float64 = 0; // the float64 nearest to a numeric value
};

// A constant that has no value without more than its sources tell (sizes
// of composite types, variables, cgo names) or that is broken.
struct SkippedConstant {
  std::string name;
  std::string reason;
};

struct PackageConstants {
  std::string import_path;
  std::vector<ConstantInfo> constants;  // in name order
  std::vector<SkippedConstant> skipped;
};

class ConstEvaluator {
 public:
  ConstEvaluator();
  ~ConstEvaluator();
  ConstEvaluator(const ConstEvaluator&) = delete;
  ConstEvaluator& operator=(const ConstEvaluator&) = delete;

  // Makes a package known by its import path; its files are read when a
  // constant of it is first needed.
  void AddPackage(const GoPackage& pkg);
  // The exported constants of a known package, in name order. Files that
  // cannot be read or parsed are left out, as a type checker leaves them;
  // an unknown package is an error.
  rt::Result<PackageConstants> ExportedConstants(std::string_view import_path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace golang
