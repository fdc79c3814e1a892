package a
import (
	"fmt"
)
