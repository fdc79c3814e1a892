/*
 * Turns the diagnostic records an ODBC handle holds into one error. ReadDiagnostics walks the
 * records, joins them into a text and keeps the first one's state and number; DiagError adds the
 * context, masks a secret and wraps the result in a ServerError. Reading must follow the failed
 * call directly, because another call on the handle clears the records.
 */
#include "database/ysql/odbc_diag.h"

#include <cctype>

#include "internal/platform/odbc_api.h"

#include "database/ysql/errors.h"

namespace ysql::odbc {

Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  Diagnostics d;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message(512, '\0');
    SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    // The length leaves out the terminator, so a message of 512 bytes or more was cut: one of 600
    // is read again into 601.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<std::size_t>(length) + 1, '\0');
      rc = SQLGetDiagRec(type, handle, record, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                         static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!Succeeded(rc)) break;
    message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size()));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\0')) message.pop_back();
    const std::string code(reinterpret_cast<const char*>(state));
    if (record == 1) {
      d.first_state = code;
      d.native = native;
    } else {
      d.text += "; ";
    }
    d.text += code + ": " + message;
  }
  return d;
}

rt::error DiagError(std::string_view dialect, std::string_view what, Diagnostics d, SQLRETURN rc,
                    std::string_view secret) {
  if (d.text.empty()) d.text = rc == SQL_INVALID_HANDLE ? "invalid handle" : "failed without diagnostics";
  if (!secret.empty()) {
    // The secret is masked where it stands as a word of its own; inside a
    // longer word (a short password in "Adaptive") it is no echo of it.
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = d.text.find(secret); at != std::string::npos;) {
      const std::size_t end = at + secret.size();
      // With the secret "apt", "Adaptive" is left alone, since 'd' stands before the match; in
      // "PWD=apt;" it is masked.
      const bool inside = (at > 0 && word(d.text[at - 1]) && word(secret.front())) ||
                          (end < d.text.size() && word(d.text[end]) && word(secret.back()));
      if (inside) {
        at = d.text.find(secret, at + 1);
        continue;
      }
      d.text.replace(at, secret.size(), "*****");
      // Goes on behind the five asterisks, so a secret made of asterisks is not found in its own
      // mask without end.
      at = d.text.find(secret, at + 5);
    }
  }
  std::string text = std::string(dialect) + ": " + std::string(what) + ": " + d.text;
  return rt::error(std::make_shared<ServerError>(d.native, d.text, std::move(text)));
}

}  // namespace ysql::odbc
