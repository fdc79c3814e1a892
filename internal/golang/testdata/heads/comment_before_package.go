/* a
b
c */
package user

import "fmt"
