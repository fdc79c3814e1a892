/*
 * Finds the first element in a layout and splits the layout there into the literal text before it,
 * the element and the rest. A caller passes the rest back in until it is empty: "Jan _2" gives
 * kMonth, then a blank and kUnderDay. At each position a longer spelling is tried before a shorter
 * one that begins it. The pieces are views into the caller's layout, which must outlive them.
 */
#include "os/ytime/layout_chunk.h"

namespace ytime::detail {

namespace {

// One spelling after its lead character: "-" selects num, "Z" selects iso.
struct OffsetForm {
  std::string_view text;
  Elem num;
  Elem iso;
};
// The order matters, as the first match wins: "07" ahead of "0700" would leave "00" behind as
// text.
constexpr OffsetForm kOffsetForms[] = {
    {"07:00:00", Elem::kNumColonSecondsTZ, Elem::kISO8601ColonSecondsTZ},
    {"070000", Elem::kNumSecondsTZ, Elem::kISO8601SecondsTZ},
    {"07:00", Elem::kNumColonTZ, Elem::kISO8601ColonTZ},
    {"0700", Elem::kNumTZ, Elem::kISO8601TZ},
    {"07", Elem::kNumShortTZ, Elem::kISO8601ShortTZ},
};

}  // namespace

Chunk NextChunk(std::string_view l) {
  for (std::size_t i = 0; i < l.size(); ++i) {
    // substr stops at the end of the layout, so a spelling that is cut short there compares
    // unequal.
    const auto has = [&](std::string_view s) { return l.substr(i, s.size()) == s; };
    const auto cut = [&](Elem e, std::size_t n) { return Chunk{l.substr(0, i), e, l.substr(i, n), 0, '.', l.substr(i + n)}; };
    switch (l[i]) {
      case 'J':
        if (has("January")) return cut(Elem::kLongMonth, 7);
        if (has("Jan")) return cut(Elem::kMonth, 3);
        break;
      case 'M':
        if (has("Monday")) return cut(Elem::kLongWeekDay, 6);
        if (has("Mon")) return cut(Elem::kWeekDay, 3);
        if (has("MST")) return cut(Elem::kTZ, 3);
        break;
      case '0':
        if (i + 1 < l.size() && l[i + 1] >= '1' && l[i + 1] <= '6') {
          static constexpr Elem kZero[] = {Elem::kZeroMonth,  Elem::kZeroDay,    Elem::kZeroHour12,
                                           Elem::kZeroMinute, Elem::kZeroSecond, Elem::kYear};
          // The second digit picks the entry: "03" gives index 2, kZeroHour12.
          return cut(kZero[l[i + 1] - '1'], 2);
        }
        if (has("002")) return cut(Elem::kZeroYearDay, 3);
        break;
      case '1':
        if (has("15")) return cut(Elem::kHour, 2);
        return cut(Elem::kNumMonth, 1);
      case '2':
        if (has("2006")) return cut(Elem::kLongYear, 4);
        return cut(Elem::kDay, 1);
      case '_':
        if (has("_2")) {
          // "_2006" is a literal "_" and the long year.
          if (has("_2006")) return Chunk{l.substr(0, i + 1), Elem::kLongYear, l.substr(i + 1, 4), 0, '.', l.substr(i + 5)};
          return cut(Elem::kUnderDay, 2);
        }
        if (has("__2")) return cut(Elem::kUnderYearDay, 3);
        break;
      case '3': return cut(Elem::kHour12, 1);
      case '4': return cut(Elem::kMinute, 1);
      case '5': return cut(Elem::kSecond, 1);
      case 'P':
        if (has("PM")) return cut(Elem::kPM, 2);
        break;
      case 'p':
        if (has("pm")) return cut(Elem::kpm, 2);
        break;
      case '-':
      case 'Z':
        for (const OffsetForm& f : kOffsetForms) {
          // A "-" or "Z" that no form follows stays literal text, and the scan moves on.
          if (l.substr(i + 1, f.text.size()) == f.text) return cut(l[i] == '-' ? f.num : f.iso, f.text.size() + 1);
        }
        break;
      case '.':
      case ',':
        if (i + 1 < l.size() && (l[i + 1] == '0' || l[i + 1] == '9')) {
          const char ch = l[i + 1];
          std::size_t j = i + 1;
          while (j < l.size() && l[j] == ch) ++j;
          // A run of zeros or nines counts as a fraction only if no other digit follows: ".000"
          // gives three digits, while in ".005" the point is literal and the scan resumes at the
          // next character.
          if (!IsDigitAt(l, j)) {
            Chunk c = cut(ch == '0' ? Elem::kFracSecond0 : Elem::kFracSecond9, j - i);
            c.digits = static_cast<int>(j - i - 1);
            c.separator = l[i];
            return c;
          }
        }
        break;
      default: break;
    }
  }
  // No element was found: everything is prefix, and the empty rest ends the caller's loop.
  return Chunk{l, Elem::kNone, {}, 0, '.', {}};
}

}  // namespace ytime::detail
