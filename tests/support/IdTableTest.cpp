// IdTable: what it holds matches a plain map through any run of inserts and
// removals, its walk follows the calls and not the seed, and a value dropped
// by the table finds the table whole from its destructor.
#include <Vyr/support/IdTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Table = Vyr::IdTable<std::uint64_t>;

// A value that carries its own id, for a table that reads each id there.
struct Stamped {
   std::uint64_t key = 0;
   std::uint64_t step = 0;
   friend bool operator==(Stamped const&, Stamped const&) = default;
};
struct IdOfStamped {
   std::uint64_t operator()(Stamped const& value) const noexcept { return value.key; }
};
using KeylessTable = Vyr::IdTable<Stamped, IdOfStamped>;

// What the churn below puts in each kind of table, and reads back.
template <class T>
struct Kind;
template <>
struct Kind<Table> {
   static std::uint64_t valueOf(std::uint64_t, std::uint64_t step) { return step; }
   static std::uint64_t keyOf(Table::Entry const& entry) { return entry.key; }
   static std::uint64_t stepOf(std::uint64_t value) { return value; }
};
template <>
struct Kind<KeylessTable> {
   static Stamped valueOf(std::uint64_t key, std::uint64_t step) { return {key, step}; }
   static std::uint64_t keyOf(KeylessTable::Entry const& entry) { return entry.value.key; }
   static std::uint64_t stepOf(Stamped const& value) { return value.step; }
};

template <class T, class V>
void expectSame(T const& table, std::map<std::uint64_t, V> const& model) {
   ASSERT_EQ(table.size(), model.size());
   for (auto const& [key, value] : model) {
      V const* const found = table.find(key);
      ASSERT_TRUE(found) << key;
      EXPECT_EQ(*found, value);
   }
   std::map<std::uint64_t, V> walked;
   for (auto const& entry : table) walked[Kind<T>::keyOf(entry)] = entry.value;
   EXPECT_EQ(walked, model);
}

// Keys that crowd the low bits, a run of consecutive keys, whose home slots
// neighbour each other, key 0 and the largest key among them, so runs of
// slots form, wrap and close again as entries go; in a table that keeps
// each id in its entry, and in one that reads it from the value.
template <class T>
class IdTableChurn : public testing::Test {};
using Kinds = testing::Types<Table, KeylessTable>;
TYPED_TEST_SUITE(IdTableChurn, Kinds);

TYPED_TEST(IdTableChurn, HoldsWhatAPlainMapHoldsThroughChurn) {
   using K = Kind<TypeParam>;
   using V = decltype(K::valueOf(0, 0));
   std::mt19937_64 random(7);
   std::vector<std::uint64_t> keys{0, ~std::uint64_t{0}};
   for (std::uint64_t k = 1; k < 300; ++k) keys.push_back(k << 40);
   for (std::uint64_t k = 1; k < 300; ++k) keys.push_back(2 * k + 1);
   for (std::uint64_t k = 5000; k < 5300; ++k) keys.push_back(k);
   TypeParam table;
   std::map<std::uint64_t, V> model;
   for (std::uint64_t step = 0; step < 20000; ++step) {
      std::uint64_t const key = keys[random() % keys.size()];
      switch (random() % 4) {
         case 0:
         case 1: {
            auto const [value, fresh] = table.tryEmplace(key, K::valueOf(key, step));
            EXPECT_EQ(fresh, model.emplace(key, K::valueOf(key, step)).second);
            EXPECT_EQ(*value, model[key]);
            break;
         }
         case 2:
            EXPECT_EQ(table.take(key), model.count(key) ? model[key] : V{});
            model.erase(key);
            break;
         default:
            EXPECT_EQ(table.erase(key), model.erase(key) == 1);
      }
      if (step % 5000 == 4999) {
         std::size_t const odd = table.eraseIf([](auto const& entry) { return K::stepOf(entry.value) % 2 == 1; });
         EXPECT_EQ(odd, std::erase_if(model, [](auto const& entry) { return K::stepOf(entry.second) % 2 == 1; }));
      }
      if (step % 1000 == 0) expectSame(table, model);
   }
   expectSame(table, model);
   table.clear();
   EXPECT_TRUE(table.empty());
   EXPECT_FALSE(table.find(keys[5]));
}

TEST(IdTable, WalksInTheOrderOfTheCallsWhateverItsSeed) {
   auto const walk = [] {
      Table table;
      for (std::uint64_t k = 1; k <= 100; ++k) table.tryEmplace(k * 977, k);
      for (std::uint64_t k = 1; k <= 100; k += 3) table.erase(k * 977);
      std::vector<std::uint64_t> order;
      for (auto const& entry : table) order.push_back(entry.value);
      return order;
   };
   // Each removal moves the last entry into its gap.
   std::vector<std::uint64_t> expected;
   for (std::uint64_t k = 1; k <= 100; ++k) expected.push_back(k);
   for (std::uint64_t k = 1; k <= 100; k += 3) {
      auto const at = std::find(expected.begin(), expected.end(), k);
      *at = expected.back();
      expected.pop_back();
   }
   for (int i = 0; i < 5; ++i) EXPECT_EQ(walk(), expected);
}

// A value whose id is read through a count: in a large table each read of
// an entry is a cache miss, which a probe spends only where the tags agree.
struct Counted {
   std::uint64_t key = 0;
};
std::size_t idReads = 0;
struct IdOfCounted {
   std::uint64_t operator()(Counted const& value) const noexcept {
      ++idReads;
      return value.key;
   }
};

TEST(IdTable, AProbeReadsTheEntryOfItsOwnIdAlone) {
   Vyr::IdTable<Counted, IdOfCounted> table;
   constexpr std::uint64_t n = 4000;
   // Odd ids in order, as a link gives them, and ids far apart.
   for (std::uint64_t k = 0; k < n; ++k) {
      table.tryEmplace(2 * k + 1, Counted{2 * k + 1});
      table.tryEmplace((k + 1) << 40, Counted{(k + 1) << 40});
   }
   idReads = 0;
   std::size_t found = 0;
   for (std::uint64_t k = 0; k < n; ++k) {
      found += table.find(2 * k + 2) ? 1 : 0;            // absent, beside present ones
      found += table.find(((k + 1) << 40) + 1) ? 1 : 0;  // absent
   }
   EXPECT_EQ(found, 0u);
   // A tag of 17 bits or more agrees by chance about once in 10^5 slots, so
   // these probes read less than one entry on average; the seed is random,
   // and the bound leaves room for an unlucky one. Without the tag nearly
   // every probe reads an entry: thousands.
   constexpr std::size_t byChance = 24;
   EXPECT_LE(idReads, byChance);
   idReads = 0;
   for (std::uint64_t k = 0; k < n; ++k) found += table.find(2 * k + 1) ? 1 : 0;
   EXPECT_EQ(found, n);
   EXPECT_LE(idReads, n + byChance);
}

// A value that, as it goes, looks for every key the test put in.
struct Probe {
   Vyr::IdTable<Probe>* table = nullptr;
   std::vector<std::uint64_t>* seen = nullptr;
   std::uint64_t* found = nullptr;
   Probe() = default;
   Probe(Vyr::IdTable<Probe>* t, std::vector<std::uint64_t>* s, std::uint64_t* f) : table(t), seen(s), found(f) {}
   Probe(Probe&& o) noexcept : table(std::exchange(o.table, nullptr)), seen(o.seen), found(o.found) {}
   Probe& operator=(Probe&& o) noexcept {
      table = std::exchange(o.table, nullptr);
      seen = o.seen;
      found = o.found;
      return *this;
   }
   Probe(Probe const& o) = default;
   ~Probe() {
      if (!table) return;
      seen->push_back(table->size());
      for (std::uint64_t k = 1; k <= 4; ++k) *found += table->find(k) ? 1 : 0;
   }
};

TEST(IdTable, AValueGoesOnceTheTableIsWhole) {
   Vyr::IdTable<Probe> table;
   std::vector<std::uint64_t> sizes;
   std::uint64_t found = 0;
   for (std::uint64_t k = 1; k <= 4; ++k) table.tryEmplace(k, Probe(&table, &sizes, &found));
   sizes.clear();  // the temporaries'
   found = 0;
   (void)table.take(2);  // three left, each found
   EXPECT_EQ(sizes, std::vector<std::uint64_t>{3});
   EXPECT_EQ(found, 3u);
   table.eraseIf([](auto const& entry) { return entry.key == 3; });
   EXPECT_EQ(sizes, (std::vector<std::uint64_t>{3, 2}));
   EXPECT_EQ(found, 5u);
   table.clear();
   EXPECT_EQ(sizes, (std::vector<std::uint64_t>{3, 2, 0, 0}));
   EXPECT_EQ(found, 5u);
}

// A value copied from the table itself into a new entry: the insert that
// grows the entries must not read it from the array it has let go of.
TEST(IdTable, AnInsertThatGrowsCopiesAValueTakenFromTheTableItself) {
   Vyr::IdTable<std::string> table;
   std::string const first(40, 'x');
   table.tryEmplace(1, first);
   for (std::uint64_t k = 2; k <= 16; ++k) table.tryEmplace(k, std::string(40, 'y'));
   // Sixteen entries fill the first array: the next insert moves them.
   auto const [copy, fresh] = table.tryEmplace(99, *table.find(1));
   ASSERT_TRUE(fresh);
   EXPECT_EQ(*copy, first);
   EXPECT_EQ(*table.find(1), first);
}

}  // namespace
