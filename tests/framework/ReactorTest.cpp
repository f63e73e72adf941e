// Binding reactors to entities: when a reactor is in its entity's list and
// where, what it holds, and what happens when one side goes first.
#include "Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Testing::Widget;
using Testing::WidgetWatch;
using Reactor = Vyr::EntityReactor<Widget>;

// An entity that is no Widget.
class Gadget : public Vyr::Entity {
 public:
   Gadget() : Entity("gadget") {}
};

// Follows the links from the head and ignores the list's own count and tail, so a comparison with
// the result checks membership and order; tests that care about count, tail or version ask for
// them separately. The pointers hold no reference and are good only while the reactors live.
std::vector<Reactor*> listed(Widget const& w) {
   std::vector<Reactor*> out;
   for (Reactor* r = w.reactors().head(); r; r = static_cast<Reactor*>(r->vyrListNext())) {
      out.push_back(r);
   }
   return out;
}

using Listed = std::vector<Reactor*>;

class ReactorTest : public testing::Test {
 protected:
   // Sets the adapter flag and the wish to be registered before binding, so that notifierIs() does
   // the linking and already knows at which end. The list holds no reference to the reactor, so
   // the returned pointer is its sole holder: a test that drops it destroys the reactor there and
   // then.
   Vyr::Ptr<WidgetWatch> registered(Widget* w, bool adapter = false) {
      auto r = Vyr::make<WidgetWatch>();
      r->streamAdapter = adapter;
      r->isRegisteredNotifieeIs(true);
      r->notifierIs(Vyr::Ptr<Widget>(w));
      return r;
   }

   Vyr::Ptr<Widget> w1_ = Vyr::make<Widget>("w1");
   Vyr::Ptr<Widget> w2_ = Vyr::make<Widget>("w2");
};

TEST_F(ReactorTest, ReactorIsListedExactlyWhileBoundAndRegistered) {
   auto r = Vyr::make<WidgetWatch>();
   r->isRegisteredNotifieeIs(true);
   // Asking twice while unbound must still give a single link once a notifier arrives.
   r->isRegisteredNotifieeIs(true);
   EXPECT_EQ(w1_->reactors().count(), 0u);

   r->notifierIs(w1_);
   EXPECT_EQ(listed(*w1_), Listed{r.get()});
   EXPECT_EQ(r->notifier().get(), w1_.get());
   EXPECT_EQ(r->name(), "w1");

   // Asking again while listed must not link the reactor a second time. The version is read after
   // this call, so the step of one checked below belongs to the unlinking alone.
   r->isRegisteredNotifieeIs(true);
   EXPECT_EQ(w1_->reactors().count(), 1u);
   std::uint32_t const version = w1_->reactors().version();

   r->isRegisteredNotifieeIs(false);
   EXPECT_EQ(w1_->reactors().count(), 0u);
   EXPECT_EQ(w1_->reactors().version(), version + 1);
   w1_->valueIs(1);
   EXPECT_EQ(r->values, 0);

   r->isRegisteredNotifieeIs(true);
   w1_->valueIs(2);
   // One and not two: the change to 1, made while the reactor was out of the list, is not
   // delivered late.
   EXPECT_EQ(r->values, 1);

   // Unbinding keeps the wish to be registered for the next notifier.
   r->notifierIs(nullptr);
   EXPECT_EQ(w1_->reactors().count(), 0u);
   EXPECT_TRUE(r->isRegisteredNotifiee());
   EXPECT_EQ(r->name(), "");
   r->notifierIs(w2_);
   EXPECT_EQ(listed(*w2_), Listed{r.get()});

   // With no notifier there is no list to leave, so only the wish itself changes.
   auto unbound = Vyr::make<WidgetWatch>();
   unbound->isRegisteredNotifieeIs(true);
   unbound->isRegisteredNotifieeIs(false);
   EXPECT_FALSE(unbound->isRegisteredNotifiee());
}

TEST_F(ReactorTest, StreamAdaptersComeFirstMostRecentFirst) {
   auto first = registered(w1_.get(), true);
   auto plain = registered(w1_.get());
   auto second = registered(w1_.get(), true);
   auto plainToo = registered(w1_.get());
   // Adapters link at the head and plain reactors at the tail, so the list grows as first; first,
   // plain; second, first, plain; and then plainToo at the end.
   EXPECT_EQ(listed(*w1_), (Listed{second.get(), first.get(), plain.get(), plainToo.get()}));
   EXPECT_EQ(w1_->reactors().tail(), plainToo.get());
}

TEST_F(ReactorTest, BoundReactorHoldsItsNotifierAndRebindingMovesItsListing) {
   // Counts are compared with these starting values, so that the test measures just what the
   // reactors add and give back.
   std::uint32_t const refs1 = w1_->references();
   std::uint32_t const refs2 = w2_->references();
   auto r = registered(w1_.get());
   auto other = registered(w2_.get());
   EXPECT_EQ(w1_->references(), refs1 + 1);

   r->notifierIs(w2_);
   EXPECT_EQ(w1_->references(), refs1);
   // One of the two references is other's; the second came with r, which gave up its reference to
   // w1_ in the same call.
   EXPECT_EQ(w2_->references(), refs2 + 2);
   EXPECT_EQ(w1_->reactors().count(), 0u);
   // r was made before other but now stands behind it: rebinding links it anew at the tail of the
   // second list.
   EXPECT_EQ(listed(*w2_), (Listed{other.get(), r.get()}));

   // Dropping the last pointer destroys r, which must both leave the list and return its reference
   // to w2_.
   r = nullptr;
   EXPECT_EQ(listed(*w2_), Listed{other.get()});
   EXPECT_EQ(w2_->references(), refs2 + 1);
}

TEST_F(ReactorTest, NotifierOfAnotherClassLeavesTheReactorUnbound) {
   auto r = registered(w1_.get());
   auto gadget = Vyr::make<Gadget>();
   // The call takes an entity of any class, so the mismatch shows only at run time. The old
   // binding to w1_ is given up all the same, and no reference to the gadget is kept.
   r->notifierIs(gadget);
   EXPECT_EQ(r->rawNotifier(), nullptr);
   EXPECT_EQ(w1_->reactors().count(), 0u);
   EXPECT_EQ(gadget->references(), 1u);

   auto fresh = Vyr::make<WidgetWatch>();
   fresh->notifierIs(gadget);
   EXPECT_EQ(fresh->rawNotifier(), nullptr);
}

// A notification reads every listed reactor as the entity's own interface,
// so one derived from the shared base alone would be called through the
// wrong table: it cannot be made.
struct BesideTheInterface : Reactor {};

// The struct adds no members, so its base is what takes its default constructor away. WidgetWatch
// is the counterpart that shows the same trait come out true for a reactor made through the
// interface.
TEST_F(ReactorTest, OnlyTheEntitysOwnInterfaceMakesReactors) {
   EXPECT_FALSE(std::is_default_constructible_v<BesideTheInterface>);
   EXPECT_TRUE(std::is_default_constructible_v<WidgetWatch>);
}

TEST_F(ReactorTest, ReactivationPutsAPlainReactorLast) {
   auto a = registered(w1_.get());
   auto b = registered(w1_.get());
   auto c = registered(w1_.get());
   // Registered last, yet it heads the list, which is why it comes before b and c below.
   auto adapter = registered(w1_.get(), true);

   a->hasNotificationActiveIs(false);
   EXPECT_EQ(listed(*w1_), (Listed{adapter.get(), b.get(), c.get()}));
   EXPECT_FALSE(a->isRegisteredNotifiee());
   w1_->valueIs(1);
   EXPECT_EQ(a->values, 0);

   // Reactivation links again rather than restoring the old place: a was the first plain reactor
   // and is now behind c.
   a->hasNotificationActiveIs(true);
   EXPECT_EQ(listed(*w1_), (Listed{adapter.get(), b.get(), c.get(), a.get()}));
   EXPECT_TRUE(a->isRegisteredNotifiee());

   adapter->hasNotificationActiveIs(false);
   adapter->hasNotificationActiveIs(true);
   EXPECT_EQ(w1_->reactors().head(), adapter.get());

   // A reactor that was not registered stays out.
   auto quiet = Vyr::make<WidgetWatch>();
   // Bound but never registered, so switching notification off and on must not register it. The
   // count of 4 below is adapter, b, c and a.
   quiet->notifierIs(w1_);
   quiet->hasNotificationActiveIs(false);
   quiet->hasNotificationActiveIs(true);
   EXPECT_FALSE(quiet->isRegisteredNotifiee());
   EXPECT_EQ(w1_->reactors().count(), 4u);
}

// A reactor marked for deletion still leaves the list when it is destroyed:
// the next notification must not reach it.
TEST_F(ReactorTest, DestroyedReactorMarkedForDeletionLeavesTheList) {
   // The doomed reactor stands between two others, so the walk from keep to after would run
   // through it if its link were left in place.
   auto keep = registered(w1_.get());
   auto doomed = registered(w1_.get());
   auto after = registered(w1_.get());
   doomed->vyrMarkedForDeletionIs(true);
   doomed = nullptr;
   EXPECT_EQ(listed(*w1_), (Listed{keep.get(), after.get()}));
   w1_->valueIs(1);
   EXPECT_EQ(keep->values, 1);
   EXPECT_EQ(after->values, 1);
}

TEST_F(ReactorTest, WeakReactorHoldsNoReference) {
   std::uint32_t const refs1 = w1_->references();
   std::uint32_t const refs2 = w2_->references();

   // Made weak before it is bound, so binding takes no reference in the first place.
   auto weakFirst = Vyr::make<WidgetWatch>();
   weakFirst->isWeakReferenceIs(true);
   weakFirst->isRegisteredNotifieeIs(true);
   weakFirst->notifierIs(w1_);
   EXPECT_EQ(w1_->references(), refs1);

   auto weakLater = registered(w1_.get());
   // Bound as a strong holder first, so the switch has to give back the reference already taken.
   weakLater->isWeakReferenceIs(true);
   EXPECT_EQ(w1_->references(), refs1);

   weakFirst->notifierIs(w2_);
   EXPECT_EQ(w1_->references(), refs1);
   EXPECT_EQ(w2_->references(), refs2);
   EXPECT_EQ(listed(*w2_), Listed{weakFirst.get()});

   // Turning strong again takes the reference back.
   weakLater->isWeakReferenceIs(false);
   EXPECT_EQ(w1_->references(), refs1 + 1);
   // One strong and one weak reactor go here. The strong one returns its reference; a weak one
   // that did so too would take the count below its starting value.
   weakLater = nullptr;
   weakFirst = nullptr;
   EXPECT_EQ(w1_->references(), refs1);
   EXPECT_EQ(w2_->references(), refs2);
   EXPECT_EQ(w2_->reactors().count(), 0u);
}

// A weak reactor that outlives its entity hears the entity's last words,
// then finds itself unbound; it can be destroyed or bound again after that.
TEST(WeakReactor, OutlivingItsEntityLeavesItUnbound) {
   // An unregistered weak reactor is not in the list, yet it must be unbound as well, so the list
   // alone cannot tell the entity whom to unbind.
   for (bool const registeredToo : {true, false}) {
      auto widget = Vyr::make<Widget>("w");
      auto weak = Vyr::make<WidgetWatch>();
      weak->isWeakReferenceIs(true);
      weak->isRegisteredNotifieeIs(registeredToo);
      weak->notifierIs(widget);
      bool boundWhenTold = false;
      weak->onValueDo = [&] { boundWhenTold = weak->rawNotifier() != nullptr; };
      // Changes the value while the widget is being destroyed, so a registered reactor is notified
      // at that moment and must still find itself bound.
      widget->onDestroy = [](Widget& w) { w.valueIs(99); };

      widget = nullptr;
      EXPECT_EQ(weak->rawNotifier(), nullptr) << registeredToo;
      EXPECT_EQ(weak->values, registeredToo ? 1 : 0);
      EXPECT_EQ(boundWhenTold, registeredToo);

      auto next = Vyr::make<Widget>("next");
      weak->notifierIs(next);
      // The reactor stays weak after losing its entity: the new widget has no holder but this
      // test.
      EXPECT_EQ(next->references(), 1u);
      next->valueIs(1);
      // The registered reactor has heard 99 from the dying widget and 1 from the new one; the
      // other has heard neither.
      EXPECT_EQ(weak->values, registeredToo ? 2 : 0);
      weak = nullptr;
      EXPECT_EQ(next->reactors().count(), 0u);
   }
}

// Making the only holder weak lets the entity go at once.
TEST(WeakReactor, BecomingWeakAsTheLastHolderUnbindsAtOnce) {
   int destroyed = 0;
   auto weak = Vyr::make<WidgetWatch>();
   {
      auto widget = Vyr::make<Widget>("w");
      widget->onDestroy = [&destroyed](Widget&) { ++destroyed; };
      weak->isRegisteredNotifieeIs(true);
      weak->notifierIs(widget);
   }
   EXPECT_EQ(destroyed, 0);
   // Gives up the last reference, so the widget is destroyed inside this call and the reactor is
   // already unbound when it returns.
   weak->isWeakReferenceIs(true);
   EXPECT_EQ(destroyed, 1);
   EXPECT_EQ(weak->rawNotifier(), nullptr);
   // There is no notifier to take a reference to, and the old one must not come back.
   weak->isWeakReferenceIs(false);
   EXPECT_EQ(weak->rawNotifier(), nullptr);
}

// Weak reactors that go before their entity must leave no trace that the
// entity could reach when it goes.
TEST(WeakReactor, DestroyedBeforeItsEntityLeavesNoTrace) {
   auto widget = Vyr::make<Widget>("w");
   std::vector<Vyr::Ptr<WidgetWatch>> weak;
   for (int i = 0; i < 4; ++i) {
      weak.push_back(Vyr::make<WidgetWatch>());
      weak.back()->isWeakReferenceIs(true);
      // Reactors 0 and 2 are registered, 1 and 3 are not. Dropping 1 and 2 removes one of each
      // kind, which leaves 0 as the one listed reactor and 3 bound outside the list.
      weak.back()->isRegisteredNotifieeIs(i % 2 == 0);
      weak.back()->notifierIs(widget);
   }
   weak[1] = nullptr;
   weak[2] = nullptr;
   EXPECT_EQ(widget->reactors().count(), 1u);
   widget = nullptr;
   EXPECT_EQ(weak[0]->rawNotifier(), nullptr);
   EXPECT_EQ(weak[3]->rawNotifier(), nullptr);
}

TEST(WeakReactor, ManyOutlivingTheirEntityAreAllUnbound) {
   auto widget = Vyr::make<Widget>("w");
   std::vector<Vyr::Ptr<WidgetWatch>> weak;
   // Enough reactors that unbinding them by one nested call each could exhaust the stack.
   for (int i = 0; i < 100'000; ++i) {
      weak.push_back(Vyr::make<WidgetWatch>());
      weak.back()->isWeakReferenceIs(true);
      weak.back()->isRegisteredNotifieeIs(true);
      weak.back()->notifierIs(widget);
   }
   EXPECT_EQ(widget->references(), 1u);
   widget = nullptr;
   for (auto const& r : weak) {
      ASSERT_EQ(r->rawNotifier(), nullptr);
      // The links must be cleared too: the reactors are destroyed one after another later, and a
      // leftover link would point at one already gone.
      ASSERT_EQ(r->vyrListNext(), nullptr);
   }
}

}  // namespace
