// What the tests of the package share: a fresh folder and adapters whose
// only search folder is it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "internal/testutil/temp_folder.h"
#include "os/ycfg/ycfg.h"

namespace ycfg::testing {

class Folder : public testutil::TempFolder {
 protected:
  // A new adapter of the file name whose one search folder is this folder,
  // or its folder rel (made when missing).
  rt::Ptr<AdapterFile> FileAdapter(const std::string& name = "config", const std::string& rel = "") {
    std::filesystem::create_directories(At(rel));
    auto [adapter, err] = NewAdapterFile(name);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(adapter->SetPath(At(rel)), nullptr);
    return adapter;
  }
  // A configuration object over it.
  static Config ConfigOver(const rt::Ptr<AdapterFile>& adapter) { return Config(rt::Ptr<Adapter>(adapter.shared())); }

  // The text of the value at pattern, or of the error.
  static std::string Text(AdapterFile& adapter, std::string_view pattern) {
    auto [value, err] = adapter.Get(rt::Background(), pattern);
    if (err) return "error: " + err->Error();
    return value.IsNil() ? "<nil>" : yvar::Var(value).String();
  }

  const rt::Context ctx_ = rt::Background();
};

}  // namespace ycfg::testing
