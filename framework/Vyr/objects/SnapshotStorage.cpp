#include <Vyr/objects/SnapshotStorage.h>

#include <new>

namespace Vyr {

[[gnu::tls_model("initial-exec")]] constinit thread_local SnapshotStorage::Shelves SnapshotStorage::shelves_{};

// Made on a thread's first block, so that its end gives every kept block back.
struct SnapshotStorageRelease {
   SnapshotStorageRelease() noexcept { SnapshotStorage::shelves_.open = true; }
   ~SnapshotStorageRelease() {
      auto& shelves = SnapshotStorage::shelves_;
      shelves.open = false;
      shelves.closed = true;  // what later destructors of this thread give back goes to the heap
      for (auto& shelf : shelves.of) {
         while (shelf.count != 0) ::operator delete(shelf.blocks[--shelf.count]);
      }
   }
};

void* SnapshotStorage::takeFromHeap(std::size_t bytes, std::size_t size) {
   if (size >= sizes) return ::operator new(bytes);
   if (!shelves_.open && !shelves_.closed) {
      thread_local SnapshotStorageRelease const release;
   }
   return ::operator new(blockBytes(size));
}

void SnapshotStorage::giveToHeap(void* block) noexcept { ::operator delete(block); }

std::size_t SnapshotStorage::keptCount() noexcept {
   std::size_t count = 0;
   for (auto const& shelf : shelves_.of) count += shelf.count;
   return count;
}

}  // namespace Vyr
