// The start-up step that adds the two project templates to the default
// resource tree, against reading the same packs with zlib and libzip
// directly (base64 decoding, gunzip, opening the archive and listing every
// entry), in the same run.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <string>
#include <string_view>

#include "cmd/yx/internal/packed/packed.h"
#include "encoding/ybase64/ybase64.h"

namespace {

std::string Gunzip(const rt::Bytes& gz) {
  z_stream z{};
  inflateInit2(&z, 15 + 32);
  z.next_in = gz.data();
  z.avail_in = static_cast<uInt>(gz.Len());
  std::string out;
  char buf[64 * 1024];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

// The entries of one pack, read the way the resource tree needs them:
// every entry's name and size.
std::size_t ListPack(std::string_view text) {
  const std::string archive = Gunzip(ybase64::DecodeString(text).value);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  std::size_t names = 0;
  const zip_int64_t n = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st);
    names += std::string_view(st.name).size();
  }
  zip_discard(zip);
  zip_error_fini(&error);
  return names;
}

void BM_AddTemplates(benchmark::State& state) {
  for (auto _ : state) packed::AddTemplates();
}
void BM_LibzipZlibDirect(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ListPack(packed::TemplateSinglePack()) + ListPack(packed::TemplateMonoPack()));
  }
}
BENCHMARK(BM_AddTemplates);
BENCHMARK(BM_LibzipZlibDirect);

}  // namespace
