/*
 * Implements how a reactor is bound to its notifier, strongly through a reference or weakly
 * through a chain kept by the notifier's entity, and how its active state and registration affect
 * each other. Binding, switching between weak and strong, and destruction all keep one rule: a
 * strong reactor owns one reference, a weak one owns none. The remaining hooks are defaults for
 * derived reactors to override.
 */
#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Notifiee.h>

namespace Vyr {

using Reactor = PtrInterface::NotifieeConst;

// A new reactor is active, but neither registered nor bound.
Reactor::NotifieeConst() { countBitsIs(notificationActiveBit, true); }

Reactor::~NotifieeConst() {
   if (!notifier_) return;
   if (weak_) {
      weakTrackingIs(false);
   } else {
      notifier_->referencesDec();
   }
   notifier_ = nullptr;
}

void Reactor::notifierIs(Ptr<PtrInterface const> const& n) { notifierRawIs(n.get()); }

void Reactor::notifierRawIs(PtrInterface const* n) noexcept {
   // Nothing can hold a notifier whose destructor runs: one given then
   // leaves the reactor unbound.
   n = holdable(n);
   if (n == notifier_) return;
   if (weak_) {
      // Tracking finds its chain through notifier_, so the reactor leaves the old chain before the
      // change and joins the new one after it.
      weakTrackingIs(false);
      notifier_ = n;
      weakTrackingIs(true);
      return;
   }
   // The new notifier is counted before the old is released, since that release may destroy
   // objects that kept the new one alive.
   if (n) n->referencesInc();
   PtrInterface const* old = std::exchange(notifier_, n);
   if (old) old->referencesDec();
}

void Reactor::isWeakReferenceIs(bool weak) noexcept {
   if (weak == weak_) return;
   // A notifier on its way out can't be held: the reactor is unbound now, as
   // the notifier's end would leave it.
   if (!weak && notifier_ && notifier_->vyrInDestruction()) notifierIs(nullptr);
   // Changed only after the unbinding above, which must still see a weak reactor: it then leaves
   // the chain instead of dropping a reference it never took.
   weak_ = weak;
   if (!notifier_) return;
   if (weak) {
      weakTrackingIs(true);  // before the release, which may destroy the notifier
      notifier_->referencesDec();
   } else {
      weakTrackingIs(false);
      notifier_->referencesInc();
   }
}

void Reactor::weakTrackingIs(bool on) noexcept {
   Entity const* const entity = notifier_ ? notifier_->vyrEntity() : nullptr;
   // Only an entity keeps such a chain; for other notifiers there is nothing to link.
   if (!entity) return;
   auto*& head = const_cast<Entity*>(entity)->weakReactors_;
   if (on) {
      weakNext_ = head;
      head = this;
      return;
   }
   // Walks the links rather than the reactors, so the head is unlinked like any other.
   for (NotifieeConst** link = &head; *link; link = &(*link)->weakNext_) {
      if (*link != this) continue;
      *link = weakNext_;
      weakNext_ = nullptr;
      return;
   }
}

void Reactor::isRegisteredNotifieeIs(bool registered) const { registered_ = registered; }

// The active bit changes before the virtual registration call, so an override sees the new state.
// On leaving, registered_ is saved first because that call clears it: a registered reactor
// switched off and on again ends up registered.
void Reactor::hasNotificationActiveIs(bool on) {
   if (on == notificationActive()) return;
   if (on) {
      countBitsIs(notificationActiveBit, true);
      if (flags_.has(Vyr_BitSet::registeredWhileInactive)) isRegisteredNotifieeIs(true);
      return;
   }
   countBitsIs(notificationActiveBit, false);
   flags_.bitsIs(Vyr_BitSet::registeredWhileInactive, registered_);
   isRegisteredNotifieeIs(false);
}

Ptr<PtrInterface const> Reactor::vyrReactor() const { return Ptr<PtrInterface const>(this); }
PtrInterface const* Reactor::vyrRawReactor() const { return this; }
bool Reactor::isStreamAdapter() const { return vyrStreamAdapter() != nullptr; }
String8 Reactor::name() const { return {}; }
// By default the calls with an id end in the one without, so overriding that one hears both.
void Reactor::onNotificationException(AttributeId) { onNotificationException(); }
void Reactor::onNotificationException() {}
void Reactor::handleNotificationException(AttributeId id) { onNotificationException(id); }
void Reactor::handleNotificationException() { onNotificationException(); }
void Reactor::onZeroReferences() {}
void Reactor::handleDefault(ActivityConfig*, AttributeId, bool) {}
void Reactor::onNotification() {}
void Reactor::onCollectionNotification(String8) {}
ActivityConfig* Reactor::activityPtr() const { return nullptr; }
ActivityConfig* Reactor::vyrFwkActivity() { return nullptr; }
ActivityConfig const* Reactor::vyrFwkActivity() const { return nullptr; }

String8 Entity::NotifieeConst::name() const {
   PtrInterface const* const notifier = rawNotifier();
   Entity const* const entity = notifier ? notifier->vyrEntity() : nullptr;
   return entity ? String8(entity->name()) : String8();
}

}  // namespace Vyr
