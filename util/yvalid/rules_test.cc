// The built-in rules, family by family: values that pass and values that
// fail with the exact message, checked as single values (so the field name
// is empty and the message's blank runs are folded).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/rt.h"
#include "os/ytime/ytime.h"
#include "util/yvalid/print_test.h"
#include "util/yvalid/yvalid.h"

namespace yvalidtest {
namespace {

// One row of a table: the rule text, the value it is checked against and the exact text expected
// back. An assoc left out stays absent, and the validator's Assoc then returns the same validator
// unchanged, so rules that need no other field run without associated data.
struct Case {
  std::string rule;
  rt::Any value;
  std::string want;  // the failure text, "" when the value passes
  rt::Any assoc = {};
};

// Builds a fresh validator for each row, so no switch or custom rule carries over to the next one.
// The rule text is neither a map nor a list, so Run takes the single-value path even for a list
// value, and assoc reaches the rules as the raw data in which other fields are looked up. An
// absent error gives "", which is why a passing row wants an empty text.
std::string Check(const Case& c) {
  return yvalid::New()->Rules(c.rule)->Data(c.value)->Assoc(c.assoc)->Run(rt::Background()).String();
}

// EXPECT_EQ does not stop the loop, so one bad row still lets the later rows run. Every row
// reports the same source position, so the streamed rule and value are what tell the failing row
// apart.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c), c.want) << "rule " << c.rule << ", value " << rt::Sprintf("%v", c.value);
  }
}

// Covers the rules that decide from other fields whether an empty value is allowed. Wherever the
// checked value is non-empty the row passes, whether or not the condition holds.
TEST(Rules, RequiredStyle) {
  // With id 2 and name john, "required-if:id,1,name,john" skips the pair id,1 because 2 is not 1,
  // then matches name,john and so requires the value. One matching pair is enough.
  // "required-unless:id,2" matches and lifts the requirement, while "required-unless:id,1" does
  // not.
  const rt::AnyMap john{{"name", "john"}, {"id", rt::Int(2)}};
  // One empty and one filled field separate the "any" rules from the "all" rules: required-with
  // and required-without both require here, while required-with-all and required-without-all do
  // not. A key that is present with an empty text counts as missing.
  const rt::AnyMap withB{{"a", ""}, {"b", "x"}};
  const rt::AnyMap bothEmpty{{"a", ""}, {"b", ""}};
  const rt::AnyMap both{{"a", "x"}, {"b", "y"}};
  const std::string required = "The field is required";
  // Emptiness is not the same as zero: an empty text and an empty list fail "required", but the
  // number 0 and false pass. An empty pattern has a fixed result for each rule: required-with and
  // required-with-all then require nothing, while required-without does require the value.
  RunTable({
      {"required", "", required},
      {"required", "a", ""},
      {"required", rt::AnyList{}, required},
      {"required", rt::Int(0), ""},
      {"required", false, ""},
      {"required-if:id,1,name,john", "", required, john},
      {"required-if:id,1,name,jane", "", "", john},
      {"required-if:id,1,name,JOHN", "", "", john},
      {"ci|required-if:name,JOHN", "", required, john},
      {"required-if:id,1,name", "", "", john},  // an odd number of items never requires
      {"required-if:", "", "", john},
      {"required-if:name,john", "x", "", john},
      {"required-unless:id,2", "", "", john},
      {"required-unless:id,1", "", required, john},
      {"required-unless:id", "", required, john},  // an odd number of items always requires
      {"required-with:a,b", "", required, withB},
      {"required-with:a, b", "", required, withB},  // names match loosely
      {"required-with:a,b", "", "", bothEmpty},
      {"required-with:", "", "", both},
      {"required-with-all:a,b", "", "", withB},
      {"required-with-all:a,b", "", required, both},
      {"required-with-all:", "", "", both},
      {"required-without:a,b", "", required, withB},
      {"required-without:a,b", "", "", both},
      {"required-without:", "", required, both},
      {"required-without-all:a,b", "", required, bothEmpty},
      {"required-without-all:a,b", "", "", withB},
      {"required-without-all:a,c", "v", "", bothEmpty},
  });
}

// Covers rules that read numbers from their pattern. A missing second bound reads as 0, so
// "length:6" asks for 6 to 0 and "between:1" for 1 to 0, ranges that no value can meet.
TEST(Rules, LengthAndRange) {
  // An unreadable bound is printed as 0 but is not always used as 0. "length:x,2" accepts "ab" as
  // a length within 0 to 2, yet "min-length:x" refuses "abc" and "min:x" refuses 5, although both
  // are above 0. Bounds are trimmed, so "length: 3 , 6" reports 3 and 6, but the value is not: "
  // 1" is neither an integer nor a float. Boolean words ignore case, and an empty text counts as a
  // boolean.
  RunTable({
      {"length:3,6", "ab", "The value `ab` length must be between 3 and 6"},
      {"length:3,6", "abcd", ""},
      {"length: 3 , 6", "abcdefg", "The value `abcdefg` length must be between 3 and 6"},
      {"length:6", "a", "The value `a` length must be between 6 and 0"},  // the missing bound is 0
      {"length:0", "", ""},
      {"length:x,2", "ab", ""},
      {"min-length:3", "日本語", ""},  // characters, not bytes
      {"max-length:2", "日本語", "The value `日本語` length must be equal or lesser than 2"},
      {"min-length:x", "abc", "The value `abc` length must be equal or greater than 0"},
      {"size:3", "abc", ""},
      {"size:3", "ab", "The value `ab` length must be 3"},
      {"between:1,10", "5", ""},
      {"between:1,10", "11", "The value `11` must be between 1 and 10"},
      {"between:1", "1", "The value `1` must be between 1 and 0"},
      {"between:1.5,2.25", "3", "The value `3` must be between 1.5 and 2.25"},
      {"between:1,10", "x", "The value `x` must be between 1 and 10"},
      {"min:18", "16", "The value `16` must be equal or greater than 18"},
      {"min:18", "18", ""},
      {"min:18", "abc", "The value `abc` must be equal or greater than 18"},
      {"min:x", "5", "The value `5` must be equal or greater than 0"},
      {"max:10", "11", "The value `11` must be equal or lesser than 10"},
      {"max:10", rt::Int(10), ""},
      {"max:0.5", "1e-3", ""},
      {"integer", "12", ""},
      {"integer", "-12", ""},
      {"integer", "+3", ""},
      {"integer", "1.5", "The value `1.5` is not an integer"},
      {"integer", " 1", "The value ` 1` is not an integer"},
      {"float", "1e3", ""},
      {"float", "-0.5", ""},
      {"float", " 1", "The value ` 1` is not of valid float type"},
      {"float", "1,5", "The value `1,5` is not of valid float type"},
      {"boolean", "", ""},
      {"boolean", "YES", ""},
      {"boolean", "off", ""},
      {"boolean", "y", "The value `y` field must be true or false"},
  });
}

// Pairs accepted texts with near misses for each format. The three password rules grow stricter
// step by step: "abc123" is enough for the first, the second also wants an upper-case letter as in
// "Abc123", and the third wants a symbol too, as in "Abc123!".
TEST(Rules, Formats) {
  // Some rows differ only in a check digit. Doubling every second digit from the right,
  // 4111111111111111 sums to 8 + 14 + 8 = 30, a multiple of 10, so it passes; ending in 2 it sums
  // to 31 and fails. For 11010519491231002X the weighted sum of the first 17 digits is 167, which
  // leaves 2 when divided by 11 and calls for X, in either case; a final 1 therefore fails.
  RunTable({
      {"email", "john.doe@example.com", ""},
      {"email", "john@example", "The value `john@example` is not a valid email address"},
      {"phone", "13812345678", ""},
      {"phone", "15412345678", "The value `15412345678` is not a valid phone number"},
      {"phone-loose", "16612345678", ""},
      {"phone-loose", "12345678901", "The value `12345678901` is not a valid phone number"},
      {"telephone", "010-12345678", ""},
      {"telephone", "12345", "The value `12345` is not a valid telephone number"},
      {"passport", "a12345", ""},
      {"passport", "123456", "The value `123456` is not a valid passport format"},
      {"password", "abc123", ""},
      {"password", "abc", "The value `abc` is not a valid passport format"},
      {"password2", "Abc123", ""},
      {"password2", "abc123", "The value `abc123` is not a valid passport format"},
      {"password3", "Abc123!", ""},
      {"password3", "Abc123", "The value `Abc123` is not a valid passport format"},
      {"postcode", "100000", ""},
      {"postcode", "10000", "The value `10000` is not a valid postcode format"},
      {"qq", "10000", ""},
      {"qq", "0123", "The value `0123` is not a valid QQ number"},
      {"ip", "127.0.0.1", ""},
      {"ip", "::1", ""},
      {"ip", "1.2.3", "The value `1.2.3` is not a valid IP address"},
      {"ipv4", "256.1.1.1", "The value `256.1.1.1` is not a valid IPv4 address"},
      {"ipv6", "fe80::1", ""},
      {"ipv6", "127.0.0.1", "The value `127.0.0.1` is not a valid IPv6 address"},
      {"mac", "00:1A:2b:3c:4D:5e", ""},
      {"mac", "00-1A", "The value `00-1A` is not a valid MAC address"},
      {"url", "see https://example.com/a?b=1 now", ""},  // anywhere in the text
      {"url", "example.com", "The value `example.com` is not a valid URL address"},
      {"domain", "example.com", ""},
      {"domain", "-a.com", "The value `-a.com` is not a valid domain format"},
      {"resident-id", "11010519491231002X", ""},
      {"resident-id", "11010519491231002x", ""},
      {"resident-id", "110105194912310021", "The value `110105194912310021` is not a valid resident id number"},
      {"resident-id", "440308199001011239", ""},
      {"resident-id", "4403081990010112", "The value `4403081990010112` is not a valid resident id number"},
      {"bank-card", "4111111111111111", ""},
      {"bank-card", "4111111111111112", "The value `4111111111111112` is not a valid bank card number"},
      // Only digits make a card number: the Luhn sum of "b" and of "" is 0.
      {"bank-card", "b", "The value `b` is not a valid bank card number"},
      {"bank-card", "", "The value `` is not a valid bank card number"},
      {"bank-card", "4111-1111-1111-1111", "The value `4111-1111-1111-1111` is not a valid bank card number"},
  });
}

// Covers rules that compare the value with another field. The failure text names the key the field
// was found under, and a field that is not found leaves both its name and its value empty in the
// text.
TEST(Rules, ComparisonsWithOtherFields) {
  // The text "5" is compared as a number by the ordering rules, so 4.5 fails gte and 6 passes gt.
  // "x" cannot be read as a number, so gt fails against it, as it does against a missing field.
  // The same absence makes "same" fail and "different" pass for the value "x".
  const rt::AnyMap other{{"Pass2", "x"}, {"n", "5"}};
  RunTable({
      {"same:pass2", "x", "", other},  // the other field is found loosely
      {"same:Pass2", "y", "The value `y` must be the same as field Pass2 value `x`", other},
      {"same:missing", "x", "The value `x` must be the same as field value ``", other},
      {"ci|same:Pass2", "X", "", other},
      {"eq:Pass2", "y", "The value `y` must be equal to field Pass2 value `x`", other},
      {"different:Pass2", "x", "The value `x` must be different from field Pass2 value `x`", other},
      {"different:Pass2", "X", "", other},
      {"ci|different:Pass2", "X", "The value `X` must be different from field Pass2 value `x`", other},
      {"different:missing", "x", "", other},
      {"not-eq:Pass2", "x", "The value `x` must not be equal to field Pass2 value `x`", other},
      {"gt:n", "6", "", other},
      {"gt:n", "5", "The value `5` must be greater than field n value `5`", other},
      {"gt:missing", "6", "The value `6` must be greater than field value ``", other},
      {"gt:Pass2", "6", "The value `6` must be greater than field Pass2 value `x`", other},
      {"gte:n", "5", "", other},
      {"gte:n", "4.5", "The value `4.5` must be greater than or equal to field n value `5`", other},
      {"lt:n", "4", "", other},
      {"lt:n", "5", "The value `5` must be lesser than field n value `5`", other},
      {"lte:n", "5", "", other},
      {"lte:n", "6", "The value `6` must be lesser than or equal to field n value `5`", other},
  });
}

// Covers dates given as text and as time values. Comparing a date with an equal one separates the
// strict rules from the inclusive ones: 2024-01-02 fails "after" and "before" but passes
// "after-equal" and "before-equal".
TEST(Rules, Dates) {
  const rt::AnyMap start{{"start", "2024-01-02"}};
  // A default-constructed time is the zero time, which date, datetime and date-format all refuse.
  // It shows as an empty value in their messages.
  const ytime::Time zero;
  // A time value that is not zero passes date-format whatever the format says, because there is no
  // text to match; the row with "nothing-like-it" pins this.
  const ytime::Time day = ytime::NewFromTime(ytime::StdTime::Date(2024, 1, 2, 0, 0, 0, 0, ytime::UTCLocation()));
  RunTable({
      {"date", "2024-01-02", ""},
      {"date", "on 2024/01/02 at noon", ""},  // the expression is not anchored
      {"date", "24-01-02", "The value `24-01-02` is not a valid date"},
      {"date", zero, "The value `` is not a valid date"},
      {"date", day, ""},
      {"datetime", "2024-01-02 03:04:05", ""},
      {"datetime", "2024-01-02", "The value `2024-01-02` is not a valid datetime"},
      {"datetime", zero, "The value `` is not a valid datetime"},
      {"date-format:Y-m-d", "2024-01-02", ""},
      {"date-format:Y-m-d", "02/01/2024", "The value `02/01/2024` does not match the format: Y-m-d"},
      {"date-format:nothing-like-it", day, ""},
      {"date-format:Y-m-d", zero, "The value `` does not match the format: Y-m-d"},
      {"after:start", "2024-01-03", "", start},
      {"after:start", "2024-01-02", "The value `2024-01-02` must be after field start value `2024-01-02`", start},
      {"after-equal:start", "2024-01-02", "", start},
      {"after-equal:start", "2024-01-01",
       "The value `2024-01-01` must be after or equal to field start value `2024-01-02`", start},
      {"before:start", "2024-01-01", "", start},
      {"before:start", "2024-01-02", "The value `2024-01-02` must be before field start value `2024-01-02`", start},
      {"before-equal:start", "2024-01-02", "", start},
      {"before-equal:start", "2024-01-03", "The value `2024-01-03` must be before or equal to field start", start},
      {"after:missing", "2024-01-03", "", start},  // a missing field reads as the zero time
  });
}

// Both rules ask the same list question and give opposite answers, so an empty list makes "in"
// fail and "not-in" pass for "x". List items are trimmed, which lets " c" match "c", but the
// message prints the list exactly as written.
TEST(Rules, InAndNotIn) {
  RunTable({
      {"in:a,b, c", "c", ""},
      {"in:a,b, c", "d", "The value `d` is not in acceptable range: a,b, c"},
      {"in:abc", "ABC", "The value `ABC` is not in acceptable range: abc"},
      {"ci|in:abc", "ABC", ""},
      {"in:,a", "", "The value `` is not in acceptable range: ,a"},  // empty items are dropped
      {"in:", "x", "The value `x` is not in acceptable range: "},
      {"not-in:a,b", "a", "The value `a` must not be in range: a,b"},
      {"not-in:a,b", "c", ""},
      {"ci|not-in:a,b", "A", "The value `A` must not be in range: a,b"},
      {"not-in:", "x", ""},
  });
}

// A pattern may itself contain "|", the sign that joins rules, so these rows fix where a pattern
// ends. In "regex:^(a|b)$|length:2,3" the last piece names a known rule and starts a new item: "b"
// then matches the pattern and fails only on its length of 1. Without bail both failures of one
// value are reported, joined by "; ".
TEST(Rules, Regex) {
  RunTable({
      {"regex:^[a-z]+$", "abc", ""},
      {"regex:^[a-z]+$", "ab1", "The value `ab1` must be in regex of: ^[a-z]+$"},
      {"regex:^(a|b)$", "b", ""},  // "b)$" names no rule, so it is part of the pattern
      {"regex:^(a|b|c)$", "d", "The value `d` must be in regex of: ^(a|b|c)$"},
      {"regex:^(a|b)$|length:2,3", "b", "The value `b` length must be between 2 and 3"},
      {"regex:^a$|required", "", "The value `` must be in regex of: ^a$; The field is required"},
      {"regex:(", "(", "The value `(` must be in regex of: ("},  // a pattern that does not compile never matches
      {"not-regex:\\d", "abc", ""},
      {"not-regex:\\d", "a1", "The value `a1` should not be in regex of: \\d"},
      {"not-regex:^(x|y)$", "y", "The value `y` should not be in regex of: ^(x|y)$"},
  });
}

// A list value passes "array" by its kind alone, while a text must both be enclosed in square
// brackets and be valid JSON. "{}" is valid JSON but lacks the brackets, and "[" lacks the closing
// one.
TEST(Rules, StructureAndJson) {
  RunTable({
      {"array", rt::AnyList{rt::Int(1)}, ""},
      {"array", "[1,2]", ""},
      {"array", "[", "The value `[` is not of valid array type"},
      {"array", "{}", "The value `{}` is not of valid array type"},
      {"json", R"({"a":1})", ""},
      {"json", "{", "The value `{` is not a valid JSON string"},
  });
}

}  // namespace
}  // namespace yvalidtest
