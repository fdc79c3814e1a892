// Text conditions with any key and value, built by the model's builder:
// no crash, as many "?" outside quotes as arguments, and no value given as
// a value in the text. Keys are trusted SQL, so they are kept well formed:
// no quote characters, at most one "?" (none where no value is given).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/ydb/ydb.h"

namespace {

class QuotingDB : public ydb::Core {
 public:
  using Core::Core;
  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }
};

class QuotingDriver : public ydb::Driver {
 public:
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<QuotingDB>(core)), nullptr};
  }
};

rt::Ptr<ydb::DB> Handle() {
  static rt::Ptr<ydb::DB>* db = [] {
    ydb::Register("fuzzquote", rt::Ptr<ydb::Driver>(std::make_shared<QuotingDriver>()));
    ydb::ConfigNode node{};
    node.Type = "fuzzquote";
    ydb::SetConfigGroup("fuzz", {node});
    auto [made, err] = ydb::NewByGroup("fuzz");
    if (err) std::abort();
    return new rt::Ptr<ydb::DB>(made);
  }();
  return *db;
}

// Every value carries this mark, which no key holds.
constexpr std::string_view kMark = "\x01V";

std::string WellFormedKey(std::string_view raw, bool placeholder_allowed) {
  std::string key;
  bool placeholder = false;
  for (char c : raw) {
    if (c == '\'' || c == '"' || c == '`' || c == '\\' || c == '\x01') continue;
    if (c == '?') {
      if (!placeholder_allowed || placeholder) continue;
      placeholder = true;
    }
    key += c;
  }
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t op = data[0];
  const std::uint8_t shape = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t cut = rest.find('\xff');
  const std::string_view raw_key = rest.substr(0, cut);
  const std::string value = std::string(kMark) + std::string(cut == std::string_view::npos ? "" : rest.substr(cut + 1));
  rt::Any v;
  switch (shape % 3) {
    case 0:
      v = rt::Any(value);
      break;
    case 1:
      v = rt::Any(rt::Strings{value, value + "2"});
      break;
    default:
      v = rt::Any(rt::Strings{});
  }
  rt::Ptr<ydb::Model> m = Handle()->GetCore()->Model({"t"});
  if (shape & 0x10) m = m->OmitEmptyWhere();
  if (shape & 0x20) m = m->OmitNilWhere();
  const std::string key = WellFormedKey(raw_key, op % 6 != 2);
  rt::AnyMap map = rt::AnyMap::Make();
  switch (op % 6) {
    case 0:
      m = m->Where(key, v);
      break;
    case 1:
      map.Set(key, v);
      m = m->Where(map);
      break;
    case 2:
      m = m->Where(key);
      break;
    case 3:
      m = m->Where(rt::AnyList{key, v});
      break;
    case 4:
      m = m->WhereOr(key, v)->WhereLT(key, v);
      break;
    default:
      m = m->WhereIn(key, v)->WhereOrPrefixBetween("p", key, v, v);
  }
  const ydb::WhereText w = m->whereBuilder->Build();
  // Keys hold no quotes and values never reach the text, so every "?" of
  // the text stands outside quotes.
  if (static_cast<std::size_t>(std::count(w.sql.begin(), w.sql.end(), '?')) != w.args.Len()) std::abort();
  if (w.sql.find(kMark) != std::string::npos) std::abort();
  return 0;
}
