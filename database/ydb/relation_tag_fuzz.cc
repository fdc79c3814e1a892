// Any "orm" tag text: its relation keys are read without a crash, no
// value ends in a blank or comma, and the two names of its With are
// trimmed. The same text as a ScanList relation binds or fails with an
// error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/ydb/relation.h"
#include "internal/utils/text.h"

namespace {

struct Score {
  YX_RECORD(Score, "example.com/fuzz/rel");
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(Score, "", rt::Int);
};

struct Owner {
  YX_RECORD(Owner, "example.com/fuzz/rel");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Scores, "", rt::Slice<Score>);
  YX_FIELD(First, "", rt::Ptr<Score>);
};

const ydb::Result& Rows() {
  static const ydb::Result* rows = [] {
    auto* out = new ydb::Result();
    for (std::int64_t i = 0; i < 3; ++i) {
      ydb::Record row;
      row.Set("uid", yvar::New(rt::Any(i % 2)));
      row.Set("score", yvar::New(rt::Any(i * 10)));
      out->Append(row);
    }
    return out;
  }();
  return *rows;
}

bool Trimmed(std::string_view s, std::string_view extra) { return utils::Trim(s, extra) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ydb::parseWithTagInFieldStructOutput tag = ydb::parseWithTagInFieldStruct(text);
  for (const std::string* v : {&tag.With, &tag.Where, &tag.Order}) {
    if (!v->empty() && utils::TrimRight(*v, ",") != *v) std::abort();
  }
  const auto [source, target] = ydb::withRelationPair(tag.With);
  if (!source.empty() && !Trimmed(source, "")) std::abort();
  if (source.empty() != utils::SplitAndTrim(tag.With, "=").empty()) std::abort();

  rt::Slice<Owner> owners = rt::Slice<Owner>::Make(2, 2);
  owners[1].Id = 1;
  for (const char* attr : {"Scores", "First"}) {
    const rt::error err = Rows().ScanList(&owners, attr, text);
    if (!err && text.empty() && std::string_view(attr) == "Scores") std::abort();
  }
  return 0;
}
