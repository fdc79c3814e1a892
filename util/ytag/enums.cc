/*
 * Keeps a process-wide map of JSON texts: one JSON object is decoded, each of its values is
 * encoded again on its own, and lookups just copy the finished text.
 */
#include <string>
#include <unordered_map>

#include "internal/json/json.h"
#include "util/ytag/ytag.h"

namespace ytag {

namespace {

// Type full name to the JSON list of its enumeration values.
std::unordered_map<std::string, std::string>& EnumsMap() {
  // Never deleted, so lookups still work while other statics are destroyed.
  static auto* enums = new std::unordered_map<std::string, std::string>();
  return *enums;
}

}  // namespace

std::string GetEnumsByType(std::string_view typeName) {
  const auto& enums = EnumsMap();
  auto it = enums.find(std::string(typeName));
  return it == enums.end() ? std::string() : it->second;
}

rt::error SetGlobalEnums(std::string_view enumsJson) {
  rt::AnyMap decoded;
  if (rt::error err = json::UnmarshalUseNumber(rt::BytesOf(enumsJson), &decoded)) return err;
  auto& enums = EnumsMap();
  for (const auto& [type_name, values] : decoded) {
    auto [text, err] = json::Marshal(values);
    // Entries stored before a failing one stay registered.
    if (err) return err;
    enums.insert_or_assign(type_name, rt::ToString(text));
  }
  return nullptr;
}

}  // namespace ytag
