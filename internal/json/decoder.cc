/*
 * Decodes values from a growing window of input. Decode takes a cheap guess from MayBeComplete,
 * leaves the real verdict to DecodeText, and calls Refill when the value is still cut short.
 * Moving scanp_ past a value goes with a reset of the guess's state, since the bracket count and
 * string flags belong to one value.
 */
#include "internal/json/decoder.h"

#include <algorithm>
#include <istream>

#include "internal/json/decode.h"

namespace json {

std::string_view Decoder::Buffered() const { return in_ ? std::string_view(buf_) : rt::View(bytes_); }

rt::error Decoder::Decode(const rt::Value& target) {
  if (err_) return err_;
  for (;;) {
    if (eof_ || MayBeComplete()) {
      const std::string_view rest = Buffered().substr(scanp_);
      detail::ScanResult r;
      rt::error err = detail::DecodeText(rest, detail::ScanMode::kFirstValue, eof_, target, use_number_, &r);
      // Only errors from the scan stick; one in err, such as a type mismatch, is returned once,
      // after scanp_ has passed the value.
      if (r.err) return err_ = r.err;
      if (!r.truncated) {
        scanp_ += r.end;
        seen_ = scanp_;
        depth_ = 0;
        started_ = in_string_ = escaped_ = false;
        return err;
      }
      if (eof_) {
        const bool blank = std::all_of(rest.begin(), rest.end(), detail::IsSpace);
        return err_ = rt::NewError(blank ? "EOF" : "unexpected EOF");
      }
    }
    Refill();
  }
}

// Goes on from seen_, so no byte is read twice for one value. A bare 12 passes at its first digit,
// and DecodeText decides whether more may follow.
bool Decoder::MayBeComplete() {
  const std::string_view data = Buffered();
  bool complete = false;
  for (; seen_ < data.size(); ++seen_) {
    const char c = data[seen_];
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
      }
    } else if (c == '"') {
      in_string_ = started_ = true;
    } else if (c == '{' || c == '[') {
      ++depth_;
      started_ = true;
    } else if (c == '}' || c == ']') {
      --depth_;
      started_ = true;
    } else if (!detail::IsSpace(c)) {
      started_ = true;
    }
    if (started_ && depth_ <= 0 && !in_string_) complete = true;
  }
  return complete;
}

// Not reached over bytes, where in_ is null: eof_ is set from the start, so Decode returns first.
void Decoder::Refill() {
  if (scanp_ > 0) {
    buf_.erase(0, scanp_);
    seen_ -= scanp_;
    scanp_ = 0;
  }
  std::streambuf* sb = in_->rdbuf();
  const std::streamsize avail = sb ? sb->in_avail() : -1;
  char chunk[8192];
  // What the stream holds already, or at least one byte, waiting for it.
  const std::streamsize n =
      avail < 0 ? 0 : sb->sgetn(chunk, avail > 0 ? std::min<std::streamsize>(avail, sizeof chunk) : 1);
  if (n <= 0) {
    eof_ = true;
    return;
  }
  buf_.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace json
