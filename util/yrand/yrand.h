// Random integers, spans of time, bytes and permutations from the system's
// cryptographic random source.
//
//   rt::Int die = yrand::N(1, 6);
//   ytime::Duration wait = yrand::D(ytime::Duration(500'000'000), ytime::Duration(1'500'000'000));
//   rt::Bytes id = yrand::B(16);
//
// Every draw takes whole four-byte pieces of random bytes from one queue of
// 10000 pieces that a task of its own keeps filled, 1024 bytes per read of
// the system source, so a draw never makes a system call while the queue
// holds pieces and waits for the producer while it is empty. No two draws
// share a piece. Any number of tasks may draw at once.
//
// A range is covered without modulo bias: as many pieces are drawn as the
// range needs (one up to 2^32 values, two beyond), and a draw that would
// favour some values is rejected and made again.
#pragma once

#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace yrand {

// From 0 to max - 1; max itself, without a draw, when it is 0 or below.
rt::Int Intn(rt::Int max);

// From min to max, both included; min, without a draw, when min >= max.
// Every range is covered, the whole of int64 included.
rt::Int N(rt::Int min, rt::Int max);

// A span from min to max counted in steps of the largest power of ten that
// divides min: D(0.5s, 1.5s) is a multiple of 0.1s from 0.5s to 1.5s, and
// the upper end is max rounded down to a multiple of the step.
ytime::Duration D(ytime::Duration min, ytime::Duration max);

// n random bytes, one piece per four bytes (the last piece cut to what is
// still missing); nil for n of 0 or below.
rt::Bytes B(rt::Int n);

// A random permutation of 0 .. n-1; empty for n of 0 or below.
rt::Slice<rt::Int> Perm(rt::Int n);

}  // namespace yrand
