// Package httpclient is the framework's contributed HTTP client as far as
// generated SDK code uses it. No request leaves the process.
package httpclient

import (
	"context"

	"github.com/yondo/yx/contrib/sdk/httpclient/v2/client"
	"github.com/yondo/yx/v2/os/ylog"
)

// Config is the address of a server and the logger of the requests.
type Config struct {
	URL    string
	Logger *ylog.Logger
}

// Client sends API request records and decodes their responses.
type Client struct {
	*client.Client
	config Config
}

// New returns a client for the configuration.
func New(config Config) *Client {
	return &Client{Client: client.New(), config: config}
}

// Request sends the request record req and decodes the answer into res,
// which points to the response record's pointer.
func (c *Client) Request(ctx context.Context, req, res interface{}) error {
	return nil
}
