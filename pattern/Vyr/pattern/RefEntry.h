// The entries of reference collections: counted nodes holding a counted
// pointer to an entity owned elsewhere, chained in their collection.
#pragma once

#include <Vyr/log/TransferClock.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/Ptr.h>

#include <cstdint>
#include <utility>

namespace Vyr {

// Entries are numbered in the order they are made, process-wide, so that a
// link can tell an entry made since it last told its peer of one: the peer
// never heard of it. Any thread may make entries.
VYR_EXPORT std::uint64_t refEntryMade() noexcept;    // the next number
VYR_EXPORT std::uint64_t refEntriesMade() noexcept;  // how many were given

// The entry of a reference collection: a key and a counted target.
template <class K, class T>
class RefEntry : public PtrInterface {
 public:
   RefEntry(K key, Ptr<T> value) noexcept : key_(key), value_(std::move(value)) {}
   K const& key() const noexcept { return key_; }
   std::uint64_t made() const noexcept { return made_; }
   // When the peer last sent this entry again, or when it was made, on the
   // transfer clock.
   std::uint64_t heardAt() const noexcept { return heardAt_; }
   void heardNow() noexcept { heardAt_ = transferClockNow(); }
   Ptr<T> const& value() const noexcept { return value_; }
   void valueIs(Ptr<T> v) noexcept { value_ = std::move(v); }

   friend K vyrMapKey(RefEntry const& e) noexcept { return e.key_; }
   friend RefEntry* vyrMapNext(RefEntry const& e) noexcept { return e.next_.get(); }
   friend void vyrMapNextIs(RefEntry& e, RefEntry* next) noexcept { e.next_.ptrAssign(next); }

 private:
   ~RefEntry() override = default;  // the chain link goes first, then the target
   K key_;
   Ptr<T> value_;
   Ptr<RefEntry> next_;
   std::uint64_t made_ = refEntryMade();
   std::uint64_t heardAt_ = transferClockNow();
};

// The entry of a reference collection keyed by its target's name, which it
// does not copy.
template <class T>
class NamedRefEntry : public PtrInterface {
 public:
   explicit NamedRefEntry(Ptr<T> value) noexcept : value_(std::move(value)) {}
   Name key() const { return value_->name(); }
   std::uint64_t made() const noexcept { return made_; }
   // When the peer last sent this entry again, or when it was made, on the
   // transfer clock.
   std::uint64_t heardAt() const noexcept { return heardAt_; }
   void heardNow() noexcept { heardAt_ = transferClockNow(); }
   Ptr<T> const& value() const noexcept { return value_; }
   void valueIs(Ptr<T> v) noexcept { value_ = std::move(v); }

   friend Name vyrMapKey(NamedRefEntry const& e) noexcept { return e.value_->name(); }
   friend NamedRefEntry* vyrMapNext(NamedRefEntry const& e) noexcept { return e.next_.get(); }
   friend void vyrMapNextIs(NamedRefEntry& e, NamedRefEntry* next) noexcept { e.next_.ptrAssign(next); }

 private:
   ~NamedRefEntry() override = default;
   Ptr<T> value_;
   Ptr<NamedRefEntry> next_;
   std::uint64_t made_ = refEntryMade();
   std::uint64_t heardAt_ = transferClockNow();
};

}  // namespace Vyr
