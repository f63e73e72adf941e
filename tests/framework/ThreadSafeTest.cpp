// With thread-safe pointers switched on, threads may share counted objects
// and strings: every copy made and dropped leaves the counts exact.
#include <Vyr/Vyr.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Shared : public Vyr::PtrInterface {
 public:
   explicit Shared(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
   ~Shared() override { destroyed_->fetch_add(1); }

 private:
   std::atomic<int>* destroyed_;
};

class ThreadSafePointersTest : public testing::Test {
 protected:
   void SetUp() override { Vyr::VFPtrInterface::enableThreadSafePointers = true; }
   void TearDown() override { Vyr::VFPtrInterface::enableThreadSafePointers = false; }

   static constexpr int threads = 8;
   static constexpr int copies = 200'000;
};

TEST_F(ThreadSafePointersTest, SharedObjectAndStringKeepExactCounts) {
   std::atomic<int> destroyed{0};
   auto object = Vyr::make<Shared>(&destroyed);
   Vyr::String8 const text("shared by every thread");
   std::uint32_t const textRefs = text.data().references();

   std::vector<std::thread> workers;
   for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&object, &text] {
         Vyr::Ptr<Shared> const mine = object;
         for (int i = 0; i < copies; ++i) {
            Vyr::Ptr<Shared> copy = mine;
            Vyr::Ptr<Vyr::PtrInterface> other(copy);
            Vyr::String8 const s = text;
            Vyr::Name const n = s;
            copy = nullptr;
         }
      });
   }
   for (auto& w : workers) w.join();

   EXPECT_EQ(object->references(), 1u);
   EXPECT_EQ(text.data().references(), textRefs);
   EXPECT_EQ(destroyed.load(), 0);
   object = nullptr;
   EXPECT_EQ(destroyed.load(), 1);
}

// A body's hash is worked out when first asked for: threads that ask for it
// at once all get the hash of the same text made on one thread.
TEST_F(ThreadSafePointersTest, ThreadsAskingForAHashAtOnceAgree) {
   std::uint32_t const expected = Vyr::Name("a key that no thread has hashed yet").hash();
   for (int round = 0; round < 50; ++round) {
      Vyr::Name const key("a key that no thread has hashed yet");
      std::atomic<int> wrong{0};
      std::vector<std::thread> workers;
      for (int t = 0; t < threads; ++t) {
         workers.emplace_back([&key, &wrong, expected] {
            if (key.hash() != expected) wrong.fetch_add(1);
         });
      }
      for (auto& w : workers) w.join();
      ASSERT_EQ(wrong.load(), 0);
   }
}

// The last holder may be any thread; the object still goes exactly once.
TEST_F(ThreadSafePointersTest, LastReleaseOnAnyThreadDestroysOnce) {
   std::atomic<int> destroyed{0};
   for (int round = 0; round < 200; ++round) {
      auto object = Vyr::make<Shared>(&destroyed);
      std::vector<std::thread> workers;
      for (int t = 0; t < threads; ++t) {
         workers.emplace_back([held = object] {
            for (int i = 0; i < 100; ++i) Vyr::Ptr<Shared> copy = held;
         });
      }
      object = nullptr;
      for (auto& w : workers) w.join();
      ASSERT_EQ(destroyed.load(), round + 1);
   }
}

// The switch is read at each update, so turning it off between updates
// leaves the counts as they were.
TEST_F(ThreadSafePointersTest, SwitchingBetweenUpdatesKeepsCounts) {
   std::atomic<int> destroyed{0};
   auto object = Vyr::make<Shared>(&destroyed);
   Vyr::Ptr<Shared> second = object;
   Vyr::VFPtrInterface::enableThreadSafePointers = false;
   Vyr::Ptr<Shared> third = object;
   EXPECT_EQ(object->references(), 3u);
   second = nullptr;
   Vyr::VFPtrInterface::enableThreadSafePointers = true;
   third = nullptr;
   EXPECT_EQ(object->references(), 1u);
   object = nullptr;
   EXPECT_EQ(destroyed.load(), 1);
}

// The switch is one flag for the program and every library: one that each
// library kept for itself would leave their counts plain while the program
// turned them atomic.
TEST(ThreadSafePointersSwitch, IsOneFlagForEveryLibrary) {
   void const* const exported = dlsym(RTLD_DEFAULT, "_ZN3Vyr9CountWord24enableThreadSafePointersE");
   EXPECT_EQ(exported, &Vyr::VFPtrInterface::enableThreadSafePointers);
}

}  // namespace
