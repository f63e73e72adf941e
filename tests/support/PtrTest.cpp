// Ptr over a minimal counted type: what every holder of a counted object
// relies on, independent of the framework's objects.
#include <Vyr/support/Ptr.h>

#include <gtest/gtest.h>

#include <unordered_set>
#include <utility>

namespace {

// Counts its own references and reports its destruction; born with one
// reference, like every counted object.
class Bead {
 public:
   explicit Bead(int* destroyed) : destroyed_(destroyed) {}
   virtual ~Bead() { ++*destroyed_; }

   void referencesInc() const { ++refs_; }
   void referencesDec() const {
      if (--refs_ == 0) delete this;
   }
   unsigned references() const { return refs_; }

   Vyr::Ptr<Bead> next;

 private:
   mutable unsigned refs_ = 1;
   int* destroyed_;
};

class ShinyBead : public Bead {
 public:
   using Bead::Bead;
};

Vyr::Ptr<Bead> makeBead(int* destroyed) { return Vyr::Ptr<Bead>::adopt(new Bead(destroyed)); }

TEST(Ptr, HoldingCountsOneReferenceEach) {
   int destroyed = 0;
   Vyr::Ptr<Bead> a = makeBead(&destroyed);
   Bead* const raw = a.get();
   EXPECT_EQ(raw->references(), 1u);
   {
      Vyr::Ptr<Bead> b = a;
      Vyr::Ptr<Bead> c(raw);
      EXPECT_EQ(raw->references(), 3u);
      Vyr::Ptr<Bead> moved = std::move(b);
      EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move): a moved-from pointer is null
      EXPECT_EQ(raw->references(), 3u);
   }
   EXPECT_EQ(raw->references(), 1u);
   a = nullptr;
   EXPECT_EQ(destroyed, 1);
}

// Assigning a holder what it already holds must not pass through zero, even
// when that holder is the object's only one.
TEST(Ptr, SelfAssignmentOfTheOnlyHolderKeepsTheObject) {
   int destroyed = 0;
   Vyr::Ptr<Bead> only = makeBead(&destroyed);
   Vyr::Ptr<Bead>& alias = only;

   only = alias;
   only.ptrAssign(only.get());
   only = std::move(alias);

   ASSERT_TRUE(only);
   EXPECT_EQ(only->references(), 1u);
   EXPECT_EQ(destroyed, 0);
}

// Stepping along a chain whose links are the only holders: the next object
// must be held before the current one (and with it the link) goes.
TEST(Ptr, AssignmentTakesTheNewReferenceBeforeDroppingTheOld) {
   int destroyed = 0;
   Vyr::Ptr<Bead> walk = makeBead(&destroyed);
   walk->next = makeBead(&destroyed);
   walk->next->next = makeBead(&destroyed);

   walk = walk->next;
   EXPECT_EQ(destroyed, 1);
   ASSERT_TRUE(walk);
   EXPECT_EQ(walk->references(), 1u);

   walk.ptrAssign(walk->next.get());
   EXPECT_EQ(destroyed, 2);
   ASSERT_TRUE(walk);
   EXPECT_FALSE(walk->next);

   walk = nullptr;
   EXPECT_EQ(destroyed, 3);
}

TEST(Ptr, ConversionsMoveOrCopyTheReference) {
   int destroyed = 0;
   auto shiny = Vyr::Ptr<ShinyBead>::adopt(new ShinyBead(&destroyed));
   ShinyBead* const raw = shiny.get();

   Vyr::Ptr<Bead> base = shiny;
   EXPECT_EQ(raw->references(), 2u);

   Vyr::Ptr<ShinyBead> back = Vyr::dynamicPtrCast<ShinyBead>(base);
   EXPECT_EQ(back.get(), raw);
   EXPECT_EQ(raw->references(), 3u);

   Vyr::Ptr<Bead> plain = makeBead(&destroyed);
   EXPECT_FALSE(Vyr::dynamicPtrCast<ShinyBead>(plain));
   EXPECT_EQ(plain->references(), 1u);

   Vyr::Ptr<Bead> taken = std::move(back);
   EXPECT_EQ(raw->references(), 3u);

   Bead* released = taken.release();
   EXPECT_FALSE(taken);
   EXPECT_EQ(raw->references(), 3u);
   auto readopted = Vyr::Ptr<Bead>::adopt(released);
   EXPECT_EQ(raw->references(), 3u);

   readopted = nullptr;
   base = nullptr;
   shiny = nullptr;
   EXPECT_EQ(destroyed, 1);
}

// A bead that has another base before it, so that its Bead part does not
// begin where the object does.
struct Knot {
   virtual ~Knot() = default;
   int tightness = 0;
};
class KnottedBead : public Knot, public ShinyBead {
 public:
   using ShinyBead::ShinyBead;
};

TEST(Ptr, DowncastAgreesWithTheRunTimeTestWhereverTheClassLies) {
   int destroyed = 0;
   Bead plain(&destroyed);
   ShinyBead shiny(&destroyed);
   KnottedBead knotted(&destroyed);
   for (Bead* const bead : {&plain, static_cast<Bead*>(&shiny), static_cast<Bead*>(&knotted)}) {
      EXPECT_EQ(Vyr::downcast<ShinyBead>(bead), dynamic_cast<ShinyBead*>(bead));
      EXPECT_EQ(Vyr::downcast<KnottedBead const>(static_cast<Bead const*>(bead)),
                dynamic_cast<KnottedBead const*>(bead));
   }
   EXPECT_EQ(Vyr::downcast<KnottedBead>(static_cast<Bead*>(&knotted)), &knotted);
   EXPECT_EQ(Vyr::downcast<ShinyBead>(static_cast<Bead*>(nullptr)), nullptr);
}

TEST(Ptr, ComparesAndHashesByAddress) {
   int destroyed = 0;
   Vyr::Ptr<Bead> a = makeBead(&destroyed);
   Vyr::Ptr<Bead> b = makeBead(&destroyed);
   Vyr::Ptr<Bead> a2 = a;
   Vyr::Ptr<Bead> none;

   EXPECT_TRUE(a == a2);
   EXPECT_FALSE(a == b);
   EXPECT_TRUE(none == nullptr);
   EXPECT_FALSE(a == nullptr);
   EXPECT_EQ(a < b, a.get() < b.get());

   std::unordered_set<Vyr::Ptr<Bead>> set{a, a2, b};
   EXPECT_EQ(set.size(), 2u);
   EXPECT_EQ(a->references(), 3u);
}

}  // namespace
