package a)
import "x"
