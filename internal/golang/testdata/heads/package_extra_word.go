package a b
