// Tag placeholders and the enumeration registry.
//
// Texts registered by name at start-up replace "{name}" wherever a tag value
// read through record reflection mentions them, so a help text registered
// as "cBuildBrief" shows wherever a tag says "{cBuildBrief}". The registries
// take no lock: they are written by start-up code only and read afterwards.
//
//   ytag::Set("cBuildBrief", "build the project");
//   ytag::Parse("usage: {cBuildBrief}");   // "usage: build the project"
//   ytag::GetEnumsByType("example.com/app/model.Status");   // "[0,1]" once registered
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/map.h"
#include "internal/rt/error.h"

namespace ytag {

// Registers the text under the name; panics when the name is registered
// already.
void Set(const std::string& name, const std::string& value);
// Set for every entry, in no particular order; entries handled before a
// panic stay registered.
void Sets(const rt::Map<std::string, std::string>& values);

// The text with every "{name}" of a registered name replaced by its text,
// leftmost first and without rescanning what was put in; unregistered names
// stay as they are.
std::string Parse(std::string_view value);

// The JSON text of the enumeration values registered for a type, by its full
// name (package path, ".", type name); empty when none is registered.
std::string GetEnumsByType(std::string_view typeName);

// Fills the enumeration registry from a JSON object that maps type full
// names to the lists of their values; an entry already registered is
// replaced. Returns the decoder's error for text that is no JSON object.
rt::error SetGlobalEnums(std::string_view enumsJson);

}  // namespace ytag
