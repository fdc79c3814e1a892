#include "database/ysql/clickhouse_error.h"

#include <memory>

#include "database/ysql/errors.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::optional<ClickhouseException> ParseClickhouseError(std::string_view body) {
  body = Trim(body);
  constexpr std::string_view kCode = "Code: ";
  if (body.substr(0, kCode.size()) != kCode) return std::nullopt;
  std::size_t i = kCode.size();
  ClickhouseException e;
  const std::size_t digits = i;
  for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
    if (e.code > (INT64_MAX - 9) / 10) return std::nullopt;
    e.code = e.code * 10 + (body[i] - '0');
  }
  if (i == digits) return std::nullopt;
  std::string_view message = body.substr(i);
  if (message.substr(0, 1) == ",") message.remove_prefix(1);
  message = Trim(message);
  constexpr std::string_view kDisplay = "e.displayText() = ";
  if (message.substr(0, kDisplay.size()) == kDisplay) message.remove_prefix(kDisplay.size());
  constexpr std::string_view kException = "DB::Exception: ";
  if (message.substr(0, kException.size()) == kException) message.remove_prefix(kException.size());
  if (const std::size_t what = message.rfind(", e.what() = "); what != std::string_view::npos) {
    message = message.substr(0, what);
  }
  e.message = std::string(Trim(message));
  return e;
}

rt::error ClickhouseResponseError(long status, std::string_view body) {
  if (auto e = ParseClickhouseError(body)) {
    std::string text = rt::Sprintf("clickhouse: code %d: %s", rt::Int(e->code), e->message);
    return std::make_shared<ServerError>(e->code, std::move(e->message), std::move(text));
  }
  return rt::NewError(rt::Sprintf("clickhouse: HTTP status %d: %s", rt::Int(status), std::string(Trim(body))));
}

}  // namespace ysql
