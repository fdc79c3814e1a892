// The tool's HTTP client, on libcurl: HEAD and GET requests whose
// redirects are followed (HTTP and HTTPS only), the final response's status
// and header, and a body handed over as it arrives.
//
//   utils::HTTPGlobalInit();   // once, at start, before any task runs
//   auto [head, err] = utils::HTTPHead("https://example.com/yx_linux_amd64");
//   std::optional<std::string> size = head.Header("Content-Length");
//   auto [got, get_err] = utils::HTTPGet(url, [&](std::string_view chunk) { return file.Write(chunk).err; });
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace utils {

// Sets up libcurl's process-wide state; the first call does it, later ones
// nothing. It is not safe while another task uses libcurl.
void HTTPGlobalInit();

struct HTTPResponse {
  rt::Int StatusCode = 0;
  // The header of the final response, names in lower case; a name given
  // twice keeps its last value.
  std::map<std::string, std::string> Headers;

  // The value of the header name (any letter case), if it was given.
  std::optional<std::string> Header(std::string_view name) const;
};

// Receives the body of a GET chunk by chunk; an error stops the transfer
// and is what HTTPGet returns.
using HTTPBodySink = std::function<rt::error(std::string_view chunk)>;

// Sends a HEAD request: the response, or the transfer's error.
rt::Result<HTTPResponse> HTTPHead(std::string_view url);
// Sends a GET request and hands its body to sink (the body of any status):
// the response, or the transfer's or the sink's error.
rt::Result<HTTPResponse> HTTPGet(std::string_view url, const HTTPBodySink& sink);

}  // namespace utils
