// Entry names: how packing forms them from the paths it is given, how
// look-ups normalise a path, and which names export may write.
#pragma once

#include <string>
#include <string_view>

namespace yres::detail {

// The name every entry of one source starts with: Prefix without its
// trailing "\" and "/", its "\" made "/" ("/" appended again for a folder
// source). Without Prefix: for a folder, the source as given
// (KeepPathName) or the base name of its absolute path; for a file, ""
// (with KeepPath the folders it was given in), so that it stands under its
// own name. Every "//" in it becomes "/".
std::string NamePrefix(std::string_view prefix, bool keepPath, std::string_view given, std::string_view absolute,
                       bool isDir);

// The path as given, as a relative path with "/" between its parts: "."
// parts, leading ".." parts, a drive and the root left out, inner ".."
// parts taking the part before them away ("../web/./static" gives
// "web/static").
std::string KeepPathName(std::string_view given);

// The name of the member at memberPath of the source at sourcePath: the
// folder part of its place inside the source ("/" directly in it, "" for
// the source itself) after namePrefix, then "/" and the base name, "\"
// turned into "/" and each run of "/" made one.
std::string MemberName(std::string_view namePrefix, std::string_view sourcePath, std::string_view memberPath,
                       std::string_view baseName);

// The folder holding name: the text before its last "/" (a name ending in
// "/" gives itself without it; "/x" gives "/").
std::string ParentName(std::string_view name);

// Look-ups: "\" becomes "/", each "//" one "/" in one pass from the left,
// then trailing "/" are removed unless the path is "/".
std::string NormalizePath(std::string_view path);

// Whether name, joined to a folder, stays inside it: no ".." part and no
// drive ("C:") in front.
bool StaysInside(std::string_view name);

}  // namespace yres::detail
