// The connection layer's real ODBC adapter for a driver's open tests.
// unixODBC reads its driver list once per process, so the list is written
// on first use into a folder of its own (removed when the process ends),
// never the system's: "FreeTDS" at the installed tdsodbc library, and
// "Oracle" at a library that does not exist (a driver never installed).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/ysql/odbc_driver.h"
#include "database/ysql/ysql.h"

namespace odbclist {

inline std::string FreeTdsLibrary() {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
    const std::filesystem::path p = std::filesystem::path(folder) / "libtdsodbc.so";
    if (std::filesystem::exists(p)) return p.string();
  }
  return "";
}

// Points unixODBC at the list and registers the real adapter under
// wireName again (a scripted one may have taken the name).
inline void UseRealAdapter(const std::string& wireName, ysql::OdbcDialect dialect) {
  const std::string freetds = FreeTdsLibrary();
  ASSERT_FALSE(freetds.empty()) << "install tdsodbc";
  static const std::filesystem::path* folder = [&] {
    std::string pattern = (std::filesystem::temp_directory_path() / "yx-drivers-odbc-XXXXXX").string();
    auto* path = new std::filesystem::path(mkdtemp(pattern.data()));
    std::atexit([] { std::filesystem::remove_all(*folder); });
    std::ofstream(*path / "odbcinst.ini")
        << "[FreeTDS]\nDriver=" << freetds << "\n\n[Oracle]\nDriver=" << (*path / "missing" / "libsqora.so").string()
        << "\n";
    std::ofstream(*path / "odbc.ini") << "";
    return path;
  }();
  setenv("ODBCSYSINI", folder->c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  setenv("ODBCINI", (*folder / "odbc.ini").c_str(), 1);
  ysql::Register(wireName, ysql::NewOdbcDriver(dialect));
}

// A loopback port that nothing listens on: one the system just handed out
// and took back.
inline int ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace odbclist
