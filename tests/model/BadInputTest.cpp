// What a peer sends is not trusted: bad bytes close the link with a clear
// error and leave the model as it was.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include "Reflective.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/Config.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/StartUp.h>
#include <Ostrel/VoltageSensor.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>
#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;

// A mirror in step with its owner, and a way to hand it bytes of our making.
// The owner's root has id 3 on the wire, its one device 5.
struct InStep {
   // The device is added before the root is mounted, and the copy is looked up last, because the
   // records that build it cross during the pump. Tests still assert that the copy is there before
   // they use it.
   Vyr::Ptr<PS::Config> config = PS::configFactory("psu");
   LinkPair links;
   Vyr::Ptr<PS::Config> copy;

   InStep() {
      config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
      links.owner->mountIs(config);
      links.pump();
      copy = links.mirror->mirror<PS::Config>("psu");
   }

   // The error that giving `bytes` raises, and whether the link stays closed
   // with it; "accepted" when there is none.
   std::string refusalOf(Wire const& bytes) {
      // A refused link must stay closed. After the first error the mirror is asked for output, and
      // it has to throw again with the very same text. If it throws nothing or something else, the
      // result starts with "not closed after: ", which matches none of the expected errors and so
      // fails the caller.
      try {
         links.mirror->give(bytes.bytes);
      } catch (Vyr::Exception const& e) {
         std::vector<std::byte> buffer(16);
         try {
            links.mirror->take(buffer);
         } catch (Vyr::Exception const& again) {
            if (std::string(again.what()) == e.what()) return e.what();
         }
         return std::string("not closed after: ") + e.what();
      }
      return "accepted";
   }
};

// The payload follows the order in which a device's fields are read: slot, two references left 0,
// the descriptor's id, a number, and last the id the new device is announced under. A descriptor
// id of 0 refers to no entity. The ids are wire ids, so 3 here means the owner's root.
Wire deviceRecord(std::uint32_t slot, std::uint64_t udexDescId, std::uint64_t ownId) {
   return Wire::record(3, 258, 1, 0, 151, 0, Wire().u32(slot).u64(0).u64(0).u64(udexDescId).u32(0).u64(ownId));
}

// Both 0xff bytes and every number after the bus id are fixed, so only the two arguments decide
// whether the record is refused. The id announced at the end, 13, is odd like the owner's other
// wire ids; an even one such as 4 would be refused as this end's own.
Wire udexDescRecord(std::uint8_t kytalAccelId, std::uint8_t busId) {
   return Wire::record(3, 259, 1, 0, 151, 0,
                       Wire()
                           .str("bus1")
                           .u64(0)
                           .u8(kytalAccelId)
                           .u8(busId)
                           .u8(0xff)
                           .u32(1)
                           .u8(0)
                           .u32(10)
                           .u32(20)
                           .u8(0)
                           .u32(30)
                           .u8(0xff)
                           .u64(13));
}

// Each case pairs the bytes with the whole error text, so a change of wording in the reader shows
// up here as well as a change in what it refuses.
TEST(BadInput, BadRecordsCloseTheLinkWithAClearErrorAndChangeNothing) {
   struct Case {
      char const* what;
      Wire bytes;
      std::string error;
   };
   // The entity ids in the errors are this end's form of the wire ids, with the lowest bit
   // flipped: wire 40 is reported as 41, wire 3 as 2 and wire 4 as 5. The length field counts the
   // bytes after itself. The record without its end token has 8+4+1+4+4+1+1+1 = 24 of them, so it
   // passes the length check and fails at its last byte, 9.
   Case const cases[] = {
       {"garbage", Wire().u32(0xdeadbeef).u64(1), "attribute log: a record of 3735928559 bytes, outside 24 to 32792"},
       {"a frame too short for a header", Wire().u32(3).u8(1).u8(2).u8(3),
        "attribute log: a record of 3 bytes, outside 24 to 32792"},
       {"a record without its end token", Wire().u32(24).u64(3).i32(258).u8(1).u32(0).u32(0).u8(0).u8(1).u8(9),
        "attribute log: a record that does not end with its end token"},
       {"a record cut short inside", Wire::record(3, 258, 1, 0, 151, 0, Wire().u32(7).u64(0)),
        "attribute log: 8 bytes asked for, 0 left in the record"},
       {"a string longer than its record", Wire::record(3, -259, 1, 0, 0, 0, Wire().u32(1000).u8('x')),
        "attribute log: a string of 1000 bytes in a record with 1 left"},
       {"an unknown type", Wire::wholeEntity("No::Such", Wire().str("x"), 10),
        "attribute log: unknown entity type No::Such"},
       {"a reference of the wrong class", deviceRecord(7, 3, 13), "Entity is the wrong type"},
       {"a reference to an id never announced", deviceRecord(7, 40, 13),
        "attribute log: owner refers to entity id 41, which this end does not know"},
       {"an id in use for another entity", Wire::wholeEntity("Environment::Cooling::FanConfig", Wire().str("f"), 3),
        "attribute log: entity id 2 is in use for another entity"},
       {"an id of this end's own", Wire::wholeEntity("Environment::Cooling::FanConfig", Wire().str("f"), 4),
        "attribute log: the peer announced entity id 5, which is this end's"},
       {"a key outside its range", Wire::record(5, 263, 1, 0, 151, 0, Wire().u8(5).u64(0).u64(0).u64(20)),
        "TempSensorId::value < TempSensorId::min or > TempSensorId::max not allowed"},
       {"an attribute the entity does not have", Wire::record(3, 300, 0, 0, 0, 0, Wire()),
        "attribute log: attribute id 300 is not one of psu"},
       {"an accelerator id with its top bit set", udexDescRecord(0x80, 2), "KytalAccelId::value > 0x7f not allowed"},
       {"a bus id with its top bit set", udexDescRecord(1, 0xff), "SmbusId::value > 0x7f not allowed"},
       {"a transaction marker of an unknown type", Wire::record(3, 137, 0, 9, 0, 0, Wire().i32(258).u8(7).u32(0)),
        "attribute log: transaction marker of type 7"},
   };
   // A refusal closes the link for good, so each case needs a pair of its own; with a shared one,
   // each case after the first would only see the first error again.
   for (Case const& c : cases) {
      InStep end;
      ASSERT_TRUE(end.copy);
      EXPECT_EQ(end.refusalOf(c.bytes), c.error) << c.what;
      // The comparison covers the whole model, so a record that was applied in part before its bad
      // field was found would show up as a difference.
      EXPECT_EQ(differenceOf(*end.config, *end.copy), "") << c.what;
   }
}

// The counterpart of the two top-bit cases above: accelerator and bus ids stop at 0x7f, while
// device and agent ids use the full byte. The record carries 0xff for both, and both must come out
// as 0xff.
TEST(BadInput, DeviceAndAgentIdsAreTakenAsTheBytesTheyAre) {
   InStep end;
   EXPECT_EQ(end.refusalOf(udexDescRecord(1, 2)), "accepted");
   auto desc = end.copy->udexDesc("bus1");
   ASSERT_TRUE(desc);
   EXPECT_EQ(desc->deviceId(), Hardware::SmbusDeviceId(0xff));
   EXPECT_EQ(desc->smbusAgentId(), Hardware::KytalAgentId(0xff));
}

// Writing to an unknown id is treated differently from referring to one. A record addressed to 99
// is skipped and the link stays open, whereas a device record that names an unknown descriptor
// closes it.
TEST(BadInput, ARecordForAForgottenEntityIsDropped) {
   InStep end;
   EXPECT_EQ(end.refusalOf(Wire::record(99, 266, 0, 1, 0, 0, Wire().u8(1))), "accepted");
   EXPECT_EQ(differenceOf(*end.config, *end.copy), "");
}

TEST(BadInput, ARecordForAnEntityThePeerSaysIsDestroyedIsDropped) {
   InStep end;
   // This pointer keeps the mirrored device alive after the peer has announced its destruction, so
   // its state can still be read at the end.
   auto const device = end.copy->powerSupply(1);
   ASSERT_TRUE(device);
   // The device is written to just before, so it is the entity last looked up.
   Wire const ready = Wire::record(5, 266, 0, 1, 0, 0, Wire().u8(1));
   // The late record carries 0 where the first carried 1. If it were applied, the device would
   // stop being ready, so the last check can tell a dropped record from an applied one.
   Wire const late = Wire::record(5, 266, 0, 1, 0, 0, Wire().u8(0));
   // All three records go in with one call, so the destruction has to take effect between two
   // records of the same batch. A lookup remembered from the first record must not serve the
   // third.
   EXPECT_EQ(end.refusalOf(Wire(ready).then(Wire::destroyed(5)).then(late)), "accepted");
   EXPECT_TRUE(device->ready()) << "the record after the destruction was applied";
}

TEST(BadInput, BytesCutAnywhereAreAppliedOnlyWhenARecordIsWhole) {
   InStep end;
   // The descriptor id is 0, so the device depends on nothing announced earlier, and slot 7 is
   // free in the copy. The device therefore appears exactly when its own record is complete.
   Wire const record = deviceRecord(7, 0, 13);
   // The loop stops one byte short of the end. After each of these bytes the reader has to keep
   // what it holds and wait, neither applying the record nor raising an error; an exception here
   // would fail the test.
   for (std::size_t i = 0; i + 1 < record.bytes.size(); ++i) {
      end.links.mirror->give({record.bytes.data() + i, 1});
      EXPECT_FALSE(end.copy->powerSupply(7)) << "applied after " << i + 1 << " bytes";
   }
   // The last byte completes the record, and the same call has to apply it without waiting for
   // more input.
   end.links.mirror->give({record.bytes.data() + record.bytes.size() - 1, 1});
   EXPECT_TRUE(end.copy->powerSupply(7));
}

// The setter itself goes through, and the error comes when the link is asked for output. The model
// may hold a name of this length; it is the record that can't.
TEST(BadOutput, AValueTooLargeForOneRecordIsAnErrorAtTheSender) {
   auto config = PS::configFactory("psu");
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   // 40000 bytes is more than the 32792 that the reader accepts as the longest record, so the name
   // alone is too much for one.
   std::string const huge(40000, 'n');
   config->udexDescIs(Vyr::Name(huge), nullptr, Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                      Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true, Hardware::SmbusDelay(10),
                      Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
   // The buffer is far smaller than the record. The sender has to report the error on the first
   // call, and not after handing out a first piece of 64 bytes.
   std::vector<std::byte> buffer(64);
   EXPECT_THROW(links.owner->take(buffer), Vyr::RangeException);
   EXPECT_THROW(links.owner->take(buffer), Vyr::RangeException) << "the link stays closed";
}

}  // namespace

namespace {

// A descriptor's element record with the four SMBus access numbers given,
// for the root of wire id `rootId` under attribute `attr`.
struct AccessNumbers {
   // The defaults are all in range, so an empty initializer gives a record that counts nothing as
   // unknown. The tests fill this struct by position, so the order of the fields matters to every
   // braced list below, such as {9, 10, 20, 30} for a bad address size alone.
   std::uint32_t addrSize = 1;
   std::uint32_t writeDelay = 10;
   std::uint32_t readDelay = 20;
   std::uint32_t busTimeout = 30;
};
// Unlike the device record above, the root and the attribute are parameters, because two kinds of
// root carry the same descriptor under different attribute ids: 259 for the power supplies and 261
// for the slots. Everything but the four numbers is in range, so the count of unknowns comes from
// them alone.
Wire accessRecord(std::uint64_t rootId, std::int32_t attr, AccessNumbers const& n) {
   return Wire::record(rootId, attr, 1, 0, 151, 0,
                       Wire()
                           .str("bus1")
                           .u64(0)
                           .u8(1)
                           .u8(2)
                           .u8(3)
                           .u32(n.addrSize)
                           .u8(0)
                           .u32(n.writeDelay)
                           .u32(n.readDelay)
                           .u8(0)
                           .u32(n.busTimeout)
                           .u8(4)
                           .u64(13));
}

// The address size is cast to its plain number, because a value the enum has no name for must
// still compare and print as what it is.
AccessNumbers numbersOf(SmbusUdex::UdexDesc const& d) {
   return {static_cast<std::uint32_t>(d.addrSize()), d.writeDelay().value(), d.readDelay().value(),
           d.busTimeout().value()};
}
// EXPECT_EQ needs this operator. A field added to the struct has to be added here too, or a
// difference in it would go unseen.
bool operator==(AccessNumbers const& a, AccessNumbers const& b) {
   return a.addrSize == b.addrSize && a.writeDelay == b.writeDelay && a.readDelay == b.readDelay &&
          a.busTimeout == b.busTimeout;
}
// GoogleTest finds this by argument lookup and prints a failing value as 1/10/20/30 instead of as
// raw bytes.
void PrintTo(AccessNumbers const& n, std::ostream* os) {
   *os << n.addrSize << "/" << n.writeDelay << "/" << n.readDelay << "/" << n.busTimeout;
}

// An SMBus access number outside its range, from a peer, is counted as
// unknown and kept as it came, and reading goes on; the link stays open.
TEST(BadInput, AnSmbusAccessNumberOutsideItsRangeIsCountedAndKept) {
   struct Case {
      char const* what;
      AccessNumbers numbers;
      std::uint32_t unknown;
   };
   // Each bad field adds one to the count. The single cases show that each of the four is checked
   // by itself, and the last that reading goes on after the first bad one: four bad fields give 4,
   // not 1.
   Case const cases[] = {
       {"all in range", {}, 0},
       {"an address size", {9, 10, 20, 30}, 1},
       {"a write delay", {1, 2000000, 20, 30}, 1},
       {"a read delay", {1, 10, 1000001, 30}, 1},
       {"a bus timeout", {1, 10, 20, 70000}, 1},
       {"all four", {9, 2000000, 1000001, 70000}, 4},
   };
   for (Case const& c : cases) {
      SCOPED_TRACE(c.what);
      // The count belongs to one demuxer, so a fresh pair per case makes it start at 0.
      InStep end;
      EXPECT_EQ(end.refusalOf(accessRecord(3, 259, c.numbers)), "accepted");
      ASSERT_TRUE(end.copy->udexDesc("bus1"));
      EXPECT_EQ(numbersOf(*end.copy->udexDesc("bus1")), c.numbers);
      EXPECT_EQ(end.links.mirror->demuxer().unknownEnums(), c.unknown);

      // The same numbers go through the second kind of root. Its reader is separate, so passing
      // for the power supplies proves nothing about it.
      auto const slots = Slot::configFactory("slots");
      Mirrored<Slot::Config> mirrored(slots);
      // The wire id of this root is looked up and not assumed. The adapter on the mirror's output
      // gives the id as this end knows it, and localId turns that into the form the owner would
      // send, since the conversion is the same in both directions.
      Vyr::EntityId const rootId =
          mirrored.copy->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&mirrored.links.mirror->out()))
              ->entityId();
      mirrored.links.mirror->give(accessRecord(Vyr::NboAttrLog::In::localId(rootId), 261, c.numbers).bytes);
      ASSERT_TRUE(mirrored.copy->udexDesc("bus1"));
      EXPECT_EQ(numbersOf(*mirrored.copy->udexDesc("bus1")), c.numbers);
      EXPECT_EQ(mirrored.links.mirror->demuxer().unknownEnums(), c.unknown);
   }
}

// What the reader keeps, the model takes: a descriptor made or set with such
// numbers goes to the peer, which keeps them too.
TEST(BadInput, TheModelTakesTheSmbusAccessNumbersThatThePeersReaderKeeps) {
   // The descriptor is made before the link exists, so the bad numbers first cross in the initial
   // copy. The later changes cross as single attribute updates, which makes two paths in one test.
   auto const config = PS::configFactory("psu");
   auto const desc = config->udexDescIs("bus0", nullptr, Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                                        Hardware::SmbusDeviceId(3), static_cast<Hardware::SmbusAddrSize>(9), true,
                                        Hardware::SmbusDelay(2000000), Hardware::SmbusDelay(1000001), false,
                                        Hardware::SmbusTimeout(70000), Hardware::KytalAgentId(4));
   Mirrored<PS::Config> end(config);
   ASSERT_TRUE(end.copy && end.copy->udexDesc("bus0"));
   EXPECT_EQ(numbersOf(*end.copy->udexDesc("bus0")), (AccessNumbers{9, 2000000, 1000001, 70000}));
   // One for each of the four numbers. Taken before the further changes below, so it covers the
   // initial copy alone.
   EXPECT_EQ(end.links.mirror->demuxer().unknownEnums(), 4u);
   // One change is made at each end before a single pump. The owner must end up with its own
   // timeout, 80000, and the mirror's write delay, 3000000, while the address size and read delay
   // stay as they were.
   desc->busTimeoutIs(Hardware::SmbusTimeout(80000));
   end.copy->udexDesc("bus0")->writeDelayIs(Hardware::SmbusDelay(3000000));
   end.links.pump();
   EXPECT_EQ(numbersOf(*desc), (AccessNumbers{9, 3000000, 1000001, 80000}));
   EXPECT_EQ(differenceOf(*config, *end.copy), "");
}

// A slot status mirrored, to hand its adapter parts of strings.
struct StatusInStep {
   // Must stay declared before the mirrored pair: members are initialized in order of declaration,
   // and the pair's initializer reads this pointer.
   Vyr::Ptr<Hardware::PowerSupplySlot::Status> root = Hardware::PowerSupplySlot::statusFactory("statuses");
   // The slot status is added before the link is set up, so it is part of the first copy and its
   // wire id is fixed from the start.
   Mirrored<Hardware::PowerSupplySlot::Status> end{[this] {
      root->slotStatusIs("ss", nullptr);
      return root;
   }()};
   // The slot status is the owner's second adapter, id 5 on the wire.
   static Wire part(std::int32_t attr, std::uint32_t total, std::uint32_t offset, std::string_view bytes) {
      // The layout of a part is the length of the whole string, the offset of this piece, then the
      // piece with its own length. part(388, 10, 5, "fg") says that bytes 5 and 6 of a string of
      // 10 follow.
      return Wire::record(5, attr, 1, 0, 0, 0, Wire().u32(total).u32(offset).str(bytes));
   }
   // Gives only the text of the error. It doesn't ask the link for output afterwards, so it says
   // nothing on whether the link stays closed.
   std::string refusalOf(Wire const& bytes) {
      try {
         end.links.mirror->give(bytes.bytes);
      } catch (Vyr::Exception const& e) {
         return e.what();
      }
      return "accepted";
   }
};

// Attribute 388 is serialNum and 389 is identifierName. Only one string of an entity may be
// arriving at a time, so the second part is refused although it is complete in itself, 3 bytes of
// 3. The 4 bytes of 10 that came before it must not become visible either.
TEST(BadInput, APartOfAnotherStringThanTheOneArrivingAppliesNothing) {
   StatusInStep s;
   EXPECT_EQ(s.refusalOf(StatusInStep::part(388, 10, 0, "abcd")), "accepted");
   EXPECT_EQ(s.refusalOf(StatusInStep::part(389, 3, 0, "xyz")),
             "attribute log: a part of identifierName while another string of statuses/ss arrives");
   auto copy = s.end.copy->slotStatus("ss");
   EXPECT_EQ(str(copy->serialNum()), "");
   EXPECT_EQ(str(copy->identifierName()), "");
}

TEST(BadInput, PartsOutOfOrderOrPastTheirStringAreRefused) {
   struct Case {
      char const* what;
      Wire bytes;
      std::string error;
   };
   // In the first two cases a good part comes first, so there is something arriving to disagree
   // with: 2 bytes are in when the next claims offset 5, or when it claims a length of 11 instead
   // of 10. The last case is refused on the announced length alone, with a single byte sent, so an
   // oversized string needn't arrive to be noticed.
   Case const cases[] = {
       {"a gap", Wire().then(StatusInStep::part(388, 10, 0, "ab")).then(StatusInStep::part(388, 10, 5, "fg")),
        "attribute log: a part of serialNum at 5, where 2 bytes have arrived"},
       {"another length", Wire().then(StatusInStep::part(388, 10, 0, "ab")).then(StatusInStep::part(388, 11, 2, "c")),
        "attribute log: a part of serialNum of another length"},
       {"past its string", StatusInStep::part(388, 2, 0, "abc"),
        "attribute log: a part of serialNum runs past its string"},
       {"longer than the longest", StatusInStep::part(388, Vyr::NboAttrLog::maxStringBytes + 1, 0, "a"),
        "attribute log: statuses/ss serialNum of 16777217 bytes is longer than the longest string, 16777216 bytes"},
   };
   for (Case const& c : cases) {
      StatusInStep s;
      EXPECT_EQ(s.refusalOf(c.bytes), c.error) << c.what;
      // The accepted part "ab" must not show in the model. A string is set when its last part is
      // in, or not at all.
      EXPECT_EQ(str(s.end.copy->slotStatus("ss")->serialNum()), "") << c.what;
   }
}

}  // namespace

namespace {

// A caller's mistake with entities: a null where one is needed, an iterator
// that no longer stands in the collection, a binding to the wrong class.

// Counts what an entity's reactors hear, whatever the hook.
template <class E>
struct Heard : E::NotifieeConst {
   // The base class depends on the template argument, so its members are found only through
   // this->. Hearing everything is turned on before the notifier is set, so the count covers the
   // whole time the reactor is attached.
   explicit Heard(Vyr::Ptr<E> const& e) {
      this->vyrHearsAllIs(true);
      this->isRegisteredNotifieeIs(true);
      this->notifierIs(e);
   }
   // Overrides the one hook that receives every attribute, so the same template serves for all the
   // entity classes used below without naming their separate hooks.
   void vyrHeard(Vyr::AttributeId, void const*) override { ++count; }
   int count = 0;
};

// Shared by the three ways of giving the directory a null. The texts are compared whole, closing
// quote included.
std::string const nullStatusText =
    "null _status parameter to mutator for Hardware::PowerSupply::PowerStatusPtrDir::status not allowed\"";

TEST(BadInput, ANullWhereAnEntityIsNeededIsARangeErrorAndChangesNothing) {
   // The directory is not linked. Its entry gives the size check something to lose: the size must
   // stay 1, so neither an added null nor a dropped entry passes.
   auto dir = PS::powerStatusPtrDirFactory("statuses");
   dir->statusIs(Vyr::make<PS::Status>("s1"));
   Mirrored<PS::Config> end{[] {
      auto config = PS::configFactory("psu");
      config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
      return config;
   }()};
   auto const out = Vyr::Ptr<Vyr::NboAttrLog::Out>(&end.links.owner->out());
   auto const heardDir = Vyr::make<Heard<PS::PowerStatusPtrDir>>(dir);
   auto const heardConfig = Vyr::make<Heard<PS::Config>>(end.root);
   // A real device of the mounted configuration, so mounting it is refused because it is a member
   // and not because it is null.
   Vyr::Ptr<PS::Device> const member(end.root->powerSupply().find(1));
   struct Case {
      char const* what;
      std::function<void()> call;
      std::string error;
   };
   // Each call takes another way in: the insert that notifies nobody, the setter, reflection, the
   // adapter for a collection's element, and the calls on the link itself. A check in the setter
   // alone would leave the others open.
   Case const cases[] = {
       {"an entry made without looking up", [&] { dir->newStatus(nullptr); }, nullStatusText},
       {"the directory's setter", [&] { dir->statusIs(nullptr); }, nullStatusText},
       {"the directory's setter through reflection",
        [&] { Reflective::op(Reflective::reflect(dir), 258, Reflective::set); }, nullStatusText},
       {"a member's adapter for no member",
        [&] {
           PS::Config::_fwkType()->childAttrLogIs(PS::Config::_fwkType()->typeAttr()->attr("powerSupply"), nullptr,
                                                  out);
        },
        "null element for Hardware::PowerSupply::Config::powerSupply not allowed"},
       {"a root to mount", [&] { end.links.owner->mountIs(nullptr); }, "null ValidPtr"},
       {"a copy to mirror", [&] { end.links.mirror->mirrorIs(nullptr); }, "null ValidPtr"},
       {"a member to mount", [&] { end.links.owner->mountIs(member); },
        "a link mounts roots: psu/powerSupply[1] is a member"},
   };
   for (Case const& c : cases) {
      // The counts are read anew for each case, so a failure is reported for the call that caused
      // it. What the reactors heard is never reset and must stay 0 from first to last.
      auto const dirChanges = dir->changeCount();
      auto const configChanges = end.root->changeCount();
      EXPECT_EQ(rangeErrorOf(c.call), c.error) << c.what;
      EXPECT_EQ(dir->status().size(), 1u) << c.what;
      EXPECT_EQ(dir->changeCount(), dirChanges) << c.what;
      EXPECT_EQ(end.root->changeCount(), configChanges) << c.what;
      EXPECT_EQ(heardDir->count + heardConfig->count, 0) << c.what;
   }
   // The mistakes were made on a live link. Pumping afterwards shows that refusing them neither
   // closed it nor left a half-made record in it.
   end.links.pump();
   EXPECT_EQ(differenceOf(*end.root, *end.copy), "");
}

// The limit of the rule above: these parameters are optional references, where null means that
// there is no such entity. A null check added to them would break valid callers. The device was
// also made with a null descriptor and must report none.
TEST(BadInput, ANullThatTheModelTakesAsNoEntityStaysAllowed) {
   auto cells = Vyr::make<PS::CellConfig>("cells");
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   EXPECT_EQ(rangeErrorOf([&] { cells->psuPresentGpoIs(Fru::SlotId(1), nullptr); }), "accepted");
   EXPECT_EQ(rangeErrorOf([&] { cells->newPsuPresentGpo(Fru::SlotId(2), nullptr); }), "accepted");
   EXPECT_EQ(rangeErrorOf([&] { device->powerSupplyEnvStatusIs(nullptr); }), "accepted");
   EXPECT_EQ(rangeErrorOf([&] { device->fanIs(PS::FanId(1), nullptr, nullptr); }), "accepted");
   EXPECT_EQ(device->udexDesc(), nullptr);
}

// A key or value that the peer's reader would refuse is refused here before
// anything changes, with that reader's own range error, however it is given:
// an insert, a generic insert of an identifier taken as it is, a descriptor
// made or set again, a mutator. The mounted root's link stays open, and its
// copy in step.
TEST(BadInput, AValueNoLinkCouldCarryIsRefusedBeforeAnythingChanges) {
   using Hardware::KytalAccelId;
   using Hardware::SmbusId;
   auto const config = PS::configFactory("psu");
   // Called with a name already in use, this sets the existing descriptor again instead of adding
   // one. Two of the cases rely on it: "bus1" would be new, while "bus0" changes what is there.
   auto const descriptorIs = [&](char const* name, KytalAccelId accel, SmbusId bus) {
      return config->udexDescIs(name, smbusDevice(), accel, bus, Hardware::SmbusDeviceId(3),
                                Hardware::SmbusAddrSize::addrSize1, true, Hardware::SmbusDelay(10),
                                Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
   };
   auto const desc = descriptorIs("bus0", KytalAccelId(1), SmbusId(2));
   auto const device = config->powerSupplyIs(1, 1, 1, desc, Fru::GenerationId(1));
   device->fanIs(PS::FanId(1), nullptr, nullptr);
   // The link is set up after the valid state is complete, so nothing is waiting to cross when the
   // refused calls begin.
   Mirrored<PS::Config> end(config);
   auto const slots = Slot::statusFactory("statuses");
   auto const slot = slots->slotStatusIs("s1", nullptr);
   auto const deviceIf = Reflective::reflect(device);
   // These keys are built outside the calls that must fail: making an id out of range is no error
   // in itself, and it is the insert that refuses it. They are named because the generic insert
   // takes their address.
   PS::TempSensorId const sensor5(5);
   PS::FanId const fan7(7);
   // Reaches the collection by name with a key given as an address and a type, so the typed
   // setter's parameters are never involved. The range check has to hold on this path too.
   auto const genericInsert = [&](char const* collection, Vyr::VyrType const* keyType, void const* key) {
      Reflective::op(deviceIf, collection, Reflective::set, nullptr,
                     Reflective::list({keyType->genericIf(key, false), nullptr, nullptr}));
   };
   std::string const fanText = "FanId::value < FanId::min or > FanId::max not allowed";
   std::string const accelText = "KytalAccelId::value > 0x7f not allowed";
   struct Case {
      char const* what;
      std::function<void()> call;
      std::string error;
   };
   // The descriptor set again is the case to watch: accelerator 5 is valid and comes before bus
   // 0x80, which is not. All values must be checked before the first is stored, or the descriptor
   // would be left with 5 and 2.
   Case const cases[] = {
       {"a fan's key", [&] { device->fanIs(PS::FanId(9), nullptr, nullptr); }, fanText},
       {"a sensor's key through a generic insert",
        [&] { genericInsert("tempSensor", PS::TempSensorId::_fwkType(), &sensor5); },
        "TempSensorId::value < TempSensorId::min or > TempSensorId::max not allowed"},
       {"a fan's key through a generic insert", [&] { genericInsert("fan", PS::FanId::_fwkType(), &fan7); }, fanText},
       {"a new descriptor's value", [&] { descriptorIs("bus1", KytalAccelId(0x80), SmbusId(2)); }, accelText},
       {"a descriptor set again, a good value before the bad one",
        [&] { descriptorIs("bus0", KytalAccelId(5), SmbusId(0x80)); }, "SmbusId::value > 0x7f not allowed"},
       {"a descriptor's mutator", [&] { desc->kytalAccelIdIs(KytalAccelId(0x80)); }, accelText},
       {"a slot's state", [&] { slot->stateIs(static_cast<Slot::SlotStatus::SlotState>(9)); }, "SlotStatus::SlotState"},
   };
   // The four reactors have different types, so they are kept in a tuple and added up with a fold.
   // They stay attached through all the cases.
   auto const heard =
       std::make_tuple(Vyr::make<Heard<PS::Config>>(config), Vyr::make<Heard<PS::Device>>(device),
                       Vyr::make<Heard<SmbusUdex::UdexDesc>>(desc), Vyr::make<Heard<Slot::SlotStatus>>(slot));
   auto const heardCount = [&] { return std::apply([](auto const&... h) { return (h->count + ...); }, heard); };
   // Covers the owners as well as the entity being changed, so a refused insert that still counted
   // on the configuration is caught.
   auto const changes = [&] {
      return std::vector<std::uint32_t>{config->changeCount(), device->changeCount(), desc->changeCount(),
                                        slot->changeCount()};
   };
   for (Case const& c : cases) {
      auto const before = changes();
      EXPECT_EQ(rangeErrorOf(c.call), c.error) << c.what;
      EXPECT_EQ(changes(), before) << c.what;
      EXPECT_EQ(heardCount(), 0) << c.what;
   }
   // The end state repeats the starting one: one fan, no sensor, and only "bus0", still with
   // accelerator 1 and bus 2. This catches a change that was made but neither counted nor told.
   EXPECT_EQ(device->fan().size(), 1u);
   EXPECT_EQ(device->tempSensor().size(), 0u);
   EXPECT_EQ(config->udexDesc().size(), 1u);
   EXPECT_EQ(desc->kytalAccelId(), KytalAccelId(1));
   EXPECT_EQ(desc->busId(), SmbusId(2));
   EXPECT_EQ(slot->state(), Slot::SlotStatus::SlotState::unknown);
   end.links.pump();
   EXPECT_EQ(differenceOf(*config, *end.copy), "");
}

// Made outside any collection, an entity refuses the same values: a sensor
// to mount on its own, a fan; nothing of it is left. A value that its row
// keeps though this model does not know it, as the reader does, is taken.
TEST(BadInput, AnEntityMadeWithAValueNoLinkCouldCarryIsRefused) {
   // Each of the two calls below throws while the entity is being made. The count of live entities
   // must come back to this number, or a half-made one has been left behind.
   std::size_t const live = Vyr::Entity::liveCount();
   EXPECT_EQ(rangeErrorOf([] { Vyr::make<PS::VoltageSensor>(PS::VoltageSensorId(11)); }),
             "VoltageSensorId::value < VoltageSensorId::min or > VoltageSensorId::max not allowed");
   // The fan's id is 0, below the range, where the case with 9 above lies beyond it, so both ends
   // of the check are covered.
   EXPECT_EQ(rangeErrorOf([] { Vyr::make<PS::Fan>(PS::FanId(0), nullptr, nullptr); }),
             "FanId::value < FanId::min or > FanId::max not allowed");
   EXPECT_EQ(Vyr::Entity::liveCount(), live);

   auto const config = PS::configFactory("psu");
   // A number the enum has no name for. It is taken, in contrast to the ids above, because the
   // reader counts and keeps such a value where it refuses an id out of range.
   auto const unknownSize = static_cast<Hardware::SmbusAddrSize>(7);
   EXPECT_EQ(rangeErrorOf([&] {
                config->udexDescIs("bus0", nullptr, Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                                   Hardware::SmbusDeviceId(3), unknownSize, true, Hardware::SmbusDelay(10),
                                   Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30),
                                   Hardware::KytalAgentId(4));
             }),
             "accepted");
   Mirrored<PS::Config> const end(config);
   ASSERT_TRUE(end.copy && end.copy->udexDesc("bus0"));
   // The number must arrive as 7 and not be replaced by a known size on the way.
   EXPECT_EQ(end.copy->udexDesc("bus0")->addrSize(), unknownSize);
}

// Owners with a member under key 1 each, and iterators standing on them.
struct TwoOwners {
   Vyr::Ptr<PS::PowerStatusPtrDir> dirs[2] = {PS::powerStatusPtrDirFactory("a"), PS::powerStatusPtrDirFactory("b")};
   Vyr::Ptr<PS::CellConfig> cells[2] = {Vyr::make<PS::CellConfig>("a"), Vyr::make<PS::CellConfig>("b")};
   Vyr::Ptr<PS::Config> configs[2] = {PS::configFactory("a"), PS::configFactory("b")};
   // Filled by the constructor from the configurations, which own the devices; null until then.
   Vyr::Ptr<PS::Device> devices[2];

   TwoOwners() {
      // Both owners get the same keys on purpose. An iterator of one then names a key that the
      // other holds too, so a removal that went by key alone would take the wrong member.
      for (int i = 0; i < 2; ++i) {
         dirs[i]->statusIs(Vyr::make<PS::Status>("s1"));
         cells[i]->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("g1"));
         devices[i] = configs[i]->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
         devices[i]->fanIs(PS::FanId(1), nullptr, nullptr);
      }
   }
};

// What a removal through an iterator did: "removed", or "nothing" when it
// returned null and the owner neither counted nor told anyone.
template <class E, class Del>
std::string removalThrough(Vyr::Ptr<E> const& owner, Del&& del) {
   // The reactor and the count start here, after the caller has made its iterator stale. The
   // removal that did so is therefore not mistaken for the one under test.
   auto const heard = Vyr::make<Heard<E>>(owner);
   auto const changes = owner->changeCount();
   bool const returned = static_cast<bool>(del());
   // Any one sign is enough for "removed", so "nothing" means that all three agree: null came
   // back, no change was counted and nobody was told.
   if (returned || owner->changeCount() != changes || heard->count != 0) return "removed";
   return "nothing";
}

TEST(BadInput, RemovalThroughAStaleOrForeignIteratorRemovesNothing) {
   struct Case {
      char const* what;
      // Removes from owner 0 through an iterator of owner `from`, after the
      // member it stands on has left when `stale`.
      std::function<std::string(TwoOwners&, int from, bool stale)> removal;
      std::function<std::size_t(TwoOwners&, int)> size;
   };
   // The four collections follow one pattern. The iterator is made first and stands on the only
   // member, then that member is removed by key if the case asks for a stale one, and only then is
   // the iterator handed to owner 0.
   Case const cases[] = {
       {"the status directory",
        [](TwoOwners& o, int from, bool stale) {
           PS::PowerStatusPtrDir::StatusMap::Iterator it(&o.dirs[from]->status());
           if (stale) o.dirs[from]->statusDel("s1");
           return removalThrough(o.dirs[0], [&] { return o.dirs[0]->statusDel(it); });
        },
        [](TwoOwners& o, int i) { return o.dirs[i]->status().size(); }},
       {"the presence signals",
        [](TwoOwners& o, int from, bool stale) {
           PS::CellConfig::PsuPresentGpoMap::Iterator it(&o.cells[from]->psuPresentGpo());
           if (stale) o.cells[from]->psuPresentGpoDel(Fru::SlotId(1));
           return removalThrough(o.cells[0], [&] { return o.cells[0]->psuPresentGpoDel(it); });
        },
        [](TwoOwners& o, int i) { return o.cells[i]->psuPresentGpo().size(); }},
       {"the devices",
        [](TwoOwners& o, int from, bool stale) {
           PS::Config::PowerSupplyMap::Iterator it(&o.configs[from]->powerSupply());
           if (stale) o.configs[from]->powerSupplyDel(1);
           return removalThrough(o.configs[0], [&] { return o.configs[0]->powerSupplyDel(it); });
        },
        [](TwoOwners& o, int i) { return o.configs[i]->powerSupply().size(); }},
       {"a device's fans",
        [](TwoOwners& o, int from, bool stale) {
           PS::Device::FanMap::Iterator it(&o.devices[from]->fan());
           if (stale) o.devices[from]->fanDel(PS::FanId(1));
           return removalThrough(o.devices[0], [&] { return o.devices[0]->fanDel(it); });
        },
        [](TwoOwners& o, int i) { return o.devices[i]->fan().size(); }},
   };
   for (Case const& c : cases) {
      {
         // Stale: the member is already gone when the iterator is used, so the size is 0 before
         // and after. What counts is that the second removal reports nothing.
         TwoOwners o;
         EXPECT_EQ(c.removal(o, 0, true), "nothing") << c.what << ", stale";
         EXPECT_EQ(c.size(o, 0), 0u) << c.what;
      }
      {
         // Foreign: owner 1's iterator is given to owner 0. Neither may lose its member, so both
         // sizes stay 1.
         TwoOwners o;
         EXPECT_EQ(c.removal(o, 1, false), "nothing") << c.what << ", foreign";
         EXPECT_EQ(c.size(o, 0), 1u) << c.what;
         EXPECT_EQ(c.size(o, 1), 1u) << c.what;
      }
      {
         // The control case. A valid iterator does remove, which shows that "nothing" above comes
         // from the check and not from a removal that never works.
         TwoOwners o;
         EXPECT_EQ(c.removal(o, 0, false), "removed") << c.what;
         EXPECT_EQ(c.size(o, 0), 0u) << c.what;
      }
   }
}

TEST(BadInput, AStreamAdapterRefusesAnEntityOfAnotherClass) {
   Mirrored<PS::Config> end{[] {
      auto config = PS::configFactory("psu");
      config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(PS::FanId(1), nullptr, nullptr);
      return config;
   }()};
   auto const fan = end.root->powerSupply(1)->fan(PS::FanId(1));
   // This is the adapter that already carries the fan's changes on the owner's output, not a new
   // one, so a wrong binding would disturb a link in use.
   auto const adapter = fan->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&end.links.owner->out()));
   ASSERT_TRUE(adapter);
   EXPECT_THROW(adapter->notifierIs(end.root), Vyr::RangeException);
   // The refusal must come before the old binding is dropped, so the adapter still stands on the
   // fan.
   EXPECT_EQ(adapter->rawNotifier(), fan.get());
   // One change through the adapter that refused and one through its owner's. Both have to reach
   // the copy, which shows that the stream still works.
   fan->maxRpmIs(700);
   end.root->powerSupply(1)->readyIs(true);
   end.links.pump();
   EXPECT_EQ(differenceOf(*end.root, *end.copy), "");
}

}  // namespace
