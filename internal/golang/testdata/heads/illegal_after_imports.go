package a
import "fmt"
#
