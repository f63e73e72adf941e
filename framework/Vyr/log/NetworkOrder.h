// Whole numbers in network byte order, read from and written to memory of
// any alignment, as single loads and stores where the machine allows.
//
//    std::uint64_t id = Vyr::loadBig<8>(at);
//    Vyr::storeBig<4>(at, length);
#pragma once

#include <Vyr/support/Cxx20.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vyr {

namespace detail {
template <unsigned N>
using Word = std::conditional_t<
    N == 1, std::uint8_t,
    std::conditional_t<N == 2, std::uint16_t, std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

template <class W>
constexpr W swapped(W w) noexcept {
   if constexpr (std::endian::native == std::endian::big || sizeof(W) == 1) {
      return w;
   } else if constexpr (sizeof(W) == 2) {
      return __builtin_bswap16(w);
   } else if constexpr (sizeof(W) == 4) {
      return __builtin_bswap32(w);
   } else {
      return __builtin_bswap64(w);
   }
}
}  // namespace detail

// The N-byte number at `at`, most significant byte first.
template <unsigned N>
std::uint64_t loadBig(std::byte const* at) noexcept {
   static_assert(N == 1 || N == 2 || N == 4 || N == 8, "a number of the log is 1, 2, 4 or 8 bytes");
   detail::Word<N> w;
   std::memcpy(&w, at, N);
   return detail::swapped(w);
}

// Writes value's low N bytes at `at`, most significant first; returns what follows them.
template <unsigned N>
std::byte* storeBig(std::byte* at, std::uint64_t value) noexcept {
   static_assert(N == 1 || N == 2 || N == 4 || N == 8, "a number of the log is 1, 2, 4 or 8 bytes");
   auto const w = detail::swapped(static_cast<detail::Word<N>>(value));
   std::memcpy(at, &w, N);
   return at + N;
}

}  // namespace Vyr
