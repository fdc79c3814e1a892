package forms

import (
	"unsafe"
	. "example.com/dot"
	q "example.com/qual"
)

type (
	N int8
	F float32
	C complex64
	S string
	A = N
	G[T any] struct{ t T }
)

const (
	I N = iota * 3
	J
	K, L = 1<<iota - 1, ^uint8(iota)
	M    = 'x' + 0x_1F + 0o7 + 0b1 + 07
	P F  = 0x1.fp-2 + 1e-3 + .5
	R C  = complex(1, 2) * 3i
	T S  = S(rune(65)) + `raw` + "\t\u00e9\xff"
	U    = len(T) + int(real(R)) + unsafe.Sizeof(uint16(0))
	V    = Dot + q.Qual
	W    = 1 << 1074 >> 1073
	X    = !(1 < 2) || "a" >= "b" && 1.5 == 3/2.0
)

var v = func() G[int] { return G[int]{} }()

func f[T any](t T) struct{ x T } { return struct{ x T }{t} }
