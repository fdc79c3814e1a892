#include "internal/utils/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyForms, CommandLineAndEnvironmentForms) {
  struct Case {
    std::string key;
    std::string cmd;  // "_" read as ".", lower case
    std::string env;  // "." read as "_", upper case
  };
  const Case cases[] = {
      {"yx.ycfg.path", "yx.ycfg.path", "YX_YCFG_PATH"},
      {"Yx_Debug", "yx.debug", "YX_DEBUG"},
      {"", "", ""},
      // Letters beyond ASCII change case too.
      {"YX_ÄB.ç", "yx.äb.ç", "YX_ÄB_Ç"},
      {"ÿ_\u212A", "ÿ.k", "Ÿ_\u212A"},
      // A byte that is not UTF-8 reads as the replacement character.
      {"A.\xff_b", "a.\uFFFD.b", "A_\uFFFD_B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::FormatCmdKey(c.key), c.cmd) << c.key;
    EXPECT_EQ(utils::FormatEnvKey(c.key), c.env) << c.key;
  }
}

}  // namespace
