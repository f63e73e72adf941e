// The keyed collection over its engine, checked against an ordered map of
// the same members. Map order is (bit-reversed key, key) order, whatever the
// number of buckets, and a walk survives any change made while it goes.
#include "Widget.h"

#include <Vyr/Vyr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Testing::Widget;
using Map = Vyr::HashMap<Widget, unsigned>;
using Place = std::pair<std::uint32_t, unsigned>;

Place placeOf(unsigned key) { return {Vyr::bitReverse(key), key}; }

std::vector<unsigned> walk(Map const& map) {
   std::vector<unsigned> keys;
   for (Widget* w : map) keys.push_back(w->key());
   return keys;
}

// What the map should hold, in the order it should hold it.
class Model {
 public:
   bool has(unsigned key) const { return members_.count(placeOf(key)) != 0; }
   Widget* find(unsigned key) const {
      auto it = members_.find(placeOf(key));
      return it == members_.end() ? nullptr : it->second.get();
   }
   void add(Vyr::Ptr<Widget> const& w) { members_.emplace(placeOf(w->key()), w); }
   void remove(unsigned key) { members_.erase(placeOf(key)); }
   std::size_t size() const { return members_.size(); }

   // The member at or after `key` in map order, if any.
   Widget* atOrAfter(unsigned key) const {
      auto it = members_.lower_bound(placeOf(key));
      return it == members_.end() ? nullptr : it->second.get();
   }
   std::vector<unsigned> keys() const {
      std::vector<unsigned> out;
      for (auto const& [place, w] : members_) out.push_back(place.second);
      return out;
   }
   std::vector<Vyr::Ptr<Widget>> members() const {
      std::vector<Vyr::Ptr<Widget>> out;
      for (auto const& [place, w] : members_) out.push_back(w);
      return out;
   }

 private:
   std::map<Place, Vyr::Ptr<Widget>> members_;
};

class RandomMapTest : public testing::TestWithParam<unsigned> {
 protected:
   unsigned randomKey() {
      switch (rng_() % 5) {
         case 0:
            return rng_() % 64;
         case 1:
            return rng_() % 4096;
         case 2:
            return 0x80000000u | (rng_() % 64);  // orders by all 32 bits, unsigned
         case 3:
            return (rng_() % 1024) << 20;  // one bucket, whatever the number of buckets
         default:
            return rng_();
      }
   }
   void insert(unsigned key) {
      auto w = Vyr::make<Widget>("m", key);
      map_.newMember(w.get());
      model_.add(w);
   }
   void insertOrRefuse(unsigned key) {
      if (!model_.has(key)) return insert(key);
      auto again = Vyr::make<Widget>("again", key);
      EXPECT_THROW(map_.newMember(again.get()), Vyr::NameInUseException);
      EXPECT_EQ(map_.size(), model_.size());
      EXPECT_EQ(map_.find(key), model_.find(key));
      EXPECT_EQ(again->references(), 1u);
      EXPECT_EQ(vyrMapNext(*again), nullptr);
   }
   // Removes the member at or after a random key, if there is one.
   void removeSome() {
      Widget* w = model_.atOrAfter(randomKey());
      if (!w) return;
      unsigned const key = w->key();
      EXPECT_TRUE(map_.deleteMember(w));
      EXPECT_EQ(vyrMapNext(*w), nullptr);
      model_.remove(key);
   }
   void lookUp(unsigned key) { EXPECT_EQ(map_.find(key), model_.find(key)) << key; }

   // A walk during which members come and go, and the buckets grow: each
   // member there from start to end is visited once, in map order, and no
   // member is visited after it has left.
   void walkWhileChanging() {
      std::vector<unsigned> const keys = model_.keys();
      std::set<unsigned> const atStart(keys.begin(), keys.end());
      std::set<unsigned> left;
      std::map<unsigned, int> visits;
      bool first = true;
      int steps = 0;
      Place last{};
      for (Map::IteratorConst it(&map_); it; it.advance()) {
         unsigned const key = it->key();
         ASSERT_EQ(map_.find(key), it.get()) << key;
         ASSERT_TRUE(first || last < placeOf(key)) << key;
         first = false;
         last = placeOf(key);
         ++visits[key];

         ASSERT_LT(++steps, 1'000'000) << "the walk does not end";
         // As many members come as go, so the walk ends.
         switch (rng_() % 16) {
            case 0:
            case 1:
            case 2:
            case 3: {
               // The member the walk stands on goes; the walk holds it.
               Widget* const here = it.get();
               model_.remove(key);
               left.insert(key);
               EXPECT_TRUE(map_.deleteMember(here));
               EXPECT_EQ(it->key(), key);
               break;
            }
            case 4:
            case 5:
            case 6:
            case 7:
               insertOrRefuse(randomKey());
               break;
            case 8:
               for (int n = 0; n < 8; ++n) insertOrRefuse(randomKey());
               break;
            case 9:
               for (int n = 0; n < 8; ++n) {
                  if (Widget* w = model_.atOrAfter(randomKey())) {
                     unsigned const k = w->key();
                     left.insert(k);
                     EXPECT_TRUE(map_.deleteMember(w));
                     model_.remove(k);
                  }
               }
               break;
            default:
               break;
         }
      }
      for (unsigned key : atStart) {
         if (!left.count(key)) {
            EXPECT_EQ(visits[key], 1) << key;
         }
      }
   }

   std::mt19937 rng_{GetParam()};
   Map map_;
   Model model_;
};

TEST_P(RandomMapTest, AgreesWithAnOrderedMap) {
   for (int op = 0; op < 20'000; ++op) {
      unsigned const kind = rng_() % 100;
      if (kind < 45) {
         insertOrRefuse(randomKey());
      } else if (kind < 75) {
         removeSome();
      } else if (kind < 97) {
         lookUp(randomKey());
      } else if (kind < 99) {
         ASSERT_EQ(walk(map_), model_.keys()) << "after op " << op;
      } else {
         walkWhileChanging();
         if (HasFailure()) return;
      }
      ASSERT_EQ(map_.size(), model_.size());
   }
   EXPECT_EQ(walk(map_), model_.keys());

   // Emptying gives back every reference and link the map held.
   std::vector<Vyr::Ptr<Widget>> const members = model_.members();
   map_.emptyAllBuckets();
   EXPECT_EQ(map_.size(), 0u);
   EXPECT_TRUE(walk(map_).empty());
   for (auto const& w : members) {
      ASSERT_EQ(w->references(), 2u);  // the model's and ours
      ASSERT_EQ(vyrMapNext(*w), nullptr);
   }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMapTest, testing::Values(1u, 2u, 3u, 17u, 2024u));

TEST(HashMap, OrderStaysAcrossGrowth) {
   Map map;
   Model model;
   std::mt19937 rng(5);
   std::vector<unsigned> before;
   std::uint8_t bits = 0;
   for (int i = 0; i < 3000; ++i) {
      auto w = Vyr::make<Widget>("m", rng() % 100'000);
      if (model.has(w->key())) continue;
      map.newMember(w.get());
      model.add(w);
      if (map.engine().bucketBits() != bits) {
         bits = map.engine().bucketBits();
         std::vector<unsigned> const now = walk(map);
         ASSERT_EQ(now, model.keys()) << int(bits);
         // What was walked before keeps its relative order.
         std::set<unsigned> const earlier(before.begin(), before.end());
         std::vector<unsigned> kept;
         for (unsigned k : now) {
            if (earlier.count(k)) kept.push_back(k);
         }
         ASSERT_EQ(kept, before);
         before = now;
      }
   }
   EXPECT_GE(map.engine().bucketBits(), 10);
}

// Growing splits the buckets under a walk; the walk goes on in map order and
// misses none of the members it started with.
TEST(HashMap, WalkGoesOnThroughGrowth) {
   Map map;
   std::vector<Vyr::Ptr<Widget>> members;
   auto add = [&](unsigned key) {
      members.push_back(Vyr::make<Widget>("m", key));
      map.newMember(members.back().get());
   };
   for (unsigned key = 0; key < 12; ++key) add(key);
   std::uint8_t const bitsBefore = map.engine().bucketBits();

   std::vector<unsigned> visited;
   unsigned next = 1000;
   for (Map::IteratorConst it(&map); it; it.advance()) {
      if (!visited.empty()) {
         ASSERT_LT(placeOf(visited.back()), placeOf(it->key()));
      }
      visited.push_back(it->key());
      for (int i = 0; i < 50 && next < 2000; ++i) add(next++);
   }
   EXPECT_GE(map.engine().bucketBits(), bitsBefore + 5);
   for (unsigned key = 0; key < 12; ++key) {
      EXPECT_EQ(std::count(visited.begin(), visited.end(), key), 1) << key;
   }
}

TEST(HashMap, BucketIsTheTopBitsOfTheReversedKey) {
   struct Case {
      unsigned key, bits, bucket;
   };
   Case const cases[] = {{1, 4, 8},
                         {2, 4, 4},
                         {3, 4, 12},
                         {4, 4, 2},
                         {1, 0, 0},
                         {7, 0, 0},
                         {1, 1, 1},
                         {3, 1, 1},
                         {2, 1, 0},
                         {4, 1, 0},
                         {1, 32, 0x80000000u},
                         {0xffffffffu, 32, 0xffffffffu}};
   for (Case const& c : cases) {
      EXPECT_EQ(Vyr::HashMapGeneric::bucketOf(Map::hashOf(c.key), c.bits), c.bucket) << c.key << "/" << c.bits;
   }

   // A new map has sixteen buckets: the keys land where the rule says and are
   // walked bucket by bucket.
   Map map;
   std::vector<Vyr::Ptr<Widget>> members;
   for (unsigned key : {1u, 2u, 3u, 4u}) {
      members.push_back(Vyr::make<Widget>("m", key));
      map.newMember(members.back().get());
   }
   std::vector<std::pair<unsigned, std::int32_t>> seen;
   for (Map::IteratorConst it(&map); it; it.advance()) seen.emplace_back(it->key(), it.bucket());
   EXPECT_EQ(seen, (std::vector<std::pair<unsigned, std::int32_t>>{{4, 2}, {2, 4}, {1, 8}, {3, 12}}));
}

TEST(HashMap, ResumingAtAKeyLandsOnItOrOnWhatFollows) {
   Map map;
   Model model;
   for (unsigned key = 0; key < 200; key += 3) {
      auto w = Vyr::make<Widget>("m", key);
      map.newMember(w.get());
      model.add(w);
   }
   for (unsigned key :
        {0u, 1u, 2u, 3u, 4u, 99u, 100u, 127u, 128u, 197u, 198u, 255u, 256u, 0x80000000u, 0xfffffffeu, 0xffffffffu}) {
      Map::IteratorConst it(&map, key);
      Widget* const expected = model.atOrAfter(key);
      EXPECT_EQ(it.get(), expected) << key;
      if (!expected) {
         EXPECT_EQ(it.stamp(), 0u) << key;
         // A walk at its end stays there.
         it.advance();
         EXPECT_FALSE(it) << key;
         continue;
      }
      // Walking on from there gives the rest in map order.
      std::vector<unsigned> rest;
      for (; it; it.advance()) rest.push_back(it->key());
      std::vector<unsigned> all = model.keys();
      std::vector<unsigned> const tail(std::find(all.begin(), all.end(), expected->key()), all.end());
      EXPECT_EQ(rest, tail) << key;
   }

   Map empty;
   Map::IteratorConst none(&empty, 5u);
   EXPECT_FALSE(none);
   none.advance();
   EXPECT_FALSE(none);
   Map::IteratorConst nowhere(nullptr, 5u);
   nowhere.advance();
   EXPECT_FALSE(nowhere);
}

TEST(HashMap, RemovedMemberStaysAliveUnderItsIteratorAndTheWalkGoesOn) {
   Map map;
   std::vector<Vyr::Ptr<Widget>> members;
   for (unsigned key = 1; key <= 8; ++key) {
      members.push_back(Vyr::make<Widget>("m", key));
      map.newMember(members.back().get());
   }
   std::vector<unsigned> const order = walk(map);
   bool destroyed = false;

   Map::IteratorConst it(&map);
   it.advance();
   it.advance();
   Widget* const here = it.get();
   unsigned const key = here->key();
   here->onDestroy = [&destroyed](Widget&) { destroyed = true; };
   members[key - 1] = nullptr;
   EXPECT_TRUE(map.deleteMember(here));

   EXPECT_FALSE(destroyed);
   EXPECT_EQ(it->key(), key);
   EXPECT_EQ(map.find(key), nullptr);
   it.advance();
   EXPECT_TRUE(destroyed);
   ASSERT_TRUE(it);
   EXPECT_EQ(it->key(), order[3]);
}

TEST(HashMap, EmptyAndMissingMapsStartAtTheirEnd) {
   Map::IteratorConst const none(nullptr);
   EXPECT_FALSE(none);
   EXPECT_EQ(none.bucket(), -1);
   EXPECT_EQ(none.stamp(), 0u);

   Map map;
   Map::IteratorConst const fresh(&map);
   EXPECT_FALSE(fresh);
   EXPECT_EQ(fresh.bucket(), -1);
   EXPECT_EQ(map.find(1), nullptr);
   EXPECT_TRUE(walk(map).empty());

   auto w = Vyr::make<Widget>("m", 1);
   map.newMember(w.get());
   EXPECT_EQ(w->references(), 2u);
   EXPECT_TRUE(map.deleteMember(w.get()));
   EXPECT_FALSE(map.deleteMember(w.get()));
   EXPECT_EQ(w->references(), 1u);
   Map::IteratorConst const emptied(&map);
   EXPECT_FALSE(emptied);
   EXPECT_EQ(emptied.bucket(), -1);
}

// Two maps of one kind share one key table.
TEST(HashMap, MapsOfOneKindShareTheirKeyTable) {
   Map a;
   Map b;
   EXPECT_EQ(a.engine().table(), b.engine().table());
   EXPECT_EQ(a.engine().table(), &b.vyrVTable());
}

// A key whose every value hashes alike: every member shares one chain.
struct Clash {
   unsigned v;
   friend bool operator==(Clash, Clash) = default;
   friend bool operator<(Clash a, Clash b) { return a.v < b.v; }
   friend std::uint32_t vyrKeyHash(Clash) { return 7; }
};

class Bead : public Vyr::PtrInterface {
 public:
   Bead(unsigned v, int* destroyed) : key_{v}, destroyed_(destroyed) {}
   ~Bead() override { ++*destroyed_; }

   unsigned key() const { return key_.v; }
   friend Clash vyrMapKey(Bead const& b) { return b.key_; }
   friend Bead* vyrMapNext(Bead const& b) { return b.next_.get(); }
   friend void vyrMapNextIs(Bead& b, Bead* next) { b.next_.ptrAssign(next); }

 private:
   Clash key_;
   Vyr::Ptr<Bead> next_;
   int* destroyed_;
};

using ClashMap = Vyr::HashMap<Bead, Clash>;

std::vector<unsigned> walk(ClashMap const& map) {
   std::vector<unsigned> keys;
   for (Bead* b : map) keys.push_back(b->key());
   return keys;
}

TEST(HashMap, KeysOfOneHashAreOrderedByKey) {
   int destroyed = 0;
   ClashMap map;
   for (unsigned key : {50u, 10u, 0x90000000u, 30u, 20u, 40u}) {
      auto b = Vyr::make<Bead>(key, &destroyed);
      map.newMember(b.get());
   }
   EXPECT_EQ(walk(map), (std::vector<unsigned>{10, 20, 30, 40, 50, 0x90000000u}));

   auto twin = Vyr::make<Bead>(30, &destroyed);
   EXPECT_THROW(map.newMember(twin.get()), Vyr::NameInUseException);
   ASSERT_NE(map.find(Clash{30}), nullptr);
   EXPECT_NE(map.find(Clash{30}), twin.get());
   EXPECT_EQ(map.find(Clash{31}), nullptr);

   EXPECT_EQ(ClashMap::IteratorConst(&map, Clash{31})->key(), 40u);
   EXPECT_EQ(ClashMap::IteratorConst(&map, Clash{0})->key(), 10u);
   EXPECT_FALSE(ClashMap::IteratorConst(&map, Clash{0x90000001u}));

   EXPECT_TRUE(map.deleteMember(map.find(Clash{30})));
   EXPECT_EQ(walk(map), (std::vector<unsigned>{10, 20, 40, 50, 0x90000000u}));
   EXPECT_EQ(destroyed, 1);
}

// Emptying must not release a chain member by member through their links,
// one inside the other.
TEST(HashMap, LongChainIsReleasedWithoutRecursion) {
   constexpr unsigned members = 200'000;
   int destroyed = 0;
   {
      ClashMap map;
      for (unsigned key = members; key > 0; --key) {
         map.newMember(Vyr::make<Bead>(key, &destroyed).get());
      }
      EXPECT_EQ(map.size(), members);
      EXPECT_EQ(destroyed, 0);
      unsigned expected = 1;
      for (Bead* b : map) ASSERT_EQ(b->key(), expected++);
   }
   EXPECT_EQ(destroyed, static_cast<int>(members));
}

// Members keyed by name; look-ups go by text, not by body.
class Tag : public Vyr::PtrInterface {
 public:
   explicit Tag(Vyr::Name name) : name_(std::move(name)) {}
   Vyr::Name const& name() const { return name_; }
   friend Vyr::Name vyrMapKey(Tag const& t) { return t.name_; }
   friend Tag* vyrMapNext(Tag const& t) { return t.next_.get(); }
   friend void vyrMapNextIs(Tag& t, Tag* next) { t.next_.ptrAssign(next); }

 private:
   Vyr::Name name_;
   Vyr::Ptr<Tag> next_;
};

TEST(HashMap, NameKeyedMapFindsEqualNamesFromAnyBody) {
   Vyr::HashMap<Tag, Vyr::Name> map;
   std::vector<std::string> names;
   for (int i = 0; i < 100; ++i) names.push_back("slot" + std::to_string(i));
   for (auto const& n : names) map.newMember(Vyr::make<Tag>(Vyr::Name(n.c_str())).get());

   for (auto const& n : names) {
      Vyr::Name const probe(("slo" + std::string("t") + n.substr(4)).c_str());
      Tag* const found = map[probe];
      ASSERT_NE(found, nullptr) << n;
      EXPECT_EQ(found->name(), probe);
      EXPECT_NE(&found->name().data(), &probe.data());
   }
   EXPECT_EQ(map[Vyr::Name("slot100")], nullptr);
   EXPECT_EQ(map[Vyr::Name("")], nullptr);

   std::vector<std::pair<std::uint32_t, std::string>> order;
   for (Tag* t : map) order.emplace_back(Vyr::bitReverse(t->name().hash()), std::string(t->name().view()));
   EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
   EXPECT_EQ(order.size(), names.size());
}

}  // namespace

// A key that counts what the map asks of it.
struct Probed {
   static inline std::uint64_t asked = 0;
   std::uint32_t hashed;
   unsigned v;
   friend bool operator==(Probed a, Probed b) {
      ++asked;
      return a.v == b.v;
   }
   friend bool operator<(Probed a, Probed b) {
      ++asked;
      return a.v < b.v;
   }
   friend std::uint32_t vyrKeyHash(Probed p) {
      ++asked;
      return p.hashed;
   }
};

class Pebble : public Vyr::PtrInterface {
 public:
   explicit Pebble(Probed key) : key_(key) {}
   unsigned key() const { return key_.v; }
   friend Probed vyrMapKey(Pebble const& p) { return p.key_; }
   friend Pebble* vyrMapNext(Pebble const& p) { return p.next_.get(); }
   friend void vyrMapNextIs(Pebble& p, Pebble* next) { p.next_.ptrAssign(next); }

 private:
   Probed key_;
   Vyr::Ptr<Pebble> next_;
};

// Keys alike in the bits that choose the bucket, which no growth tells
// apart, cost each insert, look-up and removal a few links and a number of
// key comparisons logarithmic in the map's size; map order is kept.
TEST(HashMap, KeysAlikeInTheirLowBitsCostLogarithmicWork) {
   struct Case {
      char const* what;
      Probed (*key)(unsigned);
   };
   Case const cases[] = {
       {"slots 1 to n",
        [](unsigned i) {
           return Probed{i, i};
        }},
       {"slots k<<16",
        [](unsigned i) {
           return Probed{i << 16, i << 16};
        }},
       {"hashes alike in their low 20 bits",
        [](unsigned i) {
           return Probed{(i * 2654435761u) << 20 | 0x5a5a5u, i};
        }},
       {"one hash",
        [](unsigned i) {
           return Probed{7, i};
        }},
   };
   constexpr unsigned n = 4096;
   using PebbleMap = Vyr::HashMap<Pebble, Probed>;
   std::uint64_t const bound = n * 8 * 12;  // a few comparisons for each of log2(n) levels
   for (Case const& c : cases) {
      std::vector<unsigned> order(n);
      for (unsigned i = 0; i < n; ++i) order[i] = i + 1;
      std::shuffle(order.begin(), order.end(), std::mt19937(7));
      std::vector<std::pair<std::uint32_t, unsigned>> expected;
      PebbleMap map;

      Probed::asked = 0;
      for (unsigned i : order) {
         Probed const key = c.key(i);
         map.newMember(Vyr::make<Pebble>(key).get());
         expected.emplace_back(Vyr::bitReverse(key.hashed), key.v);
      }
      EXPECT_LE(Probed::asked, bound) << c.what << ": inserts";
      EXPECT_LE(map.engine().longestWalkNow(), Vyr::HashMapGeneric::longestWalk) << c.what;

      Probed::asked = 0;
      for (unsigned i : order) ASSERT_NE(map.find(c.key(i)), nullptr) << c.what;
      EXPECT_EQ(map.find(c.key(n + 1)), nullptr) << c.what;
      EXPECT_LE(Probed::asked, bound) << c.what << ": look-ups";

      std::sort(expected.begin(), expected.end());
      std::vector<std::pair<std::uint32_t, unsigned>> walked;
      for (Pebble* p : map) walked.emplace_back(Vyr::bitReverse(vyrMapKey(*p).hashed), p->key());
      EXPECT_EQ(walked, expected) << c.what;

      Probed::asked = 0;
      for (unsigned i = 0; i < n / 2; ++i) EXPECT_TRUE(map.deleteMember(map.find(c.key(order[i])))) << c.what;
      EXPECT_LE(Probed::asked, bound) << c.what << ": removals";
      EXPECT_EQ(map.size(), n / 2) << c.what;
      EXPECT_EQ(map.find(c.key(order[0])), nullptr) << c.what;
      EXPECT_NE(map.find(c.key(order[n - 1])), nullptr) << c.what;
   }
}
