// IdTable<V>: values by 64-bit id, for tables that hold one entry per
// entity of a link. Given KeyOf, which reads a value's id from the value
// itself, an entry holds the value alone: a table of adapters that know
// their ids takes half the room. The entries lie in one array, in the order they came
// (a removal moves the last one into the gap), and a small index of
// positions finds them: an insert appends, a walk or a clear reads the array
// in order, and growing rebuilds only the index.
//
//    IdTable<Ptr<Adapter>> byId;            // or IdTable<Ptr<Adapter>, IdOfAdapter>
//    auto [value, fresh] = byId.tryEmplace(id, adapter);
//    Ptr<Adapter> gone = byId.take(id);     // out of the table, then dropped
//    for (auto const& [id, adapter] : byId) ...
//
// The index probes linearly, is at most half full and closes the gap a
// removal leaves, so churn leaves nothing behind. A slot is four bytes: the
// entry's position in as many low bits as the index has slots, and in the
// bits above them a tag of the id's hash. A probe reads an entry, and so the
// value that a KeyOf reads the id from, only where the tags agree: in a
// large table each such read is a cache miss, and without the tag every
// slot that a probe passed cost one. The hash is seeded per table, so ids a
// peer chooses cannot crowd one run of slots; the order of a walk depends on
// the calls alone. Ids that differ in their low four bits alone have
// neighbouring home slots, so ids given in order, as a link gives them, fill
// the index a cache line at a time rather than a line each, and their
// entries lie side by side. A value dropped by the table leaves it first, so
// a destructor that calls back finds the table whole. One thread at a time;
// nothing may change the table while it is walked.
#pragma once

#include <Vyr/support/Check.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

namespace detail {
constexpr std::uint64_t idTableMix(std::uint64_t x) noexcept {
   x ^= x >> 30;
   x *= 0xbf58476d1ce4e5b9u;
   x ^= x >> 27;
   x *= 0x94d049bb133111ebu;
   return x ^ (x >> 31);
}

// A different seed for each table, from a start no peer can see.
inline std::uint64_t idTableSeed() noexcept {
   static std::atomic<std::uint64_t> next{[] {
      auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      try {
         std::random_device device;
         seed ^= std::uint64_t{device()} << 32 | device();
      } catch (...) {
         // The clock alone, where the system has no source of its own.
      }
      return seed;
   }()};
   return idTableMix(next.fetch_add(0x9e3779b97f4a7c15u, std::memory_order_relaxed));
}

template <class V, class KeyOf>
struct IdTableEntry {
   V value;
};
template <class V>
struct IdTableEntry<V, void> {
   std::uint64_t key;
   V value;
};
}  // namespace detail

// KeyOf, when given, is a function object from a value to its id; the id
// a value is entered under must be that one, and stay so while it is in.
template <class V, class KeyOf = void>
class IdTable {
 public:
   using Entry = detail::IdTableEntry<V, KeyOf>;
   static constexpr bool keyed = std::is_void_v<KeyOf>;

   IdTable() noexcept : seed_(detail::idTableSeed()) {}
   IdTable(IdTable&& other) noexcept
       : entries_(std::exchange(other.entries_, {})), slots_(std::exchange(other.slots_, {})), seed_(other.seed_) {}
   IdTable& operator=(IdTable&& other) noexcept {
      IdTable gone(std::move(*this));
      entries_ = std::exchange(other.entries_, {});
      slots_ = std::exchange(other.slots_, {});
      seed_ = other.seed_;
      return *this;
   }
   IdTable(IdTable const&) = delete;
   IdTable& operator=(IdTable const&) = delete;
   ~IdTable() { clear(); }

   std::size_t size() const noexcept { return entries_.size(); }
   bool empty() const noexcept { return entries_.empty(); }
   auto begin() const noexcept { return entries_.cbegin(); }
   auto end() const noexcept { return entries_.cend(); }

   V* find(std::uint64_t key) noexcept {
      std::size_t const at = slotOf(key);
      return at == npos ? nullptr : &entries_[placeOf(slots_[at])].value;
   }
   V const* find(std::uint64_t key) const noexcept { return const_cast<IdTable*>(this)->find(key); }

   // The value under `key`, made from `value` when there is none, and
   // whether it was made. Room is made first: a throw changes nothing.
   std::pair<V*, bool> tryEmplace(std::uint64_t key, V const& value) {
      if (V* const present = find(key)) return {present, false};
      // Copied first: `value` may be one of the entries that growing moves.
      Entry entry = entryOf(key, value);
      if (entries_.size() == entries_.capacity() || 2 * (entries_.size() + 1) > slots_.size()) {
         reserve(std::max<std::size_t>(16, 2 * entries_.size()));
      }
      entries_.push_back(std::move(entry));
      link(key, entries_.size());
      return {&entries_.back().value, true};
   }
   V& operator[](std::uint64_t key) requires keyed { return *tryEmplace(key, V{}).first; }

   // Takes the value under `key` out of the table: V{} when there is none.
   V take(std::uint64_t key) noexcept {
      std::size_t const at = slotOf(key);
      if (at == npos) return V{};
      std::size_t const position = placeOf(slots_[at]);
      V taken = std::move(entries_[position].value);
      unlink(at);
      fill(position);
      return taken;
   }
   bool erase(std::uint64_t key) noexcept {
      std::size_t const at = slotOf(key);
      if (at == npos) return false;
      (void)take(key);
      return true;
   }

   // Removes the entries `drop` picks, keeping the order of the others, and
   // fits the index to what stays; how many went.
   template <class Pred>
   std::size_t eraseIf(Pred drop) {
      std::vector<bool> dropped(entries_.size());
      std::size_t n = 0;
      for (std::size_t i = 0; i < entries_.size(); ++i) n += dropped[i] = drop(std::as_const(entries_[i]));
      if (n == 0) return 0;
      // Everything that can throw comes before the first move.
      std::vector<Entry> kept;
      std::vector<Entry> gone;
      kept.reserve(entries_.size() - n);
      gone.reserve(n);
      std::vector<Slot> index(indexFor(entries_.size() - n));
      for (std::size_t i = 0; i < entries_.size(); ++i) (dropped[i] ? gone : kept).push_back(std::move(entries_[i]));
      entries_.swap(kept);
      relink(index);
      return n;
   }

   // Room for n entries without growing.
   void reserve(std::size_t n) {
      if (n > maxEntries) throw std::length_error("an id table holds at most 2^31 entries");
      std::vector<Slot> index;
      if (2 * n > slots_.size()) index.resize(indexFor(n));
      entries_.reserve(n);
      if (!index.empty()) relink(index);
   }

   // Takes every entry out, in the table's order, and leaves it empty.
   std::vector<Entry> release() noexcept {
      slots_.clear();
      return std::exchange(entries_, {});
   }

   void clear() noexcept {
      std::vector<Entry> gone = std::exchange(entries_, {});
      slots_.clear();
   }

 private:
   // 0 marks a free slot; else the entry's place, plus one, under the tag.
   using Slot = std::uint32_t;
   static constexpr std::size_t npos = ~std::size_t{0};
   static constexpr std::size_t maxEntries = std::size_t{1} << 31;
   static constexpr unsigned runBits = 4;
   static constexpr std::uint32_t runMask = (std::uint32_t{1} << runBits) - 1;

   // Sixteen neighbouring ids share a home run of sixteen slots; where that
   // run lies is the seeded mix of what they have in common. The tag is the
   // mix's other half, told apart within the run by the bits that differ.
   struct Probe {
      std::size_t home;
      Slot tag;
   };
   Probe probeOf(std::uint64_t key) const noexcept {
      std::uint64_t const mixed = detail::idTableMix((key >> runBits) ^ seed_);
      std::uint32_t const low = static_cast<std::uint32_t>(key) & runMask;
      auto const run = static_cast<std::uint32_t>(mixed >> 32);
      auto const tag = static_cast<std::uint32_t>(mixed) ^ (low * 0x9e3779b9u);
      return {((run & ~runMask) | low) & mask(), tag & ~placeMask()};
   }
   // The bits of a slot that hold a position: the index's size, a power of
   // two, is more than twice the entries.
   Slot placeMask() const noexcept { return static_cast<Slot>(mask()); }
   std::size_t placeOf(Slot slot) const noexcept { return (slot & placeMask()) - 1; }
   static std::uint64_t keyOf(Entry const& entry) noexcept {
      if constexpr (keyed) {
         return entry.key;
      } else {
         return KeyOf{}(entry.value);
      }
   }
   static Entry entryOf(std::uint64_t key, V const& value) {
      if constexpr (keyed) {
         return Entry{key, value};
      } else {
         VYR_CHECK(KeyOf{}(value) == key);
         return Entry{value};
      }
   }
   std::size_t mask() const noexcept { return slots_.size() - 1; }
   std::size_t homeOf(std::uint64_t key) const noexcept { return probeOf(key).home; }
   static std::size_t indexFor(std::size_t n) noexcept {
      std::size_t slots = 16;
      while (slots < 2 * n) slots *= 2;
      return slots;
   }

   std::size_t slotOf(std::uint64_t key) const noexcept {
      if (slots_.empty()) return npos;
      Probe const probe = probeOf(key);
      for (std::size_t at = probe.home;; at = (at + 1) & mask()) {
         Slot const slot = slots_[at];
         if (slot == 0) return npos;
         if ((slot & ~placeMask()) == probe.tag && keyOf(entries_[placeOf(slot)]) == key) return at;
      }
   }
   // The slot that holds the entry at `position`.
   std::size_t slotAt(std::size_t position) const noexcept {
      std::size_t at = homeOf(keyOf(entries_[position]));
      while ((slots_[at] & placeMask()) != position + 1) at = (at + 1) & mask();
      return at;
   }
   // Enters the entry at `place`, its position plus one.
   void link(std::uint64_t key, std::size_t place) noexcept {
      Probe const probe = probeOf(key);
      std::size_t at = probe.home;
      while (slots_[at] != 0) at = (at + 1) & mask();
      slots_[at] = probe.tag | static_cast<Slot>(place);
   }
   // Frees a slot, moving back each later one of the run that may stand in it.
   void unlink(std::size_t hole) noexcept {
      for (std::size_t at = (hole + 1) & mask(); slots_[at] != 0; at = (at + 1) & mask()) {
         std::size_t const home = homeOf(keyOf(entries_[placeOf(slots_[at])]));
         if (((at - home) & mask()) >= ((at - hole) & mask())) {
            slots_[hole] = slots_[at];
            hole = at;
         }
      }
      slots_[hole] = 0;
   }
   // Moves the last entry into the gap at `position`.
   void fill(std::size_t position) noexcept {
      std::size_t const last = entries_.size() - 1;
      if (position != last) {
         Slot& moved = slots_[slotAt(last)];
         moved = (moved & ~placeMask()) | static_cast<Slot>(position + 1);
         entries_[position] = std::move(entries_[last]);
      }
      entries_.pop_back();
   }
   // Takes a fresh index, all free, and enters every entry in it.
   void relink(std::vector<Slot>& index) noexcept {
      slots_.swap(index);
      for (std::size_t i = 0; i < entries_.size(); ++i) link(keyOf(entries_[i]), i + 1);
   }

   std::vector<Entry> entries_;
   std::vector<Slot> slots_;
   std::uint64_t seed_;
};

}  // namespace Vyr
