package broken

type Kind int

const (
	KindA Kind = iota
	KindB
)

// A type error elsewhere in the package does not hide the constants.
var wrong int = "text"

func bad() { undefined() }

const BadRef Kind = Missing
