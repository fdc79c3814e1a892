// The declaration parser and the constant evaluator over arbitrary source
// text: no crash, no hang, bounded memory (huge shifts and exponents are
// refused before they are computed), and each value's exact text reads
// back as the number it names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/golang/constant.h"
#include "internal/golang/constant_value.h"
#include "internal/golang/decl.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/decl_fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

void CheckExact(const golang::ConstantInfo& c) {
  if (c.kind == golang::ConstKind::Int) {
    mpz_class i;
    if (i.set_str(c.exact, 10) != 0) std::abort();
  }
  if (c.kind == golang::ConstKind::Float) {
    mpq_class q;
    if (q.set_str(c.exact, 10) != 0) std::abort();
    if (q.get_str() != c.exact) std::abort();  // canonical: lowest terms, sign in front
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string src(reinterpret_cast<const char*>(data), size);
  auto [file, err] = golang::ParseDecls("f.go", src);
  if (err) return 0;
  const std::string path = Folder() + "/f.go";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(src.data(), 1, src.size(), f);
  std::fclose(f);
  golang::GoPackage pkg{};
  pkg.ImportPath = "fuzz/p";
  pkg.Name = file.package;
  pkg.Dir = Folder();
  pkg.GoFiles = rt::Strings{"f.go"};
  golang::ConstEvaluator ev;
  ev.AddPackage(pkg);
  auto [consts, err2] = ev.ExportedConstants("fuzz/p");
  if (err2) std::abort();
  for (const golang::ConstantInfo& c : consts.constants) CheckExact(c);
  return 0;
}
