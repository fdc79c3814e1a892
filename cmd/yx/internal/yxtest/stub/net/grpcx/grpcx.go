// Package grpcx serves gRPC services; generated controllers register with
// its server.
package grpcx

import "google.golang.org/grpc"

// GrpcServer is a gRPC server of the framework.
type GrpcServer struct {
	Server *grpc.Server
}
