package a
import "x!"
