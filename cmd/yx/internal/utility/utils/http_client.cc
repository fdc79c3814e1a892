/*
 * Runs one blocking libcurl transfer per call, with HEAD and GET sharing a single routine. While
 * it runs, callbacks collect the header and pass body chunks to the caller's sink through a record
 * on the stack. An HTTP error status such as 404 is still a response, not an error.
 */
#include "cmd/yx/internal/utility/utils/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "errors/yerror/yerror.h"
#include "text/ystr/ystr.h"

namespace utils {
namespace {

// Limits the connection phase only; a long body may take longer.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kMaxRedirects = 10;

std::string Lower(std::string_view text) { return ystr::ToLower(text); }

// What one transfer collects.
struct Transfer {
  HTTPResponse response;
  const HTTPBodySink* sink = nullptr;
  // Kept here because libcurl itself would report only a write error.
  rt::error sink_error;
};

// Each header line; a status line starts the header of a new response
// (after a redirect or an interim answer), so only the last one's stay.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t->response.Headers.clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    t->response.Headers[Lower(ystr::Trim(line.substr(0, colon)))] = ystr::Trim(line.substr(colon + 1));
  }
  return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // Without a sink the body is dropped, but its full size must be returned or libcurl would abort.
  if (t->sink == nullptr) return size * count;
  if (rt::error err = (*t->sink)(std::string_view(data, size * count))) {
    t->sink_error = err;
    return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
  }
  return size * count;
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

rt::Result<HTTPResponse> Perform(std::string_view method, std::string_view url, const HTTPBodySink* sink) {
  HTTPGlobalInit();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return {{}, yerror::Newf("%s \"%s\" failed: libcurl could not start a transfer", method, url)};
  Transfer t;
  t.sink = sink;
  char message[CURL_ERROR_SIZE] = {};
  // A string_view need not end in a null byte, which libcurl's URL option requires.
  const std::string address(url);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  // Keeps libcurl from using signals, which matters in a threaded process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  const CURLcode code = curl_easy_perform(c);
  // Checked before code, which a failing sink also sets, so the caller gets the sink's own error.
  if (t.sink_error) return {{}, t.sink_error};
  if (code != CURLE_OK) {
    // The buffer has the more exact text, but libcurl may leave it empty.
    return {{}, yerror::Newf("%s \"%s\" failed: %s", method, url, message[0] != 0 ? message : curl_easy_strerror(code))};
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  t.response.StatusCode = status;
  return {std::move(t.response), nullptr};
}

}  // namespace

void HTTPGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> HTTPResponse::Header(std::string_view name) const {
  // OnHeader stores names in lower case, so the lookup must lower its name too.
  const auto it = Headers.find(Lower(name));
  if (it == Headers.end()) return std::nullopt;
  return it->second;
}

rt::Result<HTTPResponse> HTTPHead(std::string_view url) { return Perform("HEAD", url, nullptr); }

rt::Result<HTTPResponse> HTTPGet(std::string_view url, const HTTPBodySink& sink) { return Perform("GET", url, &sink); }

}  // namespace utils
