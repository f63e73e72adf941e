// SnapshotStorage: where the snapshot of a reactor list takes its slots. Each
// thread keeps a few freed blocks of each size, so a notification in the
// steady state calls no heap allocator:
//
//    void* slots = SnapshotStorage::take(count * sizeof(Ptr<R>));
//    ...
//    SnapshotStorage::give(slots, count * sizeof(Ptr<R>));
//
// A nested walk takes another block of its size; a longer list takes a block
// of a larger size, and one past the largest size goes to the heap. Every
// block is plain heap memory, so one given back on another thread than the
// one that took it joins that thread's blocks. What a thread keeps goes back
// to the heap when the thread ends.
#pragma once

#include <Vyr/support/Export.h>

#include <bit>
#include <cstddef>
#include <limits>

namespace Vyr {

class VYR_EXPORT SnapshotStorage {
 public:
   static constexpr std::size_t smallestBlock = 16;  // bytes: two slots
   static constexpr std::size_t sizes = 6;           // 16 to 512 bytes, doubling
   static constexpr std::size_t kept = 4;            // blocks kept per size and thread

   // At least `bytes` of storage aligned for any slot; throws std::bad_alloc.
   static void* take(std::size_t bytes) {
      std::size_t const size = sizeFor(bytes);
      if (size < sizes) {
         Shelf& shelf = shelves_.of[size];
         if (shelf.count != 0) return shelf.blocks[--shelf.count];
      }
      return takeFromHeap(bytes, size);
   }

   // Gives back what take(bytes) returned, with the same `bytes`.
   static void give(void* block, std::size_t bytes) noexcept {
      std::size_t const size = sizeFor(bytes);
      if (size < sizes) {
         Shelf& shelf = shelves_.of[size];
         if (shelf.count < kept && shelves_.open) {
            shelf.blocks[shelf.count++] = block;
            return;
         }
      }
      giveToHeap(block);
   }

   // How many blocks this thread keeps now, of every size.
   static std::size_t keptCount() noexcept;

 private:
   struct Shelf {
      void* blocks[kept];
      std::size_t count;
   };
   // Plain data, so that a thread reads it without an initialiser first.
   struct Shelves {
      Shelf of[sizes];
      bool open;    // a thread's blocks are given back when it ends: kept only then
      bool closed;  // the thread is ending: nothing more is kept
   };

   // The size whose blocks hold `bytes`; `sizes` or more past the largest.
   static constexpr std::size_t sizeFor(std::size_t bytes) noexcept {
      // The bit width, from countl_zero, whose int every library gives: bit_width
      // gives int or the argument's type by version, so a cast of it is needless to one.
      return static_cast<std::size_t>(std::numeric_limits<std::size_t>::digits -
                                      std::countl_zero((bytes - 1) / smallestBlock));
   }
   static constexpr std::size_t blockBytes(std::size_t size) noexcept { return smallestBlock << size; }

   static void* takeFromHeap(std::size_t bytes, std::size_t size);
   static void giveToHeap(void* block) noexcept;
   friend struct SnapshotStorageRelease;

   [[gnu::tls_model("initial-exec")]] static constinit thread_local Shelves shelves_;
};

}  // namespace Vyr
