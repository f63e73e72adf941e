// The bases every model entity type derives from.
//
//    class Fan : public Vyr::ModelEntity<Fan>, public Vyr::CollectionElement<Fan, FanId> { ... };
//    class SlotConfig : public Vyr::DerivedModelEntity<SlotConfig, Hardware::HxmConfig>, ... { ... };
//
// ModelEntity<T> keeps T's reactor list, tells the reactors when T's last
// reference goes, and names T's attributes from T's table (T::Attributes).
// DerivedModelEntity<T, Base> is for a type that extends another model entity:
// it keeps its reactors in Base's list and names only its own attributes.
// CollectionElement<T, K> gives an element type the chain link through which
// its parent's keyed collection holds it, keyed by K.
#pragma once

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/ValidPtr.h>
#include <Vyr/pattern/LogRange.h>
#include <Vyr/pattern/Reactor.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/ListRaw.h>

#include <type_traits>

namespace Vyr {

// The name of attribute `id` among T's own rows, or null.
template <class Table>
char const* ownAttributeName(Table const& table, AttributeId id) noexcept {
   char const* found = nullptr;
   table.any([&](auto const& row) {
      if (row.id != id) return false;
      found = row.name;
      return true;
   });
   return found;
}

// Every reactor of the list, in list order, hears `hook` if it is an R; a
// reactor that throws is reported to with `id`. Each reactor's turn runs
// under an Expect guard for the notification id, lifted for the report: one
// guard for the walk, which is all that is ever innermost between turns.
// The walk is inlined into each notifying operation: the hook a row names is
// then a constant, and each reactor hears it through one virtual call.
template <class R, class List, class Hook>
[[gnu::always_inline]] inline void tellReactors(List const& list, AttributeId id, Hook const& hook) {
   using Listed = typename List::value_type;
   if (list.empty()) return;
   Expect guard(ExceptionIds::notification);
   snapshotWalk(
       list,
       [hook](Listed& r) {
          if constexpr (std::is_same_v<R, typename Listed::Notifier::NotifieeConst>) {
             hook(static_cast<R&>(r));
          } else if (auto* typed = dynamic_cast<R*>(&r)) {
             hook(*typed);
          }
       },
       [&](Listed& r) {
          Expect::Lapse const lifted(guard);
          r.handleNotificationException(id);
       });
}

// A change of attribute `id`: each reactor hears its typed hook, then
// vyrHeard with the id and, for a collection, the member's key.
template <class R, class List, class Hook>
[[gnu::always_inline]] inline void notifyReactors(List const& list, AttributeId id, Hook const& hook,
                                                  void const* key = nullptr) {
   tellReactors<R>(list, id, [hook, id, key](R& r) {
      hook(r);
      if (r.vyrHearsAll()) r.vyrHeard(id, key);
   });
}

// The attribute id under which zero-reference notifications report errors.
inline constexpr AttributeId zeroReferencesAttributeId = 5;

// What every collection element type derives from, to be told apart.
struct CollectionElementBase {};

// What every model type tells of itself: its own attribute names, then its
// base's, its key as a member, and its type object where it has one.
template <class T, class Base>
class VYR_EXPORT DescribedEntity : public Base {
 public:
   String8 attributeString(AttributeId id) const override {
      if (char const* own = ownAttributeName(T::Attributes::all, id)) return own;
      return Base::attributeString(id);
   }

   // A member keyed by name has its name; one keyed by a value, that value.
   String8 memberKey() const override {
      if constexpr (std::is_base_of_v<CollectionElementBase, T>) {
         if constexpr (!std::is_same_v<typename T::Key, Name>) {
            return valueToStrep(vyrMapKey(static_cast<T const&>(*this)));
         }
      }
      return Base::memberKey();
   }

   VyrType const* fwkType() const override {
      if constexpr (requires { T::_fwkType(); }) {
         return T::_fwkType();
      } else {
         return Base::fwkType();
      }
   }

   // Vyr::make refuses a T made with a constructor value that its own log
   // would refuse from a peer, whoever makes it: a collection, a factory, a
   // caller, a record (whose reader refused such a value already). Taken,
   // it would close every link that carried it, each new one again.
   friend void vyrMadeCheck(T const& e) { constructorValuesCheck(e); }

 protected:
   using Base::Base;
};

template <class T, class Base = Entity>
class VYR_EXPORT ModelEntity : public DescribedEntity<T, Base> {
   using Described = DescribedEntity<T, Base>;

 public:
   using ReactorList = ListRaw<EntityReactor<T>>;
   static ReactorList& vyrReactorList(T const& e) noexcept { return e.vyrReactors_; }

   // The stream adapters: one per log, found through the reactor list, where
   // their companions sit at the head.
   Ptr<Entity::VyrNboAttrLogSa> vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) override;
   using Entity::vyrNboAttrLogSa;
   ValidPtr<Entity::VyrNboAttrLogSa> vyrNboAttrLogSaIs(PtrInterface::NotifieeConst::Vyr_BitSet bits, unsigned flags,
                                                       Ptr<NboAttrLog::Out> const& out, PtrInterface* context) override;
   // The same; an adapter made here stands under `peerId`, the peer's, from
   // the first, or under a fresh id of this end's with 0. An element the
   // peer announces is bound once, not under an id of this end's first that
   // the peer's then replaces: each entry and removal in a large table is a
   // cache miss.
   ValidPtr<Entity::VyrNboAttrLogSa> vyrNboAttrLogSaIsUnder(PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                            unsigned flags, Ptr<NboAttrLog::Out> const& out,
                                                            PtrInterface* context, EntityId peerId);
   Ptr<Entity::VyrNboAttrLogSa> vyrNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out) override;
   Ptr<Entity::VyrNboAttrLogSa> vyrNboAttrLogSaForMsgChannel(Ptr<Entity::VyrNboAttrLogSa> const& given) const override;
   bool vyrHasAttrLogInterface() const override { return true; }

   // Every reactor hears onZeroReferences().
   void zeroReferencesIs(bool) override {
      tellReactors<typename T::NotifieeConst>(vyrReactors_, zeroReferencesAttributeId,
                                              [](auto& r) { r.onZeroReferences(); });
   }

 protected:
   using Described::Described;
   ~ModelEntity() override { vyrReactors_.deleteAll(); }

   mutable ReactorList vyrReactors_;
};

template <class T, class Base>
class VYR_EXPORT DerivedModelEntity : public DescribedEntity<T, Base> {
   using Described = DescribedEntity<T, Base>;

 public:
   // The model entity type this one extends.
   using VyrModelBase = Base;

 protected:
   using Described::Described;
};

// An entity made from a name, with no attributes of its own and no hooks
// beyond the framework's:
//
//    class FanConfig : public Vyr::PlainEntity<FanConfig> {
//     public:
//       using PlainEntity::PlainEntity;
//       struct Attributes {
//          static constexpr char const* qualifiedName = "Environment::Cooling::FanConfig";
//          static constexpr auto all = Vyr::table();
//       };
//    };
//
// Its reflective companions are written once for all plain entities
// (Reflection.h); T's source file makes them with
// `template class Vyr::PlainEntity<FanConfig>;`.
template <class T>
class VYR_EXPORT PlainEntity : public ModelEntity<T> {
 public:
   class NotifieeConst : public EntityReactor<T> {};
   using Notifiee = Writable<NotifieeConst, T>;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static VyrType const* _fwkType();

   explicit PlainEntity(Name name) : ModelEntity<T>(std::move(name)) {}
};

// A plain entity has no hooks: its companions' reactor is the bare one.
template <class T, class Owner>
std::type_identity<OwnerReactor<T, Owner>> reactorHooksOf(PlainEntity<T> const*, Owner*);
// The attribute that stands for an element's key in its type's description.
inline constexpr AttributeId fwkKeyId = 0;

template <class T, class K>
class VYR_EXPORT CollectionElement : public CollectionElementBase {
 public:
   using Key = K;

   friend T* vyrMapNext(T const& t) noexcept { return link(t).get(); }
   // Setting the link counts as a change of the element.
   friend void vyrMapNextIs(T& t, T* next) noexcept {
      link(t).ptrAssign(next);
      t.changeCountInc();
   }
   friend K vyrMapKey(T const& t) noexcept {
      if constexpr (std::is_same_v<K, Name>) {
         return t.name();
      } else {
         K key{};
         T::Attributes::all.any([&](auto const& row) {
            if constexpr (std::remove_cvref_t<decltype(row)>::kind == RowKind::key) {
               key = t.*row.field;
               return true;
            }
            return false;
         });
         return key;
      }
   }

 protected:
   CollectionElement() noexcept = default;
   ~CollectionElement() = default;

 private:
   static Ptr<T>& link(T const& t) noexcept {
      return const_cast<CollectionElement&>(static_cast<CollectionElement const&>(t)).next_;
   }
   Ptr<T> next_;
};

}  // namespace Vyr
