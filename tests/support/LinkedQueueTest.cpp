// LinkedQueue: copies share elements, never nodes; versions move as users
// of the queue expect; long queues go without recursion.
#include <Vyr/support/LinkedQueue.h>

#include "Counted.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using Testing::Counted;

// Counted starts each object with one reference, so a new Item has to be adopted rather than held
// a second time, or its count would never fall to zero.
class Item : public Counted<Item> {
 public:
   explicit Item(int v) : value(v) {}
   int value;
};

class Node : public Counted<Node> {
 public:
   explicit Node(Vyr::Ptr<Item> e) : element(std::move(e)) {
      // The count is tested before it is lowered, so a value of n lets n nodes through and throws
      // on the next one, leaving -1, which switches the check off again. The throw comes after the
      // base and the element are built, so both are unwound: alive drops back and the element's
      // reference is returned.
      if (failAfter >= 0 && failAfter-- == 0) throw std::runtime_error("no room for a node");
   }
   Vyr::Ptr<Item> element;
   Vyr::Ptr<Node> next;

   // Counts down node constructions; the one that reaches zero throws.
   static inline int failAfter = -1;
};

using Queue = Vyr::LinkedQueue<Node, Item>;

Vyr::Ptr<Item> item(int v) { return Vyr::Ptr<Item>::adopt(new Item(v)); }

std::vector<int> values(Queue const& q) {
   std::vector<int> out;
   for (auto it = q.iterator(); it; ++it) out.push_back((*it)->value);
   return out;
}

Queue queueOf(std::vector<int> const& vs) {
   Queue q;
   for (int v : vs) q.append(item(v));
   return q;
}

class LinkedQueueTest : public testing::Test {
 protected:
   // Disarms the failure switch, which is static and would otherwise leak into the next test, then
   // checks that every node and item made by the test is gone.
   void TearDown() override {
      Node::failAfter = -1;
      EXPECT_EQ(Node::alive, 0);
      EXPECT_EQ(Item::alive, 0);
   }
};

TEST_F(LinkedQueueTest, CopySharesElementsAndStartsAtVersionZero) {
   Queue source = queueOf({1, 2, 3});
   // A raw pointer adds no reference, so the counts below are exact: one from the source's node,
   // two while the copy lives.
   Item* const first = source.head()->element.get();
   {
      Queue copy(source);
      EXPECT_EQ(values(copy), (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(copy.version(), 0u);
      EXPECT_EQ(copy.count(), 3u);
      EXPECT_NE(copy.head(), source.head());
      EXPECT_EQ(copy.head()->element.get(), first);
      EXPECT_EQ(first->references(), 2u);
      EXPECT_EQ(Node::alive, 6);
   }
   EXPECT_EQ(first->references(), 1u);
   EXPECT_EQ(values(source), (std::vector<int>{1, 2, 3}));

   Queue const empty;
   Queue emptyCopy(empty);
   EXPECT_TRUE(emptyCopy.empty());
   EXPECT_EQ(emptyCopy.head(), nullptr);
   EXPECT_EQ(emptyCopy.tail(), nullptr);
   EXPECT_EQ(emptyCopy.version(), 0u);
}

TEST_F(LinkedQueueTest, AssignmentMovesTheVersionOnByExactlyOne) {
   struct Case {
      std::vector<int> target;
      std::vector<int> source;
   };
   // A filled queue emptied, an empty one filled, and one that grows from one element to two: the
   // version moves by one however many nodes go or come.
   for (Case const& c : {Case{{1, 2, 3}, {}}, Case{{}, {4, 5, 6}}, Case{{7}, {8, 9}}}) {
      Queue target = queueOf(c.target);
      Queue const source = queueOf(c.source);
      std::uint32_t const before = target.version();
      target = source;
      EXPECT_EQ(target.version(), before + 1);
      EXPECT_EQ(values(target), c.source);
      EXPECT_EQ(target.count(), c.source.size());
      EXPECT_EQ(target.empty(), target.head() == nullptr);
      EXPECT_EQ(target.empty(), target.tail() == nullptr);
      if (!target.empty()) {
         EXPECT_EQ(target.tail()->next, nullptr);
      }
   }

   Queue q = queueOf({1, 2});
   Node* const head = q.head();
   std::uint32_t const before = q.version();
   Queue& same = q;
   // Self-assignment is the exception to the step of one: the same head node stays and the version
   // does not move.
   q = same;
   EXPECT_EQ(q.head(), head);
   EXPECT_EQ(q.version(), before);
   EXPECT_EQ(values(q), (std::vector<int>{1, 2}));
}

TEST_F(LinkedQueueTest, DeleteAllOnAnEmptyQueueStillMovesTheVersion) {
   Queue q;
   std::uint32_t const before = q.version();
   q.deleteAll();
   EXPECT_EQ(q.version(), before + 1);
   EXPECT_EQ(q.count(), 0u);

   q.append(item(1));
   q.deleteAll();
   EXPECT_TRUE(q.empty());
   EXPECT_EQ(q.tail(), nullptr);
   // Appending after emptying shows that head and tail were both reset; a tail left on the old
   // node would lose the new one.
   q.append(item(2));
   EXPECT_EQ(values(q), (std::vector<int>{2}));
}

// A copy cut short by a failing allocation gives back what it took.
TEST_F(LinkedQueueTest, FailedCopyReleasesTheNodesAlreadyMade) {
   Queue const source = queueOf({1, 2, 3, 4});
   // With 2, the copy's first and second nodes succeed and the third throws, so only the source's
   // four nodes may remain.
   Node::failAfter = 2;
   EXPECT_THROW(Queue copy(source), std::runtime_error);
   EXPECT_EQ(Node::alive, 4);
   for (auto it = source.iterator(); it; ++it) EXPECT_EQ((*it)->references(), 1u);
}

// An iterator holds the node it stands on, so emptying the queue under it
// does not free that node.
TEST_F(LinkedQueueTest, IteratorKeepsItsNodeAlive) {
   Queue q = queueOf({1, 2});
   auto it = q.iterator();
   q.deleteAll();
   ASSERT_TRUE(it);
   EXPECT_EQ((*it)->value, 1);
   // The second node went with the queue: the held node does not keep its successor alive.
   EXPECT_EQ(Node::alive, 1);
}

// Generic code holds a walk's position the way its collection says: a copy
// holds it once more, a drop gives one hold back.
TEST_F(LinkedQueueTest, GenericCodeCopiesAndDropsPositionsThroughTheCollection) {
   Queue q = queueOf({1, 2});
   Node* const first = q.head();
   {
      auto it = q.iterator();
      Vyr::BaseCollection::StrepIterator const& walk = it;
      ASSERT_EQ(walk.collection, &q);
      EXPECT_EQ(walk.position, first);
      EXPECT_EQ(first->references(), 2u);

      // This plain iterator does not release its position when it goes out of scope, so the hold
      // taken here needs exactly one iteratorDelete.
      Vyr::BaseCollection::StrepIterator copied{walk.collection, walk.collection->iteratorSpaceCopy(walk)};
      EXPECT_EQ(copied.position, first);
      EXPECT_EQ(first->references(), 3u);
      walk.collection->iteratorDelete(copied);
      EXPECT_EQ(first->references(), 2u);
      Vyr::BaseCollection::StrepIterator const atEnd{&q, nullptr};
      EXPECT_EQ(q.iteratorSpaceCopy(atEnd), nullptr);

      auto later = it;
      EXPECT_EQ(first->references(), 3u);
      ++later;
      EXPECT_EQ(first->references(), 2u);
      EXPECT_EQ((*later)->value, 2);
      // Assignment takes a hold on the first node and drops the one on the second, which is left
      // with only the link from its predecessor.
      later = it;
      EXPECT_EQ(first->references(), 3u);
      EXPECT_EQ(q.head()->next->references(), 1u);
   }
   EXPECT_EQ(first->references(), 1u);
}

TEST_F(LinkedQueueTest, MillionNodesAreReleasedWithoutRecursion) {
   // One item serves all nodes, so its count shows how many nodes hold it: a million, plus this
   // pointer.
   Vyr::Ptr<Item> const shared = item(0);
   {
      Queue q;
      // Each node owns the next, so releasing the head naively would nest a million destructors
      // and could exhaust the stack.
      for (int i = 0; i < 1'000'000; ++i) q.append(shared);
      EXPECT_EQ(q.count(), 1'000'000u);
      EXPECT_EQ(shared->references(), 1'000'001u);
   }
   EXPECT_EQ(Node::alive, 0);
   EXPECT_EQ(shared->references(), 1u);
}

}  // namespace
