package lex

// U+0870 is a letter since Unicode 14.0, after Go 1.19.
var aࡰ = 1
var b = "\xࡰ" + "\u "   
