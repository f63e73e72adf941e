// The 32-bit word that every counted object starts with: a reference count in
// the low 29 bits and three flags above it.
//
//    bits 0-28  references held by counted pointers
//    bit 29     notification active (reactors)
//    bit 30     held by the framework: counts as a reference in the zero test
//    bit 31     marked for deletion
//
// Updates are plain while `enableThreadSafePointers` is off and atomic while it
// is on; the switch is read anew at every update, so a program turns it on
// before a second thread uses the library: besides what the program shares,
// the type objects and the table of links are every thread's.
#pragma once

#include <atomic>
#include <cstdint>

#include <Vyr/support/Export.h>

namespace Vyr {

class VYR_EXPORT CountWord {
 public:
   static constexpr std::uint32_t countMask = 0x1fffffffu;
   static constexpr std::uint32_t notificationActiveBit = 0x20000000u;
   static constexpr std::uint32_t frameworkHoldBit = 0x40000000u;
   static constexpr std::uint32_t markedForDeletionBit = 0x80000000u;
   // What the zero test looks at: the count and the framework's hold.
   static constexpr std::uint32_t liveMask = countMask | frameworkHoldBit;

   static inline std::atomic<bool> enableThreadSafePointers{false};

   CountWord() noexcept = default;
   // A copy is a new object: it starts with its own single reference.
   CountWord(CountWord const&) noexcept {}
   CountWord& operator=(CountWord const&) noexcept { return *this; }

   // The number of counted pointers holding the object.
   std::uint32_t references() const noexcept { return load() & countMask; }
   std::uint32_t countWord() const noexcept { return load(); }

   void referencesInc() const noexcept { referencesInc(threadSafe()); }
   // The same, with the switch as the caller read it: a run of increments
   // between which nothing runs that could turn it reads it once.
   void referencesInc(bool threadSafe) const noexcept {
      if (threadSafe) {
         std::atomic_ref<std::uint32_t>(word_).fetch_add(1, std::memory_order_relaxed);
      } else {
         ++word_;
      }
   }
   static bool threadSafePointers() noexcept { return threadSafe(); }

   // Adds a reference unless the object is on its way out: its count has
   // reached zero, or it is being told so (the framework's hold, under which
   // pointers taken meanwhile count again). A table that lists objects
   // uncounted hands out only the others; whether it added one.
   bool referencesIncIfLive() const noexcept {
      if (!threadSafe()) {
         if (goingOut(word_)) return false;
         ++word_;
         return true;
      }
      std::atomic_ref<std::uint32_t> word(word_);
      std::uint32_t seen = word.load(std::memory_order_relaxed);
      do {
         if (goingOut(seen)) return false;
         // Acquires what the releases before it wrote, for the holder to read.
      } while (!word.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed));
      return true;
   }

   // Drops one reference; returns the new word masked for the zero test.
   std::uint32_t referencesDecWord() const noexcept {
      std::uint32_t after;
      if (threadSafe()) {
         after = std::atomic_ref<std::uint32_t>(word_).fetch_sub(1, std::memory_order_acq_rel) - 1;
      } else {
         after = --word_;
      }
      return after & liveMask;
   }

   void countBitsIs(std::uint32_t bits, bool on) const noexcept {
      if (threadSafe()) {
         std::atomic_ref<std::uint32_t> word(word_);
         if (on) {
            word.fetch_or(bits, std::memory_order_relaxed);
         } else {
            word.fetch_and(~bits, std::memory_order_relaxed);
         }
      } else if (on) {
         word_ |= bits;
      } else {
         word_ &= ~bits;
      }
   }
   bool countBits(std::uint32_t bits) const noexcept { return (load() & bits) != 0; }

 protected:
   ~CountWord() = default;

 private:
   static constexpr bool goingOut(std::uint32_t word) noexcept {
      return (word & countMask) == 0 || (word & frameworkHoldBit) != 0;
   }
   static bool threadSafe() noexcept { return enableThreadSafePointers.load(std::memory_order_relaxed); }
   // One atomic read serves either setting: a plain read where nothing else
   // writes, and the acquiring read the thread-safe setting needs.
   std::uint32_t load() const noexcept { return std::atomic_ref<std::uint32_t>(word_).load(std::memory_order_acquire); }

   mutable std::uint32_t word_ = 1;
};

}  // namespace Vyr
