// Threads that each run links of their own, with thread-safe pointers on:
// the process-wide tables stay whole, and an entity whose last pointer goes
// on another thread is forgotten by its links on theirs.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"

#include <Ostrel/Config.h>
#include <Vyr/reflection/GenericIf.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;

class ThreadedLinksTest : public testing::Test {
 protected:
   void SetUp() override { Vyr::VFPtrInterface::enableThreadSafePointers = true; }
   void TearDown() override { Vyr::VFPtrInterface::enableThreadSafePointers = false; }
};

// A thread that drops, one by one, the pointers it is given.
class Dropper {
 public:
   Dropper() : thread_([this] { run(); }) {}
   ~Dropper() {
      {
         std::lock_guard lock(mutex_);
         done_ = true;
      }
      ready_.notify_one();
      thread_.join();
   }
   Dropper(Dropper const&) = delete;
   Dropper& operator=(Dropper const&) = delete;

   void give(Vyr::Ptr<Vyr::Entity> e) {
      {
         std::lock_guard lock(mutex_);
         given_.push_back(std::move(e));
      }
      ready_.notify_one();
   }

 private:
   void run() {
      std::unique_lock lock(mutex_);
      for (;;) {
         ready_.wait(lock, [&] { return done_ || !given_.empty(); });
         if (given_.empty()) return;
         Vyr::Ptr<Vyr::Entity> last = std::move(given_.front());
         given_.pop_front();
         lock.unlock();
         last = nullptr;
         lock.lock();
      }
   }

   std::mutex mutex_;
   std::condition_variable ready_;
   std::deque<Vyr::Ptr<Vyr::Entity>> given_;
   bool done_ = false;
   std::thread thread_;
};

// One root mounted on two pairs of links, and the adapters each end holds
// for it once the mount has gone out.
struct TwoPairs {
   Vyr::Ptr<PS::Config> config;
   LinkPair first;
   LinkPair second;
   std::size_t owned = 0;
   std::size_t mirrored = 0;

   explicit TwoPairs(Vyr::Ptr<PS::Config> root) : config(std::move(root)) {
      for (LinkPair* links : {&first, &second}) {
         links->owner->mountIs(config);
         links->pump();
      }
      owned = first.owner->demuxer().reactors();
      mirrored = first.mirror->demuxer().reactors();
   }

   // Each pair, drained, holds what it held after the mount, and its mirror
   // matches the root.
   void expectEveryDeviceForgotten() {
      for (LinkPair* links : {&first, &second}) {
         links->pump();
         EXPECT_EQ(links->owner->demuxer().reactors(), owned);
         EXPECT_EQ(links->mirror->demuxer().reactors(), mirrored);
         EXPECT_EQ(differenceOf(*config, *links->mirror->mirror<PS::Config>("psu")), "");
      }
   }
};

// Devices made, changed and removed from a root mounted on two links; the
// last pointer to each goes on another thread while the links run here.
TEST_F(ThreadedLinksTest, ADeviceReleasedLastOnAnotherThreadIsForgottenByEveryLinkOnItsOwn) {
   auto config = PS::configFactory("psu");
   config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   TwoPairs pairs(config);
   LinkPair& first = pairs.first;
   LinkPair& second = pairs.second;
   {
      Dropper dropper;
      for (unsigned slot = 100; slot < 1100; ++slot) {
         auto device = config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1));
         device->fanIs(FanId(1), nullptr, nullptr)->maxRpmIs(slot);
         first.pump(512);
         second.pump(512);
         config->powerSupplyDel(slot);
         dropper.give(std::move(device));
         first.pump(512);
         second.pump(512);
      }
   }
   pairs.expectEveryDeviceForgotten();
}

// A root mounted on a pair of links, with sixteen devices that went out and
// were taken out again, held here alone: `moved` runs the links on another
// thread while this one lets go of the devices. Then the owner's end holds
// what it held after the mount, and the copy matches the root.
void releasedWhileTheLinksMove(std::function<void(LinkPair&, Vyr::Ptr<PS::Config> const&)> const& moved) {
   auto const config = PS::configFactory("psu");
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   std::size_t const owned = links.owner->demuxer().reactors();
   std::vector<Vyr::Ptr<PS::Device>> devices;
   for (unsigned slot = 0; slot < 16; ++slot) {
      devices.push_back(config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1)));
      devices.back()->fanIs(FanId(1), nullptr, nullptr)->maxRpmIs(slot);
   }
   links.pump();
   for (unsigned slot = 0; slot < 16; ++slot) config->powerSupplyDel(slot);
   std::latch handed(1);
   std::thread runner([&] {
      handed.wait();
      moved(links, config);
   });
   handed.count_down();
   devices.clear();
   runner.join();
   links.pump();
   EXPECT_EQ(links.owner->demuxer().reactors(), owned);
   EXPECT_EQ(differenceOf(*config, *links.mirror->mirror<PS::Config>("psu")), "");
}

// A link handed to another thread is that thread's from its first call
// there: what the old thread still releases meanwhile reaches the link
// before that call or through its hand-over, never beside it.
TEST_F(ThreadedLinksTest, ALinkHandedToAnotherThreadTakesWhatTheOldOneStillReleases) {
   for (int round = 0; round < 20; ++round) {
      releasedWhileTheLinksMove([](LinkPair& links, auto const&) {
         for (int i = 0; i < 50; ++i) links.pump();
      });
   }
}

// Every public member of a link is safe as the first call on the thread it
// moved to, while the old thread still releases what the link carries: the
// release is done before that call or handed over, never beside it.
TEST_F(ThreadedLinksTest, EveryMemberOfAMovedLinkIsSafeAsItsFirstCallThere) {
   using First = std::function<void(LinkPair&, Vyr::Ptr<PS::Config> const&)>;
   // Sent through a socket whose other end this test reads, and given on.
   auto const overASocket = [](LinkPair& links, Vyr::Ptr<PS::Config> const&) {
      int ends[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
      EXPECT_TRUE(links.owner->transfer(ends[0]));
      std::vector<std::byte> buffer(64 * 1024);
      for (ssize_t n; (n = ::recv(ends[1], buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;) {
         links.mirror->give({buffer.data(), static_cast<std::size_t>(n)});
      }
      ::close(ends[0]);
      ::close(ends[1]);
   };
   std::pair<char const*, First> const firsts[] = {
       {"idle", [](LinkPair& links, auto const&) { (void)links.owner->idle(); }},
       {"sizes", [](LinkPair& links, auto const&) { (void)links.owner->sizes(); }},
       {"peerName", [](LinkPair& links, auto const&) { (void)links.owner->peerName(); }},
       {"demuxer", [](LinkPair& links, auto const&) { (void)links.owner->demuxer().reactors(); }},
       {"out", [](LinkPair& links, auto const&) { (void)links.owner->out().queued(); }},
       {"mirror", [](LinkPair& links, auto const&) { (void)links.owner->mirror<PS::Config>("psu"); }},
       {"mirrorIs", [](LinkPair& links, auto const&) { links.owner->mirrorIs(Vyr::make<PS::Config>("other")); }},
       {"mountIs", [](LinkPair& links, auto const& config) { links.owner->mountIs(config); }},
       {"give", [](LinkPair& links, auto const&) { links.owner->give({}); }},
       {"take", [](LinkPair& links, auto const&) { links.pump(); }},
       {"transfer", overASocket},
   };
   for (auto const& [member, first] : firsts) {
      SCOPED_TRACE(member);
      for (int round = 0; round < 8; ++round) {
         releasedWhileTheLinksMove([&first = first](LinkPair& links, Vyr::Ptr<PS::Config> const& config) {
            first(links, config);
            for (int i = 0; i < 20; ++i) links.pump();
         });
      }
   }
}

// Fans that each name a config of their own, an outside entity that each
// link announces and then owes a pass: the devices go in bursts on the
// other thread while the links still run those passes here.
TEST_F(ThreadedLinksTest, FanConfigsReleasedLastOnAnotherThreadWhileTheirLinksOweThemOutputAreForgotten) {
   auto config = PS::configFactory("psu");
   TwoPairs pairs(config);
   LinkPair& first = pairs.first;
   LinkPair& second = pairs.second;
   {
      Dropper dropper;
      for (unsigned round = 0; round < 10; ++round) {
         std::vector<Vyr::Ptr<PS::Device>> devices;
         for (unsigned slot = 0; slot < 100; ++slot) {
            devices.push_back(config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1)));
            devices.back()->fanIs(FanId(1), fanConfig(), nullptr)->maxRpmIs(slot);
         }
         for (unsigned slot = 0; slot < 100; ++slot) config->powerSupplyDel(slot);
         for (auto& device : devices) dropper.give(std::move(device));
         first.pump();
         second.pump();
      }
   }
   pairs.expectEveryDeviceForgotten();
}

// What waits for a link that goes first is dropped with it.
TEST_F(ThreadedLinksTest, ALinkDestroyedWithAHandOverPendingFreesWhatWaited) {
   auto config = PS::configFactory("psu");
   std::size_t const before = Vyr::Entity::liveCount();
   {
      LinkPair links;
      links.owner->mountIs(config);
      auto device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
      device->fanIs(FanId(1), fanConfig(), fanStatus());
      links.pump();
      config->powerSupplyDel(1);
      std::thread([last = std::move(device)]() mutable { last = nullptr; }).join();
   }
   EXPECT_EQ(Vyr::Entity::liveCount(), before);
}

// A link destroyed while another thread releases the last pointers to
// devices mounted on it: whichever comes first, each lets go once of what
// it shares with the other.
TEST_F(ThreadedLinksTest, ALinkDestroyedAsAnotherThreadReleasesItsDevicesLeavesNothingBehind) {
   std::size_t const before = Vyr::Entity::liveCount();
   for (int round = 0; round < 40; ++round) {
      auto config = PS::configFactory("psu");
      auto links = std::make_unique<LinkPair>();
      links->owner->mountIs(config);
      std::vector<Vyr::Ptr<PS::Device>> devices;
      for (unsigned slot = 0; slot < 16; ++slot) {
         devices.push_back(config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(1)));
         devices.back()->fanIs(FanId(1), fanConfig(), fanStatus())->maxRpmIs(slot);
      }
      links->pump(512);
      for (unsigned slot = 0; slot < 16; ++slot) config->powerSupplyDel(slot);
      std::latch start(2);
      std::thread releaser([&] {
         start.arrive_and_wait();
         devices.clear();
      });
      start.arrive_and_wait();
      links = nullptr;
      releaser.join();
   }
   EXPECT_EQ(Vyr::Entity::liveCount(), before);
}

// Threads that each make, mount, mirror and drop roots and links of their
// own, all at once.
TEST_F(ThreadedLinksTest, ThreadsEachRunningTheirOwnLinksLeaveEveryTableWhole) {
   constexpr int threads = 6;
   std::vector<std::string> differences(threads);
   std::vector<std::thread> workers;
   for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&differences, t] {
         for (int round = 0; round < 20; ++round) {
            auto config = PS::configFactory(Vyr::Name(("psu" + std::to_string(t)).c_str()));
            Mirrored<PS::Config> end(config);
            for (unsigned slot = 0; slot < 20; ++slot) {
               config->powerSupplyIs(slot, slot, 1, nullptr, Fru::GenerationId(1))->fanIs(FanId(1), nullptr, nullptr);
               if (slot % 3 == 0) config->powerSupplyDel(slot / 2);
            }
            end.links.pump(1024);
            std::string const text = refText("Hardware::PowerSupply::Config", config);
            if (Vyr::strepToValue<Vyr::Ptr<PS::Config>>(Vyr::String8(text.c_str())) != config)
               differences[t] = "reference text";
            if (differences[t].empty()) differences[t] = differenceOf(*config, *end.copy);
            if (!differences[t].empty()) return;
         }
      });
   }
   for (auto& w : workers) w.join();
   for (int t = 0; t < threads; ++t) EXPECT_EQ(differences[t], "") << "thread " << t;
}

// The type objects are every thread's: reading them through the entities
// of each thread counts every read, none lost.
TEST_F(ThreadedLinksTest, ThreadsReflectingTheirOwnEntitiesCountEveryReadOfTheTypesTheyShare) {
   constexpr int threads = 4;
   constexpr int reads = 20'000;
   auto const readMaxRpm = [](Vyr::Ptr<Vyr::GenericIf> const& gi) { return gi->attributeId("maxRpm"); };
   Vyr::Entity const& type = *PS::Fan::_fwkType();
   auto const fan = Vyr::make<PS::Fan>(FanId(1), nullptr, nullptr);
   std::uint32_t const before = type.accessCount();
   ASSERT_EQ(readMaxRpm(Vyr::VyrType::genericIf(fan.get(), true)), 261);
   std::uint32_t const perRead = type.accessCount() - before;
   ASSERT_GT(perRead, 0u);

   std::uint32_t const start = type.accessCount();
   std::vector<std::thread> workers;
   for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
         auto const own = Vyr::make<PS::Fan>(FanId(2), nullptr, nullptr);
         auto const gi = Vyr::VyrType::genericIf(own.get(), true);
         for (int i = 0; i < reads; ++i) (void)readMaxRpm(gi);
      });
   }
   for (auto& w : workers) w.join();
   EXPECT_EQ(type.accessCount() - start, perRead * threads * reads);
}

}  // namespace
