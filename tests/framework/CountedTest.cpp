// Counted objects: when they are told and destroyed, what keeps them alive,
// and the pointer tracker.
#include "Widget.h"

#include <Vyr/Vyr.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Vyr::CountWord;

struct Fate {
   int told = 0;
   int destroyed = 0;
   bool handedOut = false;
};

// A counted object whose zero-reference hook and destructor can be made to
// do what real objects do there: look at themselves through a pointer, or
// hand themselves to someone who keeps them.
class Probe : public Vyr::PtrInterface {
 public:
   explicit Probe(Fate* fate) : fate_(fate) {}
   ~Probe() override {
      ++fate_->destroyed;
      if (lookWhenDestroyed) Vyr::Ptr<Probe> look(this);
   }

   void zeroReferencesIs(bool) override {
      ++fate_->told;
      if (lookWhenTold) Vyr::Ptr<Probe> look(this);
      if (askWhenTold) {
         Vyr::Ptr<Probe> const look(this);
         fate_->handedOut = referencesIncIfLive();
         if (fate_->handedOut) referencesDecWord();
      }
      if (keeper && !kept) {
         kept = true;
         *keeper = Vyr::Ptr<Probe>(this);
      }
   }
   unsigned vyrAuditErrors(unsigned level) const override {
      ++audits;
      return level + 100;
   }

   bool lookWhenTold = false;
   bool lookWhenDestroyed = false;
   bool askWhenTold = false;
   Vyr::Ptr<Probe>* keeper = nullptr;
   bool kept = false;
   mutable int audits = 0;

 private:
   Fate* fate_;
};

class Plain : public Vyr::PtrInterface {};

TEST(Counted, LastReleaseTellsThenDestroysExactlyOnce) {
   struct Case {
      bool lookWhenTold, lookWhenDestroyed;
   };
   for (Case const c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
      Fate fate;
      auto probe = Vyr::make<Probe>(&fate);
      EXPECT_EQ(probe->references(), 1u);
      probe->lookWhenTold = c.lookWhenTold;
      probe->lookWhenDestroyed = c.lookWhenDestroyed;
      probe = nullptr;
      EXPECT_EQ(fate.told, 1) << c.lookWhenTold << c.lookWhenDestroyed;
      EXPECT_EQ(fate.destroyed, 1) << c.lookWhenTold << c.lookWhenDestroyed;
   }
}

// An entity whose destructor notifies or looks itself up takes and drops
// pointers to itself while it goes.
TEST(Counted, EntityTakingPointersToItselfWhileDestroyedGoesOnce) {
   int destroyed = 0;
   auto widget = Vyr::make<Testing::Widget>("w");
   widget->onDestroy = [&destroyed](Testing::Widget& w) {
      ++destroyed;
      Vyr::Ptr<Testing::Widget> self(&w);
      Vyr::Ptr<Vyr::Entity> asEntity = self;
      EXPECT_EQ(asEntity->name(), "w");
   };
   widget = nullptr;
   EXPECT_EQ(destroyed, 1);
}

// Whoever the hook hands the object to keeps it; it goes when they let go,
// and is told again then.
TEST(Counted, ObjectKeptByItsZeroReferenceHookLivesOn) {
   Fate fate;
   Vyr::Ptr<Probe> keeper;
   auto probe = Vyr::make<Probe>(&fate);
   Probe* const raw = probe.get();
   probe->keeper = &keeper;
   probe = nullptr;

   EXPECT_EQ(fate.told, 1);
   EXPECT_EQ(fate.destroyed, 0);
   ASSERT_EQ(keeper.get(), raw);
   EXPECT_EQ(raw->references(), 1u);

   // Taking and dropping more pointers must not start a second destruction.
   { Vyr::Ptr<Probe> another = keeper; }
   EXPECT_EQ(fate.destroyed, 0);

   keeper = nullptr;
   EXPECT_EQ(fate.told, 2);
   EXPECT_EQ(fate.destroyed, 1);
}

TEST(Counted, SelfAssignmentOfTheOnlyHolderKeepsTheObject) {
   Fate fate;
   auto probe = Vyr::make<Probe>(&fate);
   Vyr::Ptr<Probe>& alias = probe;
   probe = alias;
   probe.ptrAssign(alias.get());
   EXPECT_EQ(fate.told, 0);
   EXPECT_EQ(probe->references(), 1u);
}

// Of the three flag bits only the framework's hold counts as a reference.
TEST(Counted, OnlyTheFrameworkHoldBitKeepsAnUnreferencedObject) {
   for (std::uint32_t const bit : {CountWord::notificationActiveBit, CountWord::markedForDeletionBit}) {
      Fate fate;
      auto probe = Vyr::make<Probe>(&fate);
      probe->countBitsIs(bit, true);
      EXPECT_EQ(probe->references(), 1u);
      probe = nullptr;
      EXPECT_EQ(fate.destroyed, 1) << std::hex << bit;
   }

   Fate fate;
   auto probe = Vyr::make<Probe>(&fate);
   Probe* const raw = probe.get();
   raw->countBitsIs(CountWord::frameworkHoldBit, true);
   probe = nullptr;
   EXPECT_EQ(fate.told, 0);
   EXPECT_EQ(fate.destroyed, 0);
   EXPECT_EQ(raw->references(), 0u);

   raw->countBitsIs(CountWord::frameworkHoldBit, false);
   { Vyr::Ptr<Probe> last(raw); }
   EXPECT_EQ(fate.told, 1);
   EXPECT_EQ(fate.destroyed, 1);
}

// An object being told of its last release is on its way out: a table that
// lists it uncounted does not hand it out, even while the hook looks at it.
TEST(Counted, AnObjectBeingToldOfItsLastReleaseIsNotHandedOut) {
   Fate fate;
   auto probe = Vyr::make<Probe>(&fate);
   ASSERT_TRUE(probe->referencesIncIfLive());
   probe->referencesDecWord();
   probe->askWhenTold = true;
   probe = nullptr;
   EXPECT_EQ(fate.told, 1);
   EXPECT_FALSE(fate.handedOut);
   EXPECT_EQ(fate.destroyed, 1);
}

TEST(Counted, NegativeAuditLevelsAskForNothing) {
   Fate fate;
   auto probe = Vyr::make<Probe>(&fate);
   EXPECT_EQ(probe->auditErrors(0x80000000u), 0u);
   EXPECT_EQ(probe->auditErrors(0xffffffffu), 0u);
   EXPECT_EQ(probe->audits, 0);
   EXPECT_EQ(probe->auditErrors(0), 100u);
   EXPECT_EQ(probe->auditErrors(0x7fffffffu), 0x7fffffffu + 100u);
   EXPECT_EQ(probe->audits, 2);

   EXPECT_EQ(Vyr::make<Plain>()->auditErrors(0), 0u);
}

class TrackingTest : public testing::Test {
 protected:
   void SetUp() override { Vyr::ptrifTrackOn_ = true; }
   void TearDown() override { Vyr::ptrifTrackOn_ = false; }
};

TEST_F(TrackingTest, TrackerFollowsObjectsUntilTheyGoOrLeak) {
   std::size_t const before = Vyr::PtrTrack::trackedCount();
   auto plain = Vyr::make<Plain>();
   auto leaked = Vyr::make<Plain>();
   EXPECT_TRUE(Vyr::PtrTrack::tracked(plain.get()));
   EXPECT_EQ(Vyr::PtrTrack::trackedCount(), before + 2);

   leaked->referencesLeak();
   EXPECT_FALSE(Vyr::PtrTrack::tracked(leaked.get()));
   EXPECT_EQ(leaked->references(), 2u);
   EXPECT_EQ(Vyr::PtrTrack::trackedCount(), before + 1);

   plain = nullptr;
   EXPECT_EQ(Vyr::PtrTrack::trackedCount(), before);

   // Give the leaked reference back so the process ends clean.
   leaked->referencesDec();
   leaked = nullptr;
   EXPECT_EQ(Vyr::PtrTrack::trackedCount(), before);
}

class Failing : public Vyr::PtrInterface {
 public:
   explicit Failing(bool fail) {
      if (fail) throw std::runtime_error("construction refused");
   }
};

// A constructor that throws after the counted base was made leaves neither
// memory nor a tracker entry behind.
TEST_F(TrackingTest, FailedConstructionLeavesNothingBehind) {
   std::size_t const before = Vyr::PtrTrack::trackedCount();
   EXPECT_THROW(Vyr::make<Failing>(true), std::runtime_error);
   EXPECT_EQ(Vyr::PtrTrack::trackedCount(), before);
   EXPECT_TRUE(Vyr::make<Failing>(false));
}

TEST(Counted, LeakWithoutTrackingOnlyAddsAReference) {
   auto plain = Vyr::make<Plain>();
   plain->referencesLeak();
   EXPECT_EQ(plain->references(), 2u);
   EXPECT_FALSE(Vyr::PtrTrack::tracked(plain.get()));
   plain->referencesDec();
}

TEST(ValidPtr, RefusesNullAndHoldsOneReferenceOtherwise) {
   Vyr::Ptr<Plain> const none;
   try {
      Vyr::ValidPtr<Plain> valid(none);
      ADD_FAILURE() << "a null ValidPtr was made";
   } catch (Vyr::RangeException const& e) {
      EXPECT_STREQ(e.what(), "null ValidPtr");
      EXPECT_TRUE(e.ids().has(Vyr::ExceptionIds::range));
   }
   EXPECT_THROW(Vyr::ValidPtr<Plain>(Vyr::Ptr<Plain>()), Vyr::RangeException);

   auto plain = Vyr::make<Plain>();
   {
      Vyr::ValidPtr<Plain> const valid(plain);
      EXPECT_EQ(valid.get(), plain.get());
      EXPECT_EQ(plain->references(), 2u);
   }
   EXPECT_EQ(plain->references(), 1u);
}

}  // namespace
