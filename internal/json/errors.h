// The errors of the JSON codec, with the texts of Go's encoding/json.
#pragma once

#include <cstdint>
#include <string>

#include "errors/yerror/yerror.h"
#include "internal/rt/error.h"

namespace rt {
struct Type;
}

namespace json {

// Malformed JSON text. Offset counts the bytes read when the error was found.
class SyntaxError final : public rt::ErrorBase {
 public:
  SyntaxError(std::string msg, std::int64_t offset) : msg_(std::move(msg)), offset_(offset) {}
  std::string Error() const override { return msg_; }
  const rt::Type* GoType() const override;
  std::int64_t Offset() const { return offset_; }

 private:
  std::string msg_;
  std::int64_t offset_;
};

// A JSON value that does not fit the Go value it was decoded into: value
// names the JSON side ("string", "number 300"), type the Go type; strct and
// field (dotted path of JSON names) say where, inside a record.
class UnmarshalTypeError final : public rt::ErrorBase {
 public:
  UnmarshalTypeError(std::string value, std::string type, std::string strct, std::string field)
      : value_(std::move(value)), type_(std::move(type)), struct_(std::move(strct)), field_(std::move(field)) {}
  std::string Error() const override;
  const rt::Type* GoType() const override;
  const std::string& Value() const { return value_; }
  const std::string& Type() const { return type_; }
  const std::string& Struct() const { return struct_; }
  const std::string& Field() const { return field_; }

 private:
  std::string value_, type_, struct_, field_;
};

// The target of a decode is not a non-nil pointer; type is empty for nil.
class InvalidUnmarshalError final : public rt::ErrorBase {
 public:
  InvalidUnmarshalError(const rt::Type* type) : type_(type) {}
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  const rt::Type* type_;
};

// A value of a type JSON cannot hold (functions, channels, complex numbers).
class UnsupportedTypeError final : public rt::ErrorBase {
 public:
  explicit UnsupportedTypeError(std::string type) : type_(std::move(type)) {}
  std::string Error() const override { return "json: unsupported type: " + type_; }
  const rt::Type* GoType() const override;

 private:
  std::string type_;
};

// A value JSON cannot hold: NaN, infinities, cyclic references.
class UnsupportedValueError final : public rt::ErrorBase {
 public:
  explicit UnsupportedValueError(std::string str) : str_(std::move(str)) {}
  std::string Error() const override { return "json: unsupported value: " + str_; }
  const rt::Type* GoType() const override;

 private:
  std::string str_;
};

// A failure of a value's MarshalJSON or MarshalText, or invalid JSON from it.
class MarshalerError final : public rt::ErrorBase, public yerror::IUnwrap {
 public:
  MarshalerError(std::string type, rt::error err, std::string func)
      : type_(std::move(type)), err_(std::move(err)), func_(std::move(func)) {}
  std::string Error() const override;
  const rt::Type* GoType() const override;
  rt::error Unwrap() const override { return err_; }

 private:
  std::string type_;
  rt::error err_;
  std::string func_;
};

}  // namespace json
