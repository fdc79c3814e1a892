package lex
var x = 1