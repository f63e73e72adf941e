// The poll interval of the slot and fixed configuration roots: it starts at
// the default, and only an equal value is no change, so a NaN always is one.
#include "RootRecorders.h"

#include <OstrelFixed/Config.h>
#include <OstrelSlot/Config.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using RootRecorders::Heard;
using RootRecorders::Recorder;
using RootRecorders::watching;

// Pairs a root type with its factory. The typed test below uses nothing but Root and make() from
// it, so another root joins by a struct of this shape in Roots.
struct SlotRoot {
   using Root = Hardware::PowerSupplySlot::Config;
   static Vyr::Ptr<Root> make() { return Hardware::PowerSupplySlot::configFactory("slots"); }
};
struct FixedRoot {
   using Root = Hardware::PowerSupplyFixed::Config;
   static Vyr::Ptr<Root> make() { return Hardware::PowerSupplyFixed::configFactory("fixed"); }
};

template <class Root>
class PollWatch : public Recorder<typename Root::NotifieeConst> {
 public:
   // The base depends on Root, so hear is found only when named through this.
   void onPollInterval() override { this->hear("pollInterval"); }
};

template <class Made>
class PollIntervalTest : public testing::Test {};
using Roots = testing::Types<SlotRoot, FixedRoot>;
TYPED_TEST_SUITE(PollIntervalTest, Roots);

TYPED_TEST(PollIntervalTest, StartsAtTheDefaultAndOnlyAnEqualValueIsNoChange) {
   using Root = typename TypeParam::Root;
   auto const config = TypeParam::make();
   EXPECT_EQ(config->pollInterval(), 5.0);
   EXPECT_EQ(Root::defaultPollInterval(), 5.0);
   auto root = watching<PollWatch<Root>>(config);

   double const nan = std::numeric_limits<double>::quiet_NaN();
   struct Step {
      double given;
      bool changes;
   };
   // Each step starts from the value the one before left, so their order matters: the first 5.0
   // meets the default and changes nothing, while the last follows a NaN and counts as a change.
   std::vector<Step> const steps = {{5.0, false}, {2.5, true}, {2.5, false}, {nan, true}, {nan, true}, {5.0, true}};
   for (auto const& s : steps) {
      SCOPED_TRACE(s.given);
      std::uint32_t const before = config->changeCount();
      root->heard.clear();

      config->pollIntervalIs(s.given);

      EXPECT_EQ(config->changeCount(), before + (s.changes ? 1u : 0u));
      EXPECT_EQ(root->heard, s.changes ? Heard{"pollInterval"} : Heard{});
      // A NaN compares unequal even to itself, so the steps that give one pass by the second
      // operand.
      EXPECT_TRUE(config->pollInterval() == s.given || std::isnan(s.given));
   }
}

}  // namespace
