// The two roots of the slot model: making slot configurations, access
// descriptors and slot statuses under their names, what a second making
// with the same or other values does, who hears what, and what the roots
// tell when they go. The poll interval is PollIntervalTest's.
#include "RootRecorders.h"

#include <OstrelSlot/OstrelSlot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Hardware::PowerSupplySlot::Config;
using Hardware::PowerSupplySlot::configFactory;
using Hardware::PowerSupplySlot::SlotConfig;
using Hardware::PowerSupplySlot::SlotStatus;
using Hardware::PowerSupplySlot::Status;
using Hardware::PowerSupplySlot::statusFactory;
using RootRecorders::Heard;
using RootRecorders::Recorder;
using RootRecorders::refText;
using RootRecorders::refusal;
using RootRecorders::refusalOf;
using RootRecorders::watching;

class ConfigWatch : public Recorder<Config::NotifieeConst> {
 public:
   using Config::NotifieeConst::onSlotConfig;
   using Config::NotifieeConst::onUdexDesc;
   void onSlotConfig(Vyr::Name name) override { hear("slotConfig " + text(name)); }
   void onPollInterval() override { hear("pollInterval"); }
   void onUdexDesc(Vyr::Name name) override { hear("udexDesc " + text(name)); }
};

class StatusWatch : public Recorder<Status::NotifieeConst> {
 public:
   using Status::NotifieeConst::onSlotStatus;
   void onSlotStatus(Vyr::Name name) override { hear("slotStatus " + text(name)); }
};

class SlotWatch : public Recorder<SlotConfig::NotifieeConst> {
 public:
   void onSeepromOffset() override { hear("seepromOffset"); }
   void onSlotCoolingIndependent() override { hear("slotCoolingIndependent"); }
};

// Knows only the FRU-data configuration a slot configuration extends.
class FruDataWatch : public Recorder<Hardware::HxmConfig::NotifieeConst> {
 public:
   void onSeepromOffset() override { hear("seepromOffset"); }
};

class DescWatch : public Recorder<SmbusUdex::UdexDesc::NotifieeConst> {
 public:
   void onBusTimeout() override { hear("busTimeout"); }
};

Heard sorted(Heard lines) {
   std::sort(lines.begin(), lines.end());
   return lines;
}

class SlotConfigRootTest : public testing::Test {
 protected:
   Vyr::Ptr<SmbusUdex::UdexDesc> descIs(char const* name, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                        std::uint32_t timeoutMs = 25) {
      return config_->udexDescIs(name, device, Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                                 Hardware::SmbusDeviceId(0x58), Hardware::SmbusAddrSize::addrSize1, false,
                                 Hardware::SmbusDelay(10), Hardware::SmbusDelay(10), false,
                                 Hardware::SmbusTimeout(timeoutMs), Hardware::KytalAgentId(3));
   }
   Vyr::Ptr<SlotConfig> slotIs(char const* name, std::uint32_t slot, bool coolingIndependent = false) {
      return config_->slotConfigIs(name, Fru::SlotId(slot), powerOk_, base_, alternate_, coolingIndependent);
   }

   Vyr::Ptr<Config> config_ = configFactory("slots");
   Vyr::Ptr<Hardware::SmbusDevice> device_ = Vyr::make<Hardware::SmbusDevice>("smbus0");
   Vyr::Ptr<Fru::Gpo> powerOk_ = Vyr::make<Fru::Gpo>("slot1/powerOk");
   Vyr::Ptr<SmbusUdex::UdexDesc> base_ = descIs("base", device_);
   Vyr::Ptr<SmbusUdex::UdexDesc> alternate_ = descIs("alternate", device_);
};

TEST_F(SlotConfigRootTest, MakingASlotAgainWithTheSameValuesSetsItsCoolingAndTellsOnlyTheSlot) {
   auto root = watching<ConfigWatch>(config_);
   std::uint32_t const before = config_->changeCount();

   auto slot = slotIs("slot1", 1, false);
   EXPECT_EQ(root->heard, Heard{"slotConfig slot1"});
   EXPECT_EQ(config_->changeCount(), before + 1);
   EXPECT_EQ(slot->name(), "slot1");
   EXPECT_EQ(slot->parent().get(), config_.get());
   EXPECT_EQ(slot->parentAttrId(), 258);
   EXPECT_EQ(slot->slotId(), Fru::SlotId(1));
   EXPECT_EQ(slot->powerSupplyBaseUdexDesc().get(), base_.get());
   EXPECT_EQ(config_->slotConfig("slot1").get(), slot.get());

   auto slotEar = watching<SlotWatch>(slot);
   EXPECT_EQ(slotIs("slot1", 1, true).get(), slot.get());
   EXPECT_TRUE(slot->slotCoolingIndependent());
   EXPECT_EQ(slotEar->heard, Heard{"slotCoolingIndependent"});

   // Identical values: the root still counts the call, nobody hears a thing.
   EXPECT_EQ(slotIs("slot1", 1, true).get(), slot.get());
   EXPECT_EQ(slotEar->heard.size(), 1u);
   EXPECT_EQ(root->heard, Heard{"slotConfig slot1"});
   EXPECT_EQ(config_->changeCount(), before + 3);
   EXPECT_EQ(config_->slotConfig().size(), 1u);
}

TEST_F(SlotConfigRootTest, MakingASlotAgainWithAnotherValueIsRefusedNamingTheFirstDifference) {
   auto slot = slotIs("slot1", 1, false);
   auto otherGpo = Vyr::make<Fru::Gpo>("slot2/powerOk");
   auto otherDesc = descIs("other", device_);
   auto root = watching<ConfigWatch>(config_);
   auto slotEar = watching<SlotWatch>(slot);

   std::string const gpo = refText("Fru::Gpo", powerOk_);
   auto desc = [](Vyr::Ptr<SmbusUdex::UdexDesc> const& d) { return refText("SmbusUdex::UdexDesc", d); };
   struct Case {
      char const* story;
      std::uint32_t slotId;
      Vyr::Ptr<Fru::Gpo> powerOk;
      Vyr::Ptr<SmbusUdex::UdexDesc> base;
      Vyr::Ptr<SmbusUdex::UdexDesc> alternate;
      std::string message;
   };
   std::vector<Case> const cases = {
       {"another slot and signal: the slot comes first", 2, otherGpo, base_, alternate_,
        refusal("slot1", "slotId", "2", "1")},
       {"another signal and base", 1, otherGpo, otherDesc, alternate_,
        refusal("slot1", "powerOk", refText("Fru::Gpo", otherGpo), gpo)},
       {"no signal", 1, nullptr, base_, alternate_, refusal("slot1", "powerOk", "null", gpo)},
       {"the bases swapped", 1, powerOk_, alternate_, base_,
        refusal("slot1", "powerSupplyBaseUdexDesc", desc(alternate_), desc(base_))},
       {"no alternate", 1, powerOk_, base_, nullptr,
        refusal("slot1", "powerSupplyAlternateBaseUdexDesc", "null", desc(alternate_))},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.story);
      std::uint32_t const before = config_->changeCount();

      EXPECT_EQ(refusalOf([&] {
                   config_->slotConfigIs("slot1", Fru::SlotId(c.slotId), c.powerOk, c.base, c.alternate, true);
                }),
                c.message);

      EXPECT_EQ(config_->changeCount(), before);
      EXPECT_EQ(config_->slotConfig("slot1").get(), slot.get());
      EXPECT_EQ(slot->slotId(), Fru::SlotId(1));
      EXPECT_EQ(slot->powerOk().get(), powerOk_.get());
      // The refused call's cooling value is not taken either.
      EXPECT_FALSE(slot->slotCoolingIndependent());
   }
   EXPECT_TRUE(root->heard.empty());
   EXPECT_TRUE(slotEar->heard.empty());
}

TEST_F(SlotConfigRootTest, MakingADescriptorAgainTakesItsSettingsUnlessTheDeviceDiffers) {
   auto root = watching<ConfigWatch>(config_);
   auto descEar = watching<DescWatch>(base_);
   std::uint32_t const before = config_->changeCount();

   EXPECT_EQ(descIs("base", device_, 50).get(), base_.get());
   EXPECT_EQ(base_->busTimeout(), Hardware::SmbusTimeout(50));
   EXPECT_EQ(descEar->heard, Heard{"busTimeout"});
   EXPECT_TRUE(root->heard.empty());
   EXPECT_EQ(config_->changeCount(), before + 1);

   auto otherDevice = Vyr::make<Hardware::SmbusDevice>("smbus1");
   EXPECT_EQ(refusalOf([&] { descIs("base", otherDevice, 75); }),
             refusal("base", "device", refText("Hardware::SmbusDevice", otherDevice),
                     refText("Hardware::SmbusDevice", device_)));
   EXPECT_EQ(base_->busTimeout(), Hardware::SmbusTimeout(50));
   EXPECT_EQ(descEar->heard.size(), 1u);
   EXPECT_EQ(config_->changeCount(), before + 1);
}

TEST_F(SlotConfigRootTest, AFailingReactorIsToldWithTheAttributeIdAndTheNextStillHears) {
   auto failing = watching<ConfigWatch>(config_);
   auto next = watching<ConfigWatch>(config_);
   failing->throws = true;

   struct Case {
      std::string heard;
      Vyr::AttributeId id;
      std::function<void()> change;
   };
   std::vector<Case> const cases = {
       {"slotConfig slot9", 258, [&] { slotIs("slot9", 9); }},
       {"pollInterval", 260, [&] { config_->pollIntervalIs(1.0); }},
       {"udexDesc spare", 261, [&] { descIs("spare", device_); }},
       {"slotConfig slot9", 258, [&] { config_->slotConfigDel("slot9"); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.heard);
      failing->heard.clear();
      next->heard.clear();

      c.change();

      EXPECT_EQ(failing->heard, (Heard{c.heard, "exception " + std::to_string(c.id)}));
      EXPECT_EQ(next->heard, Heard{c.heard});
   }
}

TEST_F(SlotConfigRootTest, ASlotMadeQuietlyIsStillRemovedAloudAndAnAbsentNameChangesNothing) {
   auto root = watching<ConfigWatch>(config_);
   std::uint32_t const before = config_->changeCount();
   auto slot = config_->newSlotConfig("slot1", Fru::SlotId(1), powerOk_, base_, alternate_, false);
   EXPECT_TRUE(root->heard.empty());
   EXPECT_EQ(config_->changeCount(), before);
   EXPECT_EQ(slot->parent().get(), config_.get());

   EXPECT_EQ(config_->slotConfigDel("slot2").get(), nullptr);
   EXPECT_EQ(config_->changeCount(), before);
   EXPECT_TRUE(root->heard.empty());

   EXPECT_EQ(config_->slotConfigDel("slot1").get(), slot.get());
   EXPECT_EQ(root->heard, Heard{"slotConfig slot1"});
   EXPECT_EQ(config_->changeCount(), before + 1);
   EXPECT_EQ(slot->parent().get(), nullptr);
   EXPECT_EQ(config_->slotConfig("slot1").get(), nullptr);
}

TEST_F(SlotConfigRootTest, GoingAwayRemovesEverySlotBeforeAnyDescriptor) {
   std::vector<Vyr::Ptr<SlotConfig>> const slots = {slotIs("slot1", 1), slotIs("slot2", 2), slotIs("slot3", 3)};
   auto root = watching<ConfigWatch>(config_, /*weak=*/true);

   config_ = nullptr;

   ASSERT_EQ(root->heard.size(), 5u);
   EXPECT_EQ(sorted(Heard(root->heard.begin(), root->heard.begin() + 3)),
             (Heard{"slotConfig slot1", "slotConfig slot2", "slotConfig slot3"}));
   EXPECT_EQ(sorted(Heard(root->heard.begin() + 3, root->heard.end())), (Heard{"udexDesc alternate", "udexDesc base"}));
   for (auto const& slot : slots) EXPECT_EQ(slot->parent().get(), nullptr);
   EXPECT_EQ(base_->parent().get(), nullptr);
   // The slots still hold the descriptors they point to.
   EXPECT_EQ(slots[0]->powerSupplyAlternateBaseUdexDesc().get(), alternate_.get());
}

TEST_F(SlotConfigRootTest, AFruDataReactorOfASlotHearsOnlyTheFruDataValues) {
   auto slot = slotIs("slot1", 1, false);
   // Listed first, so every walk meets it before the slot's own reactor.
   auto fruData = watching<FruDataWatch>(slot);
   auto slotEar = watching<SlotWatch>(slot);

   slotIs("slot1", 1, true);
   slot->slotCoolingIndependentIs(false);
   slot->seepromOffsetIs(0x40);

   EXPECT_EQ(fruData->heard, Heard{"seepromOffset"});
   EXPECT_EQ(slotEar->heard, (Heard{"slotCoolingIndependent", "slotCoolingIndependent", "seepromOffset"}));
}

class SlotStatusRootTest : public testing::Test {
 protected:
   Vyr::Ptr<SlotConfig const> configOf(char const* name, std::uint32_t slot) {
      return slots_->slotConfigIs(name, Fru::SlotId(slot), nullptr, nullptr, nullptr, false);
   }

   Vyr::Ptr<Config> slots_ = configFactory("slots");
   Vyr::Ptr<SlotConfig const> slot1_ = configOf("slot1", 1);
   Vyr::Ptr<SlotConfig const> slot2_ = configOf("slot2", 2);
   Vyr::Ptr<Status> status_ = statusFactory("slots");
};

TEST_F(SlotStatusRootTest, MakingAStatusAgainForTheSameConfigurationGivesItBackAndCountsEachCall) {
   auto root = watching<StatusWatch>(status_);
   std::uint32_t const before = status_->changeCount();

   auto status = status_->slotStatusIs("slot1", slot1_);
   EXPECT_EQ(status_->slotStatusIs("slot1", slot1_).get(), status.get());
   EXPECT_EQ(root->heard, Heard{"slotStatus slot1"});
   EXPECT_EQ(status_->changeCount(), before + 2);
   EXPECT_EQ(status->config().get(), slot1_.get());
   EXPECT_EQ(status->parent().get(), status_.get());
   EXPECT_EQ(status->parentAttrId(), 258);
   EXPECT_EQ(status->state(), SlotStatus::SlotState::unknown);

   // Two missing configurations are the same configuration.
   auto unconfigured = status_->slotStatusIs("spare", nullptr);
   EXPECT_EQ(status_->slotStatusIs("spare", nullptr).get(), unconfigured.get());
   EXPECT_EQ(status_->slotStatus().size(), 2u);
}

TEST_F(SlotStatusRootTest, MakingAStatusAgainForAnotherConfigurationIsRefusedAndChangesNothing) {
   auto cfg = [](Vyr::Ptr<SlotConfig const> const& c) { return refText("Hardware::PowerSupplySlot::SlotConfig", c); };
   struct Case {
      char const* story;
      Vyr::Ptr<SlotConfig const> present;
      Vyr::Ptr<SlotConfig const> given;
   };
   std::vector<Case> const cases = {
       {"another configuration", slot1_, slot2_},
       {"none for one", slot1_, nullptr},
       {"one for none", nullptr, slot1_},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.story);
      auto root = statusFactory("slots");
      auto status = root->slotStatusIs("slot1", c.present);
      auto ear = watching<StatusWatch>(root);
      std::uint32_t const before = root->changeCount();
      std::uint32_t const reads = status->accessCount();

      EXPECT_EQ(refusalOf([&] { root->slotStatusIs("slot1", c.given); }),
                refusal("slot1", "config", cfg(c.given), cfg(c.present)));

      // Once to compare, once more for the text.
      EXPECT_EQ(status->accessCount(), reads + 2);
      EXPECT_EQ(root->changeCount(), before);
      EXPECT_TRUE(ear->heard.empty());
      EXPECT_EQ(root->slotStatus("slot1").get(), status.get());
      EXPECT_EQ(status->config().get(), c.present.get());
   }
}

TEST_F(SlotStatusRootTest, RemovingEverythingTellsOfEachStatusAndSoDoesGoingAway) {
   status_->slotStatusIs("slot1", slot1_);
   status_->slotStatusIs("slot2", slot2_);
   auto quiet = status_->newSlotStatus("spare", nullptr);
   auto root = watching<StatusWatch>(status_, /*weak=*/true);
   std::uint32_t const before = status_->changeCount();
   EXPECT_TRUE(root->heard.empty());

   EXPECT_EQ(status_->slotStatusDel("slot9").get(), nullptr);
   EXPECT_EQ(status_->changeCount(), before);

   status_->slotStatusDelAll();
   EXPECT_EQ(sorted(root->heard), (Heard{"slotStatus slot1", "slotStatus slot2", "slotStatus spare"}));
   EXPECT_EQ(status_->changeCount(), before + 3);
   EXPECT_EQ(quiet->parent().get(), nullptr);
   EXPECT_TRUE(status_->slotStatus().empty());

   root->heard.clear();
   status_->slotStatusDelAll();
   EXPECT_TRUE(root->heard.empty());
   EXPECT_EQ(status_->changeCount(), before + 3);

   auto last = status_->slotStatusIs("slot1", slot1_);
   root->heard.clear();
   status_ = nullptr;
   EXPECT_EQ(root->heard, Heard{"slotStatus slot1"});
   EXPECT_EQ(last->parent().get(), nullptr);
}

TEST_F(SlotStatusRootTest, AFailingReactorIsToldWithTheCollectionIdAndTheNextStillHears) {
   auto failing = watching<StatusWatch>(status_);
   auto next = watching<StatusWatch>(status_);
   failing->throws = true;

   status_->slotStatusIs("slot1", slot1_);
   status_->slotStatusNotify("slot7");

   EXPECT_EQ(failing->heard, (Heard{"slotStatus slot1", "exception 258", "slotStatus slot7", "exception 258"}));
   EXPECT_EQ(next->heard, (Heard{"slotStatus slot1", "slotStatus slot7"}));
   EXPECT_EQ(status_->changeCount(), 1u);
}

TEST(SlotRootNamesTest, AttributesAreNamedByTheirIds) {
   auto config = configFactory("slots");
   auto status = statusFactory("slots");
   auto unnamed = [](Vyr::AttributeId id) { return Vyr::make<Fru::Gpo>("gpo")->attributeString(id); };
   struct Case {
      Vyr::Entity const* entity;
      Vyr::AttributeId id;
      Vyr::String8 name;
   };
   std::vector<Case> const cases = {
       {config.get(), 258, "slotConfig"},   {config.get(), 259, "defaultPollInterval"},
       {config.get(), 260, "pollInterval"}, {config.get(), 261, "udexDesc"},
       {config.get(), 262, unnamed(262)},   {status.get(), 258, "slotStatus"},
       {status.get(), 259, unnamed(259)},
   };
   for (auto const& c : cases) EXPECT_EQ(c.entity->attributeString(c.id), c.name) << c.id;
}

}  // namespace
