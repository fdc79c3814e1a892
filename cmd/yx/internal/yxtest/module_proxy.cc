// A Go module proxy written as files, the form GOPROXY=file://<folder>
// reads.
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace yxtest {
namespace fs = std::filesystem;
namespace {

// The proxy protocol's escape: an upper-case letter becomes "!" and its
// lower-case form, so that case-insensitive file systems keep paths apart.
std::string Escape(std::string_view text) {
  // Characters other than upper-case letters pass unchanged, so "example.com/Money" becomes
  // "example.com/!money" and "v2.5.0" stays as it is.
  std::string out;
  for (const char c : text) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '!';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

void WriteFile(const fs::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  // A failed open leaves the stream failed through the insertion, so this check reports a missing
  // folder as well.
  if (!out) throw std::runtime_error("writing " + file.string() + " failed");
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("reading " + file.string() + " failed");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The module zip: every regular file below source as
// "<module>@<version>/<path below source>", in name order.
void WriteZip(const fs::path& file, std::string_view module, std::string_view version, const fs::path& source) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(source)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting keeps the entries in the same order from run
  // to run.
  std::sort(files.begin(), files.end());
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("creating " + file.string() + " failed");
  const std::string prefix = std::string(module) + "@" + std::string(version) + "/";
  for (const fs::path& f : files) {
    const std::string name = prefix + fs::relative(f, source).generic_string();
    zip_source_t* data = zip_source_file(archive, f.c_str(), 0, -1);
    if (data == nullptr || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over the source only when the add succeeds, so after a failed add it has
      // to be freed here.
      if (data != nullptr) zip_source_free(data);
      zip_discard(archive);
      throw std::runtime_error("adding " + f.string() + " to " + file.string() + " failed");
    }
  }
  // libzip reads the source files and writes the archive in this call; when it fails, the archive
  // is still allocated and must be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("writing " + file.string() + " failed");
  }
}

}  // namespace

// Writes the version's three files first and the list last, so when a step throws, a new version
// is not yet listed.
void WriteProxyModule(const std::string& proxy, std::string_view module, std::string_view version,
                      const std::string& source) {
  const fs::path dir = fs::path(proxy) / Escape(module) / "@v";
  fs::create_directories(dir);
  const std::string v = Escape(version);
  WriteFile(dir / (v + ".info"), "{\"Version\":\"" + std::string(version) + "\",\"Time\":\"2026-01-01T00:00:00Z\"}\n");
  WriteFile(dir / (v + ".mod"), ReadFile(fs::path(source) / "go.mod"));
  WriteZip(dir / (v + ".zip"), module, version, source);
  const fs::path list = dir / "list";
  std::string versions = fs::exists(list) ? ReadFile(list) : "";
  std::istringstream lines(versions);
  for (std::string line; std::getline(lines, line);) {
    // A version listed before ends here: its files have been rewritten, and the list gains no
    // duplicate line.
    if (line == version) return;
  }
  WriteFile(list, versions + std::string(version) + "\n");
}

}  // namespace yxtest
