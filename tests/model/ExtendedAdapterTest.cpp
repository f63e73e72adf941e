// The stream adapter of a type that extends another model type stands on
// that type's adapter: the base's part writes, owes and resumes the values
// the type inherits, the type's own part its own, and one companion, the
// type's, hears the entity for both. What reaches the peer is what one
// adapter over both tables wrote.
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <OstrelSlot/Companions.h>
#include <VyrOutside/Companions.h>

#include <Vyr/log/Demuxer.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;

TEST(ExtendedAdapter, StandsOnTheAdapterAndTheFlowOutOfTheTypeItExtends) {
   using ConfigSa = Slot::SlotConfig::VyrNboAttrLogSa;
   using StatusSa = Slot::SlotStatus::VyrNboAttrLogSa;
   EXPECT_TRUE((std::is_base_of_v<Hardware::HxmConfig::VyrNboAttrLogSa, ConfigSa>));
   EXPECT_TRUE((std::is_base_of_v<Hardware::HxmConfig::VyrNboAttrLogSa::FlowOut, ConfigSa::FlowOut>));
   EXPECT_TRUE((std::is_base_of_v<Hardware::HxmStatus::VyrNboAttrLogSa, StatusSa>));
   EXPECT_TRUE((std::is_base_of_v<Hardware::HxmStatus::VyrNboAttrLogSa::FlowOut, StatusSa::FlowOut>));
   // The inherited values' bits are the base's set; the type's own are its second.
   EXPECT_TRUE((std::is_same_v<StatusSa::FlowOut::VyrDirtyBitSet0,
                               Hardware::HxmStatus::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet0>));
   EXPECT_FALSE((std::is_same_v<StatusSa::FlowOut::VyrDirtyBitSet1,
                                Hardware::HxmStatus::VyrNboAttrLogSa::FlowOut::VyrDirtyBitSet1>));
}

struct MountedSlots {
   Vyr::Ptr<Slot::Config> configs = Slot::configFactory("slots");
   Vyr::Ptr<Slot::SlotConfig> config = configs->slotConfigIs("a", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   Vyr::Ptr<Slot::Status> statuses = Slot::statusFactory("statuses");
   Vyr::Ptr<Slot::SlotStatus> status = statuses->slotStatusIs("a", config);
   LinkPair links;
   Vyr::Ptr<Vyr::NboAttrLog::Out const> out{&links.owner->out()};

   MountedSlots() {
      links.owner->mountIs(configs);
      links.owner->mountIs(statuses);
      links.pump();
   }
};

// One companion in the entity's list for the two parts, and a change of an
// inherited value and of an own one each go out once.
TEST(ExtendedAdapter, OneCompanionHearsTheEntityForBothParts) {
   MountedSlots end;
   EXPECT_EQ(Hardware::HxmConfig::vyrReactorList(*end.config).count(), 1u);
   auto const adapter = end.config->vyrNboAttrLogSa(end.out);
   ASSERT_TRUE(adapter);
   end.config->diagsModeIs(true);
   end.config->slotCoolingIndependentIs(true);
   EXPECT_EQ(taken(*end.links.owner), Wire()
                                          .then(Wire::record(adapter->entityId(), 261, 0, 1, 0, 0, Wire().u8(1)))
                                          .then(Wire::record(adapter->entityId(), 390, 0, 1, 0, 0, Wire().u8(1))));
}

// A pass that resumes at an inherited id, or at one of the type's
// constructor values, asks the base's part first and goes on to the own
// rows; past the last there is nothing.
TEST(ExtendedAdapter, AResumeBeforeTheOwnRowsGoesThroughTheBaseToThem) {
   MountedSlots end;
   auto const configAdapter =
       Vyr::dynamicPtrCast<Slot::SlotConfig::VyrNboAttrLogSa>(end.config->vyrNboAttrLogSa(end.out));
   auto const statusAdapter =
       Vyr::dynamicPtrCast<Slot::SlotStatus::VyrNboAttrLogSa>(end.status->vyrNboAttrLogSa(end.out));
   ASSERT_TRUE(configAdapter && statusAdapter);
   struct Case {
      char const* what;
      Vyr::Ptr<Vyr::StreamAdapter> adapter;
      Vyr::AttributeId resumeAt;
      Wire sent;
   };
   Vyr::EntityId const configId = configAdapter->entityId();
   Vyr::EntityId const statusId = statusAdapter->entityId();
   Wire const cooling = Wire::record(configId, 390, 0, 1, 0, 0, Wire().u8(0));
   Wire const alternate = Wire::record(statusId, 390, 0, 1, 0, 0, Wire().u8(0));
   Case const cases[] = {
       {"a configuration at an inherited id", configAdapter, 258, cooling},
       {"a configuration at a constructor value", configAdapter, 386, cooling},
       {"a configuration at its last constructor value", configAdapter, 389, cooling},
       {"a configuration past its rows", configAdapter, 391, Wire()},
       {"a status at its constructor value", statusAdapter, 386, alternate},
   };
   for (Case const& c : cases) {
      c.adapter->streamDemuxer()->createFlowOut(c.adapter, Vyr::ConnectDesc(), false, 0x7fffffff);
      if (c.adapter == configAdapter) {
         configAdapter->flowOut()->vyrDirtyBitSet1().vyrIsSlotCoolingIndependentDirtyIs(true);
      } else {
         statusAdapter->flowOut()->vyrDirtyBitSet1().vyrIsAlternateBusDirtyIs(true);
      }
      // Inside a pass, as the link runs it, with room to go on.
      end.links.owner->out().passIs(true);
      EXPECT_EQ(c.adapter->handleAttrFlowOut(c.resumeAt), 0) << c.what;
      end.links.owner->out().passIs(false);
      // What this pass wrote, before the link runs passes of its own.
      auto const queued = end.links.owner->out().queuedBytes();
      Wire written;
      written.bytes.assign(queued.begin(), queued.end());
      EXPECT_EQ(written, c.sent) << c.what;
      end.links.pump();
   }
}

// While the owner's whole state arrives, a reactor of the copy that hears a
// slot configuration come sets a value of each part of it: one the type
// inherits and one of its own. Each part keeps what the peer still owes it
// apart from the other's, so both changes reach the owner and the owner's
// records sent before it heard of them undo neither; nothing is held after.
TEST(ExtendedAdapter, EachPartKeepsWhatThePeerOwesItWhileTheWholeStateArrives) {
   class Setter : public Slot::Config::NotifieeConst {
    public:
      bool acted = false;
      void onSlotConfig(Vyr::Name name) override {
         auto const* const root = dynamic_cast<Slot::Config const*>(notifier().get());
         Vyr::Ptr<Slot::SlotConfig> const slot = root ? root->slotConfig(name) : nullptr;
         if (acted || !slot) return;
         acted = true;
         slot->diagsModeIs(true);
         slot->slotCoolingIndependentIs(true);
      }
   };
   for (bool reconnect : {false, true}) {
      SCOPED_TRACE(reconnect ? "at a reconnect" : "at the first mount");
      auto const configs = Slot::configFactory("slots");
      configs->slotConfigIs("a", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
      auto const copy = reconnect ? formerCopy(configs) : Vyr::make<Slot::Config>("slots");
      // Taken out of the former copy: the reconnect makes it again there.
      if (reconnect) copy->slotConfigDel("a");
      auto const setter = watching<Setter>(copy);
      LinkPair links;
      links.mirror->mirrorIs(copy);
      links.owner->mountIs(configs);
      links.pump();
      EXPECT_TRUE(setter->acted);
      auto const there = configs->slotConfig("a");
      ASSERT_TRUE(there);
      EXPECT_TRUE(there->diagsMode());
      EXPECT_TRUE(there->slotCoolingIndependent());
      auto const here = copy->slotConfig("a");
      ASSERT_TRUE(here);
      EXPECT_TRUE(here->diagsMode());
      EXPECT_TRUE(here->slotCoolingIndependent());
      EXPECT_EQ(links.owner->sizes().heldStates, 0u);
      EXPECT_EQ(links.mirror->sizes().heldStates, 0u);
   }
}

}  // namespace
