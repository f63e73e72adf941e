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
//                 [](Reactor& r) { r.onNotificationException(261); });
//
// R provides `vyrListNext()` and `vyrListNextIs(R*)` for its link, and the
// counted-object members referencesInc/referencesDec/references. Where R
// names a `SnapshotStorage` (static `take(bytes)` and `give(block, bytes)`),
// the snapshot's vector takes its storage from there.
#pragma once

#include <Vyr/support/Ptr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

template <class R>
class ListRaw {
 public:
   using value_type = R;

   ListRaw() noexcept = default;
   ListRaw(ListRaw const&) = delete;
   ListRaw& operator=(ListRaw const&) = delete;
   ~ListRaw() { deleteAll(); }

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

   // A walk along the links that holds the reactor it stands on.
   class LrIterator {
    public:
      explicit LrIterator(ListRaw const& list) noexcept : current_(list.head_) {}
      R* operator*() const noexcept { return current_.get(); }
      R* get() const noexcept { return current_.get(); }
      explicit operator bool() const noexcept { return static_cast<bool>(current_); }
      LrIterator& operator++() noexcept {
         previous_ = current_;
         current_ = Ptr<R>(next(current_.get()));
         return *this;
      }

    private:
      Ptr<R> current_;
      Ptr<R> previous_;
   };

 private:
   static R* next(R* r) noexcept { return static_cast<R*>(r->vyrListNext()); }

   std::uint32_t version_ = 0;
   std::uint32_t count_ = 0;
   R* head_ = nullptr;
   R* tail_ = nullptr;
};

// A standard allocator over a storage with static `take(bytes)` and
// `give(block, bytes)`; every instance is alike.
template <class T, class Storage>
struct StorageAllocator {
   using value_type = T;
   using is_always_equal = std::true_type;

   StorageAllocator() noexcept = default;
   template <class U>
   StorageAllocator(StorageAllocator<U, Storage> const&) noexcept {}  // NOLINT(google-explicit-constructor)

   T* allocate(std::size_t n) { return static_cast<T*>(Storage::take(n * sizeof(T))); }
   void deallocate(T* p, std::size_t n) noexcept { Storage::give(p, n * sizeof(T)); }

   friend bool operator==(StorageAllocator, StorageAllocator) noexcept { return true; }
};

// The allocator of the snapshot's slots: R's storage where it names one.
template <class R>
struct SnapshotAllocatorOf {
   using type = std::allocator<Ptr<R>>;
};
template <class R>
requires requires { typename R::SnapshotStorage; }
struct SnapshotAllocatorOf<R> {
   using type = StorageAllocator<Ptr<R>, typename R::SnapshotStorage>;
};

// A counted copy of a list in list order, made for one notification.
template <class List>
class SnapshotIterator;

template <class R>
class SnapshotIterator<ListRaw<R>> {
 public:
   explicit SnapshotIterator(ListRaw<R> const& list) {
      // Nothing runs while the copy is made, so the links can be followed bare.
      slots_.reserve(list.count());
      for (R* cur = list.head(); cur; cur = static_cast<R*>(cur->vyrListNext())) slots_.emplace_back(cur);
   }

   bool done() const noexcept { return index_ >= slots_.size(); }
   R* current() const noexcept { return slots_[index_].get(); }
   std::size_t size() const noexcept { return slots_.size(); }

   // Releases the current slot, then passes over, releasing them, the reactors
   // that only the snapshot still holds: nobody wants to hear from them.
   void advance() noexcept {
      slots_[index_++] = nullptr;
      while (!done() && slots_[index_]->references() == 1) slots_[index_++] = nullptr;
   }

 private:
   std::vector<Ptr<R>, typename SnapshotAllocatorOf<R>::type> slots_;
   std::size_t index_ = 0;
};

// The notification protocol: every reactor in the list at the start hears
// `hook` in list order; one that throws is told through `onError` and the walk
// goes on. The first reactor is always notified. An exception thrown by
// `onError` itself ends the walk and reaches the caller. The hook is copied
// here: what it carries then stays in registers across the calls, where the
// caller's copy would be read again after each one.
template <class R, class Hook, class OnError>
void snapshotWalk(ListRaw<R> const& list, Hook const& hook, OnError&& onError) {
   if (list.empty()) return;
   Hook const tell = hook;
   SnapshotIterator<ListRaw<R>> snapshot(list);
   while (!snapshot.done()) {
      R& reactor = *snapshot.current();
      try {
         tell(reactor);
      } catch (...) {
         onError(reactor);
      }
      snapshot.advance();
   }
}

}  // namespace Vyr
