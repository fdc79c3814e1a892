/*
 * Puts together the longer error texts of the JSON codec on each call of Error, and gives each
 * error class its Go type name.
 */
#include "internal/json/errors.h"

#include "internal/rt/typeof.h"

namespace json {

const rt::Type* SyntaxError::GoType() const { return rt::ErrorTypeOf<SyntaxError>("*json.SyntaxError"); }

std::string UnmarshalTypeError::Error() const {
  std::string s = "json: cannot unmarshal ";
  s += value_;
  // One of the two names is enough for the field form. For example "number 300", "int8", "T" and
  // "a.b" give "json: cannot unmarshal number 300 into Go struct field T.a.b of type int8".
  if (!struct_.empty() || !field_.empty()) {
    s += " into Go struct field ";
    s += struct_;
    s += '.';
    s += field_;
  } else {
    s += " into Go value";
  }
  s += " of type ";
  s += type_;
  return s;
}

const rt::Type* UnmarshalTypeError::GoType() const {
  return rt::ErrorTypeOf<UnmarshalTypeError>("*json.UnmarshalTypeError");
}

std::string InvalidUnmarshalError::Error() const {
  // This test comes first because the lines below read through type_.
  if (!type_) return "json: Unmarshal(nil)";
  if (type_->kind != rt::Kind::Ptr) return "json: Unmarshal(non-pointer " + type_->name + ")";
  return "json: Unmarshal(nil " + type_->name + ")";
}

const rt::Type* InvalidUnmarshalError::GoType() const {
  return rt::ErrorTypeOf<InvalidUnmarshalError>("*json.InvalidUnmarshalError");
}

const rt::Type* UnsupportedTypeError::GoType() const {
  return rt::ErrorTypeOf<UnsupportedTypeError>("*json.UnsupportedTypeError");
}

const rt::Type* UnsupportedValueError::GoType() const {
  return rt::ErrorTypeOf<UnsupportedValueError>("*json.UnsupportedValueError");
}

std::string MarshalerError::Error() const {
  std::string s = "json: error calling ";
  s += func_;
  s += " for type ";
  s += type_;
  s += ": ";
  // Without a cause the text ends after the colon.
  if (err_) s += err_->Error();
  return s;
}

const rt::Type* MarshalerError::GoType() const { return rt::ErrorTypeOf<MarshalerError>("*json.MarshalerError"); }

}  // namespace json
