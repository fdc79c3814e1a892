package lex

// line
/* block
*/ */
func f() int { return 1 /* no newline */ }
func g() {
	return /* spans
*/ }
var x = y // tail
/* unterminated