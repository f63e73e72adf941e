// LinkQueue: a walk keeps its place by key while entries come and go under
// it, also on a queue whose keys have wrapped; long queues go without
// recursion.
#include <Vyr/support/LinkQueue.h>

#include "Counted.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Testing::Counted;

class Record : public Counted<Record> {
 public:
   explicit Record(unsigned n) : number(n) {}
   unsigned number;
};

class Entry : public Counted<Entry> {
 public:
   Entry(unsigned key, Vyr::Ptr<Record> v) : value(std::move(v)), key_(key) {}
   unsigned fwkQkey() const { return key_; }
   Vyr::Ptr<Entry> next;
   Vyr::Ptr<Record> value;

 private:
   unsigned key_;
};

using Queue = Vyr::LinkQueue<Entry, unsigned, Record>;

// An entry whose record carries the same number as its key.
Vyr::Ptr<Entry> entry(unsigned key) {
   return Vyr::Ptr<Entry>::adopt(new Entry(key, Vyr::Ptr<Record>::adopt(new Record(key))));
}

void fill(Queue& q, std::vector<unsigned> const& keys) {
   for (unsigned k : keys) q.append(entry(k));
}

Entry* find(Queue const& q, unsigned key) {
   for (Entry* e = q.head(); e; e = e->next.get()) {
      if (e->fwkQkey() == key) return e;
   }
   return nullptr;
}

std::vector<unsigned> keys(Queue const& q) {
   std::vector<unsigned> out;
   for (Entry* e = q.head(); e; e = e->next.get()) out.push_back(e->fwkQkey());
   return out;
}

// The numbers of the records still ahead of `it`, the current one first.
std::vector<unsigned> rest(Queue::IteratorConst& it) {
   std::vector<unsigned> out;
   for (; it; it.advance()) out.push_back(it.ptr()->number);
   return out;
}

class LinkQueueTest : public testing::Test {
 protected:
   void TearDown() override {
      EXPECT_EQ(Entry::alive, 0);
      EXPECT_EQ(Record::alive, 0);
   }
};

TEST_F(LinkQueueTest, UnchangedQueueIsWalkedOnceInOrder) {
   Queue q;
   fill(q, {10, 20, 30});
   EXPECT_EQ(q.size(), 3u);
   EXPECT_EQ(q.tail()->fwkQkey(), 30u);

   auto it = q.iterator();
   Record* const first = it.ptr();
   EXPECT_EQ(first->references(), 1u);  // reading the record takes nothing
   EXPECT_EQ(rest(it), (std::vector<unsigned>{10, 20, 30}));
   EXPECT_EQ(find(q, 10)->references(), 1u);  // the walk gave back what it held

   Queue::IteratorConst fromMiddle(&q, find(q, 20));
   EXPECT_EQ(rest(fromMiddle), (std::vector<unsigned>{20, 30}));

   Queue empty;
   EXPECT_FALSE(empty.iterator());
   EXPECT_FALSE(Queue::IteratorConst(nullptr));

   // A walk at its end stays there and has no value.
   auto ended = q.iterator();
   (void)rest(ended);
   ended.advance();
   EXPECT_FALSE(ended);
   EXPECT_EQ(ended.ptr(), nullptr);
}

// The queue changes while the walk stands on one entry; the walk goes on
// with the first entry after the current key.
TEST_F(LinkQueueTest, WalkFindsItsPlaceAfterAChange) {
   struct Case {
      char const* what;
      unsigned standOn;
      std::function<void(Queue&)> change;
      std::vector<unsigned> expected;  // from the entry it stands on
   };
   std::vector<Case> const cases = {
       {"25 added after the current entry", 20, [](Queue& q) { q.insertAfter(find(q, 20), entry(25)); }, {20, 25, 30}},
       {"current entry removed", 20, [](Queue& q) { q.remove(find(q, 20)); }, {20, 30}},
       {"last entry removed while on it", 30, [](Queue& q) { q.remove(find(q, 30)); }, {30}},
       {"5 added at the head, behind the walk", 20, [](Queue& q) { q.insertAfter(nullptr, entry(5)); }, {20, 30}},
       {"entry behind the walk removed", 20, [](Queue& q) { q.remove(find(q, 10)); }, {20, 30}},
       {"next entry removed", 20, [](Queue& q) { q.remove(find(q, 30)); }, {20}},
       {"40 appended while on the tail", 30, [](Queue& q) { q.append(entry(40)); }, {30, 40}},
       {"current and next removed",
        10,
        [](Queue& q) {
           q.remove(find(q, 10));
           q.remove(find(q, 20));
        },
        {10, 30}},
       {"emptied", 20, [](Queue& q) { q.deleteAll(); }, {20}},
   };
   for (Case const& c : cases) {
      Queue q;
      fill(q, {10, 20, 30});
      Queue::IteratorConst it(&q, find(q, c.standOn));
      std::uint32_t const before = q.version();
      c.change(q);
      EXPECT_NE(q.version(), before) << c.what;
      EXPECT_EQ(rest(it), c.expected) << c.what;
   }
}

// An entry removed under the walk stays alive while the walk holds it.
TEST_F(LinkQueueTest, RemovedEntryLivesWhileTheWalkStandsOnIt) {
   Queue q;
   fill(q, {10, 20, 30});
   auto it = q.iterator();
   Vyr::Ptr<Entry> removed = q.remove(find(q, 10));
   ASSERT_TRUE(removed);
   EXPECT_EQ(removed->next, nullptr);
   EXPECT_EQ(keys(q), (std::vector<unsigned>{20, 30}));
   EXPECT_EQ(q.size(), 2u);
   removed = nullptr;
   EXPECT_EQ(Entry::alive, 3);
   EXPECT_EQ(it.ptr()->number, 10u);
   it.advance();
   EXPECT_EQ(Entry::alive, 2);
   EXPECT_EQ(it.ptr()->number, 20u);

   std::uint32_t const before = q.version();
   Entry const stranger(99, nullptr);
   EXPECT_EQ(q.remove(&stranger), nullptr);
   EXPECT_EQ(q.version(), before);
   EXPECT_EQ(q.size(), 2u);

   q.remove(find(q, 30));
   EXPECT_EQ(q.tail(), find(q, 20));
   q.append(entry(40));
   EXPECT_EQ(keys(q), (std::vector<unsigned>{20, 40}));
}

// Keys rise from the head, drop once, and rise again to the tail.
TEST_F(LinkQueueTest, WrappedQueueIsWalkedInQueueOrder) {
   // Changes the version without changing what is queued.
   auto const bump = [](Queue& q) {
      q.append(entry(8));
      q.remove(q.tail());
   };
   for (bool const changing : {false, true}) {
      Queue q;
      fill(q, {250, 255, 3, 7});
      std::vector<unsigned> seen;
      for (auto it = q.iterator(); it; it.advance()) {
         seen.push_back(it.ptr()->number);
         if (changing) bump(q);
      }
      EXPECT_EQ(seen, (std::vector<unsigned>{250, 255, 3, 7})) << changing;
   }

   struct Case {
      unsigned removedWhileOn;
      std::vector<unsigned> expected;
   };
   for (Case const& c : {Case{255, {255, 3, 7}}, Case{3, {3, 7}}, Case{7, {7}}}) {
      Queue q;
      fill(q, {250, 255, 3, 7});
      Queue::IteratorConst it(&q, find(q, c.removedWhileOn));
      q.remove(find(q, c.removedWhileOn));
      EXPECT_EQ(rest(it), c.expected) << c.removedWhileOn;
   }

   // Added past the drop while the walk is before it: visited in its place.
   Queue q;
   fill(q, {250, 255, 3, 7});
   Queue::IteratorConst it(&q, find(q, 255));
   q.insertAfter(find(q, 255), entry(1));
   EXPECT_EQ(rest(it), (std::vector<unsigned>{255, 1, 3, 7}));
}

TEST_F(LinkQueueTest, BookmarkNeedsAnEntryWithANonZeroKey) {
   Queue q;
   fill(q, {0, 4});
   auto it = q.iterator();
   EXPECT_FALSE(it.hasBookmark());
   it.advance();
   EXPECT_TRUE(it.hasBookmark());
   it.advance();
   EXPECT_FALSE(it);
   EXPECT_FALSE(it.hasBookmark());
}

TEST_F(LinkQueueTest, MillionEntriesAreReleasedWithoutRecursion) {
   Vyr::Ptr<Record> const shared = Vyr::Ptr<Record>::adopt(new Record(0));
   {
      Queue q;
      for (unsigned i = 1; i <= 1'000'000; ++i) q.append(Vyr::Ptr<Entry>::adopt(new Entry(i, shared)));
      EXPECT_EQ(q.size(), 1'000'000u);
      EXPECT_EQ(shared->references(), 1'000'001u);
   }
   EXPECT_EQ(Entry::alive, 0);
   EXPECT_EQ(shared->references(), 1u);
}

}  // namespace
