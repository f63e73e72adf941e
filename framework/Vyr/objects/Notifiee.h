// The reactor base. A reactor watches one object, its notifier, and is told
// of its changes through virtual hooks. Three switches decide whether it is
// in its notifier's reactor list: bound (a notifier is set), registered, and
// active. It is listed exactly while all three hold.
//
//    struct Watch : Fan::NotifieeConst { void onMaxRpm() override { ... } };
//    auto w = Vyr::make<Watch>();
//    w->isRegisteredNotifieeIs(true);
//    w->notifierIs(fan);                   // now listed; hears every change
//
// A reactor holds its notifier counted unless it is weak. A weak reactor
// whose notifier is destroyed becomes unbound. Reactors and their notifiers
// belong to one thread at a time.
#pragma once

#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/SnapshotStorage.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>

#include <cstdint>

namespace Vyr {

using AttributeId = std::int32_t;

class Entity;
class ActivityConfig;

class PtrInterface::NotifieeConst : public PtrInterface {
 public:
   // The reactor's notification flags. The masked part belongs to the
   // reactor's owner; the bits outside it belong to the framework.
   class Vyr_BitSet {
    public:
      static constexpr std::uint32_t registeredWhileInactive = 0x80000u;
      static constexpr std::uint32_t adapterInitial = 0x4000000u;  // a companion's word when it is made

      constexpr Vyr_BitSet() noexcept = default;
      constexpr explicit Vyr_BitSet(std::uint32_t word) noexcept : word_(word) {}
      static constexpr std::uint32_t notificationBitMask() noexcept { return 0xfa8fffffu; }

      constexpr std::uint32_t word() const noexcept { return word_; }
      constexpr bool has(std::uint32_t bits) const noexcept { return (word_ & bits) != 0; }
      constexpr void bitsIs(std::uint32_t bits, bool on) noexcept { word_ = on ? word_ | bits : word_ & ~bits; }
      // Replaces the masked part by that of `bits`; the rest stays.
      constexpr void notificationFlagsIs(Vyr_BitSet bits) noexcept {
         word_ = (word_ & ~notificationBitMask()) | (bits.word_ & notificationBitMask());
      }
      friend constexpr bool operator==(Vyr_BitSet, Vyr_BitSet) noexcept = default;

    private:
      std::uint32_t word_ = 0;
   };

   NotifieeConst(NotifieeConst const&) = delete;
   NotifieeConst& operator=(NotifieeConst const&) = delete;

   // Where a notification's snapshot of the reactor list takes its slots.
   using SnapshotStorage = Vyr::SnapshotStorage;

   // The watched object; null when unbound, and while its destructor runs.
   Ptr<PtrInterface const> notifier() const noexcept { return Ptr<PtrInterface const>(heldNotifier()); }
   PtrInterface const* rawNotifier() const noexcept { return notifier_; }
   // Binds the reactor; a typed reactor refuses notifiers of another class.
   virtual void notifierIs(Ptr<PtrInterface const> const& n);

   bool isWeakReference() const noexcept { return weak_; }
   // A weak reactor holds no reference on its notifier. One made strong
   // while its notifier's destructor runs lets go of it instead.
   void isWeakReferenceIs(bool weak) noexcept;

   bool isRegisteredNotifiee() const noexcept { return registered_; }
   // The base only stores the flag; typed reactors also link and unlink.
   virtual void isRegisteredNotifieeIs(bool registered) const;

   // Leaving the active state takes the reactor out of its list and
   // remembers whether it was registered; coming back puts it in again.
   void hasNotificationActiveIs(bool on) override;

   Vyr_BitSet vyr_bitSet() const noexcept { return flags_; }
   virtual void vyr_bitSetIs(Vyr_BitSet flags) { flags_ = flags; }

   // The object this reactor acts for: itself, or what an adapter serves.
   virtual Ptr<PtrInterface const> vyrReactor() const;
   virtual PtrInterface const* vyrRawReactor() const;
   // Whether this reactor is a stream adapter: by default, whether it is a
   // StreamAdapter.
   virtual bool isStreamAdapter() const;
   NotifieeConst const* vyrNotifiee() const noexcept override { return this; }
   // The stream adapter that this reactor is or acts for, else null.
   StreamAdapter const* servedStreamAdapter() const noexcept {
      PtrInterface const* const served = vyrRawReactor();
      return served ? served->vyrStreamAdapter() : nullptr;
   }

   // The notifier's name, empty when unbound.
   virtual String8 name() const;

   // Told when one of its hooks threw during a notification of `id`.
   virtual void onNotificationException(AttributeId id);
   virtual void onNotificationException();
   // What a notification does with a hook that threw: tells the reactor.
   virtual void handleNotificationException(AttributeId id);
   virtual void handleNotificationException();
   // Told, through the notifier's walk, when the notifier's last reference went.
   virtual void onZeroReferences();

   // The framework's generic dispatch. A notification reaches the typed
   // hooks directly, so by default these hear nothing and do nothing.
   virtual void handleDefault(ActivityConfig* activity, AttributeId id, bool whole);
   virtual void onNotification();
   virtual void onCollectionNotification(String8 name);
   // The activity that defers the reactor's deliveries; none by default.
   virtual ActivityConfig* activityPtr() const;
   virtual ActivityConfig* vyrFwkActivity();
   virtual ActivityConfig const* vyrFwkActivity() const;

   AttributeId pendingAttributeId() const noexcept { return pending_; }
   void pendingAttributeIdIs(AttributeId id) noexcept { pending_ = id; }

   // The link of the notifier's reactor list.
   NotifieeConst* vyrListNext() const noexcept { return listNext_; }
   void vyrListNextIs(NotifieeConst* next) const noexcept { listNext_ = next; }

 protected:
   NotifieeConst();
   ~NotifieeConst() override;

   // Stores the notifier, counting it unless weak; one whose destructor
   // runs is stored as null. Typed reactors call this from their notifierIs
   // after the class test and around their list work.
   void notifierRawIs(PtrInterface const* n) noexcept;
   // The notifier as a counted pointer may take it: null while its
   // destructor runs, since nothing can keep it then.
   PtrInterface const* heldNotifier() const noexcept { return holdable(notifier_); }
   void registeredFlagIs(bool registered) const noexcept { registered_ = registered; }

 private:
   friend class Entity;
   void weakTrackingIs(bool on) noexcept;

   // The pointers first and the narrow fields last, so that a derived
   // class's first narrow fields fill the end of the last word: a stream
   // adapter's companion is the reactor base and its owner pointer.
   Vyr_BitSet flags_;
   PtrInterface const* notifier_ = nullptr;
   mutable NotifieeConst* listNext_ = nullptr;
   // The chain of the weak reactors of one entity, which unbinds them when
   // it goes. Singly linked, as the reactor list is: a reactor leaves it by
   // a walk from the entity's head, and an entity has few weak reactors.
   NotifieeConst* weakNext_ = nullptr;
   AttributeId pending_ = 0;
   bool weak_ = false;
   mutable bool registered_ = false;
};

class PtrInterface::Notifiee : public PtrInterface::NotifieeConst {
 protected:
   Notifiee() = default;
};

}  // namespace Vyr
