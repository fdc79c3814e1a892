// The format rules: texts that must match a fixed expression, the resident
// id number with its check character and the bank card number with its
// Luhn sum.
#include <string>

#include "internal/utils/text.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

constexpr std::string_view kEmail = R"(^[a-zA-Z0-9_\-\.]+@[a-zA-Z0-9_\-]+(\.[a-zA-Z0-9_\-]+)+$)";
constexpr std::string_view kPhone =
    R"(^13[\d]{9}$|^14[5,7]{1}\d{8}$|^15[^4]{1}\d{8}$|^16[\d]{9}$|^17[0,2,3,5,6,7,8]{1}\d{8}$|^18[\d]{9}$|^19[\d]{9}$)";
constexpr std::string_view kPhoneLoose = R"(^1(3|4|5|6|7|8|9)\d{9}$)";
// The optional prefix is 3 or 4 digits and the rest 7 or 8, so an unbroken run of 7, 8, 10, 11 or
// 12 digits passes while one of 9 fails.
constexpr std::string_view kTelephone = R"(^((\d{3,4})|\d{3,4}-)?\d{7,8}$)";
constexpr std::string_view kPassport = R"(^[a-zA-Z]{1}\w{5,17}$)";
constexpr std::string_view kPassword = R"(^[\w\S]{6,18}$)";
constexpr std::string_view kPostcode = R"(^\d{6}$)";
constexpr std::string_view kQQ = R"(^[1-9][0-9]{4,}$)";
// Each part is at most 255: "256" fits none of the three alternatives. Leading zeros are accepted,
// as in "01".
constexpr std::string_view kIpv4 = R"(^((25[0-5]|2[0-4]\d|[01]?\d\d?)\.){3}(25[0-5]|2[0-4]\d|[01]?\d\d?)$)";
// The first alternative is the full eight groups. The others each fix how many groups stand before
// "::" and cap those after it, so that both sides together hold at most six; "::1" has none before
// and one after. Dotted IPv4 tails do not match.
constexpr std::string_view kIpv6 =
    R"(^([\da-fA-F]{1,4}:){7}[\da-fA-F]{1,4}$|^:((:[\da-fA-F]{1,4}){1,6}|:)$|^[\da-fA-F]{1,4}:((:[\da-fA-F]{1,4}){1,5}|:)$|^([\da-fA-F]{1,4}:){2}((:[\da-fA-F]{1,4}){1,4}|:)$|^([\da-fA-F]{1,4}:){3}((:[\da-fA-F]{1,4}){1,3}|:)$|^([\da-fA-F]{1,4}:){4}((:[\da-fA-F]{1,4}){1,2}|:)$|^([\da-fA-F]{1,4}:){5}:([\da-fA-F]{1,4})?$|^([\da-fA-F]{1,4}:){6}:$)";
constexpr std::string_view kMac = R"(^([0-9A-Fa-f]{2}[\-:]){5}[0-9A-Fa-f]{2}$)";
constexpr std::string_view kUrl = R"((https?|ftp|file)://[-A-Za-z0-9+&@#/%?=~_|!:,.;]+[-A-Za-z0-9+&@#/%=~_|])";
constexpr std::string_view kDomain = R"(^([0-9a-zA-Z][0-9a-zA-Z\-]{0,62}\.)+([a-zA-Z]{0,62})$)";
// The month must be 01 to 12 and the day 01 to 31, whatever the month; the day alternatives are
// split up so that "00" is refused.
constexpr std::string_view kResidentId =
    R"((^[1-9]\d{5}(18|19|([23]\d))\d{2}((0[1-9])|(10|11|12))(([0-2][1-9])|10|20|30|31)\d{3}[0-9Xx]$)|(^[1-9]\d{5}\d{2}((0[1-9])|(10|11|12))(([0-2][1-9])|10|20|30|31)\d{3}$))";

// The text is matched untrimmed. A null value reads as empty text, which none of the patterns
// passed here accepts, so it fails.
rt::error MatchOrFail(const RunInput& in, std::string_view pattern) {
  return detail::Matches(pattern, detail::Text(in)) ? nullptr : detail::Fail(in);
}

// The three short patterns have no anchors, so each asks for one such character anywhere in the
// text. "Abcde1" passes; "abcdef1" fails for want of a capital.
bool IsPassword2(std::string_view text) {
  return detail::Matches(kPassword, text) && detail::Matches("[a-z]+", text) && detail::Matches("[A-Z]+", text) &&
         detail::Matches(R"(\d+)", text);
}

// The ISO 7064 MOD 11-2 check character of an 18-character number, then
// the number's shape.
bool CheckResidentId(std::string_view raw) {
  // Upper-casing lets a final "x" equal the "X" in kCheck; trimming comes before the length test,
  // so outer spaces do not count.
  const std::string id = utils::ToUpper(utils::TrimSpace(raw));
  if (id.size() != 18) return false;
  // Weight i is 2^(17-i) mod 11: the first is 2^17 mod 11 = 7, the last 2.
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  // Indexed by the remainder r, this holds the character c for which (r + c) mod 11 is 1, with X
  // as 10: r = 3 gives 9, since 12 mod 11 is 1.
  static constexpr std::string_view kCheck = "10X98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    const char c = id[i];
    if (c < '0' || c > '9') return false;
    sum += (c - '0') * kWeights[i];
  }
  // The sum is never negative, so the index stays within 0 to 10. The expression then checks what
  // the sum cannot, such as the month and day.
  return id[17] == kCheck[sum % 11] && detail::Matches(kResidentId, id);
}

// The Luhn sum of a text of decimal digits: from the first digit, those
// whose position has the parity of the length are doubled (less 9 above 9).
// Anything but a non-empty text of digits fails.
bool CheckLuhn(std::string_view number) {
  // Without this test an empty text would pass, because its sum of 0 is divisible by 10.
  if (number.empty()) return false;
  // The last index always has the other parity, so the final digit is never doubled: with 16
  // digits, indexes 0, 2, ... 14 are.
  const std::size_t parity = number.size() % 2;
  int sum = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return false;
    int digit = number[i] - '0';
    if (i % 2 == parity) {
      digit *= 2;
      // Taking off 9 equals adding the two digits of the product: 8 doubles to 16, and 16 - 9 = 7
      // = 1 + 6.
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  // For "18" the 1 is doubled to 2 and the 8 is kept, giving 10, which passes.
  return sum % 10 == 0;
}

}  // namespace

rt::error RuleEmail::Run(const RunInput& in) const { return MatchOrFail(in, kEmail); }
rt::error RulePhone::Run(const RunInput& in) const { return MatchOrFail(in, kPhone); }
rt::error RulePhoneLoose::Run(const RunInput& in) const { return MatchOrFail(in, kPhoneLoose); }
rt::error RuleTelephone::Run(const RunInput& in) const { return MatchOrFail(in, kTelephone); }
rt::error RulePassport::Run(const RunInput& in) const { return MatchOrFail(in, kPassport); }
rt::error RulePassword::Run(const RunInput& in) const { return MatchOrFail(in, kPassword); }
rt::error RulePostcode::Run(const RunInput& in) const { return MatchOrFail(in, kPostcode); }
rt::error RuleQQ::Run(const RunInput& in) const { return MatchOrFail(in, kQQ); }
rt::error RuleIpv4::Run(const RunInput& in) const { return MatchOrFail(in, kIpv4); }
rt::error RuleIpv6::Run(const RunInput& in) const { return MatchOrFail(in, kIpv6); }
rt::error RuleMac::Run(const RunInput& in) const { return MatchOrFail(in, kMac); }
rt::error RuleUrl::Run(const RunInput& in) const { return MatchOrFail(in, kUrl); }
rt::error RuleDomain::Run(const RunInput& in) const { return MatchOrFail(in, kDomain); }

rt::error RulePassword2::Run(const RunInput& in) const {
  return IsPassword2(detail::Text(in)) ? nullptr : detail::Fail(in);
}

rt::error RulePassword3::Run(const RunInput& in) const {
  const std::string text = detail::Text(in);
  // Adds one character that is neither an ASCII letter nor a digit to the demands of IsPassword2:
  // "Abcde1" fails, "Abcd1!" passes.
  return IsPassword2(text) && detail::Matches("[^a-zA-Z0-9]+", text) ? nullptr : detail::Fail(in);
}

rt::error RuleIp::Run(const RunInput& in) const {
  const std::string text = detail::Text(in);
  return detail::Matches(kIpv4, text) || detail::Matches(kIpv6, text) ? nullptr : detail::Fail(in);
}

rt::error RuleResidentId::Run(const RunInput& in) const {
  return CheckResidentId(detail::Text(in)) ? nullptr : detail::Fail(in);
}

rt::error RuleBankCard::Run(const RunInput& in) const {
  return CheckLuhn(detail::Text(in)) ? nullptr : detail::Fail(in);
}

}  // namespace builtin
