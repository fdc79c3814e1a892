// Package ydb is the database layer as far as generated data-access code
// uses it: database objects of a group, models and transactions. No
// database stands behind it.
package ydb

import "context"

// DB is the database object of one configuration group.
type DB interface {
	// Model returns a model over the given tables.
	Model(tableNameOrStruct ...interface{}) *Model
	// Transaction runs f in a transaction: rolled back when f returns an
	// error, committed otherwise.
	Transaction(ctx context.Context, f func(ctx context.Context, tx TX) error) error
}

// TX is an open transaction.
type TX interface {
	Commit() error
	Rollback() error
}

// Model builds the statements over some tables.
type Model struct {
	db   DB
	ctx  context.Context
	safe bool
}

// New returns the database object of the configuration group.
func New(group ...string) DB {
	return &core{}
}

// Safe makes every chained call work on a copy of the model.
func (m *Model) Safe(safe ...bool) *Model {
	c := *m
	c.safe = len(safe) == 0 || safe[0]
	return &c
}

// Ctx binds the model to ctx.
func (m *Model) Ctx(ctx context.Context) *Model {
	c := *m
	c.ctx = ctx
	return &c
}

// Transaction runs f in a transaction of the model's database object; a
// nil ctx is the model's own context.
func (m *Model) Transaction(ctx context.Context, f func(ctx context.Context, tx TX) error) error {
	if ctx == nil {
		ctx = m.ctx
	}
	return m.db.Transaction(ctx, f)
}

// core is the database object of every group.
type core struct{}

func (c *core) Model(tableNameOrStruct ...interface{}) *Model {
	return &Model{db: c}
}

func (c *core) Transaction(ctx context.Context, f func(ctx context.Context, tx TX) error) error {
	return f(ctx, noTX{})
}

// noTX is a transaction with nothing to commit or roll back.
type noTX struct{}

func (noTX) Commit() error   { return nil }
func (noTX) Rollback() error { return nil }
