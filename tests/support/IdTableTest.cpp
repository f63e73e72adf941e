// The id table against an ordered map: every look-up agrees after any mix
// of insertions and removals, whose removals move entries along probe chains.
#include <Vyr/support/IdTable.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

using Table = Vyr::IdTable<int>;

void expectSame(Table const& table, std::map<std::uint64_t, int> const& model, std::vector<std::uint64_t> const& ids) {
   ASSERT_EQ(table.size(), model.size());
   for (std::uint64_t const id : ids) {
      auto const it = model.find(id);
      int const* const found = table.find(id);
      if (it == model.end()) {
         ASSERT_EQ(found, nullptr) << id;
      } else {
         ASSERT_NE(found, nullptr) << id;
         ASSERT_EQ(*found, it->second) << id;
      }
   }
}

// Ids as a link hands them out (dense, bit 0 telling the ends apart) and as
// a peer might pick them (sparse, huge, sharing low bits).
TEST(IdTable, AgreesWithAMapThroughGrowthAndShrinking) {
   std::vector<std::uint64_t> ids;
   for (std::uint64_t n = 1; n <= 3000; ++n) ids.push_back(n << 1 | (n % 3 == 0 ? 0 : 1));
   for (std::uint64_t n = 1; n <= 500; ++n) ids.push_back(n << 40);
   ids.push_back(~std::uint64_t{0});

   std::mt19937_64 rng(11);
   Table table;
   std::map<std::uint64_t, int> model;
   for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 20000; ++i) {
         std::uint64_t const id = ids[rng() % ids.size()];
         if (rng() % 3 != 0) {
            int const value = static_cast<int>(rng() % 1000) + 1;
            auto const [present, fresh] = table.tryEmplace(id, value);
            auto const [it, inserted] = model.try_emplace(id, value);
            ASSERT_EQ(fresh, inserted);
            ASSERT_EQ(*present, it->second);
         } else {
            auto const it = model.find(id);
            ASSERT_EQ(table.take(id), it == model.end() ? 0 : it->second);
            if (it != model.end()) model.erase(it);
         }
      }
      expectSame(table, model, ids);
      // Emptied to a few: the table shrinks, and what is left is still found.
      while (model.size() > 10) {
         auto const it = std::next(model.begin(), static_cast<std::ptrdiff_t>(rng() % model.size()));
         ASSERT_EQ(table.take(it->first), it->second);
         model.erase(it);
      }
      expectSame(table, model, ids);
   }

   std::size_t walked = 0;
   table.each([&](std::uint64_t id, int value) {
      ++walked;
      EXPECT_EQ(model.at(id), value);
   });
   EXPECT_EQ(walked, model.size());
   EXPECT_EQ(table.find(0), nullptr);
   EXPECT_EQ(table.take(0), 0);
}

TEST(IdTable, DrainHandsOverEveryValueAndEmptiesTheTable) {
   Table table;
   for (std::uint64_t id = 1; id <= 100; ++id) table.tryEmplace(id * 2 + 1, static_cast<int>(id));
   int sum = 0;
   table.drain([&](std::uint64_t id, int value) {
      EXPECT_EQ(id, static_cast<std::uint64_t>(value) * 2 + 1);
      sum += value;
   });
   EXPECT_EQ(sum, 5050);
   EXPECT_TRUE(table.empty());
   EXPECT_EQ(table.find(3), nullptr);
   EXPECT_TRUE(table.tryEmplace(3, 7).second);
}

}  // namespace
