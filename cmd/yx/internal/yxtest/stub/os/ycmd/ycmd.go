// Package ycmd holds the framework's command-line commands.
package ycmd

import "context"

// Parser holds a parsed command line.
type Parser struct{}

// Function is the function of a command.
type Function func(ctx context.Context, parser *Parser) (err error)

// Command is one command of a program.
type Command struct {
	Name  string
	Usage string
	Brief string
	Func  Function
}

// Run runs the command with the process's command line.
func (c *Command) Run(ctx context.Context) {
	if c.Func != nil {
		_ = c.Func(ctx, &Parser{})
	}
}
