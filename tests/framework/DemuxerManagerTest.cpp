// The process's table of demultiplexers: a walk meets every attribute-log
// demultiplexer once and no other kind, goes on whatever its caller adds or
// takes out meanwhile, and a link is listed exactly while it lives.
#include <Vyr/log/Demuxer.h>
#include <Vyr/log/Link.h>
#include <Vyr/objects/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Log = Vyr::NboAttrLog;
using Manager = Log::DemuxerManager;

// A demultiplexer of another kind than the attribute log's.
struct OtherDemuxer : Vyr::BaseDemuxer {
   using BaseDemuxer::BaseDemuxer;
};

std::vector<Log::Demuxer*> walk(Manager& manager) {
   std::vector<Log::Demuxer*> seen;
   for (auto it = manager.nboDemuxerIterator(); it; ++it) seen.push_back(it.get());
   return seen;
}

TEST(DemuxerManager, AWalkMeetsEachAttributeLogDemuxerOnceAndPassesOverOtherKinds) {
   auto manager = Vyr::make<Manager>();
   EXPECT_FALSE(manager->nboDemuxerIterator());

   std::set<Log::Demuxer*> listed;
   std::vector<Vyr::Ptr<Log::Demuxer>> held;
   for (int i = 0; i < 40; ++i) {
      if (i % 3 == 0) manager->demuxerIs(Vyr::make<OtherDemuxer>(Vyr::Name(Vyr::format("other%d", i))));
      held.push_back(Vyr::make<Log::Demuxer>("peer"));
      manager->demuxerIs(held.back());
      listed.insert(held.back().get());
   }
   std::vector<Log::Demuxer*> const seen = walk(*manager);
   EXPECT_EQ(seen.size(), listed.size());
   EXPECT_EQ(std::set<Log::Demuxer*>(seen.begin(), seen.end()), listed);

   // Only others: the walk is at its end at once.
   auto others = Vyr::make<Manager>();
   others->demuxerIs(Vyr::make<OtherDemuxer>("only"));
   EXPECT_FALSE(others->nboDemuxerIterator());
}

TEST(DemuxerManager, ANameInUseIsRefusedAndNothingChanges) {
   auto manager = Vyr::make<Manager>();
   auto const first = Vyr::make<OtherDemuxer>("same");
   manager->demuxerIs(first);
   EXPECT_THROW(manager->demuxerIs(Vyr::make<OtherDemuxer>("same")), Vyr::NameInUseException);
   EXPECT_EQ(manager->demuxers(), 1u);
   // Taking out one that is not listed under its name leaves the one that is.
   auto const stranger = Vyr::make<OtherDemuxer>("same");
   manager->demuxerDel(stranger.get());
   EXPECT_EQ(manager->demuxers(), 1u);
   manager->demuxerDel(first.get());
   EXPECT_EQ(manager->demuxers(), 0u);
   // Each attribute-log demultiplexer has a name of its own.
   EXPECT_NE(Vyr::make<Log::Demuxer>("peer")->name(), Vyr::make<Log::Demuxer>("peer")->name());
}

TEST(DemuxerManager, AWalkGoesOnWhileItsCallerTakesOutAndAddsMembers) {
   auto manager = Vyr::make<Manager>();
   std::vector<Vyr::Ptr<Log::Demuxer>> held;
   for (int i = 0; i < 64; ++i) {
      held.push_back(Vyr::make<Log::Demuxer>("peer"));
      manager->demuxerIs(held.back());
   }
   // By name: a demultiplexer that goes may leave its address to a new one.
   std::set<std::string> seen;
   std::set<std::string> added;
   int step = 0;
   for (auto it = manager->nboDemuxerIterator(); it; ++it) {
      EXPECT_TRUE(seen.insert(std::string(it->name().view())).second) << "met twice";
      ++step;
      // The one it stands on goes for good: the walk holds it until it moves.
      if (step % 4 == 0) {
         Log::Demuxer* const current = it.get();
         std::erase_if(held, [&](auto const& d) { return d.get() == current; });
         manager->demuxerDel(current);
         EXPECT_GE(current->references(), 1u);
      }
      if (step % 8 == 0) {
         held.push_back(Vyr::make<Log::Demuxer>("late"));
         added.insert(std::string(held.back()->name().view()));
         manager->demuxerIs(held.back());
      }
   }
   // Every member listed throughout was met; members added meanwhile may be.
   for (auto const& d : held) {
      std::string const name(d->name().view());
      if (!added.count(name)) {
         EXPECT_TRUE(seen.count(name)) << "missed";
      }
   }
   EXPECT_EQ(manager->demuxers(), held.size());
}

TEST(DemuxerManager, ALinkIsListedInTheProcessTableWhileItLives) {
   Manager& global = Log::globalNboAttrLogDemuxerManager();
   std::uint32_t const before = global.demuxers();
   Log::Demuxer* mine = nullptr;
   {
      auto const link = Vyr::make<Vyr::Link>("reader");
      mine = &link->demuxer();
      EXPECT_EQ(global.demuxers(), before + 1);
      bool found = false;
      for (auto it = global.nboDemuxerIterator(); it; ++it) found = found || it.get() == mine;
      EXPECT_TRUE(found);
   }
   EXPECT_EQ(global.demuxers(), before);
}

TEST(DemuxerManager, AWalkOnOneThreadMeetsOnlyLiveLinksWhileOthersMakeAndDropThem) {
   Vyr::VFPtrInterface::enableThreadSafePointers = true;
   Manager& global = Log::globalNboAttrLogDemuxerManager();
   auto const mine = Vyr::make<Vyr::Link>("mine");
   std::atomic<bool> stop{false};
   std::vector<std::thread> others;
   for (int t = 0; t < 2; ++t) {
      others.emplace_back([&] {
         while (!stop.load()) {
            auto const link = Vyr::make<Vyr::Link>("passing");
         }
      });
   }
   int walks = 0;
   for (; walks < 2000; ++walks) {
      bool metMine = false;
      for (auto it = global.nboDemuxerIterator(); it; ++it) {
         metMine = metMine || it.get() == &mine->demuxer();
         EXPECT_FALSE(it->name().empty());
      }
      ASSERT_TRUE(metMine);
   }
   stop = true;
   for (auto& t : others) t.join();
   Vyr::VFPtrInterface::enableThreadSafePointers = false;
}

}  // namespace
