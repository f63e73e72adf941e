// BitSet's range check stays on in every build: a position outside the set
// ends the process instead of touching a neighbouring bit.
#include <Vyr/support/BitSet.h>

#include <gtest/gtest.h>

namespace {

using Flags = Vyr::BitSet<29, unsigned int>;

TEST(BitSet, SetsAndClearsEveryPositionInRange) {
   Flags flags;
   flags.set(28);
   flags.set(0);
   EXPECT_EQ(flags.word(), 0x10000001u);
   flags.reset(0);
   EXPECT_TRUE(flags.test(28));
   EXPECT_FALSE(flags.test(0));
   flags.reset(28);
   EXPECT_FALSE(flags.any());

   // Bits above the set are not part of it.
   EXPECT_EQ(Flags(0xffffffffu).word(), 0x1fffffffu);
   EXPECT_FALSE(Flags(0xffffffffu).test(29));
}

class BitSetDeathTest : public testing::Test {
 protected:
   // Re-executing the binary keeps the check clear of other tests' threads.
   void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BitSetDeathTest, PositionOutsideTheSetEndsTheProcess) {
   Flags flags;
   EXPECT_DEATH(flags.set(29), "pos>=0 && pos<bits");
   EXPECT_DEATH(flags.reset(-1), "pos>=0 && pos<bits");
   EXPECT_DEATH(flags.set(-1), "pos>=0 && pos<bits");
   EXPECT_DEATH(flags.reset(29), "pos>=0 && pos<bits");
   EXPECT_FALSE(flags.any());
}

}  // namespace
