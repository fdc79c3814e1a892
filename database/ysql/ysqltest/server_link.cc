/*
 * Reads a server's link from the environment and, when there is none, marks the running test as
 * skipped or, under CI, as failed.
 */
#include "database/ysql/ysqltest/server_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace ysqltest {

namespace {

bool InCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// GTEST_SKIP and FAIL return from the function they are written in.
void Missing(const char* variable) {
  if (InCI()) FAIL() << variable << " is not set: scripts/test starts the database servers and sets it";
  GTEST_SKIP() << variable << " is not set (scripts/test starts the database servers and sets it)";
}

}  // namespace

std::string ServerLink(const char* variable) {
  const char* link = std::getenv(variable);
  // A variable that is set but empty counts as missing.
  if (link != nullptr && *link != '\0') return link;
  Missing(variable);
  // Reached after Missing has marked the test, since its macros leave only Missing itself.
  return "";
}

}  // namespace ysqltest
