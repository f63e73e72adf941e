// The per-thread store of blocks that snapshots take their slots from.
#include <Vyr/objects/SnapshotStorage.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace {

using Vyr::SnapshotStorage;

// Every size keeps a few blocks and no more; a request past the largest size
// comes from the heap and goes back there.
TEST(SnapshotStorage, KeepsAFewBlocksOfEachSizeAndNoneOfLargerRequests) {
   std::thread([] {
      for (std::size_t const bytes : {std::size_t{8}, std::size_t{24}, std::size_t{512}}) {
         std::vector<void*> taken;
         for (std::size_t i = 0; i < SnapshotStorage::kept + 2; ++i) taken.push_back(SnapshotStorage::take(bytes));
         std::size_t const before = SnapshotStorage::keptCount();
         for (void* block : taken) SnapshotStorage::give(block, bytes);
         EXPECT_EQ(SnapshotStorage::keptCount(), before + SnapshotStorage::kept) << bytes << " bytes";
         // Taken again, every block comes from the store first.
         void* again = SnapshotStorage::take(bytes);
         EXPECT_EQ(SnapshotStorage::keptCount(), before + SnapshotStorage::kept - 1);
         SnapshotStorage::give(again, bytes);
      }
      std::size_t const before = SnapshotStorage::keptCount();
      void* large = SnapshotStorage::take(513);
      SnapshotStorage::give(large, 513);
      EXPECT_EQ(SnapshotStorage::keptCount(), before);
   }).join();
}

// A block given back on another thread than the one that took it joins that
// thread's store, and each store goes back to the heap when its thread ends.
TEST(ThreadSnapshotStorage, BlockGivenBackOnAnotherThreadJoinsItsStore) {
   void* block = nullptr;
   std::thread([&] { block = SnapshotStorage::take(64); }).join();
   std::thread([&] {
      SnapshotStorage::give(SnapshotStorage::take(64), 64);
      std::size_t const before = SnapshotStorage::keptCount();
      SnapshotStorage::give(block, 64);
      EXPECT_EQ(SnapshotStorage::keptCount(), before + 1);
   }).join();
}

}  // namespace
