// Package ycode holds the error codes that generated code answers with.
package ycode

// Code is an error code: a number, a message and a detail.
type Code interface {
	Code() int
	Message() string
	Detail() interface{}
}

type localCode struct {
	code    int
	message string
	detail  interface{}
}

func (c localCode) Code() int           { return c.code }
func (c localCode) Message() string     { return c.message }
func (c localCode) Detail() interface{} { return c.detail }

// CodeNotImplemented is the code of an operation that has no implementation yet.
var CodeNotImplemented Code = localCode{61, "Not Implemented", nil}
