// The reactor list of an entity and the snapshot walk that notifies it: a
// hook may add, drop or release reactors, its own included, while the walk
// goes on.
#include "Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Testing::Widget;
using Testing::WidgetWatch;
using List = Widget::ReactorList;
using Listed = Vyr::EntityReactor<Widget>;

std::vector<Listed*> order(List const& list) {
   std::vector<Listed*> out;
   for (Listed* r = list.head(); r; r = static_cast<Listed*>(r->vyrListNext())) {
      out.push_back(r);
   }
   return out;
}

// The list by itself: links, counts and versions.
class ListRawTest : public testing::Test {
 protected:
   ListRawTest() {
      for (auto& r : r_) r = Vyr::make<WidgetWatch>();
   }
   WidgetWatch* r(int i) { return r_[i].get(); }

   Vyr::Ptr<WidgetWatch> r_[4];
   List list_;
};

TEST_F(ListRawTest, LinkingAtEitherEndKeepsHeadTailAndCount) {
   list_.linkAtTail(r(1));
   list_.linkAtHead(r(0));
   list_.linkAtTail(r(2));
   EXPECT_EQ(order(list_), (std::vector<Listed*>{r(0), r(1), r(2)}));
   EXPECT_EQ(list_.tail(), r(2));
   EXPECT_EQ(list_.count(), 3u);
   EXPECT_EQ(list_.version(), 3u);
   EXPECT_EQ(r(2)->vyrListNext(), nullptr);
   // The list holds no references.
   EXPECT_EQ(r(0)->references(), 1u);
}

TEST_F(ListRawTest, UnlinkMendsTheListAndMovesTheTailBack) {
   list_.linkAtTail(r(0));
   list_.linkAtTail(r(1));
   list_.linkAtTail(r(2));

   list_.unlink(r(2));
   EXPECT_EQ(list_.tail(), r(1));
   EXPECT_EQ(r(1)->vyrListNext(), nullptr);

   list_.linkAtTail(r(2));
   list_.unlink(r(1));
   EXPECT_EQ(order(list_), (std::vector<Listed*>{r(0), r(2)}));
   // Its own link still leads on, for an iterator that stands on it.
   EXPECT_EQ(r(1)->vyrListNext(), r(2));

   list_.unlink(r(0));
   EXPECT_EQ(list_.head(), r(2));
   std::uint32_t const version = list_.version();
   list_.unlink(r(2));
   EXPECT_EQ(list_.head(), nullptr);
   EXPECT_EQ(list_.tail(), nullptr);
   EXPECT_EQ(list_.count(), 0u);
   EXPECT_EQ(list_.version(), version + 1);
}

TEST_F(ListRawTest, UnlinkingAReactorNotInTheListChangesNothing) {
   list_.unlink(r(0));
   EXPECT_EQ(list_.version(), 0u);
   list_.linkAtTail(r(0));
   list_.linkAtTail(r(1));
   list_.unlink(r(3));
   EXPECT_EQ(list_.version(), 2u);
   EXPECT_EQ(list_.count(), 2u);
   EXPECT_EQ(order(list_), (std::vector<Listed*>{r(0), r(1)}));
}

TEST_F(ListRawTest, IteratorOnAnUnlinkedReactorGoesOnWithItsFollower) {
   list_.linkAtTail(r(0));
   list_.linkAtTail(r(1));
   list_.linkAtTail(r(2));
   List::LrIterator it(list_);
   ++it;
   ASSERT_EQ(it.get(), r(1));
   EXPECT_EQ(r(1)->references(), 2u);
   list_.unlink(r(1));
   ++it;
   EXPECT_EQ(it.get(), r(2));
   ++it;
   EXPECT_FALSE(it);
   ++it;  // at the end it stays there
   EXPECT_FALSE(it);
   EXPECT_EQ(it.previous(), r(2));
}

TEST_F(ListRawTest, DeleteAllClearsEveryLinkAndMovesTheVersionOnce) {
   list_.deleteAll();
   EXPECT_EQ(list_.version(), 1u);
   EXPECT_EQ(list_.count(), 0u);

   for (int i = 0; i < 3; ++i) list_.linkAtTail(r(i));
   std::uint32_t const version = list_.version();
   list_.deleteAll();
   EXPECT_EQ(list_.version(), version + 1);
   EXPECT_EQ(list_.count(), 0u);
   EXPECT_EQ(list_.head(), nullptr);
   EXPECT_EQ(list_.tail(), nullptr);
   for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r(i)->vyrListNext(), nullptr);
      EXPECT_EQ(r(i)->references(), 1u);
   }
}

TEST(ListRaw, DeleteAllOfManyReactorsWalksWithoutRecursion) {
   std::vector<Vyr::Ptr<WidgetWatch>> reactors;
   List list;
   for (int i = 0; i < 200'000; ++i) {
      reactors.push_back(Vyr::make<WidgetWatch>());
      list.linkAtTail(reactors.back().get());
   }
   list.deleteAll();
   EXPECT_EQ(list.count(), 0u);
   for (auto const& r : reactors) ASSERT_EQ(r->vyrListNext(), nullptr);
}

// Notifications of a widget, told as the reactors hear them.
class SnapshotWalkTest : public testing::Test {
 protected:
   // A registered reactor of the widget whose hooks write to the log.
   Vyr::Ptr<WidgetWatch> watch(std::string const& name, std::function<void()> action = {}) {
      auto w = Vyr::make<WidgetWatch>();
      w->onValueDo = [this, name, action] {
         log_.push_back(name);
         if (action) action();
      };
      w->onExceptionDo = [this, name](Vyr::AttributeId id) { log_.push_back(name + "!" + std::to_string(id)); };
      w->onDestroy = [this, name] { log_.push_back("~" + name); };
      w->isRegisteredNotifieeIs(true);
      w->notifierIs(widget_);
      return w;
   }
   void notify() { widget_->valueIs(widget_->value() + 1); }
   std::vector<std::string> heard() { return std::exchange(log_, {}); }
   using Log = std::vector<std::string>;

   Log log_;
   Vyr::Ptr<Widget> widget_ = Vyr::make<Widget>("w");
};

TEST_F(SnapshotWalkTest, EveryReactorHearsTheChangeInListOrder) {
   notify();  // nobody listens: nothing to do
   auto a = watch("a");
   auto b = watch("b");
   auto c = watch("c");
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b", "c"}));
   // The walk gave back every reference it took.
   EXPECT_EQ(b->references(), 1u);
}

TEST_F(SnapshotWalkTest, ReactorLinkedDuringTheWalkHearsOnlyTheNextChange) {
   Vyr::Ptr<WidgetWatch> late;
   auto a = watch("a", [&] {
      if (!late) late = watch("late");
   });
   auto b = watch("b");
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b"}));
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b", "late"}));
}

TEST_F(SnapshotWalkTest, ReactorUnlinkedByAnEarlierHookButStillHeldStillHears) {
   Vyr::Ptr<WidgetWatch> b;
   auto a = watch("a", [&] { b->isRegisteredNotifieeIs(false); });
   b = watch("b");
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b"}));
   notify();
   EXPECT_EQ(heard(), (Log{"a"}));
}

TEST_F(SnapshotWalkTest, ReactorReleasedByAnEarlierHookIsPassedOverAndDestroyed) {
   Vyr::Ptr<WidgetWatch> b;
   auto a = watch("a", [&] { b = nullptr; });
   b = watch("b");
   auto c = watch("c");
   notify();
   EXPECT_EQ(heard(), (Log{"a", "~b", "c"}));
   EXPECT_EQ(widget_->reactors().count(), 2u);
}

TEST_F(SnapshotWalkTest, ReactorReleasingItselfSurvivesItsOwnHook) {
   Vyr::Ptr<WidgetWatch> a;
   a = watch("a", [&] {
      WidgetWatch* const self = a.get();
      a = nullptr;
      log_.push_back("still " + std::to_string(self->values));
   });
   auto b = watch("b");
   notify();
   EXPECT_EQ(heard(), (Log{"a", "still 1", "~a", "b"}));
}

// Only reactors that nobody else holds are passed over, and the first one is
// told before anything is tested. The framework's hold keeps these two alive
// with no pointer of their own.
TEST_F(SnapshotWalkTest, TheFirstReactorIsAlwaysTold) {
   WidgetWatch* held[2];
   for (int i = 0; i < 2; ++i) {
      auto w = watch(i == 0 ? "first" : "second");
      w->countBitsIs(Vyr::CountWord::frameworkHoldBit, true);
      held[i] = w.get();
   }
   auto last = watch("last");
   notify();
   EXPECT_EQ(heard(), (Log{"first", "last"}));

   for (WidgetWatch* w : held) {
      w->countBitsIs(Vyr::CountWord::frameworkHoldBit, false);
      Vyr::Ptr<WidgetWatch> release(w);
   }
   EXPECT_EQ(heard(), (Log{"~first", "~second"}));
}

TEST_F(SnapshotWalkTest, ThrowingHookIsReportedToItsReactorBeforeTheNextOneHears) {
   auto a = watch("a");
   auto b = watch("b", [] { throw std::runtime_error("b fails"); });
   auto c = watch("c", [] { throw Vyr::RangeException("c fails"); });
   auto d = watch("d");
   EXPECT_NO_THROW(notify());
   EXPECT_EQ(heard(), (Log{"a", "b", "b!258", "c", "c!258", "d"}));
   EXPECT_EQ(b->exceptions, 1);
   EXPECT_EQ(b->references(), 1u);
}

// The copy goes by the links, whatever the count says: a list whose links
// run past its count, or stop short of it, is heard as far as its links go,
// and every reference the walk took goes back.
TEST_F(SnapshotWalkTest, SnapshotFollowsTheLinksWhereTheCountDisagrees) {
   auto a = watch("a");
   auto b = watch("b");
   auto unlisted = Vyr::make<WidgetWatch>();
   unlisted->onValueDo = [this] { log_.push_back("unlisted"); };

   b->vyrListNextIs(unlisted.get());
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b", "unlisted"}));
   b->vyrListNextIs(nullptr);

   a->vyrListNextIs(nullptr);
   notify();
   EXPECT_EQ(heard(), (Log{"a"}));
   a->vyrListNextIs(b.get());

   for (auto const* r : {a.get(), b.get(), unlisted.get()}) EXPECT_EQ(r->references(), 1u);
   notify();
   EXPECT_EQ(heard(), (Log{"a", "b"}));
}

// The walk's slots come from the thread's store: a change in the steady state
// takes a block from it and gives it back, a nested walk takes another, and a
// list longer than the store's largest block is heard all the same.
TEST_F(SnapshotWalkTest, SlotsComeFromTheThreadsStoreWhateverTheNesting) {
   auto other = Vyr::make<Widget>("other");
   std::vector<std::size_t> keptInHooks;
   auto inner = Vyr::make<WidgetWatch>();
   inner->onValueDo = [&] { keptInHooks.push_back(Vyr::SnapshotStorage::keptCount()); };
   inner->isRegisteredNotifieeIs(true);
   inner->notifierIs(other);
   auto outer = watch("outer", [&] {
      keptInHooks.push_back(Vyr::SnapshotStorage::keptCount());
      other->valueIs(other->value() + 1);
   });
   notify();  // the first blocks of this thread may come from the heap
   std::size_t const kept = Vyr::SnapshotStorage::keptCount();
   ASSERT_GE(kept, 2u);
   keptInHooks.clear();
   for (int i = 0; i < 3; ++i) notify();
   EXPECT_EQ(keptInHooks, (std::vector<std::size_t>{kept - 1, kept - 2, kept - 1, kept - 2, kept - 1, kept - 2}));
   EXPECT_EQ(Vyr::SnapshotStorage::keptCount(), kept);

   std::vector<Vyr::Ptr<WidgetWatch>> many;
   for (int i = 0; i < 100; ++i) many.push_back(watch(std::to_string(i)));
   heard();
   notify();
   auto const log = heard();
   ASSERT_EQ(log.size(), 101u);
   EXPECT_EQ(log[1], "0");
   EXPECT_EQ(log[100], "99");
   EXPECT_EQ(many[50]->references(), 1u);
}

// An error from the report itself ends the walk; the change stays made and
// every reference the walk took goes back once, told reactors' included.
TEST_F(SnapshotWalkTest, ThrowingExceptionReportEndsTheWalk) {
   auto first = watch("first");
   auto a = watch("a", [] { throw std::runtime_error("a fails"); });
   a->onExceptionDo = [](Vyr::AttributeId) { throw std::logic_error("cannot report"); };
   auto b = watch("b");
   EXPECT_THROW(widget_->valueIs(5), std::logic_error);
   EXPECT_EQ(widget_->value(), 5);
   EXPECT_EQ(heard(), (Log{"first", "a"}));
   EXPECT_EQ(first->references(), 1u);
   EXPECT_EQ(a->references(), 1u);
   EXPECT_EQ(b->references(), 1u);
}

}  // namespace
