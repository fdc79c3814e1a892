package a
import "fmt"
var x = "
