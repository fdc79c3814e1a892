// Package yerror makes errors that carry an error code.
package yerror

import (
	"strings"

	"github.com/yondo/yx/v2/errors/ycode"
)

type codeError struct {
	code ycode.Code
	text string
}

func (e *codeError) Error() string { return e.text }

// Code returns the error's code.
func (e *codeError) Code() ycode.Code { return e.code }

// NewCode returns an error with the code and the texts joined by ", ", or
// the code's message when no text is given.
func NewCode(code ycode.Code, text ...string) error {
	message := strings.Join(text, ", ")
	if message == "" {
		message = code.Message()
	}
	return &codeError{code: code, text: message}
}
