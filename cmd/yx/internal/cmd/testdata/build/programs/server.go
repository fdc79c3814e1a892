// Serves "<version> pid=<pid> args=<arguments joined by |>" on a loopback
// port; the address goes to the file that SERVER_ADDR_FILE names.
package main

import (
	"fmt"
	"net"
	"net/http"
	"os"
	"strings"
)

const version = "VERSION"

func main() {
	ln, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		panic(err)
	}
	file := os.Getenv("SERVER_ADDR_FILE")
	tmp := fmt.Sprintf("%s.%d", file, os.Getpid())
	if err := os.WriteFile(tmp, []byte(ln.Addr().String()), 0o644); err != nil {
		panic(err)
	}
	if err := os.Rename(tmp, file); err != nil {
		panic(err)
	}
	http.Serve(ln, http.HandlerFunc(func(w http.ResponseWriter, r *http.Request) {
		fmt.Fprintf(w, "%s pid=%d args=%s", version, os.Getpid(), strings.Join(os.Args[1:], "|"))
	}))
}
