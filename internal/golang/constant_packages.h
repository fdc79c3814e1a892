// The package graph of a folder as the Go tool chain lists it
// (`go list -e -json -deps`): each package with its files and imports,
// dependencies before the packages that import them.
//
//   auto [graph, err] = golang::ListPackages("/path/to/module");   // its own package last
//   for (const golang::GoPackage& p : graph) if (!p.DepOnly) use(p);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/record.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace golang {

struct GoPackageError {
  YX_RECORD(GoPackageError, "yx/internal/golang");
  YX_FIELD(Err, "", std::string);
};

struct GoPackage {
  YX_RECORD(GoPackage, "yx/internal/golang");
  YX_FIELD(ImportPath, "", std::string);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Dir, "", std::string);
  YX_FIELD(GoFiles, "", rt::Strings);
  YX_FIELD(CgoFiles, "", rt::Strings);
  YX_FIELD(Imports, "", rt::Strings);
  YX_FIELD(ImportMap, "", rt::Map<std::string, std::string>);
  YX_FIELD(Standard, "", bool);
  YX_FIELD(DepOnly, "", bool);  // listed only as a dependency of the named packages
  YX_FIELD(Error, "", rt::Ptr<GoPackageError>);
};

// Runs `go list -e -json -deps` in folder, offline; without patterns it
// lists the folder's own package and everything it imports. Errors of
// single packages are kept in their Error; a listing that fails as a whole
// is the error.
rt::Result<std::vector<GoPackage>> ListPackages(std::string_view folder, const rt::Strings& patterns = {});

}  // namespace golang
