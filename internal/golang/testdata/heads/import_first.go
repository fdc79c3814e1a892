import "fmt"
package a
