package a /* x
*/ import "fmt"
