// The stream adapters driven on the paths a Link never takes by itself, and
// the link's answer to hooks that misbehave.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/Config.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;

Vyr::Ptr<Vyr::NboAttrLog::Out const> logOf(Vyr::Link& link) {
   return Vyr::Ptr<Vyr::NboAttrLog::Out const>(&link.out());
}

struct Mounted {
   Vyr::Ptr<PS::Config> config = PS::configFactory("psu");
   Vyr::Ptr<PS::Device> device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   Vyr::Ptr<PS::Fan> fan = device->fanIs(FanId(1), nullptr, nullptr);
   LinkPair links;
   Vyr::Ptr<PS::Config> copy;

   Mounted() {
      fan->maxRpmIs(900);
      links.owner->mountIs(config);
      links.pump();
      copy = links.mirror->mirror<PS::Config>("psu");
   }
};

// A reader of its own, holding `payload`.
Vyr::Ptr<Vyr::NboAttrLog::In> foreignReader(Wire const& payload) {
   auto in = Vyr::make<Vyr::NboAttrLog::In>(1024, nullptr);
   in->given(payload.bytes);
   return in;
}

TEST(Adapter, AnUpdateFromAForeignReaderIsReadAndAnsweredWithTheOwnValue) {
   Mounted end;
   auto adapter = end.fan->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(adapter);
   adapter->handleAttrDeserialization(261, {}, 0, foreignReader(Wire().u32(5)));
   EXPECT_EQ(end.fan->maxRpm(), 900u);
   EXPECT_EQ(taken(*end.links.owner), Wire::record(adapter->entityId(), 261, 0, 4, 0, 0, Wire().u32(900)));
}

// Where a pass over a device stops when the output has no room: a finished
// collection names the next attribute only while something is dirty, a
// scalar always names the next, and past the last there is nothing.
TEST(Adapter, APassThatCannotGoOnSaysWhereTheNextBegins) {
   Mounted end;
   Vyr::NboAttrLog::Out const& out = end.links.owner->out();
   for (unsigned rpm = 1; out.hasSufficientBuffer(); ++rpm) end.fan->maxRpmIs(rpm);
   auto adapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0x7fffffff);
   ASSERT_TRUE(adapter->flowOut());
   EXPECT_EQ(adapter->handleAttrFlowOut(263), 0) << "nothing dirty";
   EXPECT_EQ(adapter->handleAttrFlowOut(265), 266);
   EXPECT_EQ(adapter->handleAttrFlowOut(267), 0);
   end.device->readyIs(true);
   ASSERT_TRUE(adapter->flowOut()->hasDirtyAttributes());
   EXPECT_EQ(adapter->handleAttrFlowOut(263), 264) << "the change waits further on";
}

TEST(Adapter, AWrapperReachesTheBaseUntouchedOnATypeWithoutInstantiatingCollections) {
   Mounted end;
   auto adapter = end.fan->vyrNboAttrLogSa(logOf(*end.links.owner));
   auto in = foreignReader(Wire().u16(8).u16(8).i32(7).i32(261).u32(0));
   std::string error;
   try {
      adapter->handleAttrDeserialization(144, {}, 0, in);
   } catch (Vyr::Exception const& e) {
      error = e.what();
   }
   EXPECT_EQ(error, "attribute log: attribute id 144 is not one of " + str(end.fan->fullName()));
   EXPECT_EQ(in->unread(), 16u);
   EXPECT_EQ(end.fan->maxRpm(), 900u);
}

// A slot configuration answers only the FRU settings that have a writer of
// their own; its offsets and its cooling flag are read and dropped.
TEST(Adapter, ASlotConfigurationAnswersAForeignInputOrAReplayOnlyForItsOwnWriters) {
   namespace Slot = Hardware::PowerSupplySlot;
   auto config = Slot::configFactory("slots");
   auto slot = config->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, true);
   slot->diagsModeIs(true);
   Mirrored<Slot::Config> end(config);
   auto adapter = slot->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(adapter);
   Vyr::EntityId const id = adapter->entityId();
   struct Case {
      Vyr::AttributeId id;
      Wire payload;
      Wire answer;
   };
   Case const cases[] = {
       {258, Wire().u64(5), Wire()},
       {259, Wire().u64(5), Wire()},
       {260, Wire().u8(1), Wire::record(id, 260, 0, 1, 0, 0, Wire().u8(0))},
       {261, Wire().u8(0), Wire::record(id, 261, 0, 1, 0, 0, Wire().u8(1))},
       {390, Wire().u8(0), Wire()},
   };
   for (Case const& c : cases) {
      auto in = foreignReader(c.payload);
      adapter->handleAttrDeserialization(c.id, {}, 0, in);
      EXPECT_EQ(in->unread(), 0u) << c.id;
      EXPECT_EQ(taken(*end.links.owner), c.answer) << c.id;
      adapter->doNotification(c.id, nullptr);
      EXPECT_EQ(taken(*end.links.owner), c.answer) << "replayed " << c.id;
   }
   adapter->doNotification(-260, nullptr);
   EXPECT_EQ(taken(*end.links.owner), Wire()) << "a removal id is no scalar's";
   EXPECT_FALSE(slot->seepromOffset() == 5 || !slot->slotCoolingIndependent() || !slot->diagsMode());
}

// A state this end does not know is refused as a range error the conversion
// was expected to raise, and nothing changes.
TEST(Adapter, AnUnknownEnumerationValueIsAnExpectedRangeError) {
   namespace Slot = Hardware::PowerSupplySlot;
   auto status = Slot::statusFactory("slots");
   auto slotStatus = status->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Status> end(status);
   auto adapter = slotStatus->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(adapter);
   auto const before = slotStatus->state();
   bool expected = false;
   std::string error;
   try {
      adapter->handleAttrDeserialization(387, {}, 0, foreignReader(Wire().u32(99)));
   } catch (Vyr::RangeException const& e) {
      expected = e.expected();
      error = e.what();
   }
   EXPECT_FALSE(error.empty());
   EXPECT_TRUE(expected) << error;
   EXPECT_EQ(slotStatus->state(), before);
}

// A string that waits for room is not read until its transfer starts, and a
// transfer resumed at a parked position reads it no more.
TEST(Adapter, AStringIsReadOnceWhenItsTransferStarts) {
   namespace Slot = Hardware::PowerSupplySlot;
   auto status = Slot::statusFactory("slots");
   auto slotStatus = status->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Status> end(status);
   Vyr::NboAttrLog::Out const& out = end.links.owner->out();
   for (bool on = true; out.hasSufficientBuffer(); on = !on) slotStatus->alternateBusIs(on);
   std::uint32_t const before = slotStatus->accessCount();
   slotStatus->serialNumIs(Vyr::String8(std::string(3 * Vyr::NboAttrLog::stringPartBytes, 's')));
   EXPECT_EQ(slotStatus->accessCount(), before) << "deferred unread";
   end.links.pump(4096);
   EXPECT_EQ(slotStatus->accessCount(), before + 1) << "read once, though sent over several passes";
   EXPECT_EQ(end.copy->slotStatus("s1")->serialNum(), slotStatus->serialNum());
}

TEST(Adapter, AWrappedElementIsAppliedAndItsUnknownTrailingFieldsSkipped) {
   Mounted end;
   // Counted from the wrapper's start: the id block ends at 12 bytes (the
   // ids 7 and 258), the element at 52.
   Wire const wrapped = Wire::record(
       3, 144, 0, 0, 0, 0,
       Wire().u16(12).u16(52).i32(7).i32(258).u32(0).u32(8).u64(80).u64(81).u64(0).u32(82).u32(0xfeedface).u64(41));
   end.links.mirror->give(wrapped.bytes);
   auto device = end.copy->powerSupply(8);
   ASSERT_TRUE(device);
   EXPECT_EQ(device->idPromOffset(), 80u);
   EXPECT_EQ(device->generationId().value(), 82u);
   EXPECT_TRUE(device->vyrNboAttrLogSa(logOf(*end.links.mirror))) << "attached under the id that ends the element";
}

TEST(Adapter, ASyncModeMessageReachesTheEntitysAdapterOnEveryLog) {
   Mounted end;
   LinkPair second;
   second.owner->mountIs(end.config);
   second.pump();
   auto other = end.config->vyrNboAttrLogSa(logOf(*second.owner));
   ASSERT_TRUE(other);
   EXPECT_EQ(other->syncMode(), 0u);
   // From the mirror of the first link, addressed to the root by its id there.
   end.links.owner->give(Wire::record(2, 135, 0, 4, 0, 0, Wire().u32(2)).bytes);
   EXPECT_EQ(other->syncMode(), 2u);
   EXPECT_EQ(end.config->vyrNboAttrLogSa(logOf(*end.links.owner))->syncMode(), 2u);

   // A link that another thread runs is that thread's to change.
   std::thread::id elsewhere;
   std::thread([&] { elsewhere = std::this_thread::get_id(); }).join();
   second.owner->demuxer().handover()->threadIs(elsewhere);
   end.links.owner->give(Wire::record(2, 135, 0, 4, 0, 0, Wire().u32(1)).bytes);
   EXPECT_EQ(end.config->vyrNboAttrLogSa(logOf(*end.links.owner))->syncMode(), 1u);
   EXPECT_EQ(other->syncMode(), 2u);
}

TEST(Adapter, AnEntitysAdapterForTheChannelOfAnotherIsItsAdapterOnAnotherLog) {
   Mounted end;
   LinkPair second;
   second.owner->mountIs(end.config);
   auto first = end.config->vyrNboAttrLogSa(logOf(*end.links.owner));
   auto other = end.config->vyrNboAttrLogSa(logOf(*second.owner));
   EXPECT_EQ(end.config->vyrNboAttrLogSaForMsgChannel(first).get(), other.get());
   EXPECT_EQ(end.config->vyrNboAttrLogSaForMsgChannel(other).get(), first.get());
   EXPECT_FALSE(end.copy->vyrNboAttrLogSaForMsgChannel(end.copy->vyrNboAttrLogSa(logOf(*end.links.mirror))))
       << "an adapter under the peer's id is none of this end's";
}

TEST(Adapter, RemountingTheRootDetachesTheAdaptersOfItsElementsFromTheLogItLeaves) {
   Mounted end;
   auto adapter = end.config->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(end.device->vyrNboAttrLogSa(logOf(*end.links.owner)));
   adapter->doRemountSelf(nullptr);
   EXPECT_FALSE(adapter->nboAttrLogOut());
   EXPECT_FALSE(end.device->vyrNboAttrLogSa(logOf(*end.links.owner)));
   EXPECT_FALSE(end.config->vyrNboAttrLogSa(logOf(*end.links.owner)));
}

TEST(Adapter, AStaleMarkAndTheEndMarkerSweepWhatThePeerDidNotSendAgain) {
   Mounted end;
   end.copy->powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2));  // the mirror's own, sent as a write
   auto adapter = end.copy->vyrNboAttrLogSa(logOf(*end.links.mirror));
   adapter->handleAttrTransaction(258, Vyr::StreamAdapter::transactionBegin, 0);
   // The owner sends slot 1 again; slot 2 it does not.
   auto deviceAdapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   end.links.mirror->give(
       Wire::record(3, 258, 1, 0, 151, 0, Wire().u32(1).u64(1).u64(1).u64(0).u32(1).u64(deviceAdapter->entityId()))
           .bytes);
   adapter->handleAttrTransaction(258, Vyr::StreamAdapter::transactionEnd, 0);
   EXPECT_TRUE(end.copy->powerSupply(1));
   EXPECT_FALSE(end.copy->powerSupply(2));
}

// A reference to an element that a mirror has not been told about on this
// link waits: an end never announces an element back to the root's owner.
TEST(Adapter, AReferenceToAnElementOfThePeersRootThatIsNotBoundYetWaits) {
   auto config = PS::configFactory("psu");
   auto smbus = smbusDevice();
   config->udexDescIs("bus0", smbus, Hardware::KytalAccelId(1), Hardware::SmbusId(2), Hardware::SmbusDeviceId(3),
                      Hardware::SmbusAddrSize::addrSize1, true, Hardware::SmbusDelay(10), Hardware::SmbusDelay(20),
                      false, Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
   Vyr::Ptr<PS::Config> copy;
   {
      LinkPair first;
      first.owner->mountIs(config);
      first.pump();
      copy = first.mirror->mirror<PS::Config>("psu");
   }
   // The mirror's own root names the copy's descriptor.
   auto mine = PS::configFactory("mine");
   mine->powerSupplyIs(1, 1, 1, copy->udexDesc("bus0"), Fru::GenerationId(1));
   LinkPair again;
   again.mirror->mirrorIs(copy);
   again.mirror->mirrorIs(copy->udexDesc("bus0")->device());
   again.mirror->mountIs(mine);
   again.pump();
   auto theirs = again.owner->mirror<PS::Config>("mine");
   ASSERT_TRUE(theirs);
   EXPECT_FALSE(theirs->powerSupply(1)) << "announced back to the owner";
   again.owner->mountIs(config);
   again.pump();
   ASSERT_TRUE(theirs->powerSupply(1));
   EXPECT_EQ(theirs->powerSupply(1)->udexDesc().get(), config->udexDesc("bus0").get());
}

TEST(Adapter, TakeOrGiveFromAHookThatTheLinkRunsIsRefusedAndChangesNothing) {
   struct Reentrant : PS::Fan::Notifiee {
      Vyr::Link* link = nullptr;
      std::string error;
      void onMaxRpm() override {
         std::vector<std::byte> buffer(8);
         try {
            link->take(buffer);
         } catch (Vyr::Exception const& e) {
            error = e.what();
         }
      }
   };
   Mounted end;
   auto fan = end.copy->powerSupply(1)->fan(FanId(1));
   auto reactor = watching<Reentrant>(fan);
   reactor->link = end.links.mirror.get();
   end.fan->maxRpmIs(1000);
   end.links.pump();
   EXPECT_EQ(reactor->error, "a link's take, give or transfer was called from a hook that the link runs");
   EXPECT_EQ(fan->maxRpm(), 1000u);
   end.fan->maxRpmIs(1100);
   end.links.pump();
   EXPECT_EQ(fan->maxRpm(), 1100u) << "the link goes on";
}

TEST(Adapter, ALinkReleasedFromAHookItRunsGoesWhenItsCallReturns) {
   struct Releasing : PS::Fan::Notifiee {
      Vyr::Ptr<Vyr::Link>* link = nullptr;
      void onMaxRpm() override { *link = nullptr; }
   };
   Mounted end;
   auto fan = end.copy->powerSupply(1)->fan(FanId(1));
   auto reactor = watching<Releasing>(fan);
   reactor->link = &end.links.mirror;
   end.fan->maxRpmIs(1000);
   std::vector<std::byte> buffer(1024);
   std::size_t const n = end.links.owner->take(buffer);
   Vyr::Ptr<Vyr::Link> const mirror = end.links.mirror;
   mirror->give({buffer.data(), n});
   EXPECT_FALSE(end.links.mirror);
   EXPECT_EQ(fan->maxRpm(), 1000u);
}

}  // namespace

namespace {

TEST(Adapter, ADirectoryRecordOfNoStatusFromAForeignReaderIsTheDirectorysRangeError) {
   Mirrored<PS::PowerStatusPtrDir> end(PS::powerStatusPtrDirFactory("dir"));
   auto adapter = end.root->vyrNboAttrLogSa(logOf(*end.links.owner));
   auto in = Vyr::make<Vyr::NboAttrLog::In>(64, &end.links.owner->demuxer());
   in->given(Wire().u64(0).bytes);
   try {
      adapter->handleAttrDeserialization(258, {}, 0, in);
      ADD_FAILURE() << "taken";
   } catch (Vyr::RangeException const& e) {
      EXPECT_EQ(std::string(e.what()),
                "null _status parameter to mutator for Hardware::PowerSupply::PowerStatusPtrDir::status not allowed\"");
   }
}

}  // namespace
