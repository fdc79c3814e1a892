// Call stacks: a cheap capture of raw return addresses, and their resolution
// to source-level frames (function, file, line), done only when a text is
// asked for.
//
//   std::array<std::uintptr_t, 64> pcs;
//   int n = rt::CaptureStack(pcs.data(), 64, 0);   // pcs[0]: our caller's caller
//   for (const auto& f : rt::ResolveStack(pcs[0])) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// One source-level frame.
struct StackFrame {
  std::string function;  // demangled; empty when the debug information has no name
  std::string file;
  int line = 0;
};

// Records up to max return addresses of the calling thread into pcs,
// innermost first, and returns how many were recorded. With skip 0 the first
// one is the return address into the function that called CaptureStack;
// each further skip leaves out one more frame. Nothing is resolved here.
int CaptureStack(std::uintptr_t* pcs, int max, int skip);

// The source-level frames at a return address recorded by CaptureStack,
// innermost first (each address is looked up once; later calls give what
// the first found): the calls inlined at that spot, then the function that
// holds it. The call itself (the address minus one) is what is resolved.
// Empty when the address has no file information, and in the C library's
// start-up functions, where the process and each thread begin
// (__libc_start_main, start_thread, ...).
std::vector<StackFrame> ResolveStack(std::uintptr_t pc);

// The tool-chain root whose files stack texts leave out: the environment
// variable GOROOT when set and not empty, else the C++ standard library's
// headers ("/usr/include/c++"); backslashes read as "/". Read once.
const std::string& ToolchainRootForFilter();

namespace detail {
// How many addresses have been looked up in the debug information.
std::uint64_t StackResolutions();
}  // namespace detail

}  // namespace rt
