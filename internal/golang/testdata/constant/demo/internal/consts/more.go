package consts

import "example.com/units"

// Types from other files and a constant defined before its type.
const Later Next = units.Kilo

type Next units.Unit

type Generic[T any] struct{ v T }

func (g Generic[T]) Get() T { return g.v }

type Arr [StatusC]int

const ArrLen = len(Arr{})

var fn = func() struct{ a int } { return struct{ a int }{1} }
