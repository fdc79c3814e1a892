/*
 * Checks compression and its inverse in memory, on files and through streams, mostly by
 * compressing generated text and comparing what UnGzip returns. Many error cases compare the whole
 * message, so the wrapping text is under test as well. Where a gzip command is installed, streams
 * are also exchanged with it in both directions; otherwise those checks are left out.
 */
#include "encoding/ycompress/ycompress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace {

using testutil::ErrorText;

// Text that compresses somewhat, as logs and sources do.
std::string SampleText(std::size_t size) {
  std::string text;
  // The numbers run 0, 919, 838 and so on: varied, yet the same in each run. 7919 shares no factor
  // with 1000, so they repeat only after 1000 lines.
  for (std::size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the log\n";
  // The loop may overshoot by part of a line; the cut makes the length exact.
  text.resize(size);
  return text;
}

std::string MustGzip(std::string_view text, rt::Int level = ycompress::DefaultCompression) {
  auto [packed, err] = ycompress::Gzip(rt::BytesOf(text), level);
  // EXPECT_EQ rather than ASSERT_EQ, which may only be used in functions returning void.
  EXPECT_EQ(err, nullptr);
  return rt::ToString(packed);
}

// What a shell command writes when fed the file; "<failed>" when it fails.
std::string RunFilter(const std::string& command, const std::string& input_path) {
  std::string out;
  // The single quotes keep spaces from splitting the path, which must hold no single quote itself.
  FILE* pipe = popen((command + " < '" + input_path + "'").c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  // Appending by count keeps zero bytes, which compressed output may contain.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // A nonzero status discards output already collected, so a partial result cannot pass for a
  // whole one.
  if (pclose(pipe) != 0) out = "<failed>";
  return out;
}

bool HaveGzipTool() { return std::system("command -v gzip >/dev/null 2>&1") == 0; }

TEST(Gzip, RoundTripAtEveryLevel) {
  // The empty text gives a stream without data. At NoCompression the 300000 bytes cannot fit one
  // 64 KiB chunk, so Run has to loop.
  const std::string texts[] = {"", "hello gzip", SampleText(300000)};
  for (rt::Int level : {ycompress::HuffmanOnly, ycompress::DefaultCompression, ycompress::NoCompression,
                        ycompress::BestSpeed, rt::Int(5), ycompress::BestCompression}) {
    for (const std::string& text : texts) {
      const std::string packed = MustGzip(text, level);
      // A gzip stream has at least a 10-byte header and an 8-byte trailer.
      ASSERT_GE(packed.size(), 18u);
      // 1F 8B is the gzip magic and 08 the deflate method, which is the same at every level.
      EXPECT_EQ(packed.substr(0, 3), "\x1f\x8b\x08") << "level " << level;
      auto [plain, err] = ycompress::UnGzip(rt::BytesOf(packed));
      EXPECT_EQ(err, nullptr) << "level " << level;
      EXPECT_EQ(rt::ToString(plain), text) << "level " << level;
    }
  }
  // Level 9 compresses repetitive text well.
  EXPECT_LT(MustGzip(SampleText(300000), 9).size(), 300000u / 5);
}

TEST(Gzip, RefusesBadLevels) {
  // -3 and 10 lie just outside the accepted range of -2 to 9.
  for (rt::Int level : {rt::Int(-3), rt::Int(10), rt::Int(100)}) {
    auto [packed, err] = ycompress::Gzip(rt::BytesOf("x"), level);
    const std::string l = std::to_string(level);
    EXPECT_EQ(ErrorText(err), "gzip.NewWriterLevel failed for level \"" + l + "\": gzip: invalid compression level: " + l);
    EXPECT_TRUE(packed.IsNil());
  }
}

TEST(UnGzip, ReadsConcatenatedMembers) {
  // The middle member is empty, so reading must go on after a member that yields no bytes.
  auto [plain, err] = ycompress::UnGzip(rt::BytesOf(MustGzip("first ") + MustGzip("") + MustGzip("second")));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(plain), "first second");
}

TEST(UnGzip, ErrorsNameTheFailedStep) {
  const std::string good = MustGzip(SampleText(5000));
  std::string bad_crc = good;
  // The trailer is a 4-byte CRC-32 and a 4-byte length, so size - 6 is the third byte of the CRC:
  // the data inflates and only the check fails.
  bad_crc[bad_crc.size() - 6] ^= 0x55;
  std::string bad_block = good;
  // The header here is 10 bytes long, so this is the first byte of deflate data. FF sets both bits
  // of the block type, giving the reserved type 3.
  bad_block[10] = '\xff';
  struct Case {
    std::string name;
    std::string input;
    std::string want;
  };
  // The prefix tells how far reading came: a fault in the first header belongs to opening, a later
  // one to copying, even when it is the header of a second member.
  const Case cases[] = {
      {"empty", "", "gzip.NewReader failed: EOF"},
      {"not gzip", "plain text, not compressed", "gzip.NewReader failed: gzip: invalid header"},
      {"header cut", good.substr(0, 5), "gzip.NewReader failed: unexpected EOF"},
      {"data cut", good.substr(0, good.size() / 2), "io.Copy failed: unexpected EOF"},
      {"trailer cut", good.substr(0, good.size() - 3), "io.Copy failed: unexpected EOF"},
      {"bad checksum", bad_crc, "io.Copy failed: incorrect data check"},
      {"bad block", bad_block, "io.Copy failed: invalid block type"},
      {"garbage after a member", good + "xyz", "io.Copy failed: gzip: invalid header"},
  };
  for (const Case& c : cases) {
    auto [plain, err] = ycompress::UnGzip(rt::BytesOf(c.input));
    EXPECT_EQ(ErrorText(err), c.want) << c.name;
  }
}

TEST(UnGzip, LimitStopsTheInflation) {
  // 1 << 20 is 1048576 bytes. A limit of exactly that size passes; one byte less fails and returns
  // no partial data.
  const std::string zeros(1 << 20, '\0');
  const std::string packed = MustGzip(zeros, 9);
  auto [all, err] = ycompress::UnGzipWithLimit(packed, zeros.size());
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(all.Len(), zeros.size());
  auto [cut, err_cut] = ycompress::UnGzipWithLimit(packed, zeros.size() - 1);
  EXPECT_EQ(ErrorText(err_cut), "io.Copy failed: gzip data inflates to more than 1048575 bytes");
  EXPECT_TRUE(cut.IsNil());
}

class GzipFiles : public testutil::TempFolder {};

TEST_F(GzipFiles, GzipFileMakesTheFolderAndWritesTheStream) {
  const std::string text = SampleText(200000);
  const std::string src = Write("app.log", text);
  // The folders are not made beforehand, so GzipFile has to create them.
  const std::string dst = At("backup/2024/app.log.gz");
  ASSERT_EQ(ycompress::GzipFile(src, dst, 9), nullptr);
  auto [plain, err] = ycompress::UnGzip(yfile::GetBytes(dst));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(plain), text);
  // An independent reader finds mistakes that Gzip and UnGzip might share.
  if (HaveGzipTool()) {
    EXPECT_EQ(RunFilter("gzip -dc", dst), text);
  }
}

TEST_F(GzipFiles, GzipFileErrors) {
  const std::string src = Write("app.log", "text");
  // The opening error of the source comes unchanged; the destination was
  // created and closed.
  const std::string missing = At("missing.log");
  // Opening the missing file directly supplies the expected message, so the test does not fix its
  // wording.
  auto [opened, open_err] = yfile::Open(missing);
  EXPECT_EQ(ErrorText(ycompress::GzipFile(missing, At("a.gz"))), ErrorText(open_err));
  EXPECT_TRUE(yfile::IsFile(At("a.gz")));
  EXPECT_EQ(ErrorText(ycompress::GzipFile(src, At("b.gz"), 12)),
            "gzip.NewWriterLevel failed for level \"12\": gzip: invalid compression level: 12");
  // A destination that cannot be created.
  Write("file", "x");
  // "file" is a regular file, so no folder of that name can be made to hold c.gz.
  EXPECT_NE(ycompress::GzipFile(src, At("file/c.gz")), nullptr);
}

TEST_F(GzipFiles, GzipPathWriterWritesToTheStream) {
  const std::string text = SampleText(100000);
  const std::string src = Write("data.txt", text);
  std::ostringstream out;
  ASSERT_EQ(ycompress::GzipPathWriter(src, out), nullptr);
  auto [plain, err] = ycompress::UnGzip(rt::BytesOf(out.str()));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(plain), text);

  std::ostringstream broken;
  // With badbit set, write fails before any byte goes out, which the sink reports as a short
  // write.
  broken.setstate(std::ios::badbit);
  EXPECT_EQ(ErrorText(ycompress::GzipPathWriter(src, broken)), "io.Copy failed for path \"" + src + "\": short write");
  // A folder opens but cannot be read.
  EXPECT_NE(ErrorText(ycompress::GzipPathWriter(At(""), out)).find("io.Copy failed for path"), std::string::npos);
}

TEST_F(GzipFiles, ReadsWhatTheGzipToolWrites) {
  // Skipping, unlike a plain return, shows in the results that nothing was checked.
  if (!HaveGzipTool()) GTEST_SKIP() << "no gzip tool";
  const std::string text = SampleText(50000);
  const std::string packed = RunFilter("gzip -9c", Write("plain.txt", text));
  auto [plain, err] = ycompress::UnGzip(rt::BytesOf(packed));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(rt::ToString(plain), text);
}

}  // namespace
