// BaseCollection: what every collection shares with the generic code that
// walks it. A walk's position is held the way its collection says, so generic
// code can copy and drop positions of any collection without knowing its
// elements:
//
//    class Queue : public BaseRefCollection<Node> { ... };     // positions are counted
//    class Queue::IteratorConst : public BaseIteratorConst<Node> { ... };
//
// An iterator lives on the stack of its user and belongs to one thread; it
// holds the element it stands on until it moves on or ends.
#pragma once

#include <Vyr/support/Export.h>

namespace Vyr {

class VYR_EXPORT BaseCollection {
 public:
   // A walk as generic code sees it: the collection walked (null for none) and
   // the element the walk stands on (null at the end), held as the collection
   // holds its positions.
   struct StrepIterator {
      BaseCollection const* collection = nullptr;
      void* position = nullptr;
   };

   virtual ~BaseCollection() = default;

   // Gives back the hold that `it` has on its position; the field is left.
   virtual void iteratorDelete(StrepIterator& it) const = 0;
   // The position of `it` with a hold of its own, for a copy of the walk.
   virtual void* iteratorSpaceCopy(StrepIterator const& it) const = 0;

 protected:
   BaseCollection() noexcept = default;
   BaseCollection(BaseCollection const&) noexcept = default;
   BaseCollection& operator=(BaseCollection const&) noexcept = default;
};

// A collection whose positions are counted pointers to its E elements.
template <class E>
class BaseRefCollection : public BaseCollection {
 public:
   void iteratorDelete(StrepIterator& it) const override {
      if (it.position) static_cast<E*>(it.position)->referencesDec();
   }
   void* iteratorSpaceCopy(StrepIterator const& it) const override {
      if (it.position) static_cast<E*>(it.position)->referencesInc();
      return it.position;
   }
};

// The part every iterator of a counted collection shares: it holds the element
// it stands on, and its collection says how.
template <class E, bool Counted = true>
class BaseIteratorConst : public BaseCollection::StrepIterator {
   static_assert(Counted, "only collections of counted elements are walked so far");

 public:
   BaseIteratorConst(BaseIteratorConst const& o) noexcept : StrepIterator{o.collection, o.copiedPosition()} {}
   BaseIteratorConst& operator=(BaseIteratorConst const& o) noexcept {
      if (this == &o) return *this;
      StrepIterator const old = *this;
      collection = o.collection;
      position = o.copiedPosition();
      release(old);
      return *this;
   }
   virtual ~BaseIteratorConst() { release(*this); }

   E* current() const noexcept { return static_cast<E*>(position); }
   explicit operator bool() const noexcept { return position != nullptr; }

 protected:
   // Stands on `start`, holding it.
   BaseIteratorConst(BaseCollection const* c, E* start) noexcept : StrepIterator{c, hold(start)} {}

   // Moves to `next`: holds it before the old position is given back, so a
   // next that only the old position keeps alive survives the move.
   void positionIs(E* next) noexcept {
      if (next == position) return;
      StrepIterator const old = *this;
      position = hold(next);
      release(old);
   }

 private:
   static void* hold(E* e) noexcept {
      if (e) e->referencesInc();
      return e;
   }
   void* copiedPosition() const noexcept {
      if (!position) return nullptr;
      return collection ? collection->iteratorSpaceCopy(*this) : hold(current());
   }
   // The collection gives its positions back; a walk over no collection holds
   // its own.
   static void release(StrepIterator it) noexcept {
      if (!it.position) return;
      if (it.collection) {
         it.collection->iteratorDelete(it);
      } else {
         static_cast<E*>(it.position)->referencesDec();
      }
   }
};

}  // namespace Vyr
