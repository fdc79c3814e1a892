/*
 * Hands DiagError a diagnostic text and a password, and compares the whole error text with what
 * must remain visible.
 */
#include "database/ysql/odbc_diag.h"

#include <gtest/gtest.h>

#include "internal/testutil/testutil.h"

namespace {

TEST(OdbcDiag, ThePasswordIsMaskedWhereItStandsAsAWord) {
  struct Case {
    std::string secret;
    std::string text;
    std::string want;
  };
  // The mask has five stars whatever the secret's length. The "p" in "Adaptive" stays because
  // letters surround it, while ";x" is masked right after "key" because it begins with no word
  // character.
  const std::vector<Case> cases = {
      {"hunter2", "28000: login failed, PWD=hunter2;", "28000: login failed, PWD=*****;"},
      {"hunter2", "hunter2 hunter2", "***** *****"},
      {"p", "08S01: Adaptive Server is unavailable", "08S01: Adaptive Server is unavailable"},
      {"p", "PWD=p;", "PWD=*****;"},
      {";x", "key;x=1", "key*****=1"},
      {"", "nothing to mask", "nothing to mask"},
  };
  for (const Case& c : cases) {
    ysql::odbc::Diagnostics d;
    d.text = c.text;
    const rt::error err = ysql::odbc::DiagError("sqlserver", "connect", d, SQL_ERROR, c.secret);
    EXPECT_EQ(testutil::ErrorText(err), "sqlserver: connect: " + c.want) << c.secret << " in " << c.text;
  }
}

}  // namespace
