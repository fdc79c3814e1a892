// The tool's build settings, fixed when the tool is configured (the CMake
// cache entries YX_MODULE_PATH, YX_PRODUCT_ADDRESS, YX_RELEASE_ADDRESS,
// YX_PROTOC_ADDRESS).
//
//   settings::ModulePath()          // "github.com/yondo/yx"
//   settings::ModulePathV2()        // "github.com/yondo/yx/v2"
#pragma once

#include <string>
#include <string_view>

namespace settings {

// The framework's module path: code host, organisation, name.
std::string_view ModulePath();
// The module path of the framework's version 2.
std::string ModulePathV2();
// The product's web address that `version` prints.
std::string_view ProductAddress();
// The base address of the tool's released binaries.
std::string_view ReleaseAddress();
// The quick-start page of protoc for Go, named when protoc is missing.
std::string_view ProtocAddress();

}  // namespace settings
