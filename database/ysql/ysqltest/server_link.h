// The link of a database server that scripts/test started for the tests,
// read from the environment. Call it from a fixture's SetUp (or check
// IsSkipped() after it): without the variable the test is skipped, and
// failed instead when the environment has CI=true, so a server that did
// not start cannot pass as green.
//
//   void SetUp() override {
//     link_ = ysqltest::ServerLink("YX_TEST_MYSQL_LINK");
//     if (link_.empty()) return;  // skipped or failed
//   }
#pragma once

#include <string>

namespace ysqltest {

// The value of the environment variable named variable, or "" after the
// current test was marked skipped (locally) or failed (under CI=true).
std::string ServerLink(const char* variable);

}  // namespace ysqltest
