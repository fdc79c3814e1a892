package a
import "fmt"
