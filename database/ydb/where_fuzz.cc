// Conditions with any column name and value, built by the model's
// builder: no crash, as many "?" as arguments, and no value given as a
// value in the text. Condition keys are trusted SQL, so they take the
// well-formed shapes a program writes: a column, a column with an
// operator, or a text with one placeholder.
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
  explicit QuotingDB(const ydb::Core& core) : Core(core) {}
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

// Every value carries this mark, which no column name holds.
constexpr std::string_view kMark = "\x01V";

// A column name made of the raw key's name characters.
std::string ColumnName(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
        c == '-') {
      name += c;
    }
  }
  return name;
}

// The well-formed condition keys of a column: the name, the name with an
// operator or LIKE after it, or a text with one placeholder.
constexpr std::string_view kKeyForms[] = {"", " >", " <= ", " like", "=?", " IN(?)", " > 16 AND x=?"};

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
  if (shape & 0x40) m = m->OmitEmptyWhere();
  if (shape & 0x80) m = m->OmitNilWhere();
  const std::string column = ColumnName(raw_key);
  if (column.empty()) return 0;
  std::string_view form = kKeyForms[(shape >> 2) % std::size(kKeyForms)];
  // A trailing LIKE takes its placeholder only as a map key.
  if (form == " like" && op % 6 != 1) form = {};
  const std::string key = column + std::string(form);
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
      m = m->Where(column + " IS NOT NULL");
      break;
    case 3:
      m = m->Where(rt::AnyList{column, v});
      break;
    case 4:
      m = m->WhereOr(key, v)->WhereLT(column, v);
      break;
    default:
      m = m->WhereIn(column, v)->WhereOrPrefixBetween("p", column, v, v);
  }
  const ydb::WhereText w = m->whereBuilder->Build();
  // Names hold no quotes and values never reach the text, so every "?"
  // of the text stands outside quotes.
  if (static_cast<std::size_t>(std::count(w.sql.begin(), w.sql.end(), '?')) != w.args.Len()) std::abort();
  if (w.sql.find(kMark) != std::string::npos) std::abort();
  return 0;
}
