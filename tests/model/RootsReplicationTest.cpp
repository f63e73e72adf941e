// Every other kind of root mirrored over a link: presence signals, poll
// settings, the status directory, slots with their FRU data, fixed supplies.
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>
#include <OstrelFixed/Config.h>
#include <OstrelFixed/Status.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>
#include <VyrOutside/Fru.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

std::string nameOf(Vyr::Ptr<Vyr::Entity const> const& e) { return e ? str(e->name()) : "null"; }

TEST(RootsReplication, PresenceSignalsFollowTheirSlotsAndAResyncSweepsWhatWentMeanwhile) {
   auto cells = Vyr::make<PS::CellConfig>("cells");
   for (unsigned slot : {1u, 2u, 3u}) {
      cells->psuPresentGpoIs(Fru::SlotId(slot), Vyr::make<Fru::Gpo>(Vyr::Name("gpo" + std::to_string(slot))));
      cells->psuPresentInterruptIs(Fru::SlotId(slot), Vyr::make<Fru::IntCtrl>(Vyr::Name("int" + std::to_string(slot))));
   }
   Vyr::Ptr<PS::CellConfig> copy;
   {
      Mirrored<PS::CellConfig> end(cells);
      copy = end.copy;
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->psuPresentGpo().size(), 3u);
      cells->psuPresentGpoIs(Fru::SlotId(2), Vyr::make<Fru::Gpo>("other"));
      cells->psuPresentInterruptDel(Fru::SlotId(3));
      end.links.pump();
      EXPECT_EQ(nameOf(copy->psuPresentGpo(Fru::SlotId(2))), "other");
      EXPECT_FALSE(copy->psuPresentInterrupt(Fru::SlotId(3)));
   }
   // Changed while no link stood: the copy is brought back in step.
   cells->psuPresentGpoDel(Fru::SlotId(1));
   LinkPair again;
   again.mirror->mirrorIs(copy);
   again.owner->mountIs(cells);
   again.pump();
   EXPECT_FALSE(copy->psuPresentGpo(Fru::SlotId(1)));
   EXPECT_EQ(nameOf(copy->psuPresentGpo(Fru::SlotId(2))), "other");
   EXPECT_EQ(nameOf(copy->psuPresentInterrupt(Fru::SlotId(2))), "int2");
   EXPECT_EQ(copy->psuPresentInterrupt().size(), 2u);
}

TEST(RootsReplication, PollSettingsFollowInBothDirections) {
   Mirrored<PS::CliConfig> end(PS::cliConfigFactory("cli"));
   EXPECT_EQ(end.copy->pollInterval(), 5.0);
   end.root->pollIntervalIs(2.5);
   end.links.pump();
   EXPECT_EQ(end.copy->pollInterval(), 2.5);
   end.copy->pollIntervalIs(7.0);
   end.links.pump();
   EXPECT_EQ(end.root->pollInterval(), 7.0);
}

TEST(RootsReplication, AStatusInTheDirectoryAndTheSameStatusMountedAreOneEntityOnTheMirror) {
   auto dir = PS::powerStatusPtrDirFactory("dir");
   auto status = Vyr::make<PS::Status>("psu-a");
   dir->statusIs(status);
   dir->statusIs(Vyr::make<PS::Status>("psu-b"));
   LinkPair links;
   links.owner->mountIs(dir);
   links.owner->mountIs(status);
   links.pump();
   auto copy = links.mirror->mirror<PS::PowerStatusPtrDir>("dir");
   ASSERT_TRUE(copy);
   EXPECT_EQ(copy->status().size(), 2u);
   EXPECT_EQ(copy->status("psu-a").get(), links.mirror->mirror<PS::Status>("psu-a").get());
   dir->statusDel("psu-b");
   links.pump();
   EXPECT_EQ(copy->status().size(), 1u);
}

// Slot configurations, with the FRU data they inherit set before and after
// the mount, and statuses that name them from another root.
TEST(RootsReplication, SlotsConvergeWithTheirInheritedValuesInWhicheverOrderTheRootsAreMounted) {
   for (bool configFirst : {true, false}) {
      auto config = Slot::configFactory("slots");
      auto desc = config->udexDescIs("bus0", smbusDevice(), Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                                     Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true,
                                     Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false,
                                     Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
      auto slot = config->slotConfigIs("s1", Fru::SlotId(1), Vyr::make<Fru::Gpo>("ok1"), desc, nullptr, true);
      slot->seepromOffsetIs(0x40);
      auto status = Slot::statusFactory("slots");
      auto slotStatus = status->slotStatusIs("s1", slot);
      slotStatus->serialNumIs("SN-1");
      slotStatus->compressedHxmIs(Vyr::String8(std::string(100000, 'h')));
      LinkPair links;
      links.owner->mountIs(configFirst ? Vyr::Ptr<Vyr::Entity>(config) : Vyr::Ptr<Vyr::Entity>(status));
      links.pump();
      links.owner->mountIs(configFirst ? Vyr::Ptr<Vyr::Entity>(status) : Vyr::Ptr<Vyr::Entity>(config));
      slot->redundantSeepromOffsetIs(0x80);
      slotStatus->stateIs(Slot::SlotStatus::SlotState::present);
      links.pump();
      auto copyConfig = links.mirror->mirror<Slot::Config>("slots");
      auto copyStatus = links.mirror->mirror<Slot::Status>("slots");
      ASSERT_TRUE(copyConfig && copyStatus);
      auto copySlot = copyConfig->slotConfig("s1");
      auto copySlotStatus = copyStatus->slotStatus("s1");
      ASSERT_TRUE(copySlot && copySlotStatus);
      EXPECT_EQ(copySlot->seepromOffset(), 0x40u);
      EXPECT_EQ(copySlot->redundantSeepromOffset(), 0x80u);
      EXPECT_TRUE(copySlot->slotCoolingIndependent());
      EXPECT_EQ(copySlot->powerSupplyBaseUdexDesc().get(), copyConfig->udexDesc("bus0").get());
      EXPECT_EQ(copySlotStatus->config().get(), copySlot.get()) << "the mirror's own element";
      EXPECT_EQ(str(copySlotStatus->serialNum()), "SN-1");
      EXPECT_EQ(copySlotStatus->compressedHxm().size(), 100000u);
      EXPECT_EQ(copySlotStatus->state(), Slot::SlotStatus::SlotState::present);
   }
}

// One end owns the slot configuration, the other mirrors it and owns the
// statuses that name it.
TEST(RootsReplication, AStatusOwnedOnTheMirrorNamesTheOwnersSlot) {
   auto config = Slot::configFactory("slots");
   auto slot = config->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   Mirrored<Slot::Config> end(config);
   auto status = Slot::statusFactory("slots");
   status->slotStatusIs("s1", end.copy->slotConfig("s1"))->alternateBusIs(true);
   end.links.mirror->mountIs(status);
   end.links.pump();
   auto theirs = end.links.owner->mirror<Slot::Status>("slots");
   ASSERT_TRUE(theirs && theirs->slotStatus("s1"));
   EXPECT_EQ(theirs->slotStatus("s1")->config().get(), slot.get());
   EXPECT_TRUE(theirs->slotStatus("s1")->alternateBus());
}

TEST(RootsReplication, StringsOfEverySizeArriveWholeAndAreAppliedOnce) {
   struct Count : Slot::SlotStatus::Notifiee {
      int heard = 0;
      void onSerialNum() override { ++heard; }
   };
   std::size_t const part = Vyr::NboAttrLog::stringPartBytes;
   for (std::size_t size : {std::size_t{0}, std::size_t{1}, part - 1, part, part + 1, std::size_t{5} << 20}) {
      auto status = Slot::statusFactory("slots");
      auto slotStatus = status->slotStatusIs("s1", nullptr);
      Mirrored<Slot::Status> end(status);
      auto copy = end.copy->slotStatus("s1");
      auto const count = watching<Count>(copy);
      std::string const value(size, 'v');
      slotStatus->serialNumIs(Vyr::String8(value));
      slotStatus->identifierNameIs("id");
      end.links.pump();
      EXPECT_EQ(copy->serialNum().size(), size);
      EXPECT_EQ(str(copy->serialNum()), value) << size;
      EXPECT_EQ(count->heard, size == 0 ? 0 : 1) << size;
      EXPECT_EQ(str(copy->identifierName()), "id");
   }
}

// A string that changes while the rest of its old value waits is sent anew;
// the peer drops what it had of the old one and applies the new one once.
TEST(RootsReplication, AStringChangedWhileItsTransferWaitsIsAbortedAndSentAfresh) {
   struct Count : Slot::SlotStatus::Notifiee {
      int heard = 0;
      void onSerialNum() override { ++heard; }
   };
   auto status = Slot::statusFactory("slots");
   auto slotStatus = status->slotStatusIs("s1", nullptr);
   auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
   auto mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
   owner->mountIs(status);
   Wire sent = taken(*owner);
   mirror->give(sent.bytes);
   auto copy = mirror->mirror<Slot::Status>("slots")->slotStatus("s1");
   auto const count = watching<Count>(copy);
   slotStatus->serialNumIs(Vyr::String8(std::string(300000, 'o')));
   std::vector<std::byte> some(40000);
   std::size_t const n = owner->take(some);
   mirror->give({some.data(), n});
   slotStatus->serialNumIs("new");
   Wire const rest = taken(*owner);
   mirror->give(rest.bytes);
   EXPECT_EQ(str(copy->serialNum()), "new");
   EXPECT_EQ(count->heard, 1);
   Wire const abort = Wire::marker(5, 388, 1);
   EXPECT_NE(std::search(rest.bytes.begin(), rest.bytes.end(), abort.bytes.begin(), abort.bytes.end()),
             rest.bytes.end())
       << "no abort of the old value";
}

// A value set while a later string waits for room still goes out when the
// string, leaving, fills the output again: the next pass goes round from
// the top and does not wait for a change.
TEST(RootsReplication, AValueSetWhileALaterStringWaitsForRoomArrivesWhenTheStringFillsTheOutput) {
   for (std::size_t size = 34000; size <= 64000; size += 3000) {
      auto status = Slot::statusFactory("slots");
      auto slotStatus = status->slotStatusIs("s1", nullptr);
      LinkPair links;
      links.owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
      links.mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
      links.owner->mountIs(status);
      links.pump();
      auto copy = links.mirror->mirror<Slot::Status>("slots")->slotStatus("s1");
      // Two values go at once and fill the output; the third and the earlier value wait.
      slotStatus->serialNumIs(Vyr::String8(std::string(30000, 'a')));
      slotStatus->serialNumIs(Vyr::String8(std::string(30000, 'b')));
      slotStatus->serialNumIs(Vyr::String8(std::string(size, 'c')));
      slotStatus->lastPresentTimeIs(5.0);
      links.pump();
      EXPECT_EQ(copy->serialNum().size(), size);
      EXPECT_EQ(copy->lastPresentTime(), 5.0) << size;
   }
}

// The mutator takes it: the model holds what a program gives it. Only the
// link cannot carry it, and closes saying which member it was.
TEST(RootsReplication, AStringLongerThanTheLongestIsKeptButClosesTheSendersLinkNamingIt) {
   auto status = Slot::statusFactory("slots");
   auto slotStatus = status->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Status> end(status);
   std::size_t const tooLong = Vyr::NboAttrLog::maxStringBytes + 1;
   slotStatus->serialNumIs(Vyr::String8(std::string(tooLong, 'x')));
   EXPECT_EQ(slotStatus->serialNum().size(), tooLong);
   std::vector<std::byte> buffer(64);
   std::string const error =
       "attribute log: slots/s1 serialNum of 16777217 bytes is longer than the longest string, 16777216 bytes";
   for (int call = 0; call < 2; ++call) {
      try {
         (void)end.links.owner->take(buffer);
         ADD_FAILURE() << "taken";
      } catch (Vyr::RangeException const& e) {
         EXPECT_EQ(std::string(e.what()), error) << "call " << call;
      }
   }
   EXPECT_EQ(end.copy->slotStatus("s1")->serialNum().size(), 0u);
}

TEST(RootsReplication, FixedSuppliesArriveKeyedBySlotWithTheNamesTheirRootGives) {
   auto fixed = Fixed::configFactory("fixed");
   fixed->fixedConfigIs(Fru::SlotId(4), "PS4", Vyr::make<Fru::Gpo>("ok4"), nullptr);
   fixed->pollIntervalIs(1.5);
   Mirrored<Fixed::Config> end(fixed);
   ASSERT_TRUE(end.copy);
   auto copy = end.copy->fixedConfig(Fru::SlotId(4));
   ASSERT_TRUE(copy);
   EXPECT_EQ(copy->name(), fixed->fixedConfig(Fru::SlotId(4))->name());
   EXPECT_EQ(str(copy->psName()), "PS4");
   EXPECT_EQ(nameOf(copy->powerOk()), "ok4");
   EXPECT_EQ(end.copy->pollInterval(), 1.5);
   fixed->fixedConfigDel(Fru::SlotId(4));
   end.links.pump();
   EXPECT_FALSE(end.copy->fixedConfig(Fru::SlotId(4)));
}

}  // namespace
