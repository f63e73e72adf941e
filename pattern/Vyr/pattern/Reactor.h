// EntityReactor<E>: what every typed reactor interface `E::NotifieeConst`
// shares. It keeps the reactor in E's reactor list exactly while it is bound
// to an E and registered: stream adapters at the head, the most recent first,
// every other reactor at the tail.
//
//    class Fan : public Vyr::ModelEntity<Fan> {
//     public:
//       class NotifieeConst : public Vyr::EntityReactor<Fan> {
//        public:
//          virtual void onMaxRpm() {}
//       };
//    };
//
// E provides `static ListRaw<EntityReactor<E>>& vyrReactorList(E const&)`
// (ModelEntity does). A type that keeps its reactors in its base entity's
// list derives its reactor interface from the base's instead. Notification
// reads every reactor of the list as an E::NotifieeConst, so only that class
// (nested in E, or in the PlainEntity<E> base) may derive from this one: a
// reactor derived from it directly does not compile, for its constructor is
// private.
#pragma once

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Notifiee.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/ListRaw.h>

#include <cstddef>
#include <type_traits>

namespace Vyr {

template <class T>
class PlainEntity;

template <class E>
class VYR_EXPORT EntityReactor : public Entity::NotifieeConst {
 public:
   using Notifier = E;
   friend E;
   template <class>
   friend class PlainEntity;

   // The watched entity; null when unbound, and while its destructor runs.
   Ptr<E const> notifier() const noexcept { return Ptr<E const>(static_cast<E const*>(this->heldNotifier())); }
   E const* typedNotifier() const noexcept { return static_cast<E const*>(rawNotifier()); }

   // A notifier of another class, or one whose destructor runs, leaves the
   // reactor unbound.
   void notifierIs(Ptr<PtrInterface const> const& n) override {
      E const* const next = downcast<E const>(n.get());
      E const* const previous = typedNotifier();
      if (next == previous) return;
      Ptr<E const> const hold(previous);
      notifierRawIs(next);
      if (!isRegisteredNotifiee()) return;
      if (previous) E::vyrReactorList(*previous).unlink(self());
      if (E const* const bound = typedNotifier()) link(*bound);
   }

   void isRegisteredNotifieeIs(bool wanted) const override {
      if (isRegisteredNotifiee() == wanted) return;
      registeredFlagIs(wanted);
      E const* const n = typedNotifier();
      if (!n) return;
      Ptr<E const> const hold(n);
      if (wanted) {
         link(*n);
      } else {
         E::vyrReactorList(*n).unlink(self());
      }
   }

 protected:
   // A destroyed reactor always leaves its list, marked for deletion or not:
   // the next notification must not reach freed memory.
   ~EntityReactor() override {
      E const* const n = typedNotifier();
      if (!n || !isRegisteredNotifiee()) return;
      Ptr<E const> const hold(n);
      E::vyrReactorList(*n).unlink(self());
   }

 private:
   // Private: reactors derive from E::NotifieeConst, its only heir. A new
   // reactor may write, unless E's table says that its reactors start clear.
   EntityReactor() {
      if constexpr (!requires { requires E::Attributes::reactorsStartClear; }) {
         vyr_bitSetIs(Vyr_BitSet(Vyr_BitSet::adapterInitial));
      }
   }

   EntityReactor* self() const noexcept { return const_cast<EntityReactor*>(this); }

   void link(E const& n) const {
      auto& list = E::vyrReactorList(n);
      Ptr<PtrInterface const> const servedFor = this->vyrReactor();
      PtrInterface::NotifieeConst const* const served = servedFor ? servedFor->vyrNotifiee() : nullptr;
      if (served && served->isStreamAdapter()) {
         list.linkAtHead(self());
      } else {
         list.linkAtTail(self());
      }
   }
};

// The writable counterpart of a reactor interface R of entities E: the same
// hooks, with the notifier reached as a changeable entity. R may accept the
// base of E as notifier (a derived entity's reactors), so a notifier that is
// no E gives null.
template <class R, class E>
class VYR_EXPORT Writable : public R {
 public:
   Ptr<E> notifier() const noexcept { return Ptr<E>(const_cast<E*>(downcast<E const>(this->heldNotifier()))); }
};

// The reactor through which a companion (a reflective interface, a stream
// adapter) hears its entity of type E. It holds the entity weakly and its
// owner by a plain pointer, so it keeps neither alive; the owner's
// destructor unbinds it and clears the pointer. Owner provides
// hookHeard(RowTag, key...), reactorException(id) and reactorZeroReferences().
// A companion derives from ReactorHooks<E, Owner>, which adds E's hooks.
template <class E, class Owner>
class VYR_EXPORT OwnerReactor : public E::Notifiee {
 public:
   OwnerReactor(Ptr<E> const& entity, Owner* owner) : owner_(owner) {
      using Bits = PtrInterface::NotifieeConst::Vyr_BitSet;
      this->vyr_bitSetIs(Bits(Bits::adapterInitial));
      this->isRegisteredNotifieeIs(true);
      this->notifierIs(entity);
      this->isWeakReferenceIs(true);
   }

   // The owner counted, as the complete companion it is, so that a caller
   // may keep it; null without one, and while its destructor runs.
   auto vyrReactorAdapter() const noexcept {
      using Complete = typename Owner::VyrCompleteOwner;
      return Ptr<Complete>(static_cast<Complete*>(holdable(owner_)));
   }
   // Takes no reference: the owner holds its reactor, not the other way.
   // The constructor takes the owner uncounted, since a count taken and
   // dropped there would end an owner under construction.
   template <class O>
   void vyrReactorAdapterIs(Ptr<O> const& owner) noexcept {
      owner_ = owner.get();
   }
   void vyrReactorAdapterIs(std::nullptr_t) noexcept { owner_ = nullptr; }
   Ptr<PtrInterface const> vyrReactor() const override { return Ptr<PtrInterface const>(owner_); }
   PtrInterface const* vyrRawReactor() const override { return owner_; }

   void onNotificationException(AttributeId id) override {
      if (owner_) owner_->reactorException(id);
   }
   void onZeroReferences() override {
      if (owner_) owner_->reactorZeroReferences();
      this->hasNotificationActiveIs(false);
   }
   // The owner follows, unless the reactor is marked for deletion.
   void hasNotificationActiveIs(bool on) override {
      if (on == this->notificationActive()) return;
      E::Notifiee::hasNotificationActiveIs(on);
      if (owner_ && !this->vyrMarkedForDeletion()) owner_->hasNotificationActiveIs(on);
   }
   virtual void vyrDoZombieReactors(bool zombie) {
      if (zombie == this->vyrMarkedForDeletion()) return;
      if (this->rawNotifier()) hasNotificationActiveIs(!zombie);
      this->vyrMarkedForDeletionIs(zombie);
   }

 protected:
   // What each of E's hooks does: the owner's hook of the row `tag` names
   // hears it, with the member's key for a collection.
   template <class Tag, class... Key>
   void passOn(Tag tag, Key const&... key) {
      if (owner_) owner_->hookHeard(tag, key...);
   }

 private:
   Owner* owner_;
};

// The reactor of E's companion `Owner`: an OwnerReactor that overrides each
// hook of E's reactor interface, pasted from E's list of rows beside E's
// companions (VYR_REACTOR_HOOKS), so that a notification, or a direct call
// of a hook, reaches the owner's hook of that row.
template <class E, class Owner>
using ReactorHooks =
    typename decltype(reactorHooksOf(static_cast<E const*>(nullptr), static_cast<Owner*>(nullptr)))::type;

}  // namespace Vyr
