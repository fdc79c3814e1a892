// The layouts, time values and durations against Go's own time package: a
// Go program (testdata/go_time_cases.go) prints cases with Go's results, and
// every one must come out the same here. Skipped when the go tool is absent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/rt/env.h"
#include "internal/rt/tag.h"
#include "internal/testutil/temp_folder.h"
#include "os/ytime/ytime.h"

namespace {

using Fields = std::vector<std::string>;

// The go tool on PATH, "" when there is none.
std::string FindGo() {
  // Walks PATH entry by entry. An empty entry is skipped (end > start) and not read as the current
  // directory: "/a::/b" tries "/a/go" and then "/b/go". An empty PATH makes one pass that finds
  // nothing and falls through to "".
  const std::string path = rt::LookupEnv("PATH").value_or("");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::filesystem::path candidate = std::filesystem::path(path.substr(start, end - start)) / "go";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Takes one output line apart: tab-separated fields, each a quoted Go string. Quoting writes a tab
// inside a value as an escape, so a raw tab can be taken as a separator. One field that does not
// unquote makes the whole line unreadable.
std::optional<Fields> SplitLine(const std::string& line) {
  Fields fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // For the last field tab is npos; tab - start is then still larger than what is left, and
    // substr stops at the end of the line.
    std::optional<std::string> field = rt::Unquote(line.substr(start, tab - start));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The tests below go through Compare, which gets its cases from Cases; each call runs the Go
// program again and keeps the lines of one kind.
class GoTime : public testutil::TempFolder {
 protected:
  // The cases of one kind, each without its kind; skips the test without go.
  std::vector<Fields> Cases(const std::string& kind) {
    const std::string go = FindGo();
    if (go.empty()) return {};
    // Offline and outside any module; a cache of its own when there is no home.
    std::string command = "GO111MODULE=off GOPROXY=off GOFLAGS= ";
    // The assignments stand in front of the command, so the shell that popen starts sets them for
    // go alone and this process's environment is unchanged.
    if (!rt::LookupEnv("HOME") && !rt::LookupEnv("GOCACHE")) command += "GOCACHE='" + At("cache") + "' ";
    command += "'" + go + "' run '" YX_SOURCE_ROOT "/os/ytime/testdata/go_time_cases.go'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return {};
    }
    std::vector<Fields> cases;
    std::string line;
    // c is an int so that the byte 0xFF stays distinct from EOF. A line is handled when its
    // newline arrives.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      std::optional<Fields> fields = SplitLine(line);
      if (!fields) {
        // A bad line fails the test but does not stop the loop: the pipe is read to its end, so go
        // can finish writing and pclose can report its real status.
        ADD_FAILURE() << "unreadable line: " << line;
      } else if (!fields->empty() && (*fields)[0] == kind) {
        fields->erase(fields->begin());
        cases.push_back(std::move(*fields));
      }
      line.clear();
    }
    // Without these two checks a Go program that fails to build or prints nothing would leave no
    // cases, and the comparison would pass having compared nothing.
    EXPECT_EQ(pclose(pipe), 0) << command;
    EXPECT_FALSE(cases.empty()) << "go printed no " << kind << " cases";
    return cases;
  }

  // Checks every case: got gives this package's result for the inputs (all
  // fields but the last), which must equal Go's (the last). Reports the
  // first few that differ.
  void Compare(const std::string& kind, const std::function<std::string(const Fields&)>& got) {
    if (FindGo().empty()) GTEST_SKIP() << "the go tool is not installed (Debian: golang-go): nothing to compare with";
    int differ = 0;
    const std::vector<Fields> cases = Cases(kind);
    for (const Fields& c : cases) {
      const std::string want = c.back();
      const std::string have = got(c);
      if (have == want) continue;
      // Details stop after 25 differences, but counting goes on, so the last check gives the full
      // number.
      if (++differ <= 25) {
        std::string inputs;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) inputs += rt::Quote(c[i]) + " ";
        ADD_FAILURE() << kind << " " << inputs << "\n  go:    " << want << "\n  ytime: " << have;
      }
    }
    EXPECT_EQ(differ, 0) << "of " << cases.size() << " " << kind << " cases";
  }
};

// A fixed zone is written "fixed:NAME:SECONDS": "fixed:CST:28800" has its last colon at 9, which
// gives the name substr(6, 3) = "CST" and the offset 28800. Searching from the right lets the name
// itself hold colons.
ytime::Location LocationOf(const std::string& zone) {
  if (zone.rfind("fixed:", 0) == 0) {
    const std::size_t colon = zone.rfind(':');
    return ytime::FixedZone(zone.substr(6, colon - 6), std::stoi(zone.substr(colon + 1)));
  }
  auto [loc, err] = ytime::LoadLocation(zone);
  EXPECT_EQ(err, nullptr) << zone;
  return loc;
}

std::string Instant(const ytime::StdTime& t) {
  const ytime::ZoneName z = t.Zone();
  return std::to_string(t.Unix()) + " " + std::to_string(t.Nanosecond()) + " " + z.name + " " +
         std::to_string(z.offset) + " " + t.Location().String();
}

std::string ParseResult(const rt::Result<ytime::StdTime>& r) {
  return r.err ? "error: " + r.err->Error() : Instant(r.value);
}

TEST_F(GoTime, Format) {
  Compare("format", [](const Fields& c) {
    return ytime::Unix(std::stoll(c[1]), std::stoll(c[2])).In(LocationOf(c[0])).Format(c[3]);
  });
}

TEST_F(GoTime, ParseInLocation) {
  Compare("parse", [](const Fields& c) { return ParseResult(ytime::ParseInLocation(c[1], c[2], LocationOf(c[0]))); });
}

TEST_F(GoTime, Date) {
  Compare("date", [](const Fields& c) {
    // The inputs after the zone run from year to nanosecond.
    std::int64_t f[7];
    for (int i = 0; i < 7; ++i) f[i] = std::stoll(c[1 + i]);
    return Instant(ytime::StdTime::Date(f[0], f[1], f[2], f[3], f[4], f[5], f[6], LocationOf(c[0])));
  });
}

TEST_F(GoTime, ParseDuration) {
  Compare("duration", [](const Fields& c) {
    auto [d, err] = ytime::ParseStdDuration(c[0]);
    return err ? "error: " + err->Error() : std::to_string(d.v);
  });
}

TEST_F(GoTime, DurationString) {
  Compare("string", [](const Fields& c) { return ytime::Duration(std::stoll(c[0])).String(); });
}

TEST_F(GoTime, DurationUnits) {
  Compare("units", [](const Fields& c) {
    const ytime::Duration d(std::stoll(c[0])), m(std::stoll(c[1]));
    // Precision -1 asks for the shortest digits that read back as the same double, so equal text
    // means equal values.
    const auto g = [](double f) { return rt::FormatFloat(f, 'g', -1, 64); };
    return g(d.Hours()) + " " + g(d.Minutes()) + " " + g(d.Seconds()) + " " + std::to_string(d.Milliseconds()) + " " +
           std::to_string(d.Microseconds()) + " " + std::to_string(d.Round(m).v) + " " + std::to_string(d.Truncate(m).v) +
           " " + std::to_string(d.Abs().v);
  });
}

}  // namespace
