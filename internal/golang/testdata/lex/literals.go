package lex

var s = []string{"\a\b\f\n\r\t\v\\\"", "\000\377\x00\xFf\u0000\uffff\U0010FFFF", "\400", "\xG", "\uD800", "\U00110000", "\'", "\", "\x4"}
var r = []rune{'a', '\'', '\"', '', 'ab', '\400', '\u12', '世'}
var t = `raw \n "x"
line`
var u = '
