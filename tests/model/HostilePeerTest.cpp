// A peer that sends well-framed records with real ids, from the wrong side or
// beyond its access: whatever it sends, this end's own changes still reach it,
// or the link closes with a clear error. Nothing it sends costs more than it
// carries, and nothing is held past the link's limits.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/Config.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>
#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensorId;

// A root with a descriptor and two supplies, each with a sensor and a fan.
Vyr::Ptr<PS::Config> sampleRoot() {
   auto config = PS::configFactory("psu");
   auto desc = config->udexDescIs("bus0", smbusDevice(), Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                                  Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true,
                                  Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30),
                                  Hardware::KytalAgentId(4));
   for (unsigned slot : {1u, 2u}) {
      auto device = config->powerSupplyIs(slot, 0x100 * slot, 0x200, desc, Fru::GenerationId(7));
      device->tempSensorIs(TempSensorId(1), tempConfig(), tempStatusAt(40 + slot));
      device->fanIs(FanId(1), fanConfig(), fanStatus())->maxRpmIs(9000);
   }
   return config;
}

// The owner of sampleRoot() in step with its mirror, and a way to hand the
// owner bytes of our making, as if the mirror had sent them.
struct Owner {
   Mirrored<PS::Config> end;

   explicit Owner(Vyr::Link::Access access = Vyr::Link::Access::readWrite, Vyr::Ptr<PS::Config> root = sampleRoot())
       : end(std::move(root), access) {}

   // The id by which the peer names an entity of the owner's.
   std::uint64_t wireId(Vyr::Entity& e) const {
      auto const adapter = e.vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&end.links.owner->out()));
      return adapter ? adapter->entityId() ^ 1u : 0;
   }
   std::uint64_t rootId() const { return wireId(*end.root); }
   std::uint64_t deviceId(unsigned slot) const { return wireId(*end.root->powerSupply(slot)); }

   // The owner's error, once the link is closed with it; else whether the
   // owner's changes made after `bytes` still reach the mirror.
   std::string outcomeOf(Wire const& bytes) {
      auto& [config, links, copy] = end;
      try {
         links.owner->give(bytes.bytes);
         config->powerSupply(1)->fan(FanId(1))->maxRpmIs(4321);
         config->powerSupply(2)->tempSensorIs(TempSensorId(2), tempConfig(), tempStatusAt(50));
         config->powerSupplyIs(9, 9, 9, nullptr, Fru::GenerationId(9));
         links.pump();
      } catch (Vyr::Exception const& e) {
         std::vector<std::byte> buffer(16);
         try {
            links.owner->take(buffer);
         } catch (Vyr::Exception const& again) {
            if (std::string(again.what()) == e.what()) return e.what();
         }
         return std::string("not closed after: ") + e.what();
      }
      std::string const difference = differenceOf(*config, *copy);
      return difference.empty() ? "in step" : "diverged: " + difference;
   }
};

Wire deviceRecord(std::uint64_t rootId, std::uint32_t slot, std::uint64_t offset, std::uint64_t ownId,
                  std::uint64_t descId = 0) {
   return Wire::record(rootId, 258, 1, 0, 151, 0,
                       Wire().u32(slot).u64(offset).u64(0x200).u64(descId).u32(7).u64(ownId));
}
Wire syncMode(std::uint64_t id, std::uint32_t mode) { return Wire::record(id, 135, 0, 4, 0, 0, Wire().u32(mode)); }

TEST(HostilePeer, NothingAReadWritePeerSendsStopsThisEndsChangesWithoutAnError) {
   struct Case {
      char const* what;
      Wire (*bytes)(Owner const&);
      std::string outcome;
   };
   Case const cases[] = {
       {"the root said destroyed", [](Owner const& o) { return Wire::destroyed(o.rootId()); },
        "attribute log: the peer says entity id 3, which this end gave out, was destroyed"},
       {"a device said destroyed", [](Owner const& o) { return Wire::destroyed(o.deviceId(1)); },
        "attribute log: the peer says entity id 11, which this end gave out, was destroyed"},
       {"a begin marker never ended", [](Owner const& o) { return Wire::marker(o.rootId(), 258, 0); }, "in step"},
       {"a begin marker on a device's fans", [](Owner const& o) { return Wire::marker(o.deviceId(1), 264, 0); },
        "in step"},
       {"sync mode 2", [](Owner const& o) { return syncMode(o.rootId(), 2); }, "in step"},
       {"sync mode 2 on a device", [](Owner const& o) { return syncMode(o.deviceId(1), 2); }, "in step"},
       {"an end marker without its begin", [](Owner const& o) { return Wire::marker(o.rootId(), 258, 2); }, "in step"},
   };
   for (Case const& c : cases) {
      Owner owner;
      EXPECT_EQ(owner.outcomeOf(c.bytes(owner)), c.outcome) << c.what;
   }
}

TEST(HostilePeer, APeerThatMayOnlyReadCannotDestroyNorAnnounce) {
   struct Case {
      char const* what;
      Wire (*bytes)(Owner const&);
      std::string error;
   };
   Case const cases[] = {
       {"the root said destroyed", [](Owner const& o) { return Wire::destroyed(o.rootId()); },
        "write-update from readonly proxy: psu peerName: mirror"},
       {"a device said destroyed", [](Owner const& o) { return Wire::destroyed(o.deviceId(2)); },
        "write-update from readonly proxy: psu/powerSupply[2] peerName: mirror"},
       {"an entity of its own",
        [](Owner const&) { return Wire::wholeEntity("Hardware::SmbusDevice", Wire().str("x"), 3); },
        "write-update from readonly proxy: Hardware::SmbusDevice peerName: mirror"},
   };
   for (Case const& c : cases) {
      Owner owner(Vyr::Link::Access::readOnly);
      EXPECT_EQ(owner.outcomeOf(c.bytes(owner)), c.error) << c.what;
      EXPECT_EQ(differenceOf(*owner.end.root, *sampleRoot()), "") << c.what;
      EXPECT_EQ(owner.end.links.owner->demuxer().reactors(), 17u) << c.what << ": the owner holds what it did";
   }
}

// A refusal names the entity by its full name alone, whatever the record,
// also for an entity without a name: the peer is told which of its records
// the entity's name is, and nothing of it is applied.
TEST(HostilePeer, ARefusalNamesTheEntityByItsFullNameWhateverTheRecord) {
   Wire (*const records[])(Owner const&) = {
       [](Owner const& o) { return Wire::destroyed(o.rootId()); },
       [](Owner const& o) { return syncMode(o.rootId(), 1); },
       [](Owner const& o) { return Wire::marker(o.rootId(), 258, 0); },
   };
   for (char const* name : {"psu", ""}) {
      for (auto const record : records) {
         Owner owner(Vyr::Link::Access::readOnly, PS::configFactory(name));
         std::string error = "accepted";
         try {
            owner.end.links.owner->give(record(owner).bytes);
         } catch (Vyr::Exception const& e) {
            error = e.what();
         }
         EXPECT_EQ(error, "write-update from readonly proxy: " + std::string(name) + " peerName: mirror");
      }
   }
}

TEST(HostilePeer, AnElementRecordIsCheckedWholeBeforeAnythingChanges) {
   struct Case {
      char const* what;
      Wire (*bytes)(Owner const&);
      std::string error;
   };
   Case const cases[] = {
       {"a new device under the id of another",
        [](Owner const& o) { return deviceRecord(o.rootId(), 7, 7, o.deviceId(2)); },
        "attribute log: entity id 5 is in use for another entity"},
       {"device 1 made again under the id of another",
        [](Owner const& o) { return deviceRecord(o.rootId(), 1, 99, o.deviceId(2)); },
        "attribute log: entity id 5 is in use for another entity"},
       {"device 1 announced again under its own id with other values",
        [](Owner const& o) {
           return deviceRecord(o.rootId(), 1, 99, o.deviceId(1), o.wireId(*o.end.root->udexDesc("bus0")));
        },
        "attribute log: entity id 11 announced again with other constructor values"},
       {"a new device under an id of this end's", [](Owner const& o) { return deviceRecord(o.rootId(), 7, 7, 40); },
        "attribute log: the peer announced entity id 41, which is this end's"},
       {"a new device without an id", [](Owner const& o) { return deviceRecord(o.rootId(), 7, 7, 0); },
        "attribute log: the peer announced entity id 0, which names nothing"},
   };
   for (Case const& c : cases) {
      Owner owner;
      EXPECT_EQ(owner.outcomeOf(c.bytes(owner)), c.error) << c.what;
      EXPECT_EQ(differenceOf(*owner.end.root, *sampleRoot()), "") << c.what;
   }
}

TEST(HostilePeer, AnEchoOfThisEndsOwnElementUnderItsOwnIdIsTaken) {
   Owner owner;
   // What the mirror sends when its user makes device 1 again, the same.
   auto const desc = owner.wireId(*owner.end.root->udexDesc("bus0"));
   auto const kept = owner.end.root->powerSupply(1);
   EXPECT_EQ(owner.outcomeOf(deviceRecord(owner.rootId(), 1, 0x100, owner.deviceId(1), desc)), "in step");
   EXPECT_EQ(owner.end.root->powerSupply(1), kept);
}

// Whether the peer may write is one rule for the whole link, whatever came
// first: a read-only mount is refused once the peer has entities of its own
// here, and the link goes on serving them.
TEST(HostilePeer, AReadOnlyMountIsRefusedWhileThePeerHasEntitiesOfItsOwnHere) {
   LinkPair links;
   auto theirs = PS::configFactory("theirs");
   theirs->powerSupplyIs(7, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   links.mirror->mountIs(theirs);
   links.pump();
   auto const held = links.owner->mirror<PS::Config>("theirs");
   ASSERT_TRUE(held);
   std::size_t const reactors = links.owner->demuxer().reactors();
   auto const config = sampleRoot();
   std::string error = "accepted";
   try {
      links.owner->mountIs(config, Vyr::Link::Access::readOnly);
   } catch (Vyr::Exception const& e) {
      error = e.what();
   }
   EXPECT_EQ(error,
             "a read-only mount on a link that holds 2 entities of the peer's: the peer would be refused "
             "what it sends of them");
   EXPECT_EQ(links.owner->demuxer().reactors(), reactors) << "nothing of the root was mounted";
   theirs->powerSupplyIs(8, 0x100, 0x200, nullptr, Fru::GenerationId(1));
   theirs->powerSupplyDel(7);
   links.pump();
   EXPECT_EQ(differenceOf(*theirs, *held), "");
}

// An end marker sweeps only a transfer the peer began: an element this end
// has not sent yet has no adapter on the link, and is no element the peer
// left out.
TEST(HostilePeer, AnEndMarkerWithoutItsBeginRemovesNothing) {
   Owner owner;
   auto& [config, links, copy] = owner.end;
   for (unsigned slot = 100; links.owner->out().hasSufficientBuffer(); ++slot) {
      config->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1));
   }
   config->powerSupplyIs(99, 99, 99, nullptr, Fru::GenerationId(1));
   std::size_t const before = config->powerSupply().size();
   links.owner->give(Wire::marker(owner.rootId(), 258, 2).bytes);
   EXPECT_EQ(config->powerSupply().size(), before);
   links.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// ------------------------------------------------------------ limits

Wire announcement(std::uint64_t n) {
   return Wire::wholeEntity("Hardware::SmbusDevice", Wire().str("smbus" + std::to_string(n)), 2 * n + 1);
}

TEST(HostilePeer, APeerAnnouncesNoMoreEntitiesThanTheLinkTakes) {
   Vyr::Link::Limits limits;
   limits.peerEntities = 3;
   auto link = Vyr::make<Vyr::Link>("peer", std::size_t{64} * 1024, limits);
   Wire three;
   for (std::uint64_t n = 1; n <= 3; ++n) three.then(announcement(n));
   link->give(three.bytes);
   EXPECT_EQ(link->demuxer().reactors(), 3u);
   EXPECT_THROW(
       {
          try {
             link->give(announcement(4).bytes);
          } catch (Vyr::RangeException const& e) {
             EXPECT_EQ(std::string(e.what()),
                       "attribute log: the peer announced more than the 3 entities a link takes");
             throw;
          }
       },
       Vyr::RangeException);
   EXPECT_EQ(link->demuxer().reactors(), 3u);
}

TEST(HostilePeer, PartlyReceivedStringsHoldNoMoreThanTheLinkTakes) {
   auto root = Hardware::PowerSupplySlot::statusFactory("statuses");
   root->slotStatusIs("a", nullptr);
   root->slotStatusIs("b", nullptr);
   Vyr::Link::Limits limits;
   limits.partialStringBytes = 6;
   LinkPair links;
   links.mirror = Vyr::make<Vyr::Link>("owner", std::size_t{256} * 1024, limits);
   links.owner->mountIs(root);
   links.pump();
   // The slot statuses are the owner's second and third adapters.
   auto const part = [](std::uint64_t id, std::string_view bytes) {
      return Wire::record(id, 388, 1, 0, 0, 0, Wire().u32(100).u32(0).str(bytes));
   };
   links.mirror->give(part(5, "abcd").bytes);
   std::string error = "accepted";
   try {
      links.mirror->give(part(7, "efg").bytes);
   } catch (Vyr::RangeException const& e) {
      error = e.what();
   }
   EXPECT_EQ(error, "attribute log: partly received strings would hold 7 bytes, more than the 6 a link takes");
}

// A peer that writes and never reads: what it sends is applied as it comes,
// and what it makes this end hold or owe it stays within the output and the
// entities that are live, however much it sends.
TEST(HostilePeer, APeerThatWritesAndNeverReadsLeavesThisEndHoldingNoMoreThanIsLive) {
   Owner owner;
   auto& [config, links, copy] = owner.end;
   std::size_t most = 0;
   Vyr::Link::Sizes widest;
   std::vector<std::byte> buffer(64 * 1024);
   for (unsigned slot = 100; slot < 6100; ++slot) {
      copy->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot))->fanIs(FanId(1), nullptr, nullptr);
      if (slot % 3 != 0) copy->powerSupplyDel(slot);
      while (std::size_t const n = links.mirror->take(buffer)) links.owner->give({buffer.data(), n});
      most = std::max(most, links.owner->out().queued());
      if (slot % 50 != 0) continue;
      Vyr::Link::Sizes const s = links.owner->sizes();
      widest.adapters = std::max(widest.adapters, s.adapters);
      widest.history = std::max(widest.history, s.history);
      widest.keysOwed = std::max(widest.keysOwed, s.keysOwed);
      widest.flowIns = std::max(widest.flowIns, s.flowIns);
   }
   ASSERT_EQ(config->powerSupply().size(), 2u + 6000 / 3);
   // Each supply kept and its fan, the root, the sample's entities.
   std::size_t const live = links.owner->sizes().adapters;
   EXPECT_LE(widest.adapters, live);
   EXPECT_LE(widest.history, 2 * live + 64);
   EXPECT_EQ(widest.keysOwed, 0u);
   EXPECT_EQ(widest.flowIns, 0u);
   EXPECT_EQ(most, 0u) << "this end wrote back what the peer sent";
   links.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

}  // namespace
