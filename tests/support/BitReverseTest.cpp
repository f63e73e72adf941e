// The hash of every integer key is its bit reversal, so a map's bucket (the
// hash's top bits) is chosen by the key's low bits.
#include <Vyr/support/HashMap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

std::uint32_t slowReverse(std::uint32_t v) {
   std::uint32_t r = 0;
   for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
   return r;
}

TEST(BitReverse, MirrorsEveryBit) {
   struct Case {
      std::uint32_t in, out;
   };
   Case const cases[] = {{0, 0},           {1, 0x80000000u},           {3, 0xc0000000u},    {0xffffffffu, 0xffffffffu},
                         {0x80000000u, 1}, {0x12345678u, 0x1e6a2c48u}, {0xf0u, 0x0f000000u}};
   for (Case const& c : cases) EXPECT_EQ(Vyr::bitReverse(c.in), c.out) << std::hex << c.in;

   std::mt19937 rng(7);
   for (int i = 0; i < 10000; ++i) {
      std::uint32_t const v = rng();
      ASSERT_EQ(Vyr::bitReverse(v), slowReverse(v)) << std::hex << v;
   }
   static_assert(Vyr::bitReverse(Vyr::bitReverse(0xdeadbeefu)) == 0xdeadbeefu);
}

// A one-byte key lands in the top byte, mirrored.
TEST(BitReverse, IntegerKeysHashAsTheirUnsignedValue) {
   EXPECT_EQ(Vyr::bitReverse(Vyr::vyrKeyHash(static_cast<unsigned char>(1))), 0x80000000u);
   EXPECT_EQ(Vyr::bitReverse(Vyr::vyrKeyHash(static_cast<unsigned char>(0x0f))), 0xf0000000u);
   EXPECT_EQ(Vyr::vyrKeyHash(static_cast<signed char>(-1)), 0xffu);
   EXPECT_EQ(Vyr::vyrKeyHash(-1), 0xffffffffu);
   EXPECT_EQ(Vyr::vyrKeyHash(0x80000001u), 0x80000001u);
}

}  // namespace
