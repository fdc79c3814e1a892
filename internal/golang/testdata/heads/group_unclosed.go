package a
import (
	"fmt"
	io "io"
