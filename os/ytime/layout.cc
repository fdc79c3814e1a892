// Printing by Go's layout language.
#include "os/ytime/layout_chunk.h"
#include "os/ytime/std_time.h"
#include "os/ytime/text_parts.h"

namespace ytime {

namespace {

using detail::AppendInt;
using detail::AppendTwo;
using detail::Chunk;
using detail::Elem;

// The numeric offset forms: hours of two digits or more, then the minutes
// and seconds the form names. A form that has seconds shows the seconds of
// an offset of less than a minute west of UTC with their own sign.
void AppendZoneOffset(std::string& out, Elem e, int offset) {
  // Only an offset of exactly zero prints "Z"; one of 30 seconds still takes the numeric form.
  if (detail::IsISOOffset(e) && offset == 0) {
    out += 'Z';
    return;
  }
  const bool colon = e == Elem::kNumColonTZ || e == Elem::kNumColonSecondsTZ || e == Elem::kISO8601ColonTZ ||
                     e == Elem::kISO8601ColonSecondsTZ;
  const bool short_form = e == Elem::kNumShortTZ || e == Elem::kISO8601ShortTZ;
  const bool seconds = e == Elem::kNumSecondsTZ || e == Elem::kNumColonSecondsTZ ||
                       e == Elem::kISO8601SecondsTZ || e == Elem::kISO8601ColonSecondsTZ;
  // Division drops the seconds, so the sign is chosen by whole minutes. Offset -19800 gives -330
  // minutes and prints "-0530" as kNumTZ. Offset -30 gives 0 minutes, takes the "+" branch and
  // leaves abs_offset negative for the seconds below.
  int minutes = offset / 60;
  int abs_offset = offset;
  if (minutes < 0) {
    out += '-';
    minutes = -minutes;
    abs_offset = -offset;
  } else {
    out += '+';
  }
  AppendInt(out, minutes / 60, 2);
  if (colon) out += ':';
  if (!short_form) AppendTwo(out, minutes % 60);
  if (seconds) {
    if (colon) out += ':';
    AppendInt(out, abs_offset % 60, 2);
  }
}

// Cuts the nanoseconds to the layout's digit count without rounding. For 120000000, ".000" prints
// ".120" and ".999" prints ".12".
void AppendFraction(std::string& out, const Chunk& c, int nsec) {
  char digits[9];
  // Filled from the right so that small values keep their leading zeros; the cap of 9 below keeps
  // n inside this buffer.
  for (int i = 8, v = nsec; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
  int n = c.digits > 9 ? 9 : c.digits;
  if (c.elem == Elem::kFracSecond9) {
    while (n > 0 && digits[n - 1] == '0') --n;
    // With no digits left the separator is dropped too, so a whole second prints nothing here.
    if (n == 0) return;
  }
  out += c.separator;
  out.append(digits, n);
}

// Midnight and noon both read 12; 15 becomes 3.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Writes one element from the civil fields. Months count from 1 and are shifted to index their
// table, while the weekday indexes its table directly.
void AppendElem(std::string& out, const Chunk& c, const Fields& f) {
  switch (c.elem) {
    case Elem::kNone: break;
    case Elem::kLongMonth: out += detail::kMonthNames[f.month - 1]; break;
    case Elem::kMonth: out += detail::kMonthNames[f.month - 1].substr(0, 3); break;
    case Elem::kNumMonth: AppendInt(out, f.month, 0); break;
    case Elem::kZeroMonth: AppendTwo(out, f.month); break;
    case Elem::kLongWeekDay: out += detail::kDayNames[f.weekday]; break;
    case Elem::kWeekDay: out += detail::kDayNames[f.weekday].substr(0, 3); break;
    case Elem::kDay: AppendInt(out, f.day, 0); break;
    case Elem::kUnderDay:
      if (f.day < 10) out += ' ';
      AppendInt(out, f.day, 0);
      break;
    case Elem::kZeroDay: AppendTwo(out, f.day); break;
    case Elem::kUnderYearDay:
      // Pads to three columns with blanks: day 7 gets two, day 45 gets one.
      if (f.yearday < 100) out += f.yearday < 10 ? "  " : " ";
      AppendInt(out, f.yearday, 0);
      break;
    case Elem::kZeroYearDay: AppendInt(out, f.yearday, 3); break;
    case Elem::kHour: AppendTwo(out, f.hour); break;
    case Elem::kHour12: AppendInt(out, Hour12(f.hour), 0); break;
    case Elem::kZeroHour12: AppendTwo(out, Hour12(f.hour)); break;
    case Elem::kMinute: AppendInt(out, f.minute, 0); break;
    case Elem::kZeroMinute: AppendTwo(out, f.minute); break;
    case Elem::kSecond: AppendInt(out, f.second, 0); break;
    case Elem::kZeroSecond: AppendTwo(out, f.second); break;
    case Elem::kLongYear: AppendInt(out, f.year, 4); break;
    // The sign is removed before the remainder is taken, so year -44 prints "44"; 2006 prints
    // "06".
    case Elem::kYear: AppendInt(out, (f.year < 0 ? -f.year : f.year) % 100, 2); break;
    case Elem::kPM: out += f.hour >= 12 ? "PM" : "AM"; break;
    case Elem::kpm: out += f.hour >= 12 ? "pm" : "am"; break;
    case Elem::kTZ:
      // A zone without an abbreviation prints its offset in hours and minutes, such as "+0530".
      if (*f.abbr) {
        out += f.abbr;
      } else {
        AppendZoneOffset(out, Elem::kNumTZ, f.offset);
      }
      break;
    case Elem::kFracSecond0:
    case Elem::kFracSecond9: AppendFraction(out, c, f.nanosecond); break;
    // Whatever has no case above is taken for an offset form, so a new kind of element needs its
    // own case or it prints as an offset.
    default: AppendZoneOffset(out, c.elem, f.offset); break;
  }
}

}  // namespace

// Appends to out and keeps what it already holds. The fields are worked out once, then each turn
// writes the literal text and the element of one chunk and goes on with the rest. The loop ends
// because each chunk takes at least one character.
void StdTime::AppendFormat(std::string& out, std::string_view layout) const {
  const Fields f = Civil();
  while (!layout.empty()) {
    const Chunk c = detail::NextChunk(layout);
    out += c.prefix;
    AppendElem(out, c, f);
    layout = c.rest;
  }
}

std::string StdTime::Format(const std::string& layout) const {
  std::string out;
  // Only a first guess at the size; the string still grows if long names need more.
  out.reserve(layout.size() + 10);
  AppendFormat(out, layout);
  return out;
}

}  // namespace ytime
