// The texts a dump is made of: escaped texts, type names, the default form
// of a value and addresses.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/value.h"

namespace yutil::dumptext {

// s with a double quote, carriage return, tab and line feed written as
// \" \r \t \n, appended to out; nothing else changes.
void AppendEscaped(std::string& out, std::string_view s);

// The type's name as %T prints it, with every "[]uint8" written "[]byte".
std::string TypeName(const rt::Type* type);

// The value's "%v" text; a value reached through an unexported field is read
// as the plain scalar it holds (or as nothing).
std::string FormatV(const rt::Value& value);
// FormatV trimmed of the default trim set and of "<" and ">", appended to
// out.
void AppendDefaultForm(std::string& out, const rt::Value& value);

// "0x" and the address in lower-case hexadecimal.
void AppendAddress(std::string& out, const void* address);

}  // namespace yutil::dumptext
