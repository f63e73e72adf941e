// Reflection of the model's types, written once over their attribute tables.
//
// Every entity type T has `T::GenericIf_` (an EntityGenericIf<T>), `T::_Type`
// (an EntityTypeObject<T>) and `T::VyrNboAttrLogSa` (an EntityStreamAdapter<T>).
// T's header only names them; its model file's Companions.h completes them,
// and T's source file defines T::_fwkType():
//
//    VYR_ENTITY_COMPANIONS(Fan, OSTREL_FAN_ROWS)   // in <Ostrel/Companions.h>
//    VYR_ENTITY_TYPE(Fan)                   // in Fan.cpp, which includes it
//
// A type whose interface adds to EntityGenericIf defines `GenericIf_` itself
// in the Companions.h and then says `VYR_ENTITY_COMPANIONS_OBJECT(T, ROWS)`.
//
// A PlainEntity has all three already: its source file only makes them, with
// `template class Vyr::PlainEntity<FanConfig>;`.
//
// An interface reads and writes T's attributes by id, inserts into and
// removes from its collections, walks them, and turns every change of the
// entity into onAttribute (deferred while its activity defers), through a
// hook of its own per row: `onMaxRpm()`, `onTempSensor(TempSensorId)` and
// `onTempSensor()`. A type that extends another answers the base's
// attributes through the base's rows.
//
// A root whose table says `static constexpr bool listConstructor = true;` is
// made by its type object from an argument list: its name, then T's
// constructor parameters in declaration order.
#pragma once

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/Enumeration.h>
#include <Vyr/pattern/FileTypes.h>
#include <Vyr/pattern/HookNames.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/reflection/GenericIf.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/reflection/Value.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

// ------------------------------------------------------------ value types

template <class V>
VyrType const* typeObjectOf() {
   using T = std::remove_cvref_t<V>;
   if constexpr (IsPtr<T>::value) {
      return std::remove_const_t<typename T::element_type>::_fwkType();
   } else if constexpr (std::is_same_v<T, Name>) {
      return Name::_fwkType();
   } else if constexpr (requires(T * t) { vyrTypeObject(t); }) {
      // A value whose model names its type object by a function of its own.
      return vyrTypeObject(static_cast<T*>(nullptr));
   } else if constexpr (requires { T::_fwkType(); }) {
      return T::_fwkType();
   } else {
      return Builtin<T>::_fwkType();
   }
}

// A value or entity reference as a reflective interface. A reference to a
// const entity gives a read-only interface whatever `isConst` says.
template <class V>
Ptr<GenericIf> wrapValue(V const& value, bool isConst) {
   if constexpr (IsPtr<V>::value) {
      using E = std::remove_const_t<typename V::element_type>;
      bool const readOnly = isConst || std::is_const_v<typename V::element_type>;
      return VyrType::genericIf(static_cast<PtrInterface*>(const_cast<E*>(value.get())), readOnly);
   } else {
      return typeObjectOf<V>()->genericIf(static_cast<void const*>(&value), isConst);
   }
}

// The value an interface holds, as a V; an entity reference may be null
// where `nullable` (a null interface), every other missing value is a type
// error naming `param`.
template <class V>
V unwrapValue(GenericIf const* gi, char const* param, bool nullable) {
   if constexpr (IsPtr<V>::value) {
      using E = std::remove_const_t<typename V::element_type>;
      if (!gi) {
         if (!nullable) GenericIf::throwTypeException(param);
         return nullptr;
      }
      auto const* e = static_cast<E const*>(gi->voidPtrIs(Ptr<VyrType const>(E::_fwkType())));
      return V(const_cast<E*>(e));
   } else {
      if (!gi) GenericIf::throwTypeException(param);
      return valueOf<V>(*gi, typeObjectOf<V>());
   }
}

// The short name of a qualified one: what follows the last "::".
VYR_EXPORT char const* shortNameOf(char const* qualifiedName) noexcept;

// The elements of an argument list; anything but a list is a type error.
VYR_EXPORT std::vector<Ptr<GenericIf>> argumentsOf(GenericIf const* list);

namespace detail {

// Describes the model file that declares T, where that file has a
// registration (`vyrFileRegistration(void const*)` beside T, with the
// file's list of types). It makes the file's type objects itself, so a
// first request may find its type made.
template <class T>
void registerFileOf() {
   if constexpr (requires { vyrFileRegistration(static_cast<T const*>(nullptr)); }) {
      using Types = decltype(vyrFileTypes(static_cast<T const*>(nullptr)));
      (void)ListedInItsFile<T, listedIn<T, Types>>{};
      vyrFileRegistration(static_cast<T const*>(nullptr));
   }
}

}  // namespace detail

// Makes the type object of T once. The slot is filled before an entity type
// enters its base's derived-type queue, so a request set off by that finds it.
template <class TypeObject, class T = typename TypeObject::Described>
VyrType const* lazyTypeObject(VyrType const*& slot) {
   if (slot) return slot;
   detail::registerFileOf<T>();
   if (slot) return slot;
   auto* type = new TypeObject();
   slot = type;
   type->referencesLeak();
   if (VyrType const* base = type->base()) const_cast<VyrType*>(base)->derivedTypeQEnq(Ptr<VyrType>(type));
   return slot;
}

// ------------------------------------------------------------ identifiers

// The interface of an identifier: its value, and the attributes value 2,
// min 3, max 4 and hash 5, read-only.
template <class X>
class VYR_EXPORT IdentifierGenericIf : public ValueGenericIf<X> {
 public:
   using Rep = typename X::ValueType;

   // Made registered, though it has no notifier to be listed with: switched
   // off and on again, it comes back as it was made.
   IdentifierGenericIf(VyrType const* type, X value, bool isConst) noexcept : ValueGenericIf<X>(type, value, isConst) {
      this->registeredFlagIs(true);
   }
   IdentifierGenericIf(X value, bool isConst) : IdentifierGenericIf(X::_fwkType(), value, isConst) {}

   // The interface of `value`, read-only when `isConst`.
   static Ptr<GenericIf> GenericIf_Is(X value, bool isConst) { return X::_fwkType()->genericIf(&value, isConst); }

   // From an argument list of one value, which must be there and in range;
   // a second is refused after that.
   static Ptr<GenericIf> genericIfListConstructor(Ptr<GenericIf const> const& arguments) {
      auto const args = argumentsOf(arguments.get());
      auto const value = unwrapValue<Rep>(args.empty() ? nullptr : args[0].get(), "value", false);
      X const checked = X::checked(value);
      if (args.size() > 1) GenericIf::throwUnknownArgException(X::shortName);
      return GenericIf_Is(checked, false);
   }

   // Names are known from the type's records alone: an undescribed type has none.
   AttributeId attributeId(String8 const& name) const override {
      if (auto record = this->type()->typeAttr()->attr(name)) return record->attributeId();
      return GenericIf::attributeId(name);
   }

   Ptr<GenericIf> attributeOp(GenericIf::AttributeOp const& op, Ptr<GenericIf const> const& index,
                              Ptr<GenericIf> const& value) override {
      if (op.modifies() && this->isConst()) GenericIf::throwConstException(GenericIf::constText);
      if (op.attributeId < 2 || op.attributeId > 5) return GenericIf::attributeOp(op, index, value);
      char const* const name = names[op.attributeId - 2];
      if (index) GenericIf::throwBadIndexAttrException(name);
      if (op.operationCode != GenericIf::AttributeOp::get)
         GenericIf::throwOpNotSupportedException(name, op.operationCode, false);
      Rep const v = op.attributeId == 3 ? X::min : op.attributeId == 4 ? X::max : this->value().value();
      return wrapValue(v, this->isConst());
   }

 private:
   static constexpr char const* names[] = {"value", "min", "max", "hash"};
};

// X::GenericIf_, the interface of every identifier X.
template <class Derived, class Rep, unsigned long long Min, unsigned long long Max>
class VYR_EXPORT Identifier<Derived, Rep, Min, Max>::GenericIf_ : public IdentifierGenericIf<Derived> {
 public:
   using IdentifierGenericIf<Derived>::IdentifierGenericIf;
};

template <class X>
class VYR_EXPORT IdentifierType : public ValueType<X, typename X::GenericIf_> {
 public:
   IdentifierType() : ValueType<X, typename X::GenericIf_>(X::shortName, X()) {}
   using ValueType<X, typename X::GenericIf_>::genericIf;

   // The const flag is not used: a value made from a list is writable.
   Ptr<GenericIf> genericIf(GenericIf const* arguments, bool) const override {
      return IdentifierGenericIf<X>::genericIfListConstructor(Ptr<GenericIf const>(arguments));
   }
};

template <class X>
VyrType const* identifierType() {
   static VyrType const* slot = nullptr;
   return lazyTypeObject<IdentifierType<X>, X>(slot);
}

// ------------------------------------------------------------ enumerations

// The interface of an enumeration value: its one attribute, value (1).
template <class E>
class VYR_EXPORT EnumGenericIf : public ValueGenericIf<E> {
 public:
   using ValueGenericIf<E>::ValueGenericIf;
   EnumGenericIf(E value, bool isConst) : ValueGenericIf<E>(vyrTypeObject(static_cast<E*>(nullptr)), value, isConst) {}

   // The interface of `value`, read-only when `isConst`.
   static Ptr<GenericIf> GenericIf_Is(E value, bool isConst) {
      return vyrTypeObject(static_cast<E*>(nullptr))->genericIf(&value, isConst);
   }

   AttributeId attributeId(String8 const& name) const override {
      return name == "value" ? 1 : GenericIf::attributeId(name);
   }
   // Its one attribute is a writable copy of the value, whatever is asked of
   // it: a copy changes nothing, so not even a const value refuses. Any
   // other is the base's, which refuses it.
   Ptr<GenericIf> attributeOp(GenericIf::AttributeOp const& op, Ptr<GenericIf const> const& index,
                              Ptr<GenericIf> const& value) override {
      if (op.attributeId != 1) return GenericIf::attributeOp(op, index, value);
      return this->type()->genericIf(&this->value(), false);
   }
};

// The type object of an enumeration, whose interfaces are `Wrapper`s.
template <class E, class Wrapper>
class VYR_EXPORT EnumType : public ValueType<E, Wrapper> {
 public:
   using Described = E;
   EnumType() : ValueType<E, Wrapper>(enumDesc<E>().nameText, static_cast<E>(0)) {}
};

// An enumeration's type object, made once.
template <class E, class TypeObject = EnumType<E>>
VyrType const* enumType() {
   static VyrType const* slot = nullptr;
   return lazyTypeObject<TypeObject, E>(slot);
}

// ------------------------------------------------------------ entities

namespace detail {

// The key of a collection member as its interface's key parameter names it.
template <class Row>
char const* keyParamName() {
   using M = typename Row::Member;
   if constexpr (std::is_same_v<typename Row::Key, Name>) {
      return "name";
   } else if constexpr (requires { M::Attributes::all; }) {
      char const* found = "id";
      M::Attributes::all.any([&](auto const& row) {
         if constexpr (std::remove_cvref_t<decltype(row)>::kind == RowKind::key) {
            found = row.name;
            return true;
         }
         return false;
      });
      return found;
   } else {
      return "vyr_index";
   }
}

template <class Row>
constexpr bool isCollection() {
   return Row::kind == RowKind::collection || Row::kind == RowKind::referenceCollection;
}

// Calls f(row) for the rows of E's base types, outermost first, then for
// E's own, until f returns true; says whether one did.
template <class E, class F>
bool anyRow(F&& f) {
   if constexpr (requires { typename E::VyrModelBase; }) {
      if (anyRow<typename E::VyrModelBase>(f)) return true;
   }
   return E::Attributes::all.any(f);
}

}  // namespace detail

// A root whose table says that its type object makes it from an argument list.
template <class T>
concept ListConstructible = requires {
   requires T::Attributes::listConstructor;
};

template <class T>
class VYR_EXPORT EntityGenericIf : public GenericIfPtrInterface {
 public:
   using VyrRows = RowsOf<T>;
   // What its reactor hands out as its owner.
   using VyrCompleteOwner = typename T::GenericIf_;

   // The reactor through which the interface hears its entity: each of T's
   // hooks goes to the interface's hook of the same name. It holds the
   // entity weakly and its interface by a plain pointer, so it keeps neither.
   class GenericIf_Adapter_ : public ReactorHooks<T, EntityGenericIf> {
      using Hooks = ReactorHooks<T, EntityGenericIf>;

    public:
      using Hooks::Hooks;
      static Ptr<GenericIf_Adapter_> GenericIf_Adapter_Is(Ptr<T> const& entity, EntityGenericIf* owner) {
         auto adapter = make<GenericIf_Adapter_>(entity, owner);
         adapter->hasNotificationActiveIs(true);
         return adapter;
      }
   };

   EntityGenericIf(Ptr<T> const& entity, bool isConst) : GenericIfPtrInterface(isConst) {
      adapter_ = GenericIf_Adapter_::GenericIf_Adapter_Is(entity, this);
      isRegisteredNotifieeIs(false);
      bindTo(entity.get());
   }

   ~EntityGenericIf() override {
      isWeakReferenceIs(false);
      if (adapter_) {
         adapter_->notifierIs(nullptr);
         adapter_->vyrReactorAdapterIs(nullptr);
         adapter_ = nullptr;
      }
   }

   T* entity() const noexcept { return const_cast<T*>(static_cast<T const*>(rawNotifier())); }
   // The const overloads stay the base's: they are found beside these.
   using GenericIfPtrInterface::attributeIterator_iterObj;
   using GenericIfPtrInterface::obj;
   PtrInterface* obj() override { return entity(); }

   VyrType const* type() const override { return T::_fwkType(); }

   // A new T from an argument list: its name where its constructor takes one,
   // then its constructor values in declaration order. Its interface is
   // writable. The type object of a root whose table says so makes it so.
   static Ptr<GenericIf> genericIfListConstructor(Ptr<GenericIf const> const& arguments);

   // The entity as T, as any of the types T extends, or as a counted object.
   void const* voidPtrIs(Ptr<VyrType const> const& t) const override {
      if (t.get() == PtrInterface::_fwkType()) return static_cast<PtrInterface const*>(entity());
      if (t && T::_fwkType()->isA(t.get())) return voidPtrAs<T>(t.get());
      throwTypeException(shortNameOf(T::Attributes::qualifiedName));
   }

   // The id of an attribute the interface's type describes, asked through
   // type(), which a subclass may name; another name is the base type's
   // interface's to answer, or the framework's.
   AttributeId attributeId(String8 const& name) const override {
      if (auto record = type()->typeAttr()->attr(name)) return record->attributeId();
      if (Ptr<GenericIf> const base = baseGenericIf()) return base->attributeId(name);
      return GenericIfEntity::attributeId(name);
   }

   // T's own attributes; every other id is the base type's interface's, or
   // the framework's.
   Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                              Ptr<GenericIf> const& value) override {
      if (op.modifies() && isConst()) throwConstException(constText);
      Ptr<GenericIf> result;
      // Held for the op: the interface holds it weakly, and a reactor may take it away.
      if (Ptr<T> const e(entity()); e && rowOp(*e, op, index, value, result)) return result;
      if (Ptr<GenericIf> const base = baseGenericIf()) return base->attributeOp(op, index, value);
      return GenericIfEntity::attributeOp(op, index, value);
   }

   Ptr<GenericIf> clone() override {
      auto copy = make<typename T::GenericIf_>(Ptr<T>(entity()), isConst());
      copy->hasNotificationActiveIs(true);
      return copy;
   }

   void notifierIs(Ptr<PtrInterface const> const& n) override {
      if (adapter_) adapter_->notifierIs(n);
      bindTo(downcast<T const>(n.get()));
      isRegisteredNotifieeIs(false);
   }

   void hasNotificationActiveIs(bool on) override {
      if (on == notificationActive()) return;
      GenericIfEntity::hasNotificationActiveIs(on);
      if (adapter_) adapter_->hasNotificationActiveIs(on);
   }

   void vyrDoZombieReactors(bool zombie) override {
      if (zombie == vyrMarkedForDeletion()) return;
      if (adapter_) adapter_->vyrDoZombieReactors(zombie);
      vyrMarkedForDeletionIs(zombie);
   }

   GenericIf_Adapter_* adapter() const noexcept { return adapter_.get(); }

   // Deferred notifications: one pending id, and per collection its last key
   // and how many changes wait. "Every attribute" delivers each attribute
   // that T's interface hears of, in table order, the bases' first, with a
   // redispatch of the activity before each; "as a whole" reports every
   // collection without a key. What the interface does not know of is the
   // framework's. A client that throws still hears the rest, so no
   // collection keeps counting changes it was told of; the first error
   // follows.
   bool handleNotification(ActivityConfig* activity) override {
      // Held across the clients' calls: a client may let go of the interface.
      Ptr<GenericIf> const held(this);
      AttributeId const id = pendingAttributeId();
      pendingAttributeIdIs(0);
      ActivityConfig* const machine = actsm();
      if (id == allAttributes || id == allAttributesWhole) {
         pendingAttributeIdIs(id);
         GenericIfPtrInterface::handleNotification(activity);
         FirstError first;
         eachHeard([&](auto tag) {
            if (machine) machine->redispatch();
            first.run([&] { deliver(tag, id == allAttributesWhole); });
         });
         first.rethrow();
         return true;
      }
      bool known = false;
      eachHeard([&](auto tag) {
         if (tag.id != id) return;
         known = true;
         deliver(tag, false);
      });
      if (known) return true;
      pendingAttributeIdIs(id);
      return GenericIfPtrInterface::handleNotification(activity);
   }

   // A row missing from the type's list of rows in its Companions.h.
   template <AttributeId Id, class... Key>
   void callHook(RowTag<Id>, Key const&...) {
      static_assert(detail::rowListed<Id>, "a row that this type's reactors hear is missing from its list of rows");
   }

   // Collection walks: the state is a map iterator of the collection, with a
   // hold on the entity whose map it walks, so that rebinding the interface
   // or releasing the entity leaves the walk safe.
   AttributeIteratorConst attributeIteratorConst(AttributeId id) const override {
      void* state = nullptr;
      if (!withCollection(id, [&](auto const& row, auto const& map) {
             using Row = std::remove_cvref_t<decltype(row)>;
             using It = typename Row::MapType::IteratorConst;
             state = walkable() ? new WalkState<Row>{Ptr<Entity const>(entity()), It(&map)} : new WalkState<Row>{};
          }))
         return GenericIfEntity::attributeIteratorConst(id);
      return AttributeIteratorConst(Ptr<GenericIf const>(this), id, state);
   }

   AttributeIteratorConst attributeIteratorKeyConst(AttributeId id, Ptr<GenericIf const> const& key) const override {
      void* state = nullptr;
      if (!withCollection(id, [&](auto const& row, auto const& map) {
             using Row = std::remove_cvref_t<decltype(row)>;
             using It = typename Row::MapType::IteratorConst;
             auto const k = unwrapValue<typename Row::Key>(key.get(), detail::keyParamName<Row>(), false);
             auto* walk =
                 walkable() ? new WalkState<Row>{Ptr<Entity const>(entity()), It(&map, k)} : new WalkState<Row>{};
             if (walk->it && !(vyrMapKey(*walk->it) == k)) walk->it = It();
             state = walk;
          }))
         return GenericIfEntity::attributeIteratorKeyConst(id, key);
      return AttributeIteratorConst(Ptr<GenericIf const>(this), id, state);
   }

   bool attributeIterator_nonNull(AttributeIteratorConst const& it) const override {
      bool nonNull = false;
      if (withIterator(it, [&](auto const&, auto& state) { nonNull = static_cast<bool>(state); })) return nonNull;
      return GenericIfEntity::attributeIterator_nonNull(it);
   }
   // An exhausted walk stays where it is.
   void attributeIterator_iterInc(AttributeIteratorConst& it) const override {
      if (!withIterator(it, [&](auto const&, auto& state) {
             if (state) state.advance();
          }))
         GenericIfEntity::attributeIterator_iterInc(it);
   }
   Ptr<GenericIf> attributeIterator_iterObj(AttributeIteratorConst const& it) override {
      Ptr<GenericIf> out;
      if (withIterator(it, [&](auto const& row, auto& state) {
             if (state) out = memberInterface(row, state.get(), isConst());
          }))
         return out;
      return GenericIfEntity::attributeIterator_iterObj(it);
   }
   Ptr<GenericIf const> attributeIterator_iterKey(AttributeIteratorConst const& it) const override {
      Ptr<GenericIf const> out;
      if (withIterator(it, [&](auto const&, auto& state) {
             if (state) out = wrapValue(vyrMapKey(*state), true);
          }))
         return out;
      return GenericIfEntity::attributeIterator_iterKey(it);
   }
   void* attributeIterator_iterClone(AttributeIteratorConst const& it) const override {
      void* copy = nullptr;
      if (withWalk(it, [&](auto const& walk) { copy = new std::remove_cvref_t<decltype(walk)>(walk); })) return copy;
      return GenericIfEntity::attributeIterator_iterClone(it);
   }
   void attributeIterator_iterDel(AttributeIteratorConst& it) const override {
      if (!withWalk(it, [&](auto const& walk) { delete &walk; })) GenericIfEntity::attributeIterator_iterDel(it);
      it.stateIs(nullptr);
   }

 protected:
   // What T::GenericIf_'s named hooks forward to. A member changed under
   // `key` (the key is noted, the change counted while the activity defers),
   // a collection changed as a whole, a value changed.
   template <AttributeId Id>
   void memberChanged(KeyOf<RowAt<T, Id>> const& key) {
      auto& n = note<Id>();
      n.key = key;
      if (!std::exchange(redelivering_, false) && vyrOnAttribute(Id, &n.pending)) return;
      (void)actsm();
      onAttribute(Id, wrapValue(key, isConst()));
   }
   template <AttributeId Id>
   void collectionChanged() {
      onAttribute(Id);
   }
   template <AttributeId Id>
   void valueChanged() {
      if (!std::exchange(redelivering_, false) && vyrOnAttribute(Id, nullptr)) return;
      (void)actsm();
      onAttribute(Id);
   }

 private:
   // What waits for a collection: the key of its last change, and how many
   // changes wait, a count that stops at 255.
   template <class Key>
   struct Note {
      Key key{};
      std::uint8_t pending = 0;
   };
   template <class Row>
   static auto noteOf() {
      if constexpr (detail::isKeyedRow<Row>) {
         return std::tuple<Note<typename Row::Key>>();
      } else {
         return std::tuple<>();
      }
   }
   template <class... Rows>
   static auto notesOf(Table<Rows...> const&) -> decltype(std::tuple_cat(noteOf<Rows>()...));
   using Notes = decltype(notesOf(fullTable<T>));

   template <AttributeId Id>
   auto& note() noexcept {
      return std::get<detail::keyedIndexOf(fullTable<T>, Id)>(notes_);
   }

   // Calls f(RowTag) for each row whose changes T's interface hears of: the
   // rows of its list, its bases' first.
   template <class F>
   static void eachHeard(F&& f) {
      detail::eachRowIndexed(fullTable<T>, [&](auto const&, auto index) {
         if constexpr (detail::travels<T, decltype(index)::value>)
            f(RowTag<detail::rowIdAt<T, decltype(index)::value>>());
      });
   }

   typename T::GenericIf_& complete() noexcept { return static_cast<typename T::GenericIf_&>(*this); }

   // The entity as the type `t` stands for: T or one of its bases.
   template <class E>
   void const* voidPtrAs(VyrType const* t) const {
      if (t == E::_fwkType()) return static_cast<E const*>(entity());
      if constexpr (requires { typename E::VyrModelBase; }) {
         return voidPtrAs<typename E::VyrModelBase>(t);
      } else {
         return static_cast<Entity const*>(entity());
      }
   }

   void bindTo(T const* e) { notifierRawIs(e); }

   friend class OwnerReactor<T, EntityGenericIf>;
   // One of T's hooks, heard through the adapter, reaches the named hook of its row.
   template <AttributeId Id, class... Key>
   void hookHeard(RowTag<Id> tag, Key const&... key) {
      complete().callHook(tag, key...);
   }
   void reactorException(AttributeId id) { GenericIf::onNotificationException(id); }
   void reactorZeroReferences() { GenericIf::onZeroReferences(); }

   // Delivers what waits for row Id through its named hook: for a collection
   // one change as itself, several (or `whole`) as the collection as a whole,
   // none as nothing. The hook delivers without asking the activity again,
   // which, still deferring, would take the change back: its delivery would
   // never end.
   template <AttributeId Id>
   void deliver(RowTag<Id> tag, bool whole) {
      if constexpr (detail::isKeyedRow<RowAt<T, Id>>) {
         auto& n = note<Id>();
         std::uint8_t const pending = std::exchange(n.pending, 0);
         if (whole || pending > 1) return onAttribute(Id);
         if (pending == 0) return;
         // The client's changes may note another key meanwhile: the hook
         // gets a copy.
         KeyOf<RowAt<T, Id>> const key = n.key;
         redelivering_ = true;
         complete().callHook(tag, key);
      } else {
         redelivering_ = true;
         complete().callHook(tag);
      }
      redelivering_ = false;
   }

   template <class F>
   bool withCollection(AttributeId id, F&& f) const {
      T* e = entity();
      if (!e) return false;
      return detail::anyRow<T>([&](auto const& row) {
         using Row = std::remove_cvref_t<decltype(row)>;
         if constexpr (detail::isCollection<Row>()) {
            if (row.id != id) return false;
            f(row, static_cast<typename Row::Entity const&>(*e).*row.map);
            return true;
         }
         return false;
      });
   }

   template <class Row>
   struct WalkState {
      Ptr<Entity const> owner;
      typename Row::MapType::IteratorConst it;
   };
   // A walk may hold the entity and stand in its maps, unless the entity's
   // destructor runs: then nothing can keep either, and the walk is over.
   bool walkable() const noexcept { return holdable(entity()) != nullptr; }

   template <class F>
   bool withWalk(AttributeIteratorConst const& it, F&& f) const {
      return detail::anyRow<T>([&](auto const& row) {
         using Row = std::remove_cvref_t<decltype(row)>;
         if constexpr (detail::isCollection<Row>()) {
            if (row.id != it.attributeId() || !it.state()) return false;
            f(*static_cast<WalkState<Row>*>(it.state()));
            return true;
         }
         return false;
      });
   }

   template <class F>
   bool withIterator(AttributeIteratorConst const& it, F&& f) const {
      return detail::anyRow<T>([&](auto const& row) {
         using Row = std::remove_cvref_t<decltype(row)>;
         if constexpr (detail::isCollection<Row>()) {
            if (row.id != it.attributeId() || !it.state()) return false;
            f(row, static_cast<WalkState<Row>*>(it.state())->it);
            return true;
         }
         return false;
      });
   }

   template <class Row>
   static Ptr<GenericIf> memberInterface(Row const&, typename Row::Member* m, bool isConst) {
      if constexpr (Row::kind == RowKind::collection) {
         return VyrType::genericIf(static_cast<PtrInterface*>(m), isConst);
      } else {
         return m ? wrapValue(m->value(), isConst) : nullptr;
      }
   }

   // Attribute operations by T's own rows; false when it has no row of that id.
   bool rowOp(T& e, AttributeOp const& op, Ptr<GenericIf const> const& index, Ptr<GenericIf> const& value,
              Ptr<GenericIf>& result);

   Ptr<GenericIf_Adapter_> adapter_;
   Notes notes_;
   // Set while a change that waited is delivered, for its hook.
   bool redelivering_ = false;
};

// The type object of entity type T.
template <class T>
class VYR_EXPORT EntityTypeObject : public VyrType {
 public:
   using Described = T;

   // Its flags stay clear until the registry describes the type; a record
   // of an entity is known by the type's base, which it has from the start.
   EntityTypeObject() : VyrType(shortNameOf(T::Attributes::qualifiedName), nullptr, baseType(), {}) {}

   Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const override {
      auto gi = make<typename T::GenericIf_>(Ptr<T>(dynamic_cast<T*>(object)), isConst);
      gi->hasNotificationActiveIs(true);
      return gi;
   }
   // The entity that the text of a reference names, while it lives.
   Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override {
      Ptr<T> const entity = strepToValue<Ptr<T>>(text);
      return genericIf_(entity.get(), isConst);
   }
   // A new root from its name and constructor values, where T's table says
   // it has a list constructor; its interface is writable.
   Ptr<GenericIf> genericIf(GenericIf const* arguments, bool isConst) const override;
   using VyrType::genericIf;

   Ptr<Entity::VyrNboAttrLogSa> newStreamAdapter(Entity& entity, PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                 unsigned flags, Ptr<NboAttrLog::Out> const& out,
                                                 PtrInterface* context) const override;
   bool isStreamAdapterOf(Entity::VyrNboAttrLogSa const* adapter) const override;
   // T rebuilt from the constructor values of a whole-entity record.
   Ptr<Entity> newEntity(Ptr<NboAttrLog::In> const& in, PtrInterface::NotifieeConst::Vyr_BitSet bits, unsigned flags,
                         PtrInterface* context) const override;
   // The adapter of a member of one of T's collections, made through its
   // owner's (in <Vyr/pattern/StreamAdapter.h>).
   void childAttrLogIs(Ptr<VyrAttr const> attr, Ptr<PtrInterface> child, Ptr<NboAttrLog::Out> out) const override;

   Ptr<Entity> newEntity(Name const& name, Dir* directory) const override {
      if constexpr (std::is_constructible_v<T, Name> && !std::is_base_of_v<CollectionElementBase, T>) {
         (void)directory;
         return make<T>(name);
      } else {
         return VyrType::newEntity(name, directory);
      }
   }

 private:
   static VyrType const* baseType() {
      if constexpr (requires { typename T::VyrModelBase; }) {
         return T::VyrModelBase::_fwkType();
      } else {
         return Entity::_fwkType();
      }
   }
};

// The companions every plain entity shares.
template <class T>
class VYR_EXPORT PlainEntity<T>::GenericIf_ : public EntityGenericIf<T> {
 public:
   using EntityGenericIf<T>::EntityGenericIf;
};

template <class T>
class PlainEntity<T>::_Type : public EntityTypeObject<T> {};

template <class T>
VyrType const* PlainEntity<T>::_fwkType() {
   static VyrType const* slot = nullptr;
   return lazyTypeObject<_Type>(slot);
}

}  // namespace Vyr

// T's companions' reactor, type object and stream adapter, for a type that
// defines its own GenericIf_ (and pastes VYR_GENERIC_IF_HOOKS in it); said
// once, in the Companions.h of T's model file. The lists after T name its
// rows that notify, which are those that replicate (see VYR_STREAM_ADAPTER).
#define VYR_ENTITY_COMPANIONS_OBJECT(T, ...) \
   VYR_REACTOR_HOOKS(T, __VA_ARGS__)         \
   VYR_STREAM_ADAPTER(T, __VA_ARGS__)        \
   class VYR_EXPORT T::_Type : public ::Vyr::EntityTypeObject<T> {};

// The same, with the reflective interface of a type that adds nothing to it.
#define VYR_ENTITY_COMPANIONS(T, ...)                                  \
   class VYR_EXPORT T::GenericIf_ : public ::Vyr::EntityGenericIf<T> { \
    public:                                                            \
      using EntityGenericIf::EntityGenericIf;                          \
      VYR_GENERIC_IF_HOOKS(__VA_ARGS__)                                \
   };                                                                  \
   VYR_ENTITY_COMPANIONS_OBJECT(T, __VA_ARGS__)

// An enumeration's reflective interface `Wrapper`, whose maker is named after
// it, and its type object; said once, in the Companions.h of E's model file.
// `Scope` is empty or the class that the wrapper is nested in, with its "::".
#define VYR_ENUM_COMPANIONS(E, Scope, Wrapper, TypeObject)                                                            \
   class VYR_EXPORT Scope Wrapper : public ::Vyr::EnumGenericIf<E> {                                                  \
    public:                                                                                                           \
      using EnumGenericIf::EnumGenericIf;                                                                             \
      static ::Vyr::Ptr<::Vyr::GenericIf> Wrapper##Is(E value, bool isConst) { return GenericIf_Is(value, isConst); } \
   };                                                                                                                 \
   class VYR_EXPORT TypeObject : public ::Vyr::EnumType<E, Scope Wrapper> {};

// T::_fwkType(), which makes T's type object once: in T's source file, where
// the file's registration is known.
#define VYR_ENTITY_TYPE(T)                          \
   ::Vyr::VyrType const* T::_fwkType() {            \
      static ::Vyr::VyrType const* type = nullptr;  \
      return ::Vyr::lazyTypeObject<T::_Type>(type); \
   }

#include <Vyr/pattern/ReflectionOps.h>
