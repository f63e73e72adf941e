// IdTable<V>: values under 64-bit ids, for look-ups on every record. Open
// addressing with linear probing in a power-of-two table, at most half
// full: a look-up is a multiply, a shift and, mostly, one slot. The slot of
// an id is decided by its bits mixed with the table's own salt, so ids that
// a peer picks cannot be aimed at one slot; each slot keeps its whole id, so
// ids that share a slot are told apart. The table shrinks as it empties, so
// its memory follows what it holds, never the largest id seen.
//
//    IdTable<Ptr<Adapter>> table;
//    table.tryEmplace(id, adapter);
//    if (Ptr<Adapter> const* found = table.find(id)) ...
//    Ptr<Adapter> gone = table.take(id);
//
// Id 0 marks an empty slot and is never a key. V is default-constructible
// and movable; its default is "none". Not thread-safe.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Vyr {

template <class V>
class IdTable {
 public:
   IdTable() noexcept : salt_(saltMade()) {}
   IdTable(IdTable&& other) noexcept
       : slots_(std::move(other.slots_)),
         mask_(std::exchange(other.mask_, 0)),
         shift_(std::exchange(other.shift_, 64)),
         size_(std::exchange(other.size_, 0)),
         salt_(other.salt_) {}
   IdTable& operator=(IdTable&& other) noexcept {
      if (this != &other) {
         slots_ = std::move(other.slots_);
         mask_ = std::exchange(other.mask_, 0);
         shift_ = std::exchange(other.shift_, 64);
         size_ = std::exchange(other.size_, 0);
      }
      return *this;
   }
   IdTable(IdTable const&) = delete;
   IdTable& operator=(IdTable const&) = delete;

   std::size_t size() const noexcept { return size_; }
   bool empty() const noexcept { return size_ == 0; }

   // The value under id, or null.
   V const* find(std::uint64_t id) const noexcept {
      std::size_t const at = indexOf(id);
      return at == absent ? nullptr : &slots_[at].value;
   }

   // Puts value under id unless one is there; the value under id, and
   // whether it is the one given.
   std::pair<V*, bool> tryEmplace(std::uint64_t id, V const& value) {
      if (std::size_t const present = indexOf(id); present != absent) return {&slots_[present].value, false};
      if ((size_ + 1) * 2 > capacity()) rehash(capacity() == 0 ? minimumCapacity : capacity() * 2);
      std::size_t at = home(id);
      while (slots_[at].id != 0) at = (at + 1) & mask_;
      slots_[at].id = id;
      slots_[at].value = value;
      ++size_;
      return {&slots_[at].value, true};
   }

   // Takes the value under id out of the table; none when there is none.
   V take(std::uint64_t id) noexcept {
      std::size_t const at = indexOf(id);
      if (at == absent) return V();
      V taken = std::move(slots_[at].value);
      erase(at);
      if (capacity() > minimumCapacity && size_ * 8 < capacity()) {
         try {
            rehash(capacity() / 2);
         } catch (...) {
            // Without memory for a smaller table the larger one stays.
         }
      }
      return taken;
   }

   // Calls f(id, value) for each entry, in no particular order; f must not
   // change the table.
   template <class F>
   void each(F&& f) const {
      for (std::size_t at = 0; at < capacity(); ++at) {
         if (slots_[at].id != 0) f(slots_[at].id, slots_[at].value);
      }
   }

   // Empties the table, calling f(id, value) with each value taken out; f
   // must not use the table.
   template <class F>
   void drain(F&& f) {
      for (std::size_t at = 0; at < capacity(); ++at) {
         if (slots_[at].id == 0) continue;
         std::uint64_t const id = std::exchange(slots_[at].id, 0);
         V value = std::move(slots_[at].value);
         --size_;
         f(id, std::move(value));
      }
      clear();
   }

   void clear() noexcept { *this = IdTable(); }

 private:
   struct Slot {
      std::uint64_t id = 0;
      V value{};
   };
   static constexpr std::size_t minimumCapacity = 16;

   static constexpr std::size_t absent = ~std::size_t{0};

   static std::uint64_t saltMade() noexcept {
      // Different for each table and each run, without a system call.
      static std::atomic<std::uint64_t> counter{0};
      auto const here = reinterpret_cast<std::uintptr_t>(&counter);
      std::uint64_t x =
          (counter.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15u) ^ (here * 0xbf58476d1ce4e5b9u);
      x ^= x >> 31;
      return x;
   }

   std::size_t capacity() const noexcept { return slots_ ? mask_ + 1 : 0; }
   std::size_t home(std::uint64_t id) const noexcept {
      return static_cast<std::size_t>(((id ^ salt_) * 0x9e3779b97f4a7c15u) >> shift_);
   }
   std::size_t indexOf(std::uint64_t id) const noexcept {
      if (size_ == 0 || id == 0) return absent;
      for (std::size_t at = home(id);; at = (at + 1) & mask_) {
         if (slots_[at].id == id) return at;
         if (slots_[at].id == 0) return absent;
      }
   }

   // Empties a slot and moves up the entries after it that would no longer
   // be found past the gap.
   void erase(std::size_t gap) noexcept {
      for (std::size_t at = (gap + 1) & mask_; slots_[at].id != 0; at = (at + 1) & mask_) {
         std::size_t const want = home(slots_[at].id);
         // Whether `want` lies cyclically outside (gap, at]: then the entry may fill the gap.
         if (((at - want) & mask_) >= ((at - gap) & mask_)) {
            slots_[gap].id = slots_[at].id;
            slots_[gap].value = std::move(slots_[at].value);
            gap = at;
         }
      }
      slots_[gap].id = 0;
      slots_[gap].value = V();
      --size_;
   }

   // Moves every entry into a table of `wanted` slots; as it was if that
   // cannot be made.
   void rehash(std::size_t wanted) {
      auto fresh = std::make_unique<Slot[]>(wanted);
      std::size_t const oldCapacity = capacity();
      std::swap(slots_, fresh);
      mask_ = wanted - 1;
      shift_ = 64 - static_cast<unsigned>(std::countr_zero(wanted));
      for (std::size_t i = 0; i < oldCapacity; ++i) {
         if (fresh[i].id == 0) continue;
         std::size_t at = home(fresh[i].id);
         while (slots_[at].id != 0) at = (at + 1) & mask_;
         slots_[at].id = fresh[i].id;
         slots_[at].value = std::move(fresh[i].value);
      }
   }

   std::unique_ptr<Slot[]> slots_;
   std::size_t mask_ = 0;
   unsigned shift_ = 64;
   std::size_t size_ = 0;
   std::uint64_t salt_;
};

}  // namespace Vyr
