// Package client is the lower HTTP client that httpclient wraps.
package client

// Client sends requests whose paths start with its prefix.
type Client struct {
	prefix string
}

// New returns a client without prefix.
func New() *Client { return &Client{} }

// Prefix returns a copy of the client that prefixes every request path.
func (c *Client) Prefix(prefix string) *Client {
	copied := *c
	copied.prefix = prefix
	return &copied
}
