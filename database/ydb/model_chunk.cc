// Reading a model's rows page by page.
#include "database/ydb/model.h"

namespace ydb {

void Model::Chunk(rt::Int size, const ChunkHandler& handler) {
  // Without a positive size the pages would never move on.
  if (size <= 0) return;
  // A start row set by Limit or Page is where the first chunk begins.
  const rt::Int from = start > 0 ? start : rt::Int(0);
  for (rt::Int k = 0;; ++k) {
    auto [result, err] = Limit(from + k * size, size)->All();
    if (err) {
      handler(Result(), err);
      return;
    }
    if (result.IsEmpty()) return;
    if (!handler(result, nullptr) || result.Len() < size) return;
  }
}

}  // namespace ydb
