// Error codes: a number, a message and an optional detail of any type.
//
//   ycode::Code c = ycode::WithCode(ycode::CodeNotFound, "user 7");
//   c.Code() == 65; c.Message() == "Not Found"; c.String() == "65:Not Found user 7"
//
// Code is the error-code interface; its one implementation is the value
// record localCode, compared by value. A Code may also be absent (IsNil), as
// the interface can be nil: the code of an error made without one.
#pragma once

#include <cstdint>
#include <string>

#include "internal/rt/typeof.h"

namespace ycode {

class localCode {
 public:
  localCode() = default;  // the absent code
  localCode(std::int64_t code, std::string message, rt::Any detail = {});

  bool IsNil() const { return !present_; }
  // An absent code reads as 0, an empty message and no detail.
  std::int64_t Code() const { return code_; }
  const std::string& Message() const { return message_; }
  const rt::Any& Detail() const { return detail_; }

  // "%d:%s %v" (number, message, detail) with a detail, else "%d:%s" with a
  // message, else the number alone; "<nil>" for the absent code, as a nil
  // code prints.
  std::string String() const;

  // Same presence, number, message and detail. Details of types that cannot
  // be compared are never equal.
  friend bool operator==(const localCode& a, const localCode& b);

 private:
  bool present_ = false;
  std::int64_t code_ = 0;
  std::string message_;
  rt::Any detail_;
};

using Code = localCode;

Code New(std::int64_t code, std::string message, rt::Any detail = {});
// The number and message of code with another detail; absent for the absent code.
Code WithCode(const Code& code, rt::Any detail);

// The predefined codes are never destroyed: tasks still running while the
// process exits may make errors with them.
inline const Code& CodeNil = *new Code(-1, "");  // no code: an error with it takes its cause's code
inline const Code& CodeInternalError = *new Code(50, "Internal Error");
inline const Code& CodeValidationFailed = *new Code(51, "Validation Failed");
inline const Code& CodeDbOperationError = *new Code(52, "Database Operation Error");
inline const Code& CodeInvalidParameter = *new Code(53, "Invalid Parameter");
inline const Code& CodeMissingParameter = *new Code(54, "Missing Parameter");
inline const Code& CodeInvalidOperation = *new Code(55, "Invalid Operation");
inline const Code& CodeInvalidConfiguration = *new Code(56, "Invalid Configuration");
inline const Code& CodeMissingConfiguration = *new Code(57, "Missing Configuration");
inline const Code& CodeNotSupported = *new Code(59, "Not Supported");
inline const Code& CodeNotFound = *new Code(65, "Not Found");
inline const Code& CodeInvalidRequest = *new Code(66, "Invalid Request");

namespace detail {
void DescribeCode(rt::Type& t);
}

}  // namespace ycode

// A code held in an Any is a "ycode.localCode" that prints by its String.
template <>
struct rt::detail::Describe<ycode::localCode> {
  static void Fill(rt::Type& t) { ycode::detail::DescribeCode(t); }
};
