// Comments on the fields of generated protobuf records become struct tags.
#include <string>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "container/ymap/list_map.h"
#include "internal/rt/tag.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::genpb {
namespace {

// Go's double-quoted form of a tag value; a backquote, which the raw tag
// text cannot hold, becomes a single quote.
std::string QuoteTagValue(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '`' ? '\'' : c;
  }
  return out + "\"";
}

// Whether the field tag holds the key.
bool TagHasKey(std::string_view tag, std::string_view key) {
  rt::TagPair pair;
  while (rt::NextTagPair(tag, pair)) {
    if (pair.key == key) return true;
  }
  return false;
}

// One line of a record body; comments gather in tags until a field line
// takes them.
std::string RewriteLine(const std::string& line, ymap::ListMap& tags) {
  const std::string trimmed = ystr::Trim(line);
  if (trimmed.empty()) return line;
  if (auto [comment, err] = yregex::MatchString(R"(^/[/|\*](.+))", trimmed); comment.Len() > 1) {
    tagCommentIntoListMap(ystr::Trim(comment[1]), tags);
    return line;
  }
  // The field's own tag is its first backquoted text: a trailing comment
  // may hold backquotes of its own.
  const std::size_t open = trimmed.find('`');
  const std::size_t close = open == std::string::npos ? open : trimmed.find('`', open + 1);
  std::string out = trimmed;
  if (open > 0 && close != std::string::npos && close > open + 1) {
    const std::string_view after = std::string_view(trimmed).substr(close + 1);
    if (const std::size_t slashes = after.find("//"); slashes != std::string_view::npos && slashes > 0) {
      if (std::string comment = ystr::Trim(after.substr(slashes + 2)); !comment.empty()) {
        tagCommentIntoListMap(comment, tags);
      }
    }
    const std::string inner = trimmed.substr(open + 1, close - open - 1);
    if (const std::string added = listMapToStructTag(tags, inner); !added.empty()) {
      out = trimmed.substr(0, open) + "`" + inner + " " + added + "`" + std::string(after);
    }
  }
  tags.Clear();
  return out;
}

}  // namespace

void tagCommentIntoListMap(std::string_view comment, ymap::ListMap& tags) {
  std::string key = "dc", value(comment);
  if (auto [match, err] = yregex::MatchString(R"(^(\w+):(.+))", comment); match.Len() > 2) {
    key = ystr::Trim(match[1]);
    value = ystr::Trim(match[2]);
  }
  tags.Set(key, tags.GetVar(key).String() + value);
}

std::string listMapToStructTag(const ymap::ListMap& tags, std::string_view existing) {
  std::string out;
  for (const rt::Any& k : tags.Keys()) {
    const std::string key = yvar::Var(k).String();
    if (TagHasKey(existing, key)) continue;
    if (!out.empty()) out += ' ';
    out += key + ":" + QuoteTagValue(tags.GetVar(k).String());
  }
  return out;
}

std::string doTagReplacement(std::string_view text) {
  auto [out, err] = yregex::ReplaceStringFuncMatch(
      R"(type (\w+) struct {([\s\S]+?)})", text, [](const rt::Strings& match) {
        ymap::ListMap tags(false);
        rt::Strings lines = ystr::Split(match[2], "\n");
        for (std::string& line : lines) line = RewriteLine(line, tags);
        return "type " + match[1] + " struct {" + ystr::Join(lines, "\n") + "}";
      });
  return err ? std::string(text) : out;
}

rt::error generateStructTag(const rt::Context&, std::string_view api_folder) {
  auto [files, err] = yfile::ScanDirFile(api_folder, "*.pb.go", true);
  if (err) return err;
  std::vector<utils::GoSource> sources;
  for (const std::string& file : files) {
    std::string text = doTagReplacement(yfile::GetContents(file));
    if (rt::error write_err = yfile::PutContents(file, text)) return write_err;
    sources.push_back({file, std::move(text)});
  }
  // One formatter run for all files.
  utils::GoFmtSources(sources);
  return nullptr;
}

}  // namespace cmd::genpb
