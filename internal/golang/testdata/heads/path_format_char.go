package a
import "x/​"
