// Counting declarations inside one class body, for the record and method
// macros. A counter is an overloaded static member function: the body
// declares counter(DeclRank<0>) returning DeclCount<0>, and each counted
// declaration asks decltype(counter(DeclRank<Max>{})) how many came before
// it (the overload whose rank is the most derived one declared so far wins)
// and declares the overload of the next rank. Nothing outside the class body
// takes part, so nested classes and other macros cannot disturb a count.
#pragma once

#include <type_traits>

namespace rt {

template <int N>
struct DeclRank : DeclRank<N - 1> {};
template <>
struct DeclRank<0> {};

template <int N>
using DeclCount = std::integral_constant<int, N>;

// Tag of the I-th counted declaration.
template <int I>
struct DeclSlot {};

inline constexpr int kMaxFields = 256;
inline constexpr int kMaxMethods = 256;

}  // namespace rt

// Declares the index of the next declaration counted by Counter as the
// member type Index (Index::value) and counts it.
#define YX_RT_COUNT_DECL(Counter, Max, Index, LimitText)                     \
  using Index = decltype(Counter(::rt::DeclRank<Max>{}));                    \
  static_assert(Index::value < Max, LimitText);                              \
  static ::rt::DeclCount<Index::value + 1> Counter(::rt::DeclRank<Index::value + 1>)
