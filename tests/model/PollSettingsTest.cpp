// The poll settings: the interval a new configuration starts with, which
// values a user may set, which of them count as changes, and who hears them.
#include "RootWatch.h"

#include <Ostrel/CliConfig.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Hardware::PowerSupply::CliConfig;
using Hardware::PowerSupply::cliConfigFactory;
using RootWatch::Log;
using RootWatch::PollWatch;
using RootWatch::watch;
using Lines = std::vector<std::string>;

double const nan = std::numeric_limits<double>::quiet_NaN();
double const inf = std::numeric_limits<double>::infinity();

TEST(CliConfigTest, ANewConfigurationPollsAtTheDefaultWhichNeverMoves) {
   auto cli = cliConfigFactory("cli");
   EXPECT_EQ(cli->name(), "cli");
   EXPECT_EQ(cli->parent(), nullptr);
   EXPECT_EQ(cli->pollInterval(), 5.0);
   EXPECT_EQ(CliConfig::defaultPollInterval(), 5.0);
   EXPECT_EQ(cli->changeCount(), 0u);

   cli->pollIntervalIs(10.0);
   EXPECT_EQ(cli->pollInterval(), 10.0);
   EXPECT_EQ(cli->defaultPollInterval(), 5.0);
   // Made after the first configuration was moved to 10.0, this one still starts at 5.0, so
   // setting an interval touches no other instance.
   EXPECT_EQ(cliConfigFactory("other")->pollInterval(), 5.0);
}

TEST(CliConfigTest, EveryIntervalIsTakenAsGivenAndOnlyAnEqualOneIsNoChange) {
   struct Case {
      char const* story;
      double start;
      double given;
      bool changes;
   };
   // Each row sets start, then given. Negative zero over zero compares equal, so it is no change,
   // and the check of the value still holds because 0.0 == -0.0.
   std::vector<Case> const cases = {
       {"the interval it holds", 5.0, 5.0, false},
       {"a shorter one", 5.0, 0.25, true},
       {"zero", 5.0, 0.0, true},
       {"negative zero equals zero", 0.0, -0.0, false},
       {"a negative one", 5.0, -3.0, true},
       {"a huge one", 5.0, 1e300, true},
       {"infinity", 5.0, inf, true},
       {"infinity over infinity", inf, inf, false},
       {"NaN", 5.0, nan, true},
       {"NaN over NaN, which never equals itself", nan, nan, true},
       {"a number over NaN", nan, 5.0, true},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.story);
      auto cli = cliConfigFactory("cli");
      // This must come before the watch and the count: a start other than 5.0 is itself a change,
      // and would otherwise be counted and heard with the one under test.
      cli->pollIntervalIs(c.start);
      Log heard;
      auto w = watch<PollWatch>(cli, heard, "w");
      std::uint32_t const before = cli->changeCount();

      cli->pollIntervalIs(c.given);

      double const now = cli->pollInterval();
      // NaN fails the equality, so a NaN given must be matched by a NaN held.
      EXPECT_TRUE(now == c.given || (std::isnan(now) && std::isnan(c.given)));
      EXPECT_EQ(cli->changeCount(), before + (c.changes ? 1u : 0u));
      EXPECT_EQ(heard.lines.size(), c.changes ? 1u : 0u);
   }
}

TEST(CliConfigTest, ReactorsHearTheNewIntervalInTurnAndAFailingOneIsToldWithItsId) {
   auto cli = cliConfigFactory("cli");
   Log heard;
   auto first = watch<PollWatch>(cli, heard, "first");
   auto second = watch<PollWatch>(cli, heard, "second");
   // Only the first reactor throws, at each of the two changes. It is told of its failure with
   // 259, the id of pollInterval, before the second one hears; the setter returns normally and
   // both changes count.
   first->during = RootWatch::throwing();

   cli->pollIntervalIs(2.5);
   cli->pollIntervalIs(nan);

   EXPECT_EQ(heard.lines, (Lines{"first poll 2.5", "first failed 259", "second poll 2.5", "first poll nan",
                                 "first failed 259", "second poll nan"}));
   EXPECT_EQ(cli->changeCount(), 2u);
}

TEST(CliConfigTest, ReadingTheIntervalCountsAsAnAccess) {
   auto cli = cliConfigFactory("cli");
   cli->pollInterval();
   cli->pollInterval();
   // Two reads make two accesses, and none of them is a change.
   EXPECT_EQ(cli->accessCount(), 2u);
   EXPECT_EQ(cli->changeCount(), 0u);
}

TEST(CliConfigTest, AttributesAreNamedByTheirIds) {
   auto cli = cliConfigFactory("cli");
   EXPECT_EQ(cli->attributeString(258), "defaultPollInterval");
   EXPECT_EQ(cli->attributeString(259), "pollInterval");
   // The qualified call goes straight to the base's version, past any override, so ids on either
   // side of the two named ones are expected to get the base's answer.
   EXPECT_EQ(cli->attributeString(260), cli->Vyr::Entity::attributeString(260));
   EXPECT_EQ(cli->attributeString(5), cli->Vyr::Entity::attributeString(5));
}

}  // namespace
