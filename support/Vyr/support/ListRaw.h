// ListRaw<R>: the intrusive, singly linked reactor list of an entity, and
// SnapshotIterator, the counted copy of it that every notification walks.
//
// The list holds no references: a reactor takes itself out when it is
// unregistered, rebound, deactivated or destroyed. A notification never walks
// the list itself, so a hook may register, unregister or drop reactors, its
// own included, while the walk goes on.
//
//    snapshotWalk(list_,
//                 [](Reactor& r) { r.onMaxRpm(); },
//                 [](Reactor& r) { r.handleNotificationException(261); });
//
// R provides `vyrListNext()` and `vyrListNextIs(R*)` for its link, and the
// counted-object members of CountWord. Where R
// names a `SnapshotStorage` (static `take(bytes)` and `give(block, bytes)`),
// the snapshot's vector takes its storage from there, else from the heap.
#pragma once

#include <Vyr/support/Collection.h>
#include <Vyr/support/CountWord.h>
#include <Vyr/support/Ptr.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

template <class R>
class ListRaw : public BaseRefCollection<R> {
 public:
   using value_type = R;

   ListRaw() noexcept = default;
   ListRaw(ListRaw const&) = delete;
   ListRaw& operator=(ListRaw const&) = delete;
   ~ListRaw() override { deleteAll(); }

   std::uint32_t version() const noexcept { return version_; }
   std::uint32_t count() const noexcept { return count_; }
   bool empty() const noexcept { return count_ == 0; }
   R* head() const noexcept { return head_; }
   R* tail() const noexcept { return tail_; }

   void linkAtHead(R* r) noexcept {
      r->vyrListNextIs(head_);
      head_ = r;
      if (!tail_) tail_ = r;
      ++version_;
      ++count_;
   }

   void linkAtTail(R* r) noexcept {
      r->vyrListNextIs(nullptr);
      if (tail_) {
         tail_->vyrListNextIs(r);
      } else {
         head_ = r;
      }
      tail_ = r;
      ++version_;
      ++count_;
   }

   // Takes `r` out; nothing changes when it is not in the list. Its own link is
   // left as it was, so an iterator standing on it goes on with its successor.
   void unlink(R* r) noexcept {
      R* prev = nullptr;
      for (R* cur = head_; cur; prev = cur, cur = next(cur)) {
         if (cur != r) continue;
         if (prev) {
            prev->vyrListNextIs(next(r));
         } else {
            head_ = next(r);
         }
         if (tail_ == r) tail_ = prev;
         ++version_;
         --count_;
         return;
      }
   }

   bool contains(R const* r) const noexcept {
      for (R* cur = head_; cur; cur = next(cur)) {
         if (cur == r) return true;
      }
      return false;
   }

   // Clears every link from head to tail. The reactors are not told; each is
   // held while its link is cleared, so one that loses its last other holder
   // meanwhile is released only after the walk has moved past it.
   void deleteAll() noexcept {
      if (!head_) {
         ++version_;
         count_ = 0;
         return;
      }
      Ptr<R> current(head_);
      head_ = nullptr;
      while (current) {
         Ptr<R> following(next(current.get()));
         current->vyrListNextIs(nullptr);
         current = std::move(following);
      }
      ++version_;
      count_ = 0;
      tail_ = nullptr;
   }

   // A walk along the links that holds the reactor it stands on, so a
   // reactor unlinked meanwhile still leads to its successor.
   class LrIteratorConst : public BaseIteratorConst<R> {
    public:
      explicit LrIteratorConst(ListRaw const& list) noexcept
          : BaseIteratorConst<R>(&list, list.head_), version_(list.version_) {}
      R* operator*() const noexcept { return this->current(); }
      R* get() const noexcept { return this->current(); }
      // The list's version when the walk began.
      std::uint32_t version() const noexcept { return version_; }

    private:
      std::uint32_t version_;
   };

   // The same walk, remembering the reactor it stood on before.
   class LrIterator : public LrIteratorConst {
    public:
      using LrIteratorConst::LrIteratorConst;
      R* previous() const noexcept { return previous_.get(); }
      // At the end it stays there.
      LrIterator& operator++() noexcept {
         if (!this->current()) return *this;
         previous_.ptrAssign(this->current());
         this->positionIs(next(this->current()));
         return *this;
      }

    private:
      Ptr<R> previous_;
   };

 private:
   static R* next(R* r) noexcept { return static_cast<R*>(r->vyrListNext()); }

   std::uint32_t version_ = 0;
   std::uint32_t count_ = 0;
   R* head_ = nullptr;
   R* tail_ = nullptr;
};

// Where a snapshot's slots come from when the reactor type names no storage.
struct HeapStorage {
   static void* take(std::size_t bytes) { return ::operator new(bytes); }
   static void give(void* block, std::size_t) noexcept { ::operator delete(block); }
};

template <class R>
struct SnapshotStorageOf {
   using type = HeapStorage;
};
template <class R>
requires requires { typename R::SnapshotStorage; }
struct SnapshotStorageOf<R> {
   using type = typename R::SnapshotStorage;
};

// The standard allocator of a snapshot's slots, over a storage with static
// `take(bytes)` and `give(block, bytes)`; every instance is alike. It leaves
// the slots raw: the snapshot constructs each slot as it copies the list and
// releases the slots its walk has not passed, so neither the copy nor the end
// of the walk goes over the slots a second time.
template <class T, class Storage>
struct SlotAllocator {
   using value_type = T;
   using is_always_equal = std::true_type;

   SlotAllocator() noexcept = default;
   template <class U>
   SlotAllocator(SlotAllocator<U, Storage> const&) noexcept {}  // NOLINT(google-explicit-constructor)

   T* allocate(std::size_t n) { return static_cast<T*>(Storage::take(n * sizeof(T))); }
   void deallocate(T* p, std::size_t n) noexcept { Storage::give(p, n * sizeof(T)); }
   template <class U>
   void construct(U*) noexcept {}
   template <class U>
   void destroy(U*) noexcept {}

   friend bool operator==(SlotAllocator, SlotAllocator) noexcept { return true; }
};

// A counted copy of a list in list order, made for one notification.
template <class List>
class SnapshotIterator;

template <class R>
class SnapshotIterator<ListRaw<R>> {
 public:
   // One slot per listed reactor, each written once: the count is known, so
   // the copy follows the links straight into raw slots. Nothing runs
   // meanwhile, so the links can be followed bare.
   explicit SnapshotIterator(ListRaw<R> const& list) : slots_(list.count()) {
      if (!fill(slots_.data(), slots_.data() + slots_.size(), list.head())) [[unlikely]] {
         recopy(list.head());
      }
   }
   SnapshotIterator(SnapshotIterator const&) = delete;
   SnapshotIterator& operator=(SnapshotIterator const&) = delete;
   // Only the slots from the index on can still hold a reactor: the walk
   // released the others as it passed them.
   ~SnapshotIterator() { releaseFrom(index_); }

   bool done() const noexcept { return index_ >= slots_.size(); }
   R* current() const noexcept { return slots_[index_].get(); }
   std::size_t size() const noexcept { return slots_.size(); }
   void advance() noexcept {
      Ptr<R>* const slots = slots_.data();
      index_ = position(slots, passedOver(slots + index_, slots + slots_.size(), *current()));
   }

   // Tells each reactor still to be told through `tell`, and one whose turn
   // threw through `onError`. Nothing that a hook reaches can change the
   // slots, so the walk reads them and its position once and keeps them in
   // registers; the position goes back to the iterator only when the walk
   // ends or an error report may leave it.
   template <class Tell, class OnError>
   void walk(Tell const& tell, OnError&& onError) {
      Ptr<R>* const slots = slots_.data();
      Ptr<R>* const end = slots + slots_.size();
      for (Ptr<R>* at = slots + index_; at != end;) {
         R& reactor = **at;
         try {
            tell(reactor);
         } catch (...) {
            index_ = position(slots, at);
            onError(reactor);
         }
         at = passedOver(at, end, reactor);
      }
      index_ = position(slots, end);
   }

 private:
   using Slots = std::vector<Ptr<R>, SlotAllocator<Ptr<R>, typename SnapshotStorageOf<R>::type>>;

   static R* next(R* r) noexcept { return static_cast<R*>(r->vyrListNext()); }
   static std::uint32_t position(Ptr<R> const* slots, Ptr<R> const* at) noexcept {
      return static_cast<std::uint32_t>(at - slots);
   }

   // Gives back the reference of the slot `at`, which holds `told`, then
   // passes over, releasing them, the reactors that only the snapshot still
   // holds: nobody wants to hear from them. Returns the slot of the next
   // reactor to tell, or `end`. A slot behind the position is never read
   // again, so the reference goes without the slot being cleared.
   static Ptr<R>* passedOver(Ptr<R>* at, Ptr<R>* const end, R const& told) noexcept {
      told.referencesDec();
      while (++at != end && (*at)->references() == 1) *at = nullptr;
      return at;
   }

   // Constructs the slots from `slot` to `end`, each holding the next reactor
   // from `cur` on, null once the links end. Whether the links end exactly
   // with the slots.
   static bool fill(Ptr<R>* slot, Ptr<R>* const end, R* cur) noexcept {
      bool const threadSafe = CountWord::threadSafePointers();
      for (; slot != end && cur; ++slot, cur = next(cur)) {
         cur->referencesInc(threadSafe);
         ::new (static_cast<void*>(slot)) Ptr<R>(Ptr<R>::adopt(cur));
      }
      bool const exact = slot == end && !cur;
      for (; slot != end; ++slot) ::new (static_cast<void*>(slot)) Ptr<R>();
      return exact;
   }

   void releaseFrom(std::uint32_t i) noexcept {
      for (; i < slots_.size(); ++i) slots_[i] = nullptr;
   }

   // The list's count disagrees with its links: the copy is made again,
   // counting the links first.
   [[gnu::noinline]] void recopy(R* head) {
      releaseFrom(0);
      std::size_t n = 0;
      for (R* cur = head; cur; cur = next(cur)) ++n;
      slots_ = Slots(n);
      fill(slots_.data(), slots_.data() + n, head);
   }

   Slots slots_;
   std::uint32_t index_ = 0;
};

// The notification protocol: every reactor in the list at the start hears
// `hook` in list order; one that throws is told through `onError` and the walk
// goes on. The first reactor is always notified. An exception thrown by
// `onError` itself ends the walk and reaches the caller. The walk is inlined
// into each notifying operation, so what the hook carries is a constant there;
// where it is not, the copy keeps it in registers across the calls.
template <class R, class Hook, class OnError>
[[gnu::always_inline]] inline void snapshotWalk(ListRaw<R> const& list, Hook const& hook, OnError&& onError) {
   if (list.empty()) return;
   Hook const tell = hook;
   SnapshotIterator<ListRaw<R>> snapshot(list);
   snapshot.walk(tell, onError);
}

}  // namespace Vyr
