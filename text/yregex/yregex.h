// Regular-expression functions over one process-wide cache of compiled
// patterns.
//
// Patterns use the RE2 syntax with leftmost-first matching: flags such as
// "(?i)", ASCII "\d", "\w" and "\s", lazy quantifiers and named groups, no
// back-references and no look-around. Every pattern text that compiles is
// kept for the life of the process, so the second use of a pattern compiles
// nothing, and a thread that uses a pattern again finds it without a lock;
// a pattern that fails to compile is not kept and fails again at its next
// use with an error that reads
//   regexp.Compile failed for pattern "<pattern>": error parsing regexp: ...
//
// Functions that take all matches walk successive non-overlapping matches
// from left to right; an empty match right after the previous match is
// skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yregex {

// Whether the pattern matches anywhere in src; false when it does not compile.
bool IsMatch(std::string_view pattern, const rt::Bytes& src);
bool IsMatchString(std::string_view pattern, std::string_view src);

// The leftmost match followed by its groups in order (a group that took no
// part gives empty text); a nil list when nothing matches.
rt::Result<rt::Strings> MatchString(std::string_view pattern, std::string_view src);
// Every match, each as MatchString gives it; a nil list when nothing matches.
rt::Result<rt::Slice<rt::Strings>> MatchAllString(std::string_view pattern, std::string_view src);

// Every match replaced by replace, in which "$1", "${1}", "$name" and
// "${name}" stand for a group ("$" followed by the longest run of letters,
// digits and "_" names it; digits with a leading zero, as in "$01", are a
// name, not a number) and "$$" for one dollar sign. A group that does not
// exist or took no part gives empty text.
rt::Result<rt::Bytes> Replace(std::string_view pattern, const rt::Bytes& replace, const rt::Bytes& src);
rt::Result<std::string> ReplaceString(std::string_view pattern, std::string_view replace, std::string_view src);

// Every match replaced by what replace_func returns for the matched text.
rt::Result<rt::Bytes> ReplaceFunc(std::string_view pattern, const rt::Bytes& src,
                                  const std::function<rt::Bytes(const rt::Bytes&)>& replace_func);
rt::Result<std::string> ReplaceStringFunc(std::string_view pattern, std::string_view src,
                                          const std::function<std::string(const std::string&)>& replace_func);
// Every match replaced by what replace_func returns for MatchString of the
// pattern on the matched text alone (a nil list when that finds nothing).
rt::Result<std::string> ReplaceStringFuncMatch(
    std::string_view pattern, std::string_view src,
    const std::function<std::string(const rt::Strings&)>& replace_func);

// s with a backslash before each of \ . + * ? ( ) | [ ] { } ^ $, so that
// it matches itself as a pattern.
std::string Quote(std::string_view s);

}  // namespace yregex
