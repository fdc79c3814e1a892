/*
 * Wraps the compile-time YX_SETTING_ macros in functions, so callers depend on no macro and a
 * changed value needs a rebuild.
 */
#include "cmd/yx/internal/settings/settings.h"

namespace settings {

std::string_view ModulePath() { return YX_SETTING_MODULE_PATH; }
std::string ModulePathV2() { return std::string(ModulePath()) + "/v2"; }
std::string_view ProductAddress() { return YX_SETTING_PRODUCT_ADDRESS; }
std::string_view ReleaseAddress() { return YX_SETTING_RELEASE_ADDRESS; }
std::string_view ProtocAddress() { return YX_SETTING_PROTOC_ADDRESS; }

}  // namespace settings
