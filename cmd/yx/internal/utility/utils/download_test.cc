/*
 * Drives the downloader and the HTTP client against a local test server whose routes can misreport
 * lengths, fail or redirect. Besides the returned error, the tests compare the server's list of
 * requests, which shows how far a download went before it stopped. The files go to a temporary
 * folder.
 */
#include "cmd/yx/internal/utility/utils/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/yx/internal/utility/httptest/httptest.h"
#include "cmd/yx/internal/utility/utils/http_client.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace {

using ::testing::HasSubstr;
using Requests = std::vector<std::string>;

// Bytes that differ along the body, so a piece out of place shows.
std::string Body(std::size_t size) {
  std::string body(size, '\0');
  // The letters step by 7 and shift by one more every 251 bytes, which keeps the pattern from
  // simply repeating every 26. Byte 0 is 'a' and byte 1 is 'h'; byte 251 is 'q' where the plain
  // step would give 'p'.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

class Download : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    utils::HTTPGlobalInit();
  }
};

TEST_F(Download, AcceptsOnlyTheAnnouncedBodyOfASuccess) {
  const std::string page = Body(2 << 20);
  // In the shortened case HEAD announces 2 << 20 = 2097152 bytes while the body holds 1 << 20 =
  // 1048576. A missing length must stop the download after HEAD, so that case lists no GET.
  struct Case {
    const char* name;
    httptest::Route route;
    const char* error;  // "" for success
    Requests requests;
  } cases[] = {
      {"whole body", {.body = Body(300000), .piece = 65536}, "", {"HEAD /f", "GET /f"}},
      {"empty file", {.body = ""}, "", {"HEAD /f", "GET /f"}},
      {"no Content-Length", {.body = "abc", .no_length = true}, "retrieve Content-Length failed", {"HEAD /f"}},
      {"error page", {.status = 404, .body = page}, "the server answered with status 404", {"HEAD /f", "GET /f"}},
      {"shorter than announced",
       {.body = page.substr(0, 1 << 20), .head_length = 2 << 20},
       "received 1048576 bytes of the 2097152 announced",
       {"HEAD /f", "GET /f"}},
  };
  for (const Case& c : cases) {
    // A new server for each case keeps earlier requests out of the comparison.
    httptest::Server server;
    server.Handle("/f", c.route);
    const std::string path = At("f");
    const std::string url = server.URL("/f");
    const rt::error err = utils::HTTPDownloadFileWithPercent(url, path);
    EXPECT_EQ(server.Requests(), c.requests) << c.name;
    if (std::string(c.error).empty()) {
      EXPECT_EQ(err, nullptr) << c.name << ": " << testutil::ErrorText(err);
      EXPECT_EQ(yfile::GetContents(path), c.route.body) << c.name;
      continue;
    }
    // ASSERT leaves the test here, as the lines below dereference err.
    ASSERT_NE(err, nullptr) << c.name;
    EXPECT_THAT(err->Error(), HasSubstr("download \"" + url + "\" to \"" + path + "\" failed: ")) << c.name;
    EXPECT_THAT(err->Error(), HasSubstr(c.error)) << c.name;
  }
}

TEST_F(Download, UnreachableServerAndUnwritableFileFail) {
  std::string url;
  {
    // The server ends with this block, so its address is left with nobody answering.
    httptest::Server gone;
    url = gone.URL("/f");
  }
  rt::error err = utils::HTTPDownloadFileWithPercent(url, At("f"));
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(err->Error(), HasSubstr("HEAD \"" + url + "\" failed"));

  httptest::Server server;
  server.Handle("/f", {.body = "abc"});
  err = utils::HTTPDownloadFileWithPercent(server.URL("/f"), At("missing/f"));
  ASSERT_NE(err, nullptr);
  // The local file is opened before the HEAD request, so a missing folder fails without any
  // traffic.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HTTPClient, FollowsRedirectsAndKeepsTheLastHeader) {
  utils::HTTPGlobalInit();
  httptest::Server server;
  server.Handle("/f", {.body = "final"});
  server.Handle("/r", {.status = 302, .body = "moved", .location = server.URL("/f")});
  auto [head, err] = utils::HTTPHead(server.URL("/r"));
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(head.StatusCode, 200);
  // The name is looked up without regard to case; 5 is the length of "final".
  EXPECT_EQ(head.Header("content-LENGTH"), "5");
  // The 302 response did carry a Location, so its absence shows that only the last response's
  // headers are kept.
  EXPECT_EQ(head.Header("Location"), std::nullopt);
  EXPECT_EQ(server.Requests(), (Requests{"HEAD /r", "HEAD /f"}));
}

}  // namespace
