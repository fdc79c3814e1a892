// The date-format letters: printing and their layout for reading.
#include "os/ytime/text_parts.h"
#include "os/ytime/ytime.h"

namespace ytime {

namespace {

// The days 11, 12 and 13 fall to the default, so 21 gives "st" but 11 gives "th".
const char* DaySuffix(int day) {
  switch (day) {
    case 1:
    case 21:
    case 31: return "st";
    case 2:
    case 22: return "nd";
    case 3:
    case 23: return "rd";
    default: return "th";
  }
}

// Hours 0 and 12 both give 12, and 13 gives 1.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// An empty abbreviation falls back to the numeric offset, written as the letter O writes it. The
// abbreviation is dereferenced, so it must not be null.
void AppendZoneAbbr(std::string& out, const Fields& f) {
  if (*f.abbr) {
    out += f.abbr;
  } else {
    detail::AppendOffset(out, f.offset, false);
  }
}

// Declared ahead because AppendLetter calls it for c and r, which expand to formats of other
// letters. Neither of those formats holds c or r, so the recursion stops after one level.
void AppendLetters(std::string& out, std::string_view format, const Time& t, const Fields& f);

// Appends what letter prints; false when it is no letter of the table.
bool AppendLetter(std::string& out, char letter, const Time& t, const Fields& f) {
  using detail::AppendInt;
  using detail::AppendTwo;
  switch (letter) {
    case 'd': AppendTwo(out, f.day); break;
    case 'D': out += detail::kDayNames[f.weekday].substr(0, 3); break;
    case 'j': AppendInt(out, f.day, 0); break;
    case 'l': out += detail::kDayNames[f.weekday]; break;
    // Weekday 0 prints as 7 here, while w prints it as 0.
    case 'N': AppendInt(out, f.weekday == 0 ? 7 : f.weekday, 0); break;
    case 'S': out += DaySuffix(f.day); break;
    case 'w': AppendInt(out, f.weekday, 0); break;
    case 'z': AppendInt(out, f.yearday - 1, 0); break;
    case 'W': AppendInt(out, t.WeeksOfYear(), 0); break;
    case 'F': out += detail::kMonthNames[f.month - 1]; break;
    case 'm': AppendTwo(out, f.month); break;
    case 'M': out += detail::kMonthNames[f.month - 1].substr(0, 3); break;
    case 'n': AppendInt(out, f.month, 0); break;
    case 't': AppendInt(out, detail::DaysInMonth(f.month, f.year), 0); break;
    case 'Y': AppendInt(out, f.year, 4); break;
    // The remainder keeps the sign of the year in C++, so 100 is added and reduced again: year -1
    // gives -1, then 99, and 2023 stays 23.
    case 'y': AppendInt(out, ((f.year % 100) + 100) % 100, 2); break;
    case 'a': out += f.hour >= 12 ? "pm" : "am"; break;
    case 'A': out += f.hour >= 12 ? "PM" : "AM"; break;
    case 'g': AppendInt(out, Hour12(f.hour), 0); break;
    case 'G': AppendInt(out, f.hour, 0); break;
    case 'h': AppendTwo(out, Hour12(f.hour)); break;
    case 'H': AppendTwo(out, f.hour); break;
    case 'i': AppendTwo(out, f.minute); break;
    case 's': AppendTwo(out, f.second); break;
    // The division cuts off everything below a millisecond: 45678901 nanoseconds give 45, passed
    // with a width of 3.
    case 'u': AppendInt(out, f.nanosecond / 1000000, 3); break;
    case 'U': AppendInt(out, t.Unix(), 0); break;
    case 'O': detail::AppendOffset(out, f.offset, false); break;
    case 'P': detail::AppendOffset(out, f.offset, true); break;
    case 'T': AppendZoneAbbr(out, f); break;
    // The backslash keeps T a literal letter; without it the zone abbreviation would be printed
    // there.
    case 'c': AppendLetters(out, "Y-m-d\\TH:i:sP", t, f); break;
    case 'r': AppendLetters(out, "D, d M y H:i T", t, f); break;
    // The caller copies the character itself when it gets false.
    default: return false;
  }
  return true;
}

// The layout element each letter reads as; empty for letters that read
// nothing.
std::string_view LetterLayout(char letter) {
  switch (letter) {
    case 'd': return "02";
    case 'D': return "Mon";
    case 'j': return "2";
    case 'l':
    case 'N':
    case 'w': return "Monday";
    case 'S': return "02";
    case 'F': return "January";
    case 'm': return "01";
    case 'M': return "Jan";
    case 'n': return "1";
    case 'Y': return "2006";
    case 'y': return "06";
    case 'a': return "pm";
    case 'A': return "PM";
    case 'g': return "3";
    case 'G':
    case 'H': return "15";
    case 'h': return "03";
    case 'i': return "04";
    case 's': return "05";
    case 'u': return ".000";
    case 'O': return "-0700";
    case 'P': return "-07:00";
    case 'T': return "MST";
    case 'c': return "2006-01-02T15:04:05-07:00";
    case 'r': return "Mon, 02 Jan 06 15:04 MST";
    // An empty result makes FormatToLayout copy the character as literal text.
    default: return {};
  }
}

// These letters print a value but have no layout element. FormatToLayout drops them, as they would
// otherwise end up in the layout as literal text.
bool IsSilentLetter(char letter) { return letter == 'z' || letter == 'W' || letter == 't' || letter == 'U'; }

// The length of the UTF-8 sequence a lead byte starts.
std::size_t RuneLength(unsigned char lead) {
  // The thresholds must be tested from the highest down: 0xE5 gives 3. ASCII and continuation
  // bytes give 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

void AppendLetters(std::string& out, std::string_view format, const Time& t, const Fields& f) {
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\\') {
      if (i + 1 >= format.size()) return;  // a trailing backslash ends the format
      // The escaped character is copied whole, so a multi-byte one is not split. A sequence cut
      // short by the end of the format is clipped by substr.
      const std::size_t n = RuneLength(static_cast<unsigned char>(format[i + 1]));
      out.append(format.substr(i + 1, n));
      i += 1 + n;
      continue;
    }
    const std::size_t n = RuneLength(static_cast<unsigned char>(c));
    // The length is tested first, so the lead byte of a multi-byte character is not looked up as a
    // letter.
    if (n > 1 || !AppendLetter(out, c, t, f)) out.append(format.substr(i, n));
    i += n;
  }
}

}  // namespace

// Civil() is called once, and the same fields serve all letters of the format, nested ones
// included.
void Time::AppendFormat(std::string& out, std::string_view format) const { AppendLetters(out, format, *this, Civil()); }

std::string Time::Format(const std::string& format) const {
  std::string out;
  out.reserve(format.size() * 3);
  AppendFormat(out, format);
  return out;
}

// Turns "Y-m-d H:i" into "2006-01-02 15:04".
std::string FormatToLayout(std::string_view format) {
  std::string layout;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\\') {
      if (i + 1 >= format.size()) break;
      // Only one byte is copied. The other bytes of a multi-byte character match no letter and
      // follow as literals in the next rounds.
      layout += format[++i];
      continue;
    }
    if (IsSilentLetter(c)) continue;
    const std::string_view element = LetterLayout(c);
    if (element.empty()) {
      layout += c;
    } else if (c == 'u' && i > 0 && format[i - 1] == '.') {
      // So "s.u" gives "05.000", with one point.
      layout += element.substr(1);  // the format's own "." starts the fraction
    } else {
      layout += element;
    }
  }
  return layout;
}

}  // namespace ytime
