// The printer behind Sprintf, Sprint and Sprintln. One printer writes one
// result; it walks each operand through Value, calls the operand's hooks
// where Go's fmt would, and formats scalars with the current verb's flags.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/format.h"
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

class Printer final : public FmtState {
 public:
  explicit Printer(std::string& out) : buf_(out) {}

  void Printf(std::string_view format, std::span<const Any> args);
  void Print(std::span<const Any> args);
  void Println(std::span<const Any> args);

  void Write(std::string_view s) override { buf_.append(s); }
  bool Flag(char c) const override;
  std::optional<int> Width() const override;
  std::optional<int> Precision() const override;

 private:
  // Operands (format.cc).
  void PrintArg(const Any& arg, char32_t verb);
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
  void MoveVerbFlags();
  void ReadWidthArg(std::span<const Any> args, std::size_t& arg_num, int& num, bool& present);

  // Values of each kind under a verb (format_verbs.cc).
  void FmtBool(bool b, char32_t verb, const Value& v);
  void FmtInteger(std::uint64_t u, bool is_signed, char32_t verb, const Value& v);
  void FmtFloat(double f, int size, char32_t verb, const Value& v);
  void FmtComplex(std::complex<double> c, int size, char32_t verb, const Value& v);
  void FmtString(std::string_view s, char32_t verb, const Value& v);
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

  std::string& buf_;
  FmtFlags f_;
  int wid_ = 0;
  int prec_ = 0;
  bool erroring_ = false;   // printing a bad verb's operand: no hooks
  bool panicking_ = false;  // printing a hook's exception
};

}  // namespace rt::detail
