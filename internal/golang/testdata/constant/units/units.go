package units

type Unit int

const (
	Meter Unit = iota + 1
	Kilo       = Meter * 1000
)

const HalfU = 0.5
