// A slot's configuration and status, which extend the FRU-data entities:
// their own values, and which reactors hear of them and of the inherited
// ones.
#include "Fixtures.h"

#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupplySlot::SlotConfig;
using Hardware::PowerSupplySlot::SlotStatus;
using SlotState = SlotStatus::SlotState;

Vyr::Ptr<SlotConfig> slotConfig(bool coolingIndependent, Vyr::Ptr<Fru::Gpo> powerOk = nullptr,
                                Vyr::Ptr<SmbusUdex::UdexDesc> base = nullptr,
                                Vyr::Ptr<SmbusUdex::UdexDesc> alternate = nullptr) {
   return Vyr::make<SlotConfig>("slot1", Fru::SlotId(1), powerOk, base, alternate, coolingIndependent);
}

Vyr::Ptr<SmbusUdex::UdexDesc> desc(char const* name) {
   AccessValues const v;
   return Vyr::make<SmbusUdex::UdexDesc>(name, nullptr, v.kytalAccelId, v.busId, v.deviceId, v.addrSize,
                                         v.writeNoStopReadCurrent, v.writeDelay, v.readDelay, v.bug30005ExtraDelays,
                                         v.busTimeout, v.smbusAgentId);
}

TEST(SlotConfigEntity, StartsWithItsValuesAndZeroFruOffsets) {
   auto const powerOk = Vyr::make<Fru::Gpo>("psu1/power-ok");
   auto const base = desc("base");
   auto const alternate = desc("alternate");
   auto const config = Vyr::make<SlotConfig>("slot1", Fru::SlotId(7), powerOk, base, alternate, true);
   EXPECT_EQ(config->name(), "slot1");
   EXPECT_EQ(config->slotId(), Fru::SlotId(7));
   EXPECT_EQ(config->powerOk(), powerOk);
   EXPECT_EQ(config->powerSupplyBaseUdexDesc(), base);
   EXPECT_EQ(config->powerSupplyAlternateBaseUdexDesc(), alternate);
   EXPECT_TRUE(config->slotCoolingIndependent());
   EXPECT_EQ(config->seepromOffset(), 0u);
   EXPECT_EQ(config->redundantSeepromOffset(), 0u);
   EXPECT_FALSE(config->parent());
   EXPECT_EQ(config->changeCount(), 0u);
   EXPECT_EQ(powerOk->references(), 2u);

   auto const bare = slotConfig(false);
   EXPECT_FALSE(bare->powerOk());
   EXPECT_FALSE(bare->powerSupplyBaseUdexDesc());
   EXPECT_FALSE(bare->powerSupplyAlternateBaseUdexDesc());
   EXPECT_FALSE(bare->slotCoolingIndependent());
}

// Only slot reactors hear of the slot's own value; every reactor hears of
// the FRU-data settings.
TEST(SlotConfigEntity, OwnValueIsHeardBySlotReactorsOnly) {
   auto const config = slotConfig(false);
   auto const plain = watching<HxmConfigRecorder>(config);
   auto const slot = watching<SlotConfigRecorder>(config);

   config->slotCoolingIndependentIs(false);
   EXPECT_EQ(config->changeCount(), 0u);
   config->slotCoolingIndependentIs(true);
   EXPECT_TRUE(config->slotCoolingIndependent());
   EXPECT_EQ(config->changeCount(), 1u);
   config->seepromOffsetIs(0x40);
   config->diagsModeIs(true);
   EXPECT_EQ(config->changeCount(), 3u);

   EXPECT_EQ(plain->heard, (Lines{"seepromOffset", "diagsMode"}));
   EXPECT_EQ(slot->heard, (Lines{"slotCoolingIndependent", "seepromOffset", "diagsMode"}));
}

TEST(SlotConfigEntity, ThrowingHookIsToldAndTheChangeStands) {
   auto const config = slotConfig(false);
   auto const failing = watching<SlotConfigRecorder>(config);
   auto const after = watching<SlotConfigRecorder>(config);
   failing->throwOn = "slotCoolingIndependent";
   config->slotCoolingIndependentIs(true);
   EXPECT_EQ(failing->heard, (Lines{"slotCoolingIndependent", "failed 390"}));
   EXPECT_EQ(after->heard, Lines{"slotCoolingIndependent"});
   EXPECT_TRUE(config->slotCoolingIndependent());
}

TEST(SlotConfigEntity, AWritableSlotReactorOnAPlainFruDataEntityHasNoSlotNotifier) {
   struct Reactor : SlotConfig::Notifiee {};
   auto const reactor = Vyr::make<Reactor>();
   auto const slot = slotConfig(false);
   reactor->notifierIs(slot);
   EXPECT_EQ(reactor->notifier().get(), slot.get());
   auto const fruData = Vyr::make<Hardware::HxmConfig>("fru", 0ull, 0ull);
   reactor->notifierIs(fruData);
   EXPECT_FALSE(reactor->notifier());
}

class SlotStatusEntity : public testing::Test {
 protected:
   Vyr::Ptr<SlotConfig const> config_ = slotConfig(false);
   Vyr::Ptr<SlotStatus> status_ = Vyr::make<SlotStatus>("slot1", config_);
};

TEST_F(SlotStatusEntity, StartsUnknownAndEmpty) {
   EXPECT_EQ(status_->name(), "slot1");
   EXPECT_EQ(status_->config(), config_);
   EXPECT_EQ(status_->state(), SlotState::unknown);
   EXPECT_EQ(status_->serialNum(), "");
   EXPECT_EQ(status_->identifierName(), "");
   EXPECT_FALSE(status_->alternateBus());
   EXPECT_EQ(status_->changeCount(), 0u);
   EXPECT_FALSE(Vyr::make<SlotStatus>("slot2", nullptr)->config());
}

TEST_F(SlotStatusEntity, OwnValuesChangeOnlyForADifferentValue) {
   auto const heard = watching<SlotStatusRecorder>(status_);
   status_->stateIs(SlotState::present);
   status_->stateIs(SlotState::present);
   EXPECT_EQ(status_->changeCount(), 1u);
   EXPECT_EQ(heard->taken(), Lines{"state"});

   // Strings compare by their text, not by their body.
   std::string const text = "SN-0042";
   status_->serialNumIs(Vyr::String8(text));
   status_->serialNumIs(Vyr::String8(text));
   status_->identifierNameIs(Vyr::String8("PSU-A"));
   status_->identifierNameIs(Vyr::String8("PSU-B"));
   status_->alternateBusIs(false);
   status_->alternateBusIs(true);
   EXPECT_EQ(status_->changeCount(), 5u);
   EXPECT_EQ(heard->taken(), (Lines{"serialNum", "identifierName", "identifierName", "alternateBus"}));
   EXPECT_EQ(status_->serialNum(), "SN-0042");
   EXPECT_EQ(status_->identifierName(), "PSU-B");
   EXPECT_TRUE(status_->alternateBus());

   // Any state may follow any other; a number without a name, which no
   // link could carry, is refused and changes nothing.
   status_->stateIs(SlotState::unknown);
   status_->stateIs(SlotState::identificationFailed);
   auto const changes = status_->changeCount();
   EXPECT_THROW(status_->stateIs(SlotState(9)), Vyr::RangeException);
   EXPECT_EQ(status_->state(), SlotState::identificationFailed);
   EXPECT_EQ(status_->changeCount(), changes);
   EXPECT_EQ(heard->taken(), (Lines{"state", "state"}));
}

TEST_F(SlotStatusEntity, PlainFruDataReactorHearsOnlyTheInheritedValues) {
   auto const plain = watching<HxmStatusRecorder>(status_);
   auto const slot = watching<SlotStatusRecorder>(status_);
   status_->stateIs(SlotState::identified);
   status_->compressedHxmIs(Vyr::String8("\x01\x02"));
   status_->serialNumIs(Vyr::String8("SN"));
   status_->confirmFieldLenIs(8);
   status_->identifierNameIs(Vyr::String8("name"));
   status_->alternateBusIs(true);
   status_->lastPresentTimeIs(12.5);

   EXPECT_EQ(plain->heard, (Lines{"compressedHxm", "confirmFieldLen", "lastPresentTime"}));
   EXPECT_EQ(slot->heard, (Lines{"state", "compressedHxm", "serialNum", "confirmFieldLen", "identifierName",
                                 "alternateBus", "lastPresentTime"}));
   EXPECT_EQ(status_->changeCount(), 7u);
}

TEST_F(SlotStatusEntity, ThrowingHookIsToldWithTheAttributesId) {
   auto const failing = watching<SlotStatusRecorder>(status_);
   auto const after = watching<SlotStatusRecorder>(status_);
   struct Case {
      char const* hook;
      std::function<void()> change;
      Vyr::AttributeId id;
   };
   Case const cases[] = {
       {"state", [&] { status_->stateIs(SlotState::notPresent); }, 387},
       {"serialNum", [&] { status_->serialNumIs(Vyr::String8("SN-1")); }, 388},
       {"identifierName", [&] { status_->identifierNameIs(Vyr::String8("PSU")); }, 389},
       {"alternateBus", [&] { status_->alternateBusIs(true); }, 390},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.hook);
      failing->throwOn = c.hook;
      std::uint32_t const changes = status_->changeCount();
      c.change();
      EXPECT_EQ(failing->taken(), (Lines{c.hook, "failed " + std::to_string(c.id)}));
      EXPECT_EQ(after->taken(), Lines{c.hook});
      EXPECT_EQ(status_->changeCount(), changes + 1);
   }
   EXPECT_EQ(status_->state(), SlotState::notPresent);
   EXPECT_EQ(status_->serialNum(), "SN-1");
   EXPECT_TRUE(status_->alternateBus());
}

TEST(SlotEntityNames, OwnBaseAndFrameworkIds) {
   auto const config = slotConfig(false);
   auto const status = Vyr::make<SlotStatus>("slot1", config);
   char const* const configNames[] = {"slotId", "powerOk", "powerSupplyBaseUdexDesc",
                                      "powerSupplyAlternateBaseUdexDesc", "slotCoolingIndependent"};
   char const* const statusNames[] = {"config", "state", "serialNum", "identifierName", "alternateBus"};
   for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(config->attributeString(386 + i), configNames[i]);
      EXPECT_EQ(status->attributeString(386 + i), statusNames[i]);
   }

   EXPECT_EQ(config->attributeString(258), "seepromOffset");
   EXPECT_EQ(config->attributeString(261), config->Hardware::HxmConfig::attributeString(261));
   EXPECT_EQ(status->attributeString(263), "hxmError");
   EXPECT_EQ(status->attributeString(267), status->Hardware::HxmStatus::attributeString(267));
   for (Vyr::AttributeId id : {0, 154, 385, 391, 9999}) {
      EXPECT_EQ(config->attributeString(id), config->Vyr::Entity::attributeString(id)) << id;
      EXPECT_EQ(status->attributeString(id), status->Vyr::Entity::attributeString(id)) << id;
   }
}

}  // namespace
