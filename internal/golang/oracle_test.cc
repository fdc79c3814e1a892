// The lexer and the imports parser against Go's own go/scanner and
// go/parser, run through the program in testdata/oracle over the Go
// standard library's sources and the files of testdata/heads and
// testdata/lex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "internal/golang/golang.h"
#include "internal/rt/format.h"

namespace golang {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream-buffer iterators keep carriage returns and blanks, so offsets match the
// file's bytes. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Place(Position pos) { return std::to_string(pos.line) + ":" + std::to_string(pos.column); }

// What the program prints for one file with "scan".
std::string ScanListing(const std::string& src) {
  Scanner s(src, ScanMode::ScanComments);
  std::string out;
  for (;;) {
    const ScannedToken t = s.Scan();
    if (t.tok == Token::Eof) {
      out += Place(t.pos) + " EOF\n";
      break;
    }
    // The literal is quoted so that a raw string or comment spanning lines still takes one line of
    // the listing, which Compare reads line by line.
    out += Place(t.pos) + " " + std::string(TokenString(t.tok)) + " " + rt::Sprintf("%+q", std::string(t.lit)) + "\n";
  }
  // Errors come after the tokens because the list is complete only once Scan has reached Eof.
  for (const ScanError& e : s.Errors()) out += "error " + Place(e.pos) + ": " + e.msg + "\n";
  return out;
}

// What the program prints for one file with "imports".
std::string ImportsListing(const std::string& src) {
  auto [file, err] = ParseImports("", src);
  if (err) {
    // The pointer is used unchecked: this relies on ParseImports failing with nothing but a
    // SyntaxError.
    const auto* syntax = err.As<SyntaxError>();
    return "error " + Place(syntax->Pos()) + ": " + syntax->Msg() + "\n";
  }
  std::string out = "package " + file.package_name + "\n";
  // "-" stands for an import without a name; it cannot be mistaken for one, as it is no
  // identifier.
  for (const ImportSpec& spec : file.imports) out += "import " + (spec.name.empty() ? "-" : spec.name) + " " + spec.path + "\n";
  return out;
}

// Builds the Go program and the file list once for the suite, then lets each test compare one mode
// over the whole list. The static members carry the result of the setup: an empty built_error_
// means that the program and files_ are ready.
class Oracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each test runs in a process of its own, and ctest runs them at once:
    // each has its own folder, and they share Go's build cache, which Go
    // keeps safe for that.
    const fs::path shared = fs::absolute("golang_oracle_work");
    // The process id keeps the folders of tests running at the same time apart.
    work_ = shared / std::to_string(::getpid());
    fs::create_directories(work_);
    const char* source_dir = std::getenv("YX_TEST_SOURCE_DIR");
    const std::string source = source_dir != nullptr ? source_dir : YX_SOURCE_ROOT;
    const std::string build = "cd '" + source + "/internal/golang/testdata/oracle' && GO111MODULE=off GOFLAGS= GOCACHE='" +
                              (shared / "gocache").string() + "' GOPATH='" + (work_ / "gopath").string() +
                              "' go build -o '" + (work_ / "oracle").string() + "' main.go 2>'" +
                              (work_ / "build.log").string() + "' && go env GOROOT >'" + (work_ / "goroot").string() + "'";
    if (std::system(build.c_str()) != 0) {
      // The failure is stored here and asserted in Compare, so each test reports it along with the
      // build log.
      built_error_ = "building the Go program failed (is Debian's golang-go installed?): " + ReadFile(work_ / "build.log");
      return;
    }
    std::string goroot = ReadFile(work_ / "goroot");
    goroot.erase(goroot.find_last_not_of('\n') + 1);
    files_ = GoFilesUnder(fs::path(goroot) / "src");
    for (const char* own : {"heads", "lex"}) {
      for (const fs::path& p : GoFilesUnder(fs::path(source) / "internal/golang/testdata" / own)) files_.push_back(p);
    }
    // The program gets its files in the order of files_, and Compare walks the same vector, so the
    // two must not be reordered separately.
    std::ofstream list(work_ / "files");
    for (const fs::path& p : files_) list << p.string() << '\n';
  }

  // Removes this process's folder only; the shared build cache stays for other processes and later
  // runs.
  static void TearDownTestSuite() { fs::remove_all(work_); }

  static std::vector<fs::path> GoFilesUnder(const fs::path& root) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
      if (e.is_regular_file() && e.path().extension() == ".go") found.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Runs the program in mode over every file and compares, file by file,
  // its listing with ours.
  static void Compare(const std::string& mode, std::string (*ours)(const std::string&)) {
    ASSERT_TRUE(built_error_.empty()) << built_error_;
    // Without a lower bound, an empty source folder would leave nothing to compare and the test
    // would pass.
    ASSERT_GT(files_.size(), 4000u);
    const fs::path output = work_ / (mode + ".out");
    const std::string run = "'" + (work_ / "oracle").string() + "' " + mode + " <'" + (work_ / "files").string() + "' >'" +
                            output.string() + "' 2>'" + (work_ / "run.log").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << ReadFile(work_ / "run.log");
    std::ifstream in(output, std::ios::binary);
    std::string line;
    // Reads the first "== path" header. From here on, line holds the header of the next file
    // whenever the loop below starts a round: the inner read stops only after taking that header.
    std::getline(in, line);
    std::size_t compared = 0;
    int disagreements = 0;
    for (const fs::path& file : files_) {
      ASSERT_EQ(line, "== " + file.string());
      std::string theirs;
      while (std::getline(in, line) && !line.starts_with("== ")) theirs += line + "\n";
      const std::string mine = ours(ReadFile(file));
      ++compared;
      if (mine == theirs) continue;
      // Only the first ten disagreements are printed in full; later ones are still counted for the
      // final check.
      if (++disagreements > 10) continue;
      std::istringstream a(mine), b(theirs);
      std::string la, lb;
      int n = 0;
      while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++n;
      ADD_FAILURE() << file.string() << ": line " << n + 1 << " of the listing differs\n  ours: " << la << "\n  Go's: " << lb;
    }
    EXPECT_EQ(compared, files_.size());
    EXPECT_EQ(disagreements, 0) << "of " << compared << " files";
  }

  static inline fs::path work_;
  static inline std::string built_error_;
  static inline std::vector<fs::path> files_;
};

TEST_F(Oracle, TokensAgreeWithGoScanner) { Compare("scan", ScanListing); }

TEST_F(Oracle, ImportsAgreeWithGoParser) { Compare("imports", ImportsListing); }

}  // namespace
}  // namespace golang
