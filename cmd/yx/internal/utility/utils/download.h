// Downloading a file over HTTP while printing its progress.
//
//   rt::error err = utils::HTTPDownloadFileWithPercent("https://example.com/yx_linux_amd64", "/tmp/yx~");
#pragma once

#include <string_view>

#include "internal/rt/error.h"

namespace utils {

// Downloads url into the file localPath (created or truncated, 0666):
// its size from the "Content-Length" of a HEAD request ("retrieve
// Content-Length failed" before any GET when that is missing or no
// number), then the body of a GET, written as it arrives. A task of its
// own prints the file's share of that size as "N%" once a second, only
// when the text changes. The download fails unless the GET answers 200
// and delivers exactly the announced size; failures read "download
// \"<url>\" to \"<localPath>\" failed" and what went wrong, and the file
// keeps what was written. The elapsed time is printed at the end.
rt::error HTTPDownloadFileWithPercent(std::string_view url, std::string_view localPath);

}  // namespace utils
