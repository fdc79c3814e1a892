

   package a
import "fmt"

// done
