/*
 * Runs json::Decoder over string streams, a stream that trickles and plain bytes, checking the
 * order of values, the errors at the end of input and which errors end the stream. Errors are
 * compared as text, and decoded values are turned back into JSON for comparing.
 */
#include <sstream>
#include <streambuf>

#include <gtest/gtest.h>

#include "internal/json/json.h"

namespace jsontest {
namespace {

std::string ErrorText(const rt::error& err) { return err ? err->Error() : ""; }

std::string JsonOf(const rt::Any& v) { return rt::ToString(json::Marshal(v).value); }

// A stream that hands its text out a few bytes at a time, as a pipe does.
class TrickleBuf : public std::streambuf {
 public:
  TrickleBuf(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}

 protected:
  int_type underflow() override {
    if (pos_ >= text_.size()) return traits_type::eof();
    const std::size_t n = std::min(step_, text_.size() - pos_);
    char* p = text_.data() + pos_;
    // The get area ends after n bytes, so each refill of the decoder sees one piece at most. At
    // step 3 a text of seven bytes comes as 3, 3 and 1.
    setg(p, p, p + n);
    pos_ += n;
    return traits_type::to_int_type(*p);
  }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

TEST(Decoder, ReadsValuesOneAfterAnother) {
  std::istringstream in(R"({"a":1} [2,"x"]  "s" 3.5 )");
  json::Decoder d = json::NewDecoder(in);
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) {
    rt::Any v;
    ASSERT_FALSE(d.Decode(&v)) << i;
    got.push_back(JsonOf(v));
  }
  EXPECT_EQ(got, (std::vector<std::string>{R"({"a":1})", R"([2,"x"])", R"("s")", "3.5"}));
  rt::Any v;
  EXPECT_EQ(ErrorText(d.Decode(&v)), "EOF");
  EXPECT_EQ(ErrorText(d.Decode(&v)), "EOF");
}

TEST(Decoder, ReadsAStreamThatArrivesInPieces) {
  std::string doc = "[";
  // The text in each element holds an escaped quote and closing brackets, which must not count as
  // structure wherever a piece happens to end.
  for (int i = 0; i < 2000; ++i) doc += (i ? "," : "") + std::string(R"({"k":"v\"]}","n":)") + std::to_string(i) + "}";
  doc += "]";
  for (std::size_t step : {1u, 3u, 4096u}) {
    // The space after 12 shows that the number has ended; the object after it is cut short and
    // gives the last error.
    TrickleBuf buf(doc + "\n12 {\"x\":", step);
    std::istream in(&buf);
    json::Decoder d(in);
    d.UseNumber();
    rt::Any v;
    ASSERT_FALSE(d.Decode(&v)) << step;
    const rt::AnyList* list = v.As<rt::AnyList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Len(), 2000u);
    const rt::Any n_held = (*list)[1999].As<rt::AnyMap>()->Get("n");
    EXPECT_EQ(n_held.As<json::Number>()->v, "1999");
    rt::Int n = 0;
    ASSERT_FALSE(d.Decode(&n)) << step;
    EXPECT_EQ(n, 12);
    EXPECT_EQ(ErrorText(d.Decode(&v)), "unexpected EOF") << step;
  }
}

TEST(Decoder, SyntaxErrorIsGivenAgain) {
  std::istringstream in("[1] [1,,2] [3]");
  json::Decoder d(in);
  rt::Any v;
  ASSERT_FALSE(d.Decode(&v));
  EXPECT_EQ(ErrorText(d.Decode(&v)), "invalid character ',' looking for beginning of value");
  EXPECT_EQ(ErrorText(d.Decode(&v)), "invalid character ',' looking for beginning of value");
}

TEST(Decoder, TypeErrorsDoNotStopTheStream) {
  json::Decoder d(rt::BytesOf(R"("x" 5)"));
  rt::Int n = 0;
  // The failed call has still consumed "x", so the next one finds 5.
  EXPECT_EQ(ErrorText(d.Decode(&n)), "json: cannot unmarshal string into Go value of type int");
  ASSERT_FALSE(d.Decode(&n));
  EXPECT_EQ(n, 5);
  // At the end of the input the error is EOF even for a target that is not a pointer.
  EXPECT_EQ(ErrorText(d.Decode(rt::Any(7))), "EOF");
}

}  // namespace
}  // namespace jsontest
