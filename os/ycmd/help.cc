/*
 * Builds a command's help text from its fields and its place in the command tree. PrintTo collects
 * the sections in a fixed order in one string and writes it in one go, leaving out sections that
 * have nothing to show. AppendEntries lays out the columns of names and briefs, AppendLines the
 * free text, and Print sends the result to standard output.
 */
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "internal/utils/text.h"
#include "os/ycmd/command.h"
#include "text/ystr/ystr.h"

namespace ycmd {
namespace {

constexpr std::string_view kIndent = "    ";
// Entries are measured together with their indent, but AppendLines wraps before indenting, so its
// printed lines can reach 124.
constexpr int kWrapWidth = 120;

const Argument& HelpOption() {
  // Never freed, so the reference stays valid until the process ends.
  static const Argument* help = new Argument{"help", "h", "more information about this command", false, true};
  return *help;
}

struct Entry {
  std::string name;
  std::string brief;
};

// A section's entries, every brief line starting four blanks after the
// longest name, each printed line wrapped so that what follows a break
// lines up with the briefs.
void AppendEntries(std::string& out, const std::vector<Entry>& entries) {
  std::size_t width = 0;
  for (const Entry& e : entries) width = std::max(width, e.name.size());
  // With the names build and run, width is 5: the briefs start at column 4 + 5 + 4 = 13, and run
  // gets a gap of 5 - 3 + 4 = 6 blanks. No name is longer than width, so the subtraction for the
  // gap cannot wrap around.
  const std::string brief_column(kIndent.size() + width + 4, ' ');
  const std::string br = "\n" + brief_column;
  for (const Entry& e : entries) {
    std::vector<std::string> lines = utils::SplitAndTrim(utils::Trim(e.brief), "\n");
    // An empty brief splits into no lines at all; one empty line keeps the name in the list.
    if (lines.empty()) lines.emplace_back();
    const std::string gap(width - e.name.size() + 4, ' ');
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string head = i == 0 ? e.name : std::string(e.name.size(), ' ');
      out += ystr::WordWrap(std::string(kIndent) + head + gap + lines[i], kWrapWidth, br);
      out += '\n';
    }
  }
}

// Every non-empty line of text, indented and wrapped.
void AppendLines(std::string& out, std::string_view text) {
  const std::string br = "\n" + std::string(kIndent);
  for (const std::string& line : utils::SplitAndTrim(utils::Trim(text), "\n")) {
    out += kIndent;
    out += ystr::WordWrap(line, kWrapWidth, br);
    out += '\n';
  }
}

}  // namespace

bool Command::hasArgumentFromIndex() const {
  return std::any_of(Arguments.begin(), Arguments.end(), [](const Argument& a) { return a.IsArg; });
}

bool Command::hasArgumentFromOption() const {
  return std::any_of(Arguments.begin(), Arguments.end(), [](const Argument& a) { return !a.IsArg; });
}

void Command::PrintTo(std::ostream& w) const {
  std::string out;
  if (!Usage.empty() || !Name.empty()) {
    out += "USAGE\n";
    out += kIndent;
    if (!Usage.empty()) {
      out += Usage;
    } else {
      std::vector<const Command*> chain;
      // Walks up to the root and is then printed backwards: b under a under prog gives "prog a b".
      for (const Command* c = this; c; c = c->parent_) chain.push_back(c);
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out += ' ';
        out += (*it)->Name;
      }
      if (!commands_.empty()) out += " COMMAND";
      if (hasArgumentFromIndex()) out += " ARGUMENT";
      out += " [OPTION]";
    }
    out += "\n\n";
  }
  if (!commands_.empty()) {
    std::vector<Entry> entries;
    for (const rt::Ptr<Command>& c : commands_) entries.push_back({c->Name, c->Brief});
    out += "COMMAND\n";
    AppendEntries(out, entries);
    out += '\n';
  }
  if (hasArgumentFromIndex()) {
    std::vector<Entry> entries;
    for (const Argument& a : Arguments) {
      if (a.IsArg) entries.push_back({a.Name, a.Brief});
    }
    out += "ARGUMENT\n";
    AppendEntries(out, entries);
    out += '\n';
  }
  // The built-in help option alone does not open this section; it is listed last, after the
  // command's own options.
  if (hasArgumentFromOption()) {
    std::vector<Entry> entries;
    auto add = [&](const Argument& a) {
      // verbose without a short name shows as "-/--verbose", path with the short name p as "-p,
      // --path".
      entries.push_back({a.Short.empty() ? "-/--" + a.Name : "-" + a.Short + ", --" + a.Name, a.Brief});
    };
    for (const Argument& a : Arguments) {
      if (!a.IsArg) add(a);
    }
    add(HelpOption());
    out += "OPTION\n";
    AppendEntries(out, entries);
    out += '\n';
  }
  if (!Examples.empty()) {
    out += "EXAMPLE\n";
    AppendLines(out, Examples);
    out += '\n';
  }
  if (!Description.empty()) {
    out += "DESCRIPTION\n";
    AppendLines(out, Description);
    out += '\n';
  }
  if (!Additional.empty()) {
    out += ystr::WordWrap(utils::Trim(Additional), kWrapWidth, "\n");
    out += '\n';
  }
  // Done last, so that it covers the tabs of every section.
  out = utils::Replace(out, "\t", "    ");
  w.write(out.data(), static_cast<std::streamsize>(out.size()));
  w.flush();
}

void Command::Print() const { PrintTo(std::cout); }

}  // namespace ycmd
