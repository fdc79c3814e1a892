// Records and named types shared by the package's tests.
#pragma once

#include <string>

#include "internal/json/json.h"
#include "internal/rt/rt.h"

namespace jsontest {

struct Base {
  YX_RECORD(Base, "example.com/app/model");
  YX_FIELD(ID, R"(json:"id")", rt::Int);
  YX_FIELD(Note, "", std::string);
};

struct User {
  YX_RECORD(User, "example.com/app/model");
  YX_EMBED(Base, "", ::jsontest::Base);
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(Email, R"(json:"email,omitempty")", std::string);
  // Nothing stands before the comma, so the tag gives an option but no name.
  YX_FIELD(Age, R"(json:",omitempty")", rt::Int);
  YX_FIELD(Password, R"(json:"-")", std::string);
  // In Go's encoding/json a tag of just "-" leaves the field out, while "-," gives it the key "-";
  // Password and Dash hold the two cases.
  YX_FIELD(Dash, R"(json:"-,")", rt::Int);
  YX_FIELD(Count, R"(json:"count,string")", std::int64_t);
  YX_FIELD(Tags, R"(json:"tags")", rt::Slice<std::string>);
  YX_FIELD(Next, R"(json:"next,omitempty")", rt::Ptr<User>);
  // A lower-case name is unexported in Go, where encoding/json passes over such a field despite
  // its tag.
  YX_FIELD(secret, R"(json:"secret")", std::string);
};

// A level written as the text "level-N".
struct Level : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Level", "example.com/app/model");
  rt::Result<rt::Bytes> MarshalText() const { return {rt::BytesOf("level-" + std::to_string(v)), nullptr}; }
  rt::error UnmarshalText(const rt::Bytes& b) {
    const std::string s = rt::ToString(b);
    if (s.rfind("level-", 0) != 0) return rt::NewError("bad level " + s);
    // Skips the six characters of the prefix: "level-7" gives 7.
    v = std::stoi(s.substr(6));
    return nullptr;
  }
};

// A point written by its own methods as a two-element array.
struct Point {
  YX_RECORD(Point, "example.com/app/model");
  YX_FIELD(X, "", rt::Int);
  YX_FIELD(Y, "", rt::Int);
  rt::Result<rt::Bytes> MarshalJSON() const {
    // Valid JSON but not compact: 1 and 2 give "[ 1 ,", a newline, then " 2 ]".
    return {rt::BytesOf("[ " + std::to_string(X) + " ,\n " + std::to_string(Y) + " ]"), nullptr};
  }
  rt::error UnmarshalJSON(const rt::Bytes& b) {
    rt::Slice<rt::Int> xy;
    // Read into a local slice, so X and Y keep their old values when parsing fails or the length
    // is wrong.
    if (auto err = json::Unmarshal(b, &xy)) return err;
    if (xy.Len() != 2) return rt::NewError("a point needs two numbers");
    X = xy[0];
    Y = xy[1];
    return nullptr;
  }
};

}  // namespace jsontest

// The default hash of std's unordered containers for a Level key; v alone decides it.
template <>
struct std::hash<jsontest::Level> {
  std::size_t operator()(const jsontest::Level& l) const { return std::hash<int>()(l.v); }
};
