// Prints cases of Go's time package, one a line: a kind, then its inputs,
// then Go's result, each field quoted as strconv.Quote writes it and the
// fields separated by tabs. ytime_go_test.cc runs it and checks that the
// ytime package gives the same results.
//
// Kinds:
//
//	format   zone unix-seconds nanoseconds layout        -> text
//	parse    zone layout value                           -> instant or error
//	date     zone year month day hour min sec nsec       -> instant
//	duration text                                        -> nanoseconds or error
//	string   nanoseconds                                 -> Duration's text
//	units    nanoseconds multiple                        -> Duration's methods
//
// An instant is "seconds nanoseconds abbreviation offset location"; an
// error is "error: " and its text. A zone is an IANA name or
// "fixed:<name>:<offset>".
package main

import (
	"bufio"
	"fmt"
	"os"
	"strconv"
	"strings"
	"time"
)

var out = bufio.NewWriter(os.Stdout)

func emit(fields ...string) {
	for i, f := range fields {
		if i > 0 {
			out.WriteByte('\t')
		}
		out.WriteString(strconv.Quote(f))
	}
	out.WriteByte('\n')
}

var zones = []string{
	"UTC", "America/New_York", "Europe/Berlin", "Asia/Kathmandu", "America/Sao_Paulo",
	"Australia/Lord_Howe", "Europe/Moscow", "Europe/Dublin", "Asia/Tokyo", "Australia/Sydney",
	"fixed:XYZ:3600", "fixed::-12600", "fixed::90000", "fixed:GMT+2:7200", "fixed::0",
}

func location(zone string) *time.Location {
	if strings.HasPrefix(zone, "fixed:") {
		parts := strings.Split(zone, ":")
		offset, _ := strconv.Atoi(parts[2])
		return time.FixedZone(parts[1], offset)
	}
	loc, err := time.LoadLocation(zone)
	if err != nil {
		panic(err)
	}
	return loc
}

func instant(t time.Time) string {
	name, offset := t.Zone()
	return fmt.Sprintf("%d %d %s %d %s", t.Unix(), t.Nanosecond(), name, offset, t.Location())
}

func errorText(err error) string { return "error: " + err.Error() }

var layouts = []string{
	time.Layout, time.ANSIC, time.UnixDate, time.RubyDate, time.RFC822, time.RFC822Z, time.RFC850,
	time.RFC1123, time.RFC1123Z, time.RFC3339, time.RFC3339Nano, time.Kitchen, time.Stamp,
	time.StampMilli, time.StampMicro, time.StampNano,
	"2006-01-02 15:04:05.999999999 -0700 MST",
	"2006-01-02 15:04:05.000 -07:00 MST",
	"002 __2 2006 15:04",
	"2006 002 MST",
	"06 Jan _2 3:04:05PM Z07",
	"Monday January 2 2006 15:04:05.999999999 Z070000 -07:00:00",
	"2006-01-02T15:04:05Z0700 ,000",
	"2006-01-02 15:04:05,999 -07 MST",
	"Mon 2 Jan 06 03:04:05.0000000000 pm Z07:00:00",
	"_2006 __2 002 1 2 3 4 5 .9",
	"2006-01-02 15:04:05 MST -0700",
}

var moments = [][2]int64{
	{0, 0},
	{1677805507, 45123456},
	{1678604399, 999999999}, {1678604400, 0}, // New York, spring
	{1699164000, 0}, {1699160400, 500}, // New York, autumn
	{1679792399, 0}, {1679792400, 1}, // Berlin, spring
	{1698541200, 0}, {1698537600, 0}, // Berlin, autumn
	{1293829200, 0},           // Moscow at +03:00, 2011
	{1356998400, 0},           // Moscow at +04:00, 2013
	{-62135596800, 0},         // year 1
	{253402300799, 999999999}, // year 9999
	{-62198755200, 0},         // year -1
	{-2208988800, 7},          // 1900
}

var parseTexts = [][2]string{
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 EST"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 EDT"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 CET"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 CEST"},
	{"2006-01-02 15:04 MST", "2012-01-15 12:00 MSK"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 MSK"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 MSD"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 IST"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 IST"},
	{"2006-01-02 15:04 MST", "1990-07-01 12:00 MSK"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 AEST"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 GMT"},
	{"2006-01-02 15:04 MST", "1880-01-15 12:00 LMT"},
	{"2006-01-02 15:04 MST", "2023-01-15 12:00 AEDT"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 AEDT"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 XYZ"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 -05"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 -03"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 +0545"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 +0000"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 +23"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 +24"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 +99999999999999999999"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT+2"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT-23"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT+24"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT+100"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT-655555"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 GMT+99999999999999999999"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 UTC"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 ChST"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 WITA"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 ABCDT"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 ABCDEF"},
	{"2006-01-02 15:04 MST", "2023-07-01 12:00 é"},
	{"2006-01-02 15:04 -0700", "2023-07-01 12:00 -0400"},
	{"2006-01-02 15:04 -0700 MST", "2023-07-01 12:00 -0400 EDT"},
	{"2006-01-02 15:04 -0700 MST", "2023-07-01 12:00 -0500 EST"},
	{"2006-01-02 15:04 Z07:00", "2023-07-01 12:00 Z"},
	{"2006-01-02 15:04", "2023-03-12 02:30"},
	{"2006-01-02 15:04", "2023-11-05 01:30"},
	{"2006-01-02 15:04", "2023-03-26 02:30"},
	{"2006-01-02 15:04", "2023-10-29 02:30"},
	{"2006-01-02 15:04", "2023-04-02 01:45"},
	{"2006-01-02 15:04", "2023-10-01 02:15"},
	{"002 2006", "060 2024"},
	{"002 2006", "366 2023"},
	{"002 2006", "000 2023"},
	{"002 2006", "60 2023"},
	{"__2 2006", " 60 2023"},
	{"__2 2006", "  6 2023"},
	{"__2 2006", "6 2023"},
	{"002 2006 01 02", "060 2023 03 01"},
	{"002 2006 01", "060 2023 04"},
	{"002 2006 01 02", "060 2023 03 02"},
	{"002", "060"},
	{"15:04:05.0000000000", "10:00:00.1234567891"},
	{"15:04:05.000000000", "10:00:00.123456789"},
	{"15:04:05", "10:00:00.1234567891"},
	{"15:04:05", "10:00:00,123"},
	{"15:04:05.999999999", "10:00:00.1234567891"},
	{"15:04:05.999999999", "10:00:00.123456789"},
	{"15:04:05.999", "10:00:00"},
	{"15:04:05 MST", "10:00:00 é\x01"},
	{"15:04:05", "1é:00:00"},
	{"15:04:05", "10:00:00\x7f\"\\"},
	{"2006-01-02", "2023-02-29"},
	{"2006-01-02", "2024-02-29"},
	{"2006-01-02", "2023-13-01"},
	{"2006-01-02", "2023-00-01"},
	{"2006-01-02", "2023-01-00"},
	{"06-01-02", "-1-01-02"},
	{"06-01-02", "69-01-02"},
	{"06-01-02", "68-01-02"},
	{"15:04", "24:00"},
	{"3:04 PM", "13:00 PM"},
	{"3:04 PM", "12:00 AM"},
	{"3:04 pm", "12:00 pm"},
	{"Jan 2", "jAN 2"},
	{"Monday Jan 2", "Fri Jan 2"},
	{"2006-01-02T15:04:05Z07:00", "2023-01-01T00:00:00+25:00"},
	{"2006-01-02T15:04:05Z07:00", "2023-01-01T00:00:00+23:59"},
	{"2006-01-02T15:04:05-07:00:00", "2023-01-01T00:00:00+01:02:03"},
	{"2006-01-02  15:04", "2023-01-01 10:00"},
	{"2006-01-02 15:04", "2023-01-01   10:00"},
	{"2006-01-02 15:04", "2023-01-01 10:00 "},
	{"", ""},
	{"", "x"},
}

var wallClocks = [][7]int{
	{2023, 3, 12, 2, 30, 0, 0}, {2023, 11, 5, 1, 30, 0, 0},
	{2023, 3, 26, 2, 30, 0, 0}, {2023, 10, 29, 2, 30, 0, 0},
	{2023, 4, 2, 1, 45, 0, 0}, {2023, 10, 1, 2, 15, 0, 0},
	{2023, 13, 1, 0, 0, 0, 0}, {2023, 1, 0, 25, 61, 61, -1}, {2023, -1, 31, -1, 0, 0, 1000000000},
	{2024, 2, 30, 0, 0, 0, 0},
}

var durations = []string{
	"0", "1h30m", "-1.5h", "300ms", "1us", "1µs", "1μs", ".5s", "5.s", "1.0000000001s",
	"9223372036854775807ns", "9223372036854775808ns", "-9223372036854775808ns", "2562047h47m16.854775807s",
	"2562047h47m16.854775808s", "1h5", "h", "", "-", "+", "3x", "1\x01é\xffh", "1\"\\\x7fh", "1\uFFFDh",
	"1.5.5s", "0.000000001ns", "1d",
}

var durationValues = []int64{
	0, 1, -1, 999, 1000, 1500, 999999, 1000000, 1500000, 999999999, 1000000000, 61000000001,
	5400000000000, -5400000000000, 9223372036854775807, -9223372036854775808,
}

func main() {
	defer out.Flush()
	for _, zone := range zones {
		loc := location(zone)
		for _, m := range moments {
			t := time.Unix(m[0], m[1]).In(loc)
			for _, layout := range layouts {
				text := t.Format(layout)
				emit("format", zone, strconv.FormatInt(m[0], 10), strconv.FormatInt(m[1], 10), layout, text)
				parsed, err := time.ParseInLocation(layout, text, loc)
				if err != nil {
					emit("parse", zone, layout, text, errorText(err))
				} else {
					emit("parse", zone, layout, text, instant(parsed))
				}
			}
		}
		for _, c := range parseTexts {
			parsed, err := time.ParseInLocation(c[0], c[1], loc)
			if err != nil {
				emit("parse", zone, c[0], c[1], errorText(err))
			} else {
				emit("parse", zone, c[0], c[1], instant(parsed))
			}
		}
		for _, w := range wallClocks {
			t := time.Date(w[0], time.Month(w[1]), w[2], w[3], w[4], w[5], w[6], loc)
			fields := []string{"date", zone}
			for _, f := range w {
				fields = append(fields, strconv.Itoa(f))
			}
			emit(append(fields, instant(t))...)
		}
	}
	for _, text := range durations {
		d, err := time.ParseDuration(text)
		if err != nil {
			emit("duration", text, errorText(err))
		} else {
			emit("duration", text, strconv.FormatInt(int64(d), 10))
		}
	}
	for _, n := range durationValues {
		d := time.Duration(n)
		emit("string", strconv.FormatInt(n, 10), d.String())
		for _, m := range []time.Duration{time.Hour, 7 * time.Millisecond, 1, 0, -time.Second} {
			g := func(f float64) string { return strconv.FormatFloat(f, 'g', -1, 64) }
			emit("units", strconv.FormatInt(n, 10), strconv.FormatInt(int64(m), 10),
				fmt.Sprint(g(d.Hours()), " ", g(d.Minutes()), " ", g(d.Seconds()), " ", d.Milliseconds(), " ",
					d.Microseconds(), " ", int64(d.Round(m)), " ", int64(d.Truncate(m)), " ", int64(d.Abs())))
		}
	}
}
