package a
import "fmt
