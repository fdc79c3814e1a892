package consts

import (
	"math"
	"unsafe"

	. "example.com/units"
	u "example.com/units"
)

type Status int

const (
	StatusA Status = iota
	StatusB
	StatusC
)

type Color string

const (
	Red   Color = "red"
	Green Color = "gr\x65en\u00e9"
	Raw   Color = `a\nb`
)

type Size float64

const (
	Half  Size = 1.5
	Third Size = 1.0 / 3
	_          = iota
	KB    Size = 1 << (10 * (iota - 2))
	MB
)

const Big uint64 = 1<<64 - 1

type Flags uint8

const (
	FlagA Flags = 1 << iota
	FlagB
	FlagAll = FlagA | FlagB
	NotA    = ^FlagA
)

type Ratio32 float32

const (
	Tenth  Ratio32 = 0.1
	HexF   Ratio32 = 0x1.8p-3
	Under  Size    = 1_000.000_5
	Huge   Size    = math.MaxFloat64
	Tiny   Size    = math.SmallestNonzeroFloat64
	PiSize Size    = math.Pi
)

type Wave complex128
type Wave64 complex64

const (
	W1 Wave   = 1 + 2i
	W2 Wave   = W1 * W1
	W3 Wave64 = complex(0.1, 0.2)
	Re        = real(W1)
	Im        = imag(3i)
	Cx        = complex(1, 0.5)
)

type Letter rune
type Octet byte

const (
	LA    Letter = 'a'
	LNl   Letter = '\n'
	LUni  Letter = '\U0001F600'
	LQ    Letter = '\''
	LDQ   Letter = '"'
	LEsc  Letter = '\u00e9'
	LRaw  Letter = 'é'
	Esc   Color  = "q\"\\\a\b\f\r\t\v\101\u00e9\U0001F600\xff"
	OctX  Octet  = '\xff'
	Oct7  Octet  = '\177'
	Bin   Status = 0b1010
	Oct   Status = 0o17
	Old   Status = 017
	HexI  Status = 0xFF_FF
	Neg   Status = -7 / 2
	Mod   Status = -7 % 3
	AndN  Status = 0xF0 &^ 0x30
	Shr   Status = -9 >> 1
	Str   Color  = "x" + Color(rune(0x263A)) + Color(65)
	Bad   Color  = Color(-1)
	Len          = len(Red)
	LenT  Status = len("héllo")
	Cmp          = Red < Green
	CmpT  Flags  = 3
	IsOK         = CmpT == 3 && !Cmp || false
	Float32Div Ratio32 = 1.0 / 3.0
	Div2  Ratio32 = Float32Div * 3
	IntDiv       = 7 / 2
	RatDiv       = 7 / 2.0
	ShF          = 2.0 << 3
	RuneSh       = 'a' << 1
	Sz           = unsafe.Sizeof(int32(0))
	SzStr        = unsafe.Sizeof("s")
	SzStruct     = unsafe.Sizeof(struct{ a, b int64 }{})
	Cross        = Meter * 2
	CrossQ       = u.Kilo + Meter
	CrossR       = u.HalfU
	AliasT Alias = 3
	Named2 Twice = 4
	Ptr  uintptr = 1 << 63
	MaxI int64   = math.MaxInt64
	MinI int8    = math.MinInt8
	Untyped      = 1 << 100 >> 98
	UFloat       = 1e300 * 1e10
	UComplex     = 1i * 1i
	Exp          = 6.02e23
	ExpNeg       = 1e-10
	BoolT  Toggle = true
	Paren  Status = (StatusC + 1) * (2)
	Conv   Size   = Size(StatusC)
	Conv2         = float32(0.1)
	Conv3         = int8(-128)
	Conv4         = uint16(Big >> 48)
)

type Alias = Status
type Twice Status
type Toggle bool

const (
	Pair1, Pair2 Status = iota * 10, iota*10 + 1
	Pair3, Pair4
)

var notConst = 3

const FromVar = len([2]int{})

func helper() int { return 1 }
