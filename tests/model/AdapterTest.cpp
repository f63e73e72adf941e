// The stream adapters driven on the paths a Link never takes by itself, and
// the link's answer to hooks that misbehave.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/Companions.h>
#include <Ostrel/Config.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/StartUp.h>
#include <Ostrel/Status.h>
#include <OstrelFixed/Config.h>
#include <OstrelFixed/StartUp.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/StartUp.h>
#include <OstrelSlot/Status.h>

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A stream adapter of a caller's own class: every change of the row, and
// every resumption of its flow-out, goes through its override of the hook.
class CountingFanAdapter : public PS::Fan::VyrNboAttrLogSa {
 public:
   using PS::Fan::VyrNboAttrLogSa::VyrNboAttrLogSa;
   void onMaxRpm() override {
      ++heard;
      PS::Fan::VyrNboAttrLogSa::onMaxRpm();
   }
   int heard = 0;
};

TEST(Adapter, AHookOverriddenInASubclassCarriesTheChangesOfItsRow) {
   auto const device = Vyr::make<PS::Device>(1, 1, 1, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(FanId(2), nullptr, nullptr);
   auto const link = Vyr::make<Vyr::Link>("peer");
   Vyr::Ptr<Vyr::NboAttrLog::Out> const out(&link->out());
   auto const adapter = Vyr::make<CountingFanAdapter>(
       Vyr::PtrInterface::NotifieeConst::Vyr_BitSet(Vyr::StreamFlag::writing), fan, 0u, out, nullptr);
   adapter->hasNotificationActiveIs(true);
   adapter->doAssignEntityId(out->demuxer()->newEntityId(), out->demuxer(), false);
   adapter->doSerializeOrphan();
   (void)taken(*link);
   int const sent = adapter->heard;
   EXPECT_EQ(sent, 1) << "the first flow-out owes maxRpm and resumes through the hook";
   fan->maxRpmIs(5);
   EXPECT_EQ(adapter->heard, sent + 1);
   EXPECT_EQ(taken(*link), Wire::record(adapter->entityId(), 261, 0, 4, 0, 0, Wire().u32(5)));
   fan->maxRpmIs(5);
   EXPECT_EQ(adapter->heard, sent + 1) << "an unchanged value is nobody's to hear";
}

// Where a pass over a device stops when the output has no room: after a
// finished collection, or the supply status, it names the next attribute
// only while something is dirty, and past the last there is nothing.
TEST(Adapter, APassThatCannotGoOnSaysWhereTheNextBegins) {
   Mounted end;
   Vyr::NboAttrLog::Out const& out = end.links.owner->out();
   for (unsigned rpm = 1; out.hasSufficientBuffer(); ++rpm) end.fan->maxRpmIs(rpm);
   auto adapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0x7fffffff);
   ASSERT_TRUE(adapter->flowOut());
   EXPECT_EQ(adapter->handleAttrFlowOut(263), 0) << "nothing dirty";
   EXPECT_EQ(adapter->handleAttrFlowOut(265), 0) << "nothing dirty";
   EXPECT_EQ(adapter->handleAttrFlowOut(267), 0);
   end.device->readyIs(true);
   ASSERT_TRUE(adapter->flowOut()->hasDirtyAttributes());
   EXPECT_EQ(adapter->handleAttrFlowOut(263), 264) << "the change waits further on";
   EXPECT_EQ(adapter->handleAttrFlowOut(265), 266) << "the change waits further on";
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

// A member's adapter taken out of its demultiplexer, or remounted onto its
// log without an id, stays bound to that log until its root leaves it: the
// root detaches it then as it does any other, whether it moves to none, to
// another link or the link ends.
TEST(Adapter, ARootLeavingItsLogDetachesAMembersAdapterTakenOutOfTheDemultiplexer) {
   using Adapter = Vyr::Ptr<Vyr::Entity::VyrNboAttrLogSa>;
   struct Outside {
      char const* what;
      std::function<Adapter(Vyr::Ptr<PS::Device> const&, Vyr::Link&)> bind;
   };
   Outside const outside[] = {
       {"taken out", [](auto const& device, Vyr::Link& link) { return device->vyrNboAttrLogSaDel(logOf(link)); }},
       {"remounted onto its log",
        [](auto const& device, Vyr::Link& link) {
           Adapter const adapter = device->vyrNboAttrLogSa(logOf(link));
           adapter->doRemountSelf(nullptr);
           adapter->doRemountSelf(Vyr::Ptr<Vyr::NboAttrLog::Out>(&link.out()));
           return adapter;
        }},
   };
   struct Case {
      char const* what;
      std::function<void(LinkPair&, LinkPair&, Vyr::Ptr<PS::Config> const&)> leave;
   };
   auto const adapterOf = [](Vyr::Ptr<PS::Config> const& config, Vyr::Link& link) {
      return config->vyrNboAttrLogSa(logOf(link));
   };
   Case const cases[] = {
       {"a remount to no log",
        [&](LinkPair& links, LinkPair&, Vyr::Ptr<PS::Config> const& config) {
           adapterOf(config, *links.owner)->doRemountSelf(nullptr);
        }},
       {"a remount to another link",
        [&](LinkPair& links, LinkPair& other, Vyr::Ptr<PS::Config> const& config) {
           adapterOf(config, *links.owner)->doRemountSelf(Vyr::Ptr<Vyr::NboAttrLog::Out>(&other.owner->out()));
        }},
       {"the link's end", [](LinkPair& links, LinkPair&, Vyr::Ptr<PS::Config> const&) { links.owner = nullptr; }},
   };
   for (Outside const& o : outside) {
      for (Case const& c : cases) {
         std::string const what = std::string(o.what) + ", " + c.what;
         LinkPair links;
         LinkPair other;
         Vyr::Ptr<PS::Config> const config = PS::configFactory("psu");
         Vyr::Ptr<PS::Device> const device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
         links.owner->mountIs(config);
         links.pump();
         Vyr::Ptr<Vyr::NboAttrLog::Out const> const log = logOf(*links.owner);
         Adapter const bound = o.bind(device, *links.owner);
         ASSERT_TRUE(bound) << what;
         ASSERT_EQ(bound->nboAttrLogOut().get(), log.get()) << what;
         ASSERT_EQ(links.owner->demuxer().reactors(), 1u) << what << ": the root's alone";

         c.leave(links, other, config);
         EXPECT_FALSE(bound->nboAttrLogOut()) << what;
         EXPECT_FALSE(device->vyrNboAttrLogSa(log)) << what;
         std::uint64_t const written = log->bytesWritten();
         device->readyIs(!device->ready());
         EXPECT_EQ(log->bytesWritten(), written) << what << ": the member writes to the log its root left";
      }
   }
}

// The end of a whole transfer keeps what the peer sent again since its
// begin, or what was made since; what the peer sent in a transfer it
// abandoned counts for nothing.
TEST(Adapter, TheEndMarkerSweepsWhatThePeerDidNotSendAgainInThatTransfer) {
   using Type = Vyr::StreamAdapter::AttrTransactionType;
   struct Case {
      char const* what;
      std::vector<Type> before;  // markers given before the last transfer, each followed by slot 1 sent again
   };
   Case const cases[] = {
       {"one transfer", {}},
       {"after one abandoned", {Type::transactionBegin, Type::transactionAbort}},
       {"after one ended", {Type::transactionBegin, Type::transactionEnd}},
       {"after a begin while one is open", {Type::transactionBegin, Type::transactionBegin, Type::transactionAbort}},
   };
   for (Case const& c : cases) {
      Mounted end;
      end.copy->powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2));  // the mirror's own, sent as a write
      auto adapter = end.copy->vyrNboAttrLogSa(logOf(*end.links.mirror));
      auto deviceAdapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
      auto const slotOneAgain = [&] {
         end.links.mirror->give(Wire::record(3, 258, 1, 0, 151, 0,
                                             Wire().u32(1).u64(1).u64(1).u64(0).u32(1).u64(deviceAdapter->entityId()))
                                    .bytes);
      };
      for (Type const type : c.before) {
         adapter->handleAttrTransaction(258, type, 0);
         slotOneAgain();
      }
      end.copy->powerSupplyIs(3, 3, 3, nullptr, Fru::GenerationId(3));
      adapter->handleAttrTransaction(258, Type::transactionBegin, 0);
      end.copy->powerSupplyIs(4, 4, 4, nullptr, Fru::GenerationId(4));
      // The owner sends slot 1 again; slots 2 and 3 it does not.
      slotOneAgain();
      adapter->handleAttrTransaction(258, Type::transactionEnd, 0);
      EXPECT_TRUE(end.copy->powerSupply(1)) << c.what;
      EXPECT_FALSE(end.copy->powerSupply(2)) << c.what;
      EXPECT_FALSE(end.copy->powerSupply(3)) << c.what;
      EXPECT_TRUE(end.copy->powerSupply(4)) << c.what;
   }
}

// A begin marks every member, a second begin marks them all again, and the
// end removes what is still marked, whether an abort came between or not.
// An end with no begin before it removes nothing (see HostilePeer).
TEST(Adapter, AnEndRemovesWhatTheLastBeginMarkedAndThePeerDidNotSendAgain) {
   using Type = Vyr::StreamAdapter::AttrTransactionType;
   enum Step { begin, abort, end, slotOneAgain };
   struct Case {
      char const* what;
      std::vector<Step> steps;
      bool slotOneKept;
      bool slotTwoKept;
   };
   Case const cases[] = {
       {"one transfer", {begin, slotOneAgain, end}, true, false},
       {"a second begin marks again", {begin, slotOneAgain, begin, end}, false, false},
       {"sent again after the second begin", {begin, begin, slotOneAgain, end}, true, false},
       {"an abort leaves the marks", {begin, slotOneAgain, abort, end}, true, false},
       {"an abort, nothing sent again", {begin, abort, end}, false, false},
       {"an end without a begin", {end}, true, true},
       {"an abort and an end without a begin", {abort, end}, true, true},
   };
   for (Case const& c : cases) {
      Mounted end;
      end.copy->powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2));  // the mirror's own, sent as a write
      auto adapter = end.copy->vyrNboAttrLogSa(logOf(*end.links.mirror));
      auto deviceAdapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
      for (Step const step : c.steps) {
         if (step == slotOneAgain) {
            end.links.mirror->give(
                Wire::record(3, 258, 1, 0, 151, 0,
                             Wire().u32(1).u64(1).u64(1).u64(0).u32(1).u64(deviceAdapter->entityId()))
                    .bytes);
         } else {
            Type const types[] = {Type::transactionBegin, Type::transactionAbort, Type::transactionEnd};
            adapter->handleAttrTransaction(258, types[step], 0);
         }
      }
      EXPECT_EQ(end.copy->powerSupply(1) != nullptr, c.slotOneKept) << c.what;
      EXPECT_EQ(end.copy->powerSupply(2) != nullptr, c.slotTwoKept) << c.what;
   }
}

// A transfer the peer closes leaves no flow state behind, so the next one
// opens afresh.
TEST(Adapter, AnEndMarkerFromThePeerDropsTheTransfersFlowIn) {
   Mounted end;
   auto adapter = end.copy->vyrNboAttrLogSa(logOf(*end.links.mirror));
   Vyr::NboAttrLog::Demuxer const& demuxer = end.links.mirror->demuxer();
   Vyr::EntityId const id = adapter->entityId();
   for (int transfer = 0; transfer < 2; ++transfer) {
      end.links.mirror->give(Wire::marker(Vyr::NboAttrLog::In::localId(id), 258, 0).bytes);
      ASSERT_TRUE(demuxer.flowIn(id));
      EXPECT_FALSE(demuxer.flowIn(id)->handlingTransaction());
      end.links.mirror->give(Wire::marker(Vyr::NboAttrLog::In::localId(id), 258, 2).bytes);
      EXPECT_FALSE(demuxer.flowIn(id)) << "transfer " << transfer;
   }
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

namespace {

namespace Fixed = Hardware::PowerSupplyFixed;

// A fixed root answers what a foreign reader holds with its own state, and a
// sync mode is no state of its own: read and dropped. The other roots take it.
TEST(Adapter, ASyncModeFromAForeignReaderIsDroppedOnlyByTheFixedRoot) {
   struct Case {
      char const* what;
      Vyr::Ptr<Vyr::Entity> root;
      unsigned mode;
   };
   Case const cases[] = {
       {"fixed root", Fixed::configFactory("fixed"), 0},
       {"power-supply root", PS::configFactory("psu"), 2},
   };
   for (Case const& c : cases) {
      Mirrored<Vyr::Entity> end(c.root);
      auto adapter = c.root->vyrNboAttrLogSa(logOf(*end.links.owner));
      ASSERT_TRUE(adapter) << c.what;
      auto in = foreignReader(Wire().u32(2));
      adapter->handleAttrDeserialization(135, {}, 0, in);
      EXPECT_EQ(in->unread(), 0u) << c.what;
      EXPECT_EQ(adapter->syncMode(), c.mode) << c.what;
   }
}

// Sent whole on a flow-out that stands at another attribute, an empty
// collection still closes its transfer; a type of reference collections
// sends nothing of its own.
TEST(Adapter, InstantiatingSendsEachCollectionOfMembersWholeAndClosesIt) {
   Mounted end;
   auto device = end.config->powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2));
   end.links.pump();
   auto adapter = device->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(adapter);
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0);
   ASSERT_TRUE(adapter->flowOut());
   adapter->flowOut()->attrIdIs(265);
   adapter->vyrInstantiateSerialize();
   Vyr::EntityId const id = adapter->entityId();
   Wire const closed = Wire::marker(id, 263, 0)
                           .then(Wire::marker(id, 263, 2))
                           .then(Wire::marker(id, 264, 0))
                           .then(Wire::marker(id, 264, 2));
   Wire sent = taken(*end.links.owner);
   sent.bytes.resize(std::min(sent.bytes.size(), closed.bytes.size()));
   EXPECT_EQ(sent, closed);

   auto cells = Vyr::make<PS::CellConfig>("cells");
   cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("gpo"));
   auto directory = PS::powerStatusPtrDirFactory("dir");
   directory->statusIs(Vyr::make<PS::Status>("s"));
   for (Vyr::Ptr<Vyr::Entity> const& root : {Vyr::Ptr<Vyr::Entity>(cells), Vyr::Ptr<Vyr::Entity>(directory)}) {
      Mirrored<Vyr::Entity> mounted(root);
      mounted.links.pump();
      root->vyrNboAttrLogSa(logOf(*mounted.links.owner))->vyrInstantiateSerialize();
      EXPECT_EQ(taken(*mounted.links.owner), Wire()) << str(root->name());
   }
}

// Dropping a flow-out's resume state frees what is parked in it for the
// attribute it stands at, and leaves nothing owed in it; at no attribute, or
// at another, it frees nothing.
TEST(Adapter, FreeingResumeStateFreesTheParkedKeyOrStringAndQueuesNothing) {
   namespace Slot = Hardware::PowerSupplySlot;
   auto status = Slot::statusFactory("slots");
   auto slotStatus = status->slotStatusIs("s1", nullptr);
   slotStatus->serialNumIs("serial");
   Mirrored<Slot::Status> slots(status);
   Mounted end;
   end.device->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   end.links.pump();
   auto const device = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   auto const statusAdapter = slotStatus->vyrNboAttrLogSa(logOf(*slots.links.owner));
   auto const parkKey = [](auto const& fo) { Vyr::NboAttrLog::vyrFlowOutBookmarkEnq(fo, PS::TempSensorId(2)); };
   auto const parkString = [&](auto const& fo) {
      Vyr::NboAttrLog::vyrFlowOutValueEnq(fo, slotStatus->serialNum().begin());
      fo->valueIterAttrIs(388);
   };
   struct Case {
      char const* what;
      Vyr::Ptr<Vyr::Entity::VyrNboAttrLogSa> adapter;
      Vyr::AttributeId id;
      std::function<void(Vyr::Ptr<Vyr::NboAttrLog::FlowOut> const&)> park;
      bool freed;
   };
   Case const cases[] = {
       {"a key", device, 263, parkKey, true},
       {"a string", statusAdapter, 388, parkString, true},
       {"a key at no attribute", device, 0, parkKey, false},
       {"a key at another attribute", device, 265, parkKey, false},
       {"a string at no attribute", statusAdapter, 0, parkString, false},
       {"a string at another attribute", statusAdapter, 390, parkString, false},
   };
   for (Case const& c : cases) {
      ASSERT_TRUE(c.adapter) << c.what;
      auto fo = Vyr::make<Vyr::NboAttrLog::FlowOut>(c.adapter->nboAttrLogOut(), c.adapter.get(), Vyr::ConnectDesc(),
                                                    false, 0x7fffffff);
      fo->attrIdIs(c.id);
      c.park(fo);
      c.adapter->freeResyncState(fo);
      EXPECT_EQ(!fo->bookmark() && !fo->valueIter(), c.freed) << c.what;
      EXPECT_EQ(fo->pendingAbort(), std::vector<Vyr::AttributeId>{}) << c.what;
   }
}

// A whole transfer walks the map without looking its members up.
TEST(Adapter, AWholeTransferCountsNoAccessOnItsOwner) {
   Mounted end;
   auto adapter = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   for (unsigned char k = 1; k <= 3; ++k) end.device->tempSensorIs(PS::TempSensorId(k), nullptr, nullptr);
   end.links.pump();
   adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0);
   ASSERT_TRUE(adapter->flowOut());
   adapter->flowOut()->attrIdIs(263);
   std::uint32_t const before = end.device->accessCount();
   adapter->handleAttrFlowOut(263);
   EXPECT_EQ(end.device->accessCount(), before);
}

// An adapter on a log of its own is found whatever stands before it in the
// entity's list, a link's adapter included.
TEST(Adapter, AnAdapterOnALogWithoutADemultiplexerIsFoundBehindALinksOwn) {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   auto plain = Vyr::make<Vyr::NboAttrLog::Out>("plain", 64 * 1024);
   auto own = device->vyrNboAttrLogSaIs({}, 0, plain, nullptr);
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   ASSERT_TRUE(device->vyrNboAttrLogSa(logOf(*links.owner)));
   EXPECT_EQ(device->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(plain)).get(), own.get());
}

}  // namespace

namespace {

// The records the start-up keeps are those a refusal hands on: read from the
// type object's slots, not looked up again.
TEST(Adapter, AReadOnlyRefusalNamesTheRecordKeptAtStartUp) {
   Mounted end;
   auto adapter = end.fan->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_TRUE(adapter);
   adapter->flagIs(Vyr::StreamFlag::readOnly, true);
   Vyr::VyrType const* const type = PS::Fan::_fwkType();
   std::uint32_t const before = type->accessCount();
   std::string error;
   try {
      adapter->doNotification(261, nullptr);
   } catch (Vyr::Exception const& e) {
      error = e.what();
   }
   EXPECT_EQ(error, "write to a read-only log: " + str(end.fan->fullName()) + " maxRpm peerName: mirror");
   EXPECT_EQ(type->accessCount(), before);
   adapter->flagIs(Vyr::StreamFlag::readOnly, false);
}

TEST(Adapter, EachFileKeepsTheRecordsOfWhatItsAdaptersWrite) {
   namespace Slot = Hardware::PowerSupplySlot;
   struct Case {
      Vyr::VyrType const* type;
      char const* name;
      Vyr::AttributeId id;
   };
   Case const cases[] = {
       {PS::Fan::_fwkType(), "maxRpm", 261},
       {PS::Device::_fwkType(), "tempSensor", 263},
       {PS::Device::_fwkType(), "ready", 266},
       {PS::CellConfig::_fwkType(), "psuPresentInterrupt", 259},
       {PS::CliConfig::_fwkType(), "pollInterval", 259},
       {PS::Config::_fwkType(), "udexDesc", 259},
       {PS::PowerStatusPtrDir::_fwkType(), "status", 258},
       {Slot::SlotConfig::_fwkType(), "slotCoolingIndependent", 390},
       {Slot::SlotStatus::_fwkType(), "alternateBus", 390},
       {Slot::Config::_fwkType(), "pollInterval", 260},
       {Slot::Status::_fwkType(), "slotStatus", 258},
       {Fixed::Config::_fwkType(), "fixedConfig", 258},
       {Fixed::Config::_fwkType(), "pollInterval", 260},
   };
   for (Case const& c : cases) {
      Vyr::VyrAttr const* const kept = c.type->keptDescriptor(c.name);
      ASSERT_TRUE(kept) << c.name;
      EXPECT_EQ(kept->attributeId(), c.id) << c.name;
   }
   EXPECT_FALSE(PS::Device::_fwkType()->keptDescriptor("slot")) << "a constructor value is never written alone";
}

// Whatever a type's adapter may be refused writing, its file kept the record
// of, so that the refusal names the attribute; the slot and fixed files keep
// every row's.
template <class... Listed>
void expectRowsKept(Vyr::ModelFileTypes<Listed...>, bool everyRow) {
   (
       [&] {
          using U = Vyr::ListedType<Listed>;
          if constexpr (std::is_base_of_v<Vyr::Entity, U>) {
             U::Attributes::all.each([everyRow](auto const& row) {
                if (!everyRow && !Vyr::detail::replicates(row)) return;
                Vyr::VyrAttr const* const kept = U::_fwkType()->keptDescriptor(row.name);
                EXPECT_TRUE(kept && kept->attributeId() == row.id)
                    << U::Attributes::qualifiedName << "::" << row.name << " has no record kept";
             });
          }
       }(),
       ...);
}

TEST(Adapter, EveryRowThatAnAdapterWritesHasItsRecordKept) {
   expectRowsKept(PS::OstrelTypes{}, false);
   expectRowsKept(Hardware::PowerSupplySlot::SlotTypes{}, true);
   expectRowsKept(Fixed::FixedTypes{}, true);
}

}  // namespace

namespace {

// Outside a pass a string's first part goes at once only when the output has
// room for it and half as much again; either way the rest is owed on a new
// flow-out as one outstanding value.
TEST(Adapter, AStringOutsideAPassGoesAtOnceOnlyWithRoomToSpare) {
   namespace Slot = Hardware::PowerSupplySlot;
   struct Case {
      char const* what;
      std::size_t leftRoom;
      bool partAtOnce;
   };
   Case const cases[] = {
       {"room to spare", 256 * 1024, true},
       {"room for a part alone", Vyr::NboAttrLog::immediateStringRoom, false},
   };
   for (Case const& c : cases) {
      auto status = Slot::statusFactory("slots");
      auto slotStatus = status->slotStatusIs("s1", nullptr);
      Mirrored<Slot::Status> end(status);
      Vyr::NboAttrLog::Out const& out = end.links.owner->out();
      for (bool on = true; out.available() >= c.leftRoom; on = !on) slotStatus->alternateBusIs(on);
      ASSERT_TRUE(out.hasSufficientBuffer()) << c.what;
      auto adapter = slotStatus->vyrNboAttrLogSa(logOf(*end.links.owner));
      ASSERT_FALSE(adapter->flowOut()) << c.what;
      std::size_t const queued = out.queued();
      slotStatus->serialNumIs(Vyr::String8(std::string(3 * Vyr::NboAttrLog::stringPartBytes, 's')));
      EXPECT_EQ(out.queued() > queued, c.partAtOnce) << c.what;
      ASSERT_TRUE(adapter->flowOut()) << c.what;
      EXPECT_EQ(adapter->flowOut()->attrId(), 388) << c.what;
      EXPECT_EQ(adapter->flowOut()->outstandingKeys(), 1u) << c.what;
      end.links.pump(4096);
      EXPECT_EQ(end.copy->slotStatus("s1")->serialNum(), slotStatus->serialNum()) << c.what;
   }
}

}  // namespace

// Instantiating sends each collection whole; a transfer that has to wait
// parks its next key, and the collection after it never takes that key for
// one of its own, whatever the key's type.
TEST(Adapter, InstantiatingResumesEachCollectionOnlyFromItsOwnParkedKey) {
   auto config = PS::configFactory("psu");
   udexDescIs(*config, "bus0", smbusDevice());
   for (unsigned slot : {1u, 2u}) {
      auto device = config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1));
      for (unsigned char k = 1; k <= 3; ++k) device->tempSensorIs(PS::TempSensorId(k), nullptr, nullptr);
      device->fanIs(FanId(4), nullptr, nullptr)->maxRpmIs(4000);
   }
   LinkPair links;
   links.owner->mountIs(config);
   config->vyrNboAttrLogSa(logOf(*links.owner))->vyrInstantiateSerialize();
   links.pump();
   auto copy = links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_EQ(differenceOf(*config, *copy), "");
   auto device = config->powerSupply(1);
   device->vyrNboAttrLogSa(logOf(*links.owner))->vyrInstantiateSerialize();
   links.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
   ASSERT_TRUE(copy->powerSupply(1)->fan(FanId(4)));
   EXPECT_EQ(copy->powerSupply(1)->fan(FanId(4))->maxRpm(), 4000u);
}

namespace {

namespace Slot = Hardware::PowerSupplySlot;

// A log of its own with a reader of its other direction and no
// demultiplexer: what a handler reads there, no link dispatched.
struct PlainLog {
   Vyr::Ptr<Vyr::NboAttrLog::Out> out = Vyr::make<Vyr::NboAttrLog::Out>("reader", 64 * 1024);
   Vyr::Ptr<Vyr::NboAttrLog::In> in = Vyr::make<Vyr::NboAttrLog::In>(1024, nullptr);
   PlainLog() { out->connectionIs(in.get(), nullptr); }
};

// An adapter whose peer may only read refuses a write-update itself, called
// without a demultiplexer, naming its entity by its full name alone; nothing
// is applied. One case for each type of adapter that applies writes.
TEST(Adapter, AnAdapterWhosePeerMayOnlyReadRefusesAWriteUpdateItself) {
   auto const psu = PS::configFactory("psu");
   auto const device = psu->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(FanId(1), nullptr, nullptr);
   auto const cells = Vyr::make<PS::CellConfig>("cells");
   cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("gpo"));
   auto const slots = Slot::configFactory("slots");
   auto const slotConfig = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const statuses = Slot::statusFactory("statuses");
   auto const slotStatus = statuses->slotStatusIs("s1", nullptr);
   auto const fixed = Fixed::configFactory("fixed");
   auto const spare = Fixed::powerSupplyFixedConfigFactory("spare", Fru::SlotId(9), "spare", nullptr, nullptr);
   struct Case {
      Vyr::Ptr<Vyr::Entity> entity;
      Vyr::AttributeId id;
      Wire payload;
      std::string name;
   };
   Case const cases[] = {
       {fan, 261, Wire().u32(5), "psu/powerSupply[1]/fan[1]"},
       {device, 266, Wire().u8(1), "psu/powerSupply[1]"},
       {psu, -258, Wire().u32(1), "psu"},
       {PS::configFactory(""), 259, Wire().str("bus0"), ""},
       {cells, -258, Wire().u32(1), "cells"},
       {slotConfig, 390, Wire().u8(1), "slots/s1"},
       {slotStatus, 390, Wire().u8(1), "statuses/s1"},
       {slots, 260, Wire().u64(0), "slots"},
       {statuses, -258, Wire().str("s1"), "statuses"},
       {spare, 135, Wire().u32(2), "spare"},
       {fixed, 260, Wire().u64(0), "fixed"},
   };
   for (Case const& c : cases) {
      SCOPED_TRACE(c.name);
      PlainLog log;
      Vyr::PtrInterface::NotifieeConst::Vyr_BitSet const bits(Vyr::StreamFlag::writing |
                                                              Vyr::StreamFlag::readOnlyProxy);
      auto const adapter = c.entity->vyrNboAttrLogSaIs(bits, 0, log.out, nullptr);
      log.in->given(c.payload.bytes);
      std::uint32_t const changes = c.entity->changeCount();
      std::string error = "applied";
      try {
         adapter->handleAttrDeserialization(c.id, {}, 0, nullptr);
      } catch (Vyr::InternalException const& e) {
         error = e.what();
      }
      EXPECT_EQ(error, "write-update from readonly proxy: " + c.name + " peerName: reader");
      EXPECT_EQ(c.entity->changeCount(), changes);
      EXPECT_EQ(adapter->syncMode(), 0u);
      EXPECT_FALSE(adapter->flag(Vyr::StreamFlag::active));
   }
}

}  // namespace

namespace {

// A pass resumed at an attribute before a type's own rows that none of them
// is, one inherited or given at construction, goes on with the rows after
// it: what is owed of them goes out. With no room it says where it resumes.
TEST(Adapter, APassResumedBeforeATypesOwnRowsGoesOnWithThem) {
   auto const slots = Slot::configFactory("slots");
   auto const slotConfig = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const statuses = Slot::statusFactory("statuses");
   auto const slotStatus = statuses->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Config> configs(slots);
   Mirrored<Slot::Status> status(statuses);
   struct Case {
      char const* what;
      LinkPair& links;
      Vyr::Ptr<Vyr::Entity> entity;
      std::function<void()> owe;  // changes the type's own row 390
      std::vector<Vyr::AttributeId> ids;
      Vyr::AttributeId resumed;  // where a pass without room resumes
   };
   Case const cases[] = {
       {"slot configuration",
        configs.links,
        slotConfig,
        [&] { slotConfig->slotCoolingIndependentIs(!slotConfig->slotCoolingIndependent()); },
        {386, 387, 388, 389},
        390},
       {"slot status",
        status.links,
        slotStatus,
        [&] { slotStatus->alternateBusIs(!slotStatus->alternateBus()); },
        {259, 386},
        387},
   };
   for (Case const& c : cases) {
      auto const adapter = c.entity->vyrNboAttrLogSa(logOf(*c.links.owner));
      ASSERT_TRUE(adapter) << c.what;
      Vyr::NboAttrLog::Out& out = c.links.owner->out();
      for (Vyr::AttributeId const id : c.ids) {
         SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(id));
         adapter->streamDemuxer()->createFlowOut(adapter, Vyr::ConnectDesc(), false, 0x7fffffff);
         c.owe();
         ASSERT_TRUE(adapter->flowOut() && adapter->flowOut()->hasDirtyAttributes());
         if (id >= 386) {
            EXPECT_EQ(adapter->handleAttrFlowOut(id), c.resumed) << "no room";
         }
         out.passIs(true);
         EXPECT_EQ(adapter->handleAttrFlowOut(id), 0);
         out.passIs(false);
         EXPECT_FALSE(adapter->flowOut()->hasDirtyAttributes()) << "written";
         c.links.pump();
      }
   }
   EXPECT_EQ(configs.copy->slotConfig("s1")->slotCoolingIndependent(), slotConfig->slotCoolingIndependent());
   EXPECT_EQ(status.copy->slotStatus("s1")->alternateBus(), slotStatus->alternateBus());
}

// Made while the peer's data is applied through it, outside sync mode 2, a
// device's adapter removes each member that has no adapter on its log, and
// says nothing of it.
TEST(Adapter, AnAdapterMadeWhileThePeersDataIsAppliedRemovesTheMembersNeverSentOnItsLog) {
   auto const config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   device->tempSensorIs(PS::TempSensorId(1), nullptr, nullptr);
   device->fanIs(FanId(2), nullptr, nullptr);
   auto const link = Vyr::make<Vyr::Link>("peer");
   Vyr::PtrInterface::NotifieeConst::Vyr_BitSet const applying(Vyr::StreamFlag::writing | Vyr::StreamFlag::active);
   auto const adapter = device->vyrNboAttrLogSaIs(applying, 0, Vyr::Ptr<Vyr::NboAttrLog::Out>(&link->out()), nullptr);
   EXPECT_EQ(device->tempSensor().size(), 0u);
   EXPECT_EQ(device->fan().size(), 0u);
   EXPECT_EQ(taken(*link), Wire());
}

// A string changed outside a pass while the output has less room than a
// part and half as much again waits in a new flow-out at its start; the
// pass then sends it whole and reads it once.
TEST(Adapter, AStringWithoutRoomWaitsAtItsStart) {
   auto const statuses = Slot::statusFactory("statuses");
   auto const slotStatus = statuses->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Status> end(statuses);
   Vyr::NboAttrLog::Out const& out = end.links.owner->out();
   for (bool on = true; out.available() >= Vyr::NboAttrLog::immediateStringRoom; on = !on) {
      slotStatus->alternateBusIs(on);
   }
   auto const adapter = slotStatus->vyrNboAttrLogSa(logOf(*end.links.owner));
   ASSERT_FALSE(adapter->flowOut());
   std::uint32_t const before = slotStatus->accessCount();
   slotStatus->serialNumIs("SN-1");
   auto const fo = adapter->flowOut();
   ASSERT_TRUE(fo);
   EXPECT_EQ(fo->attrId(), 388);
   EXPECT_TRUE(fo->hasDirtyAttributes());
   EXPECT_EQ(fo->outstandingKeys(), 1u);
   ASSERT_TRUE(fo->valueIter());
   EXPECT_EQ(fo->valueIterAttr(), 388);
   EXPECT_EQ(fo->valueIter()->index(), 0);
   EXPECT_EQ(fo->valueIter()->rest(), "SN-1");
   end.links.pump();
   EXPECT_EQ(slotStatus->accessCount(), before + 1);
   EXPECT_EQ(end.copy->slotStatus("s1")->serialNum(), slotStatus->serialNum());
}

}  // namespace

namespace {

// An adapter whose state carries 0x20 writes nothing, as with 0x100: no
// value, string, member or whole collection.
TEST(Adapter, AnAdapterWithWritingSuppressedWritesNothing) {
   auto const statuses = Slot::statusFactory("statuses");
   auto const slotStatus = statuses->slotStatusIs("s1", nullptr);
   Mirrored<Slot::Status> slots(statuses);
   Mounted end;
   struct Case {
      char const* what;
      LinkPair& links;
      Vyr::Ptr<Vyr::Entity> entity;
      std::function<void()> change;
   };
   Case const cases[] = {
       {"a value", end.links, end.fan, [&] { end.fan->maxRpmIs(end.fan->maxRpm() + 1); }},
       {"a member", end.links, end.device, [&] { end.device->tempSensorIs(PS::TempSensorId(3), nullptr, nullptr); }},
       {"a removal", end.links, end.device, [&] { end.device->tempSensorDel(PS::TempSensorId(3)); }},
       {"a string", slots.links, slotStatus, [&] { slotStatus->serialNumIs(slotStatus->serialNum() + "x"); }},
   };
   for (Vyr::Ptr<Vyr::Entity> const& e : {Vyr::Ptr<Vyr::Entity>(end.fan), Vyr::Ptr<Vyr::Entity>(end.device)}) {
      e->vyrNboAttrLogSa(logOf(*end.links.owner))->flagIs(Vyr::StreamFlag::stale, true);
   }
   slotStatus->vyrNboAttrLogSa(logOf(*slots.links.owner))->flagIs(Vyr::StreamFlag::stale, true);
   for (Case const& c : cases) {
      c.change();
      EXPECT_EQ(taken(*c.links.owner), Wire()) << c.what;
   }
   auto const device = end.device->vyrNboAttrLogSa(logOf(*end.links.owner));
   device->streamDemuxer()->createFlowOut(device, Vyr::ConnectDesc(), false, 0);
   device->flowOut()->attrIdIs(263);
   device->vyrInstantiateSerialize();
   EXPECT_EQ(taken(*end.links.owner), Wire()) << "a whole collection";
}

}  // namespace

namespace {

// A whole transfer begun where the output cannot take its first member parks
// that member, rather than owing it and going past: at a reconnect the copy
// keeps every member it had, the same entities, and no reactor there hears
// one go and come back.
TEST(Adapter, AWholeTransferWithoutRoomForItsFirstMemberParksItAtAReconnect) {
   auto const config = PS::configFactory("psu");
   for (unsigned slot : {1u, 2u, 3u}) config->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
   auto const copy = formerCopy(config);
   ASSERT_TRUE(copy);
   std::vector<Vyr::Ptr<PS::Device>> const had = {copy->powerSupply(1), copy->powerSupply(2), copy->powerSupply(3)};
   auto const heard = watching<ConfigRecorder>(copy);
   LinkPair links;
   links.mirror->mirrorIs(copy);
   links.owner->mountIs(config);
   config->vyrNboAttrLogSa(logOf(*links.owner))->vyrInstantiateSerialize();
   links.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
   EXPECT_EQ((std::vector<Vyr::Ptr<PS::Device>>{copy->powerSupply(1), copy->powerSupply(2), copy->powerSupply(3)}),
             had);
   EXPECT_EQ(heard->heard, Lines{});
}

// What an adapter knows while a record of the peer's is applied is its own.
// A scope opened inside for another adapter, as a reactor that applies
// another link's records from its hook opens one, neither reads nor changes
// it; one opened again for the same adapter shares it; each state ends with
// the scope that opened it, and none is kept by an adapter that has none open.
TEST(Adapter, TheStateOfARecordBeingAppliedIsEachAdaptersOwnWhateverIsAppliedInside) {
   using Applying = Vyr::StreamAdapter::ApplyingOpen;
   auto const config = PS::configFactory("psu");
   auto const fan = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(FanId(1), nullptr, nullptr);
   auto const first = Vyr::make<Vyr::Link>("first");
   auto const second = Vyr::make<Vyr::Link>("second");
   Vyr::PtrInterface::NotifieeConst::Vyr_BitSet const bits(Vyr::StreamFlag::writing);
   auto const outer = fan->vyrNboAttrLogSaIs(bits, 0, Vyr::Ptr<Vyr::NboAttrLog::Out>(&first->out()), nullptr);
   auto const inner = fan->vyrNboAttrLogSaIs(bits, 0, Vyr::Ptr<Vyr::NboAttrLog::Out>(&second->out()), nullptr);
   ASSERT_NE(outer, inner);
   unsigned const key = 7;
   Vyr::StreamAdapter::RepeatedValues const repeated{
       [](void const*, Vyr::AttributeId id) noexcept { return id == 261; }, nullptr};
   outer->flowInForIs(261);
   EXPECT_EQ(outer->flowInFor(), 0) << "kept with no state open";
   {
      Applying const applying(outer.get());
      outer->flowInForIs(261);
      {
         Applying const nested(inner.get());
         EXPECT_EQ(inner->flowInFor(), 0);
         inner->flowInForIs(-258);
         inner->applyingElementIs({258, &key, true});
         inner->repeatedValuesIs(&repeated);
         EXPECT_TRUE(outer->handlingFlowInFor(261));
         EXPECT_FALSE(outer->applyingElement().key);
         EXPECT_FALSE(outer->repeatsRecord(261));
         {
            Applying const again(outer.get());
            outer->applyingElementIs({258, &key, false});
         }
         EXPECT_EQ(outer->applyingElement().key, &key) << "ended with a scope that opened nothing";
         {
            Applying const record(*outer, 258);
            EXPECT_TRUE(outer->handlingFlowInFor(258));
         }
         EXPECT_EQ(outer->flowInFor(), 0) << "after a record applied inside";
         outer->flowInForIs(261);
         EXPECT_TRUE(inner->appliesOtherRow(261));
         EXPECT_TRUE(inner->applyingElement().takenOver);
         EXPECT_TRUE(inner->repeatsRecord(261));
      }
      EXPECT_EQ(inner->flowInFor(), 0);
      EXPECT_FALSE(inner->applyingElement().key);
      EXPECT_FALSE(inner->repeatsRecord(261));
      EXPECT_TRUE(outer->handlingFlowInFor(261));
      EXPECT_EQ(outer->applyingElement().row, 258);
      EXPECT_FALSE(outer->applyingElement().takenOver);
   }
   EXPECT_EQ(outer->flowInFor(), 0);
   EXPECT_FALSE(outer->applyingElement().key);
}

// A mounted entity's link costs less than the entity: on a 64-bit system a
// stream adapter of a fan or of a device takes a 112-byte heap chunk, its
// companion a 64-byte one.
static_assert(sizeof(void*) != 8 || sizeof(Vyr::EntityStreamAdapter<PS::Fan>::VyrNboAttrLogSaAdapter_) <= 56);
static_assert(sizeof(void*) != 8 || sizeof(Vyr::EntityStreamAdapter<PS::Device>::VyrNboAttrLogSaAdapter_) <= 56);
static_assert(sizeof(void*) != 8 || sizeof(PS::Fan::VyrNboAttrLogSa) <= 104);
static_assert(sizeof(void*) != 8 || sizeof(PS::Device::VyrNboAttrLogSa) <= 104);

}  // namespace
