// The printer behind Sprintf, Sprint and Sprintln. One printer writes one
// result into its own buffer; it walks each operand through Value, calls the
// operand's hooks where Go's fmt would, and formats scalars with the current
// verb's flags.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/format.h"
#include "internal/rt/format_buffer.h"
#include "internal/rt/value.h"

namespace rt::detail {

struct FmtFlags {
  bool wid_present = false;
  bool prec_present = false;
  bool minus = false;
  bool plus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  // %+v and %#v: the '+' and '#' of a 'v' verb move here.
  bool plus_v = false;
  bool sharp_v = false;
};

// The operands of one call: the views that the variadic entry points make,
// or the values of an Any list, read through the same view.
class FmtArgs {
 public:
  FmtArgs(std::span<const FmtArg> views) : views_(views.data()), size_(views.size()) {}
  FmtArgs(std::span<const Any> values) : values_(values.data()), size_(values.size()) {}

  std::size_t size() const { return size_; }
  FmtArg operator[](std::size_t i) const { return values_ ? FmtArg(values_[i]) : views_[i]; }

 private:
  const FmtArg* views_ = nullptr;
  const Any* values_ = nullptr;
  std::size_t size_ = 0;
};

class Printer final : public FmtState {
 public:
  void Printf(std::string_view format, FmtArgs args);
  void Print(FmtArgs args);
  void Println(FmtArgs args);
  std::string Text() const { return buf_.str(); }

  void Write(std::string_view s) override { buf_.append(s); }
  bool Flag(char c) const override;
  std::optional<int> Width() const override;
  std::optional<int> Precision() const override;

 private:
  // Operands (format.cc).
  void PrintArg(const FmtArg& arg, char32_t verb);
  void PrintText(std::string_view s, char32_t verb);
  void PrintValue(const Value& v, char32_t verb, int depth);
  void PrintInterface(const Value& v, char32_t verb, int depth);
  void PrintList(const Value& v, char32_t verb, int depth);
  void PrintStruct(const Value& v, char32_t verb, int depth);
  void PrintMap(const Value& v, char32_t verb, int depth);
  bool HandleMethods(const Type* t, const void* data, char32_t verb);
  template <class Call>
  void CallHook(char32_t verb, const char* method, bool nil_receiver, Call&& call);
  void ReportPanic(char32_t verb, const char* method, const Any& value);
  void BadVerb(char32_t verb, const Value& v);
  void WriteVerbMark(char32_t verb);  // "%!" and the verb, which starts every error form of a verb
  void MoveVerbFlags();
  bool ReadArgIndex(std::string_view format, std::size_t& i, std::size_t& arg_num, std::size_t num_args);
  void ReadWidthArg(FmtArgs args, std::size_t& arg_num, int& num, bool& present);
  void WriteExtra(FmtArgs args, std::size_t from);

  // Values of each kind under a verb (format_verbs.cc).
  void FmtBool(bool b, char32_t verb, const Value& v);
  void FmtInteger(std::uint64_t u, bool is_signed, char32_t verb, const Value& v);
  void FmtFloat(double f, int size, char32_t verb, const Value& v);
  void FmtComplex(std::complex<double> c, int size, char32_t verb, const Value& v);
  // False when the verb does not apply to texts.
  bool FmtString(std::string_view s, char32_t verb);
  void FmtBytes(std::string_view b, bool is_nil, char32_t verb, std::string_view type_name, const Value& v);
  void FmtPointer(const Value& v, char32_t verb);

  // Text under the flags, width and precision (format_verbs.cc).
  void WritePadding(int n);
  void Pad(std::string_view s);
  void PadFrom(std::size_t start);  // pads what was written from start on
  std::string_view Truncate(std::string_view s) const;
  void FmtS(std::string_view s) { Pad(Truncate(s)); }
  void FmtQ(std::string_view s);
  void FmtSbx(std::string_view s, const char* digits);
  void FmtIntegerText(std::uint64_t u, int base, bool is_signed, char32_t verb, const char* digits);
  void Fmt0x64(std::uint64_t u, bool leading0x);
  void FmtC(std::uint64_t c);
  void FmtQc(std::uint64_t c);
  void FmtUnicode(std::uint64_t u);
  void FmtFloatText(double f, int size, char verb, int prec);

  FmtBuffer buf_;
  FmtFlags f_;
  int wid_ = 0;
  int prec_ = 0;
  bool good_arg_num_ = true;  // the verb's operand index, if any, names an operand
  bool reordered_ = false;    // the format has used an operand index
  bool erroring_ = false;   // printing a bad verb's operand: no hooks
  bool panicking_ = false;  // printing a hook's exception
};

}  // namespace rt::detail
