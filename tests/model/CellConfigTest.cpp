// The presence signals of the slots: setting, replacing and clearing a slot's
// signal or interrupt controller, what each change counts and who hears it,
// and what the cell configuration lets go of when it goes.
#include "RootWatch.h"

#include <Ostrel/CellConfig.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Hardware::PowerSupply::CellConfig;
using RootWatch::CellWatch;
using RootWatch::Log;
using RootWatch::watch;
using Lines = std::vector<std::string>;

// The id type is built explicitly from a number; this keeps the calls below short.
Fru::SlotId slot(std::uint32_t n) { return Fru::SlotId(n); }

class CellConfigTest : public testing::Test {
 protected:
   Vyr::Ptr<CellConfig> cells_ = Vyr::make<CellConfig>("cells");
   // Each of these pointers holds one reference for the whole test. That is the baseline of the
   // reference checks: 1 means that no collection keeps the signal, 2 that it is kept once.
   Vyr::Ptr<Fru::Gpo> gpoA_ = Vyr::make<Fru::Gpo>("gpoA");
   Vyr::Ptr<Fru::Gpo> gpoB_ = Vyr::make<Fru::Gpo>("gpoB");
   Vyr::Ptr<Fru::IntCtrl> irq_ = Vyr::make<Fru::IntCtrl>("irq");
   Log heard_;
};

TEST_F(CellConfigTest, SettingASlotStoresReplacesOrClearsAndTellsOnlyOfChanges) {
   // One setter call on a slot that starts empty or holding gpoA.
   struct Case {
      char const* story;
      // Raw pointers, so the table itself holds no references and the exact counts checked below
      // stay true.
      Fru::Gpo* start;
      Fru::Gpo* given;
      Fru::Gpo* holds;
      Lines heard;
   };
   Fru::Gpo* const a = gpoA_.get();
   Fru::Gpo* const b = gpoB_.get();
   std::vector<Case> const cases = {
       {"a signal for an empty slot is added", nullptr, a, a, {"w gpo 7 = gpoA"}},
       {"the same signal again is silent", a, a, a, {}},
       {"another signal replaces it", a, b, b, {"w gpo 7 = gpoB"}},
       {"null clears a held slot", a, nullptr, nullptr, {"w gpo 7 = none"}},
       {"null on an empty slot is silent", nullptr, nullptr, nullptr, {}},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.story);
      auto cells = Vyr::make<CellConfig>("cells");
      // The starting value goes in through the insert that neither counts nor notifies, and before
      // the watcher is attached, so the setter under test is the only thing heard.
      if (c.start) cells->newPsuPresentGpo(slot(7), Vyr::Ptr<Fru::Gpo>(c.start));
      Log heard;
      auto w = watch<CellWatch>(cells, heard, "w");
      std::uint32_t const before = cells->changeCount();

      cells->psuPresentGpoIs(slot(7), Vyr::Ptr<Fru::Gpo>(c.given));

      EXPECT_EQ(cells->psuPresentGpo(slot(7)).get(), c.holds);
      EXPECT_EQ(heard.lines, c.heard);
      // A change is counted exactly when it is told. Setting the same signal again, or null on an
      // empty slot, does neither.
      EXPECT_EQ(cells->changeCount(), before + (c.heard.empty() ? 0u : 1u));
      // The collection holds one reference on what it keeps and none on the rest.
      EXPECT_EQ(gpoA_->references(), c.holds == a ? 2u : 1u);
      // For a replacement this reads 2 for gpoB and 1 for gpoA: the new signal is kept and the old
      // one let go.
      EXPECT_EQ(gpoB_->references(), c.holds == b ? 2u : 1u);
      EXPECT_EQ(cells->psuPresentInterrupt().size(), 0u);
   }
}

TEST_F(CellConfigTest, SignalsAndInterruptsOfOneSlotAreIndependent) {
   auto w = watch<CellWatch>(cells_, heard_, "w");
   cells_->psuPresentGpoIs(slot(3), gpoA_);
   cells_->psuPresentInterruptIs(slot(3), irq_);
   cells_->psuPresentInterruptIs(slot(4), irq_);
   cells_->psuPresentGpoIs(slot(3), nullptr);
   // Slot 4 has an interrupt controller but no signal, so there is nothing to remove here. Nothing
   // is told or counted, and the controller stays.
   EXPECT_EQ(cells_->psuPresentGpoDel(slot(4)), nullptr);

   EXPECT_EQ(heard_.lines, (Lines{"w gpo 3 = gpoA", "w interrupt 3 = irq", "w interrupt 4 = irq", "w gpo 3 = none"}));
   EXPECT_EQ(cells_->psuPresentGpo(slot(3)), nullptr);
   EXPECT_EQ(cells_->psuPresentInterrupt(slot(3)), irq_);
   EXPECT_EQ(cells_->psuPresentInterrupt(slot(4)), irq_);
   // One reference from the fixture and one from each of slots 3 and 4.
   EXPECT_EQ(irq_->references(), 3u);
   // Three settings and one clearing; the removal that found nothing adds none.
   EXPECT_EQ(cells_->changeCount(), 4u);
}

// Zero and the largest value are ordinary keys, not markers for an empty place, and 0x80000000
// must not be read as a negative number or fall together with another key.
TEST_F(CellConfigTest, SlotIdsAreWholeUnsignedNumbers) {
   std::uint32_t const top = std::numeric_limits<std::uint32_t>::max();
   cells_->psuPresentGpoIs(slot(0), gpoA_);
   cells_->psuPresentGpoIs(slot(top), gpoB_);
   cells_->psuPresentGpoIs(slot(0x80000000u), gpoB_);
   EXPECT_EQ(cells_->psuPresentGpo().size(), 3u);
   EXPECT_EQ(cells_->psuPresentGpo(slot(0)), gpoA_);
   EXPECT_EQ(cells_->psuPresentGpo(slot(top)), gpoB_);
   EXPECT_EQ(cells_->psuPresentGpo(slot(1)), nullptr);

   // A lookup counts as an access whether it finds something or not: slot 5 is empty, and still
   // two are added.
   std::uint32_t const reads = cells_->accessCount();
   cells_->psuPresentGpo(slot(top));
   cells_->psuPresentGpo(slot(5));
   EXPECT_EQ(cells_->accessCount(), reads + 2);
}

TEST_F(CellConfigTest, RemovingASlotHandsBackItsSignalAfterTellingTheReactors) {
   cells_->psuPresentGpoIs(slot(1), gpoA_);
   auto w = watch<CellWatch>(cells_, heard_, "w");
   std::uint32_t const before = cells_->changeCount();

   EXPECT_EQ(cells_->psuPresentGpoDel(slot(2)), nullptr);
   EXPECT_EQ(cells_->changeCount(), before);
   EXPECT_TRUE(heard_.lines.empty());

   auto removed = cells_->psuPresentGpoDel(slot(1));
   EXPECT_EQ(removed, gpoA_);
   EXPECT_EQ(heard_.taken(), Lines{"w gpo 1 = none"});
   EXPECT_EQ(cells_->changeCount(), before + 1);
   // The returned pointer holds a reference of its own. It has to be dropped before the count can
   // show that the collection kept none.
   removed = nullptr;
   EXPECT_EQ(gpoA_->references(), 1u);

   // The map is empty by now, so a new iterator is at its end at once. Removing through it must do
   // nothing, like removing an empty slot.
   CellConfig::PsuPresentGpoMap::Iterator atEnd(&cells_->psuPresentGpo());
   EXPECT_FALSE(atEnd);
   EXPECT_EQ(cells_->psuPresentGpoDel(atEnd), nullptr);
   EXPECT_EQ(cells_->changeCount(), before + 1);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(CellConfigTest, RemovingEverythingTellsOfEachSlotInMapOrder) {
   cells_->psuPresentGpoIs(slot(5), gpoA_);
   cells_->psuPresentGpoIs(slot(6), gpoB_);
   cells_->psuPresentGpoIs(slot(7), gpoA_);
   cells_->psuPresentInterruptIs(slot(5), irq_);
   Lines expected;
   // The order is the map's own and need not be that of the slot numbers, so the expected lines
   // are built by walking the map before it is emptied.
   for (auto* entry : cells_->psuPresentGpo()) {
      expected.push_back("w gpo " + std::to_string(entry->key().value()) + " = none");
   }
   auto w = watch<CellWatch>(cells_, heard_, "w");
   std::uint32_t const before = cells_->changeCount();

   cells_->psuPresentGpoDelAll();

   EXPECT_EQ(heard_.taken(), expected);
   // One change is counted per slot, not one for the whole call, and the second call on the empty
   // map adds none. gpoA stood in slots 5 and 7, and both references must be gone.
   EXPECT_EQ(cells_->changeCount(), before + 3);
   EXPECT_EQ(cells_->psuPresentGpo().size(), 0u);
   EXPECT_EQ(gpoA_->references(), 1u);
   EXPECT_EQ(cells_->psuPresentInterrupt(slot(5)), irq_);

   cells_->psuPresentGpoDelAll();
   EXPECT_EQ(cells_->changeCount(), before + 3);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(CellConfigTest, AFailingReactorIsToldWithTheCollectionsIdAndTheOthersStillHear) {
   struct Case {
      char const* collection;
      std::function<void(CellConfig&)> change;
      Lines heard;
   };
   // The id in the "failed" line is the collection's attribute id, 258 for signals and 259 for
   // interrupts, so a report with the wrong one is caught.
   std::vector<Case> const cases = {
       {"signal",
        [&](CellConfig& c) { c.psuPresentGpoIs(slot(2), gpoA_); },
        {"first gpo 2 = gpoA", "first failed 258", "second gpo 2 = gpoA"}},
       {"interrupt",
        [&](CellConfig& c) { c.psuPresentInterruptIs(slot(2), irq_); },
        {"first interrupt 2 = irq", "first failed 259", "second interrupt 2 = irq"}},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.collection);
      auto cells = Vyr::make<CellConfig>("cells");
      Log heard;
      auto first = watch<CellWatch>(cells, heard, "first");
      auto second = watch<CellWatch>(cells, heard, "second");
      // Only the first watcher throws. It is attached first and hears first, so the second one's
      // line proves that the exception didn't stop the round.
      first->during = RootWatch::throwing();

      c.change(*cells);

      EXPECT_EQ(heard.lines, c.heard);
      // The change stands although a reactor failed: it is counted once and not undone.
      EXPECT_EQ(cells->changeCount(), 1u);
   }
}

TEST_F(CellConfigTest, ExplicitNotifyTellsEveryReactorWithoutChangingAnything) {
   auto a = watch<CellWatch>(cells_, heard_, "a");
   auto b = watch<CellWatch>(cells_, heard_, "b");
   // Slot 9 was never set. The notification reports what the slot holds at the moment, none, and
   // adds no entry and no change.
   cells_->psuPresentGpoNotify(slot(9));
   cells_->psuPresentInterruptNotify(slot(9));
   EXPECT_EQ(heard_.lines, (Lines{"a gpo 9 = none", "b gpo 9 = none", "a interrupt 9 = none", "b interrupt 9 = none"}));
   EXPECT_EQ(cells_->changeCount(), 0u);
}

TEST_F(CellConfigTest, InsertingWithoutNotifyingTellsNobodyAndRefusesATakenSlot) {
   auto w = watch<CellWatch>(cells_, heard_, "w");
   auto entry = cells_->newPsuPresentGpo(slot(4), gpoA_);
   EXPECT_EQ(entry->key(), slot(4));
   EXPECT_EQ(entry->value(), gpoA_);
   EXPECT_EQ(cells_->psuPresentGpo(slot(4)), gpoA_);
   EXPECT_EQ(cells_->changeCount(), 0u);

   // Where the setter would replace the signal, the insert throws. It must leave gpoA in place and
   // keep no reference to gpoB.
   EXPECT_THROW(cells_->newPsuPresentGpo(slot(4), gpoB_), Vyr::NameInUseException);
   EXPECT_EQ(cells_->psuPresentGpo(slot(4)), gpoA_);
   EXPECT_EQ(cells_->psuPresentGpo().size(), 1u);
   EXPECT_EQ(gpoB_->references(), 1u);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(CellConfigTest, GoingAwayTellsNoRemovalAndLetsGoOfEverySignal) {
   cells_->psuPresentGpoIs(slot(1), gpoA_);
   cells_->psuPresentInterruptIs(slot(1), irq_);
   // The watcher is weak so that it doesn't keep the cells alive; otherwise dropping the fixture's
   // pointer below would not end them.
   auto w = watch<CellWatch>(cells_, heard_, "w", /*weak=*/true);

   cells_ = nullptr;

   // The reactors hear once that the entity is going, and no "= none" line for the slots it still
   // held. The watcher is then unbound, and both references are released.
   EXPECT_EQ(heard_.lines, Lines{"w zero references"});
   EXPECT_EQ(w->rawNotifier(), nullptr);
   EXPECT_EQ(gpoA_->references(), 1u);
   EXPECT_EQ(irq_->references(), 1u);
}

TEST_F(CellConfigTest, AttributesAreNamedByTheirIds) {
   EXPECT_EQ(cells_->attributeString(258), "psuPresentGpo");
   EXPECT_EQ(cells_->attributeString(259), "psuPresentInterrupt");
   // 260 is not an attribute of this class, so the answer must be the base class's. The qualified
   // call goes straight to that version, past the override.
   EXPECT_EQ(cells_->attributeString(260), cells_->Vyr::Entity::attributeString(260));
}

}  // namespace
