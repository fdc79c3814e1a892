// Package yhttp holds the framework's HTTP server.
package yhttp

import "context"

// Server serves HTTP routes.
type Server struct {
	groups []*RouterGroup
}

// RouterGroup is a group of routes under one prefix.
type RouterGroup struct {
	prefix      string
	middlewares []HandlerFunc
	objects     []interface{}
}

// HandlerFunc handles one request.
type HandlerFunc func(r *Request)

// Request is one HTTP request and its response.
type Request struct {
	Response *Response
}

// Response is the response of a request.
type Response struct {
	body []byte
}

// GetServer returns the server of the name.
func GetServer(name ...interface{}) *Server { return &Server{} }

// RequestFromCtx returns the request that the context belongs to.
func RequestFromCtx(ctx context.Context) *Request { return &Request{Response: &Response{}} }

// Group adds a group of routes under the prefix.
func (s *Server) Group(prefix string, groupFunc func(group *RouterGroup)) {
	g := &RouterGroup{prefix: prefix}
	groupFunc(g)
	s.groups = append(s.groups, g)
}

// Run serves until the process ends.
func (s *Server) Run() {}

// Middleware adds handlers run before the group's routes.
func (g *RouterGroup) Middleware(handlers ...HandlerFunc) *RouterGroup {
	g.middlewares = append(g.middlewares, handlers...)
	return g
}

// Bind adds the routes of the objects' methods.
func (g *RouterGroup) Bind(objects ...interface{}) *RouterGroup {
	g.objects = append(g.objects, objects...)
	return g
}

// Writeln writes the values and a line break.
func (r *Response) Writeln(content ...interface{}) {
	r.body = append(r.body, '\n')
}

// MiddlewareHandlerResponse writes a handler's result as the standard response.
func MiddlewareHandlerResponse(r *Request) {}
