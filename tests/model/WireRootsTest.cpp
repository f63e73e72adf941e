// The records of presence signals, poll settings, the status directory,
// slots and fixed supplies, byte for byte. Ids are handed out in the order
// adapters are made: 3, 5, 7...
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>
#include <OstrelFixed/Config.h>
#include <OstrelFixed/PowerSupplyFixedConfig.h>
#include <OstrelFixed/Status.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>
#include <VyrOutside/Fru.h>

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// The raw bits of a double, so that u64 can write it high byte first like an integer. bits(2.5) is
// 0x4004000000000000 and goes out as 40 04 and six zero bytes. Equality is therefore exact to the
// bit, with no rounding allowance.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }
// Constructor values that are a single string: named("dir") is the count 00 00 00 03 and then the
// three characters.
Wire named(char const* name) { return Wire().str(name); }
// An empty string goes as one part: its length, offset 0, no bytes.
Wire emptyString(std::uint64_t id, std::int32_t attr) {
   // The payload is 12 bytes even with no characters, since str writes a length of its own after
   // the two u32 values. A string with text has the same shape: "SN" further down is u32(2),
   // u32(0), str("SN").
   return Wire::record(id, attr, 1, 0, 0, 0, Wire().u32(0).u32(0).str(""));
}

// What a slot configuration's adapter sends after its record: the four
// values it inherits.
Wire hxmConfigValues(std::uint64_t id) {
   // The id is a parameter because the same four records come from id 5 under a root and from id 3
   // when the configuration is mounted alone. In these fixed-width records the length field equals
   // the payload size. With a u64 the body is 22 header bytes, two tokens and 8 bytes, so the
   // frame length reads 32.
   return Wire()
       .then(Wire::record(id, 258, 0, 8, 0, 0, Wire().u64(0)))
       .then(Wire::record(id, 259, 0, 8, 0, 0, Wire().u64(0)))
       .then(Wire::record(id, 260, 0, 1, 0, 0, Wire().u8(0)))
       .then(Wire::record(id, 261, 0, 1, 0, 0, Wire().u8(0)));
}

// ... and a slot status's: the nine it inherits, then its own four.
Wire slotStatusValues(std::uint64_t id) {
   // These are the values of a status nobody has written to, in ascending attribute order; 259
   // gets no record. Attribute 387 carries four bytes yet has flag 1 and length 0, unlike 263, 265
   // and 266, which have flag 0 and length 4.
   return Wire()
       .then(Wire::record(id, 258, 0, 8, 0, 0, Wire().u64(bits(0.0))))
       .then(emptyString(id, 260))
       .then(emptyString(id, 261))
       .then(emptyString(id, 262))
       .then(Wire::record(id, 263, 0, 4, 0, 0, Wire().u32(0)))
       .then(emptyString(id, 264))
       .then(Wire::record(id, 265, 0, 4, 0, 0, Wire().u32(0)))
       .then(Wire::record(id, 266, 0, 4, 0, 0, Wire().u32(0)))
       .then(emptyString(id, 267))
       .then(Wire::record(id, 387, 1, 0, 0, 0, Wire().u32(0)))
       .then(emptyString(id, 388))
       .then(emptyString(id, 389))
       .then(Wire::record(id, 390, 0, 1, 0, 0, Wire().u8(0)));
}

// One row of the table: an entity to mount, the bytes that mounting must give, then a change and
// the bytes that it alone must give.
struct Case {
   char const* what;
   Vyr::Ptr<Vyr::Entity> root;
   Wire mount;
   // Runs only after the mount's bytes have been taken. The default does nothing but can still be
   // called, whereas an empty std::function would throw.
   std::function<void()> change = [] {};
   // Left empty, it demands that nothing more goes out once the mount has been read.
   Wire changed = Wire();
};

// The entities are filled before any link exists, so their contents show up as mount records. Each
// root is then mounted on its own link pair, which is why it has id 3 in every row.
TEST(WireRoots, EachTypeWritesItsOwnRecords) {
   auto cells = Vyr::make<PS::CellConfig>("cells");
   // This local keeps the signal alive after psuPresentGpoDel, so the row expects the deletion
   // record for key 1 and no destroyed record for id 5.
   auto gpo = Vyr::make<Fru::Gpo>("g1");
   cells->psuPresentGpoIs(Fru::SlotId(1), gpo);
   cells->psuPresentInterruptIs(Fru::SlotId(2), Vyr::make<Fru::IntCtrl>("i2"));
   // No setter is called before the mount, so the 5.0 expected there is the interval the factory
   // leaves.
   auto cli = PS::cliConfigFactory("cli");
   auto dir = PS::powerStatusPtrDirFactory("dir");
   auto status = Vyr::make<PS::Status>("s1");
   // The element goes out as its id alone, with no key, but its deletion record names it by the
   // string "s1". As with the signal above, the local pointer outlives the deletion, so no
   // destroyed record follows.
   dir->statusIs(status);
   auto slots = Slot::configFactory("slots");
   // The three null pointers go out as u64(0) and true as u8(1), followed by the element's id, 5.
   // The later switch to false is sent by that element, not by the root.
   slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, true);
   auto slotStatuses = Slot::statusFactory("statuses");
   slotStatuses->slotStatusIs("ss", nullptr);
   auto fixed = Fixed::configFactory("fixed");
   // The returned pointer is not kept. Deleting key 4 therefore gives two records: the root's
   // deletion, then destroyed(5).
   fixed->fixedConfigIs(Fru::SlotId(4), "PS4", nullptr, nullptr);

   // A collection lies between a marker of type 0 and one of type 2, and an empty one, such as 261
   // of the slot configuration, still sends both. An entity that an element refers to is announced
   // before the element's record. An element's own state comes after the root's.
   Case const cases[] = {
       {"presence signals", cells,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupply::CellConfig", named("cells"), 3))
            .then(Wire::marker(3, 258, 0))
            .then(Wire::wholeEntity("Fru::Gpo", named("g1"), 5))
            .then(Wire::record(3, 258, 1, 0, 0, 0, Wire().u32(1).u64(5)))
            .then(Wire::marker(3, 258, 2))
            .then(Wire::marker(3, 259, 0))
            .then(Wire::wholeEntity("Fru::IntCtrl", named("i2"), 7))
            .then(Wire::record(3, 259, 1, 0, 0, 0, Wire().u32(2).u64(7)))
            .then(Wire::marker(3, 259, 2)),
        [&] { cells->psuPresentGpoDel(Fru::SlotId(1)); }, Wire::record(3, -258, 1, 0, 0, 0, Wire().u32(1))},
       {"poll settings", cli,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupply::CliConfig", named("cli"), 3))
            .then(Wire::record(3, 259, 1, 0, 0, 0, Wire().u64(bits(5.0)))),
        [&] { cli->pollIntervalIs(2.5); }, Wire::record(3, 259, 1, 0, 0, 0, Wire().u64(bits(2.5)))},
       {"status directory", dir,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupply::PowerStatusPtrDir", named("dir"), 3))
            .then(Wire::marker(3, 258, 0))
            .then(Wire::wholeEntity("Hardware::PowerSupply::Status", named("s1"), 5))
            .then(Wire::record(3, 258, 1, 0, 0, 0, Wire().u64(5)))
            .then(Wire::marker(3, 258, 2)),
        [&] { dir->statusDel("s1"); }, Wire::record(3, -258, 1, 0, 0, 0, Wire().str("s1"))},
       {"status root", Vyr::make<PS::Status>("st"), Wire::wholeEntity("Hardware::PowerSupply::Status", named("st"), 3)},
       {"slot configuration root", slots,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupplySlot::Config", named("slots"), 3))
            .then(Wire::marker(3, 258, 0))
            .then(Wire::record(3, 258, 1, 0, 151, 0, Wire().str("s1").u32(1).u64(0).u64(0).u64(0).u8(1).u64(5)))
            .then(Wire::marker(3, 258, 2))
            .then(Wire::record(3, 260, 1, 0, 0, 0, Wire().u64(bits(5.0))))
            .then(Wire::marker(3, 261, 0))
            .then(Wire::marker(3, 261, 2))
            .then(hxmConfigValues(5)),
        [&] { slots->slotConfig("s1")->slotCoolingIndependentIs(false); },
        Wire::record(5, 390, 0, 1, 0, 0, Wire().u8(0))},
       {"slot configuration", Vyr::make<Slot::SlotConfig>("alone", Fru::SlotId(7), nullptr, nullptr, nullptr, false),
        Wire()
            .then(
                Wire::record(1, 136, 1, 0, 0, 0,
                             Wire()
                                 .u8(1)
                                 .str("Hardware::PowerSupplySlot::SlotConfig")
                                 .str("Hardware::HxmConfig")
                                 .u8(3)
                                 .str("alone")
                                 .u32(7)
                                 .u64(0)
                                 .u64(0)
                                 .u64(0)
                                 .u8(0)
                                 .u8(4)
                                 .u64(3)))
            .then(hxmConfigValues(3))},
       {"slot status root", slotStatuses,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupplySlot::Status", named("statuses"), 3))
            .then(Wire::marker(3, 258, 0))
            .then(Wire::record(3, 258, 1, 0, 151, 0, Wire().str("ss").u64(0).u64(5)))
            .then(Wire::marker(3, 258, 2))
            .then(slotStatusValues(5)),
        [&] {
           // Both setters act on the element, so the two records carry id 5, in the order of the
           // calls: serial number, then state.
           auto s = slotStatuses->slotStatus("ss");
           s->serialNumIs("SN");
           s->stateIs(Slot::SlotStatus::SlotState::present);
        },
        Wire()
            .then(Wire::record(5, 388, 1, 0, 0, 0, Wire().u32(2).u32(0).str("SN")))
            .then(Wire::record(5, 387, 1, 0, 0, 0, Wire().u32(2)))},
       {"slot status", Vyr::make<Slot::SlotStatus>("alone", nullptr),
        Wire()
            .then(
                Wire::record(1, 136, 1, 0, 0, 0,
                             Wire()
                                 .u8(1)
                                 .str("Hardware::PowerSupplySlot::SlotStatus")
                                 .str("Hardware::HxmStatus")
                                 .u8(3)
                                 .str("alone")
                                 .u64(0)
                                 .u8(4)
                                 .u64(3)))
            .then(slotStatusValues(3))},
       {"fixed configuration root", fixed,
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupplyFixed::Config", named("fixed"), 3))
            .then(Wire::marker(3, 258, 0))
            .then(Wire::record(3, 258, 1, 0, 151, 0, Wire().u32(4).str("PS4").u64(0).u64(0).u64(5)))
            .then(Wire::marker(3, 258, 2))
            .then(Wire::record(3, 260, 1, 0, 0, 0, Wire().u64(bits(5.0)))),
        [&] { fixed->fixedConfigDel(Fru::SlotId(4)); },
        Wire().then(Wire::record(3, -258, 1, 0, 0, 0, Wire().u32(4))).then(Wire::destroyed(5))},
       {"fixed supply", Fixed::powerSupplyFixedConfigFactory("spare", Fru::SlotId(9), "PS9", nullptr, nullptr),
        Wire::wholeEntity("Hardware::PowerSupplyFixed::PowerSupplyFixedConfig",
                          Wire().str("spare").u32(9).str("PS9").u64(0).u64(0), 3)},
       {"fixed status root", Fixed::statusFactory("fs"),
        Wire::wholeEntity("Hardware::PowerSupplyFixed::Status", named("fs"), 3)},
   };
   for (Case const& c : cases) {
      // A new pair for each row starts the ids at 3 again; a shared one would carry them on from
      // the row before.
      LinkPair links;
      links.owner->mountIs(c.root);
      // Taking the bytes also empties the link, so this has to come before the change, or the
      // mount's records would turn up in the second comparison. EXPECT lets the remaining rows run
      // after a mismatch, and the label tells which row failed.
      EXPECT_EQ(taken(*links.owner), c.mount) << c.what;
      c.change();
      EXPECT_EQ(taken(*links.owner), c.changed) << c.what << ", changed";
   }
}

}  // namespace
