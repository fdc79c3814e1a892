package a, b
