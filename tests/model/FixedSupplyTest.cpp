// The fixed supplies: a supply's configuration made alone or under the
// fixed root, where it is keyed and named by its slot id; what a second
// making with the same or other values does; who hears what; and what the
// root tells when it goes. Its poll interval is PollIntervalTest's.
#include "RootRecorders.h"

#include <OstrelFixed/OstrelFixed.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Hardware::PowerSupplyFixed::Config;
using Hardware::PowerSupplyFixed::configFactory;
using Hardware::PowerSupplyFixed::PowerSupplyFixedConfig;
using Hardware::PowerSupplyFixed::powerSupplyFixedConfigFactory;
using Hardware::PowerSupplyFixed::statusFactory;
using RootRecorders::Heard;
using RootRecorders::Recorder;
using RootRecorders::refText;
using RootRecorders::refusal;
using RootRecorders::refusalOf;
using RootRecorders::watching;

// Writes each hook down as a line of text, so a test can compare what was heard with a list of
// strings. The line for a supply carries its slot number but not whether it came or went: making
// slot 7 and removing it both give "fixedConfig 7".
class FixedWatch : public Recorder<Config::NotifieeConst> {
 public:
   using Config::NotifieeConst::onFixedConfig;
   void onFixedConfig(Fru::SlotId slotId) override { hear("fixedConfig " + std::to_string(slotId.value())); }
   void onPollInterval() override { hear("pollInterval"); }
};

class FixedConfigRootTest : public testing::Test {
 protected:
   // Passes the fixture's own powerOk_ and supply_ on each call, so a second call repeats the same
   // values. Entities made afresh here would count as different values, and the second call would
   // be refused.
   Vyr::Ptr<PowerSupplyFixedConfig> mainIs() {
      return config_->fixedConfigIs(Fru::SlotId(7), "psu-main", powerOk_, supply_);
   }

   Vyr::Ptr<Config> config_ = configFactory("fixed");
   Vyr::Ptr<Fru::Gpo> powerOk_ = Vyr::make<Fru::Gpo>("psu7/powerOk");
   Vyr::Ptr<Environment::Power::SupplyStatus> supply_ = Vyr::make<Environment::Power::SupplyStatus>("psu7");
};

TEST_F(FixedConfigRootTest, ASupplyIsKeyedAndNamedByItsSlotId) {
   auto root = watching<FixedWatch>(config_);

   auto psu = mainIs();
   EXPECT_EQ(root->heard, Heard{"fixedConfig 7"});
   EXPECT_EQ(psu->name(), "7");
   EXPECT_EQ(psu->slotId(), Fru::SlotId(7));
   EXPECT_EQ(psu->psName(), "psu-main");
   EXPECT_EQ(psu->parent().get(), config_.get());
   // 258 is the id of the root's fixedConfig attribute, the collection that holds the supply, not
   // an id within the supply itself.
   EXPECT_EQ(psu->parentAttrId(), 258);

   // Taken just before the two look-ups, so that the difference is theirs alone: the look-up that
   // finds nothing for slot 8 counts as much as the one that finds slot 7.
   std::uint32_t const reads = config_->accessCount();
   EXPECT_EQ(config_->fixedConfig(Fru::SlotId(7)).get(), psu.get());
   EXPECT_EQ(config_->fixedConfig(Fru::SlotId(8)).get(), nullptr);
   EXPECT_EQ(config_->accessCount(), reads + 2);

   // Made quietly, named the same way, whatever the slot number.
   std::uint32_t const top = std::numeric_limits<std::uint32_t>::max();
   // The largest slot number shows that the name is formed unsigned: 4294967295, not -1. The null
   // signal and status are accepted too.
   auto aux = config_->newFixedConfig(Fru::SlotId(top), "psu-aux", nullptr, nullptr);
   auto zero = config_->newFixedConfig(Fru::SlotId(0), "", nullptr, nullptr);
   EXPECT_EQ(aux->name(), std::to_string(top).c_str());
   EXPECT_EQ(zero->name(), "0");
   EXPECT_EQ(config_->fixedConfig(Fru::SlotId(top)).get(), aux.get());
   // Still the one line from slot 7: newFixedConfig tells the reactor nothing. The change count
   // below stays at 1 for the same reason, though both new supplies can be looked up.
   EXPECT_EQ(root->heard.size(), 1u);
   EXPECT_EQ(config_->changeCount(), 1u);
}

TEST_F(FixedConfigRootTest, MakingASupplyAgainWithTheSameValuesGivesItBackAndCountsEachCall) {
   auto root = watching<FixedWatch>(config_);
   auto psu = mainIs();
   EXPECT_EQ(mainIs().get(), psu.get());
   // An equal name in another string is the same name.
   EXPECT_EQ(config_->fixedConfigIs(Fru::SlotId(7), Vyr::String8("psu-") + "main", powerOk_, supply_).get(), psu.get());
   EXPECT_EQ(root->heard, Heard{"fixedConfig 7"});
   // Three calls, three counts: the first made the supply, the other two only gave it back.
   // Counting and telling are separate, as the reactor heard just the first.
   EXPECT_EQ(config_->changeCount(), 3u);
   EXPECT_EQ(config_->fixedConfig().size(), 1u);
}

TEST_F(FixedConfigRootTest, MakingASupplyAgainWithAnotherValueIsRefusedNamingTheFirstDifference) {
   auto psu = mainIs();
   auto otherGpo = Vyr::make<Fru::Gpo>("psu8/powerOk");
   // Attached after the supply is made, so its record starts empty and any line in it at the end
   // comes from a refused call.
   auto root = watching<FixedWatch>(config_);
   std::string const gpo = refText("Fru::Gpo", powerOk_);
   struct Case {
      char const* story;
      Vyr::String8 psName;
      Vyr::Ptr<Fru::Gpo> powerOk;
      Vyr::Ptr<Environment::Power::SupplyStatus> supply;
      std::string message;
   };
   // Each row is tried against the same supply, "psu-main" with powerOk_ and supply_. The first
   // row differs in all three values yet expects only psName in the message; the others differ in
   // one value each, so that a later attribute is reached.
   std::vector<Case> const cases = {
       {"another name and signal: the name comes first", "psu-other", otherGpo, nullptr,
        refusal("7", "psName", "\"psu-other\"", "\"psu-main\"")},
       {"another signal", "psu-main", otherGpo, supply_, refusal("7", "powerOk", refText("Fru::Gpo", otherGpo), gpo)},
       {"no signal", "psu-main", nullptr, supply_, refusal("7", "powerOk", "null", gpo)},
       {"no supply status", "psu-main", powerOk_, nullptr,
        refusal("7", "powerSupplyEnvStatus", "null", refText("Environment::Power::SupplyStatus", supply_))},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.story);
      std::uint32_t const before = config_->changeCount();

      EXPECT_EQ(refusalOf([&] { config_->fixedConfigIs(Fru::SlotId(7), c.psName, c.powerOk, c.supply); }), c.message);

      // A refused call is not counted, unlike a repeat with equal values, and the checks below
      // find the supply still in place with its first name and status.
      EXPECT_EQ(config_->changeCount(), before);
      EXPECT_EQ(config_->fixedConfig(Fru::SlotId(7)).get(), psu.get());
      EXPECT_EQ(psu->psName(), "psu-main");
      EXPECT_EQ(psu->powerSupplyEnvStatus().get(), supply_.get());
   }
   EXPECT_TRUE(root->heard.empty());
}

TEST_F(FixedConfigRootTest, AFailingReactorIsToldWithTheAttributeIdAndTheNextStillHears) {
   auto failing = watching<FixedWatch>(config_);
   auto next = watching<FixedWatch>(config_);
   // The failing reactor is attached first, so the other one hears only if telling goes on past
   // the exception.
   failing->throws = true;

   struct Case {
      std::string heard;
      Vyr::AttributeId id;
      std::function<void()> change;
   };
   // The rows run in order on one root: the last removes the supply that the first made, so moving
   // it up would leave nothing to remove and nothing to hear.
   std::vector<Case> const cases = {
       {"fixedConfig 7", 258, [&] { mainIs(); }},
       {"pollInterval", 260, [&] { config_->pollIntervalIs(1.0); }},
       {"fixedConfig 7", 258, [&] { config_->fixedConfigDel(Fru::SlotId(7)); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.heard);
      failing->heard.clear();
      next->heard.clear();

      // Called with no catch around it: the reactor's exception must not come out of the setter or
      // the removal, or the test fails here.
      c.change();

      // The reactor writes its line before it throws, then is told the id of the attribute it
      // failed on. For the poll interval that gives "pollInterval" and then "exception 260".
      EXPECT_EQ(failing->heard, (Heard{c.heard, "exception " + std::to_string(c.id)}));
      EXPECT_EQ(next->heard, Heard{c.heard});
   }
}

TEST_F(FixedConfigRootTest, RemovingASupplyOrGoingAwayTellsOfEachOne) {
   auto psu = mainIs();
   config_->fixedConfigIs(Fru::SlotId(1), "psu-a", nullptr, nullptr);
   config_->fixedConfigIs(Fru::SlotId(2), "psu-b", nullptr, nullptr);
   config_->fixedConfigIs(Fru::SlotId(3), "psu-c", nullptr, nullptr);
   // Weak, so that the reactor does not hold the root: with a counted reference, clearing config_
   // below would not destroy it, and no removals would be heard.
   auto root = watching<FixedWatch>(config_, /*weak=*/true);
   std::uint32_t const before = config_->changeCount();

   // Removing a slot that holds nothing gives null, and is neither counted nor told.
   EXPECT_EQ(config_->fixedConfigDel(Fru::SlotId(9)).get(), nullptr);
   EXPECT_EQ(config_->changeCount(), before);
   EXPECT_TRUE(root->heard.empty());

   EXPECT_EQ(config_->fixedConfigDel(Fru::SlotId(7)).get(), psu.get());
   EXPECT_EQ(root->heard, Heard{"fixedConfig 7"});
   EXPECT_EQ(config_->changeCount(), before + 1);
   // The test's own pointer keeps the removed supply alive, but it no longer has a parent.
   EXPECT_EQ(psu->parent().get(), nullptr);

   root->heard.clear();
   config_ = nullptr;
   // Sorted because the order in which the root lets its supplies go is not what is checked here.
   // Slot 7 must be missing from the list, having left earlier.
   std::sort(root->heard.begin(), root->heard.end());
   EXPECT_EQ(root->heard, (Heard{"fixedConfig 1", "fixedConfig 2", "fixedConfig 3"}));
}

TEST(FixedSupplyConfigTest, TheFactoryMakesANewStandAloneSupplyEveryCall) {
   auto powerOk = Vyr::make<Fru::Gpo>("psu9/powerOk");
   auto a = powerSupplyFixedConfigFactory("spare", Fru::SlotId(9), "psu-spare", powerOk, nullptr);
   // The static member function is given the same arguments as the factory and must also make a
   // new entity, not find the first one.
   auto b = PowerSupplyFixedConfig::PowerSupplyFixedConfigIs("spare", Fru::SlotId(9), "psu-spare", powerOk, nullptr);
   EXPECT_NE(a.get(), b.get());
   for (auto const& psu : {a, b}) {
      // Alone, a supply keeps the name it is given; it is not named "9" after its slot as it would
      // be under a root.
      EXPECT_EQ(psu->name(), "spare");
      EXPECT_EQ(psu->parent().get(), nullptr);
      EXPECT_EQ(psu->slotId(), Fru::SlotId(9));
      EXPECT_EQ(psu->psName(), "psu-spare");
      EXPECT_EQ(psu->powerOk().get(), powerOk.get());
      EXPECT_EQ(psu->powerSupplyEnvStatus().get(), nullptr);
      // Values given at construction are not counted as changes.
      EXPECT_EQ(psu->changeCount(), 0u);
   }
   auto blank = powerSupplyFixedConfigFactory("", Fru::SlotId(0), "", nullptr, nullptr);
   EXPECT_EQ(blank->name(), "");
   EXPECT_EQ(blank->psName(), "");
}

TEST(FixedSupplyNamesTest, AttributesAreNamedByTheirIds) {
   auto config = configFactory("fixed");
   auto status = statusFactory("fixed");
   auto psu = powerSupplyFixedConfigFactory("7", Fru::SlotId(7), "psu-main", nullptr, nullptr);
   // Asks an unrelated entity for the text of an id, to get the form used for an id without a
   // name. The rows can then expect that form without spelling it out.
   auto unnamed = [](Vyr::AttributeId id) { return Vyr::make<Fru::Gpo>("gpo")->attributeString(id); };
   // The entity pointer is not counted; config, status and psu above keep the entities alive while
   // the rows are used.
   struct Case {
      Vyr::Entity const* entity;
      Vyr::AttributeId id;
      Vyr::String8 name;
   };
   // Ids are read per type: 258 is slotId on a supply, fixedConfig on the root, and has no name on
   // the status root. The rows for 262 on the supply and 261 on the root check the id just past
   // the last named one.
   std::vector<Case> const cases = {
       {psu.get(), 258, "slotId"},
       {psu.get(), 259, "psName"},
       {psu.get(), 260, "powerOk"},
       {psu.get(), 261, "powerSupplyEnvStatus"},
       {psu.get(), 262, unnamed(262)},
       {config.get(), 258, "fixedConfig"},
       {config.get(), 259, "defaultPollInterval"},
       {config.get(), 260, "pollInterval"},
       {config.get(), 261, unnamed(261)},
       {status.get(), 258, unnamed(258)},
   };
   for (auto const& c : cases) EXPECT_EQ(c.entity->attributeString(c.id), c.name) << c.id;
}

TEST(FixedStatusRootTest, EveryCallMakesANewRootOfThatName) {
   // The same name twice gives two entities, so a name does not identify a status root and a
   // caller must keep the pointer it gets.
   auto a = statusFactory("fixed");
   auto b = statusFactory("fixed");
   EXPECT_NE(a.get(), b.get());
   EXPECT_EQ(a->name(), "fixed");
   EXPECT_EQ(a->parent().get(), nullptr);
   EXPECT_EQ(statusFactory("")->name(), "");
}

}  // namespace
