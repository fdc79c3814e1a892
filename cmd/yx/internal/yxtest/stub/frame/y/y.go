// Package y holds the shortcuts of the framework that generated code uses.
package y

import "github.com/yondo/yx/v2/database/ydb"

// Meta is embedded in a struct whose tag carries settings for the ORM.
type Meta struct{}

// DB returns the database object of the configuration group, the default
// group when none is given.
func DB(group ...string) ydb.DB {
	return ydb.New(group...)
}
