// The algorithms that every model type's members forward to, written once
// over the rows of Rows.h. A type's source file includes this header; its
// members are one-line calls:
//
//    void Fan::maxRpmIs(unsigned v) { Vyr::assign(Attributes::maxRpm, *this, v); }
//    Ptr<TempSensor> Device::tempSensorIs(TempSensorId id, ...) {
//       return Vyr::memberIs(Attributes::tempSensor, *this, id, config, status);
//    }
//
// Every change stores, counts, then notifies; every refusal changes nothing.
#pragma once

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/HashMap.h>
#include <Vyr/objects/Text.h>
#include <Vyr/objects/ValidPtr.h>
#include <Vyr/pattern/LogRange.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/support/Export.h>

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Vyr {

// ------------------------------------------------------------------ values

template <class T>
struct IsPtr : std::false_type {};
template <class T>
struct IsPtr<Ptr<T>> : std::true_type {};

// The qualified name of an entity type, from its table.
template <class E>
constexpr char const* qualifiedNameOf() {
   if constexpr (std::is_same_v<std::remove_const_t<E>, Entity>) {
      return "Vyr::Entity";
   } else {
      return std::remove_const_t<E>::Attributes::qualifiedName;
   }
}

// The text form of a value, as messages print it.
template <class V>
String8 strepOf(V const& v) {
   if constexpr (IsPtr<V>::value) {
      return valueToStrepOfRawPtr(v.get(), qualifiedNameOf<typename V::element_type>());
   } else {
      return valueToStrep(v);
   }
}

// Reads a value as its accessor does: one access counted on the entity.
template <class Row>
typename Row::Value const& readAccessed(Row const& row, typename Row::Entity const& e) noexcept {
   e.accessCountInc();
   return e.*row.field;
}

// ------------------------------------------------------------------ scalars

// A scalar mutator: a value the row's log would refuse is refused with its
// range error; an equal value does nothing (pointers compare by identity,
// doubles by ==, so a NaN is always a change); otherwise store, count, and
// tell every reactor, when the value has a hook.
template <class E, class V, class R, bool P, class Arg>
void assign(MutableValue<E, V, R, P> const& row, E& e, Arg&& value) {
   rowRangeCheck(row, value);
   if (e.*row.field == value) return;
   e.*row.field = std::forward<Arg>(value);
   e.changeCountInc();
   // The hook is read once: the calls cannot change it, but the compiler cannot know that.
   if (auto const hook = row.hook) notifyReactors<R>(E::vyrReactorList(e), row.id, [hook](R& r) { (r.*hook)(); });
}

// A generic writer of a mutable value (reflection, a re-created element):
// through the owner's own mutator where the row names one.
template <class E, class V, class R, bool P, class Arg>
void write(MutableValue<E, V, R, P> const& row, E& e, Arg const& value) {
   if (row.setter) {
      row.setter(e, value);
   } else {
      assign(row, e, value);
   }
}

// ------------------------------------------------------------------ tables

namespace detail {

template <class Tuple, std::size_t... I>
constexpr std::size_t countParams(std::index_sequence<I...>) {
   return ((ConstructorParamRow<std::tuple_element_t<I, Tuple>> ? 1 : 0) + ... + 0);
}

// Positions, among a table's rows, of its constructor parameters in order.
template <class Table>
constexpr auto paramRows() {
   using Tuple = decltype(Table::rows);
   constexpr std::size_t n = std::tuple_size_v<Tuple>;
   constexpr std::size_t count = countParams<Tuple>(std::make_index_sequence<n>());
   std::array<std::size_t, count> out{};
   std::size_t at = 0;
   [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((ConstructorParamRow<std::tuple_element_t<I, Tuple>> ? void(out[at++] = I) : void()), ...);
   }
   (std::make_index_sequence<n>());
   return out;
}

template <class M>
constexpr auto const& tableOf() {
   return M::Attributes::all;
}

// Calls f(paramRow, arg) for each constructor parameter of M and the insert
// argument it stands for; a leading name argument stands for no row.
template <class M, class ArgTuple, class F>
void eachParam(ArgTuple const& args, F&& f) {
   constexpr auto& table = tableOf<M>();
   constexpr auto rows = paramRows<std::remove_cvref_t<decltype(table)>>();
   constexpr std::size_t skip = std::is_same_v<std::remove_cvref_t<std::tuple_element_t<0, ArgTuple>>, Name> ? 1 : 0;
   static_assert(std::tuple_size_v<ArgTuple> == rows.size() + skip,
                 "an insert takes one argument per constructor parameter of the member, after its name");
   [&]<std::size_t... P>(std::index_sequence<P...>) {
      (f(std::get<rows[P]>(table.rows), std::get<P + skip>(args)), ...);
   }
   (std::make_index_sequence<rows.size()>());
}

// Refuses insert arguments that the member's own log would refuse, each with
// its row's range error.
template <class M, class ArgTuple>
void paramsCheck(ArgTuple const& args) {
   eachParam<M>(args, [](auto const& row, auto const& arg) { rowRangeCheck(row, arg); });
}

}  // namespace detail

// ---------------------------------------------------------- instantiating

// Raised when an element is made again under its key with another value.
[[noreturn]] VYR_EXPORT void throwReinstantiating(Name const& elementName, char const* attribute,
                                                  String8 const& newValue, String8 const& currentValue);

template <class Row>
using MemberPtr = Ptr<typename Row::Member>;

// Raised when a member would join a collection whose owner is being destroyed.
[[noreturn]] VYR_EXPORT void throwOwnerDestroyed(char const* ownerType, char const* collection);

template <class Row>
void refuseWhenClosed(Row const& row, typename Row::Entity const& owner) {
   using E = typename Row::Entity;
   if ((owner.*row.map).closed()) throwOwnerDestroyed(E::Attributes::qualifiedName, row.name);
}

// The key that insert arguments give: the name when they start with one,
// else the argument of the member's key row.
template <class M, class K, class... Args>
K keyOfArgs(Args const&... args) {
   auto const tuple = std::tie(args...);
   if constexpr (std::is_same_v<K, Name>) {
      return std::get<0>(tuple);
   } else {
      K key{};
      detail::eachParam<M>(tuple, [&](auto const& row, auto const& arg) {
         if constexpr (std::remove_cvref_t<decltype(row)>::kind == RowKind::key) key = arg;
      });
      return key;
   }
}

// Tells the owner's reactors of a change to the member under `key`.
template <class Row>
void notifyMember(Row const& row, typename Row::Entity const& owner, typename Row::Key const& key) {
   using R = typename Row::Reactor;
   using E = typename Row::Entity;
   auto const hook = row.hook;
   notifyReactors<R>(
       E::vyrReactorList(owner), row.id, [hook, &key](R& r) { (r.*hook)(key); }, &key);
}

namespace detail {
// Through the owner's own member where the row names one.
template <class Row>
void announce(Row const& row, typename Row::Entity& owner, typename Row::Key const& key) {
   if constexpr (Row::kind == RowKind::collection) {
      if (row.notifyFn) return (owner.*row.notifyFn)(key);
   }
   notifyMember(row, owner, key);
}
}  // namespace detail

// The member under `key`, or null; counts one access on the owner.
template <class Row>
MemberPtr<Row> member(Row const& row, typename Row::Entity const& owner, typename Row::Key const& key) {
   owner.accessCountInc();
   return MemberPtr<Row>((owner.*row.map).find(key));
}

// Makes and links a member without looking up, counting or notifying; an
// owner being destroyed takes none, nor a value the member's log would
// refuse (range errors, before it is linked: see vyrMadeCheck).
template <class Row, class... Args>
MemberPtr<Row> newMember(Row const& row, typename Row::Entity& owner, Args const&... args) {
   refuseWhenClosed(row, owner);
   auto m = make<typename Row::Member>(args...);
   m->parentAttrIdIs(row.id);
   (owner.*row.map).newMember(m.get());
   m->parentIs(Ptr<Entity>(&owner));
   return m;
}

// The notifying insert. A key or value that the member's log would refuse
// is refused before anything changes, with its range error. An absent key
// makes the member, counts and tells. A present one is returned when its
// constructor values equal the given ones (its mutable constructor values
// are then set again), and refused at the first that differs; the owner's
// count rises either way. The member is held while its setters notify:
// when a reactor takes it out meanwhile, the rest are still set and the
// caller gets it, out of the collection, as it gets a new member that a
// reactor of the owner removed.
template <class Row, class... Args>
MemberPtr<Row> memberIs(Row const& row, typename Row::Entity& owner, Args const&... args) {
   using M = typename Row::Member;
   auto const key = keyOfArgs<M, typename Row::Key>(args...);
   MemberPtr<Row> present((owner.*row.map).find(key));
   if (!present) {
      auto m = newMember(row, owner, args...);
      owner.changeCountInc();
      detail::announce(row, owner, key);
      return ValidPtr<M>(m);
   }
   auto const tuple = std::tie(args...);
   detail::paramsCheck<M>(tuple);
   Ptr<Entity> const keep(&owner);  // counted after the setters' hooks
   detail::eachParam<M>(tuple, [&](auto const& param, auto const& arg) {
      if constexpr (std::remove_cvref_t<decltype(param)>::kind == RowKind::constructorValue) {
         if (!(readAccessed(param, *present) == arg)) {
            // The refusal reads the current value again for its text, a second access.
            String8 const given = strepOf(arg);
            throwReinstantiating(present->name(), param.name, given, strepOf(readAccessed(param, *present)));
         }
      }
   });
   detail::eachParam<M>(tuple, [&](auto const& param, auto const& arg) {
      if constexpr (std::remove_cvref_t<decltype(param)>::kind == RowKind::mutableValue) {
         write(param, *present, arg);
      }
   });
   owner.changeCountInc();
   return present;
}

// The notifying insert as the owner's reflection and stream adapter make it:
// through the owner's own member where the row names one, so that a
// subclass that overrides it sees every insert.
template <class Row, class... Args>
MemberPtr<Row> memberIsThrough(Row const& row, typename Row::Entity& owner, Args const&... args) {
   if constexpr (std::is_null_pointer_v<decltype(row.insertFn)>) {
      return memberIs(row, owner, args...);
   } else {
      return (owner.*row.insertFn)(args...);
   }
}

// Removes the member the iterator stands on, without moving the iterator;
// its next step finds its place again. An iterator whose member has left, or
// one of another collection, removes nothing and returns null.
template <class Row>
MemberPtr<Row> memberDel(Row const& row, typename Row::Entity& owner, typename Row::MapType::Iterator& it) {
   if (!it) return nullptr;
   MemberPtr<Row> m(it.get());
   auto const key = vyrMapKey(*m);
   if (!(owner.*row.map).deleteMember(m.get())) return nullptr;
   owner.changeCountInc();
   m->parentIs(nullptr);
   detail::announce(row, owner, key);
   return m;
}

template <class Row>
MemberPtr<Row> memberDel(Row const& row, typename Row::Entity& owner, typename Row::Key const& key) {
   typename Row::MapType::Iterator it(&(owner.*row.map), key);
   if (!it || !(vyrMapKey(*it) == key)) return nullptr;
   return memberDel(row, owner, it);
}

// The removal by key, likewise through the owner's own member.
template <class Row>
MemberPtr<Row> memberDelThrough(Row const& row, typename Row::Entity& owner, typename Row::Key const& key) {
   if (row.delFn) return (owner.*row.delFn)(key);
   return memberDel(row, owner, key);
}

// Raised when the owner's own member, called for a peer's insert or removal,
// refused it or made it under another key: the copy would differ unseen.
[[noreturn]] VYR_EXPORT void throwOwnerDiverged(char const* ownerType, char const* member, char const* change);

// A peer's insert through the owner's member: what it returns stands under
// the key asked for. A reactor may take it out meanwhile, as with memberIs.
template <class Row, class... Args>
MemberPtr<Row> memberIsForPeer(Row const& row, typename Row::Entity& owner, typename Row::Key const& key,
                               Args const&... args) {
   MemberPtr<Row> m = memberIsThrough(row, owner, args...);
   if (!m || !(vyrMapKey(*m) == key)) throwOwnerDiverged(Row::Entity::Attributes::qualifiedName, row.name, "insert");
   return m;
}

// A peer's removal through the owner's member: the member present goes. A
// reactor may put a new one under its key meanwhile. Checked without
// counting an access: only the removal's own hooks count.
template <class Row>
MemberPtr<Row> memberDelForPeer(Row const& row, typename Row::Entity& owner, typename Row::Key const& key) {
   auto const present = [&] { return MemberPtr<Row>((owner.*row.map).find(key)); };
   MemberPtr<Row> const was = present();
   MemberPtr<Row> removed = memberDelThrough(row, owner, key);
   if (was && (removed != was || present() == was)) {
      throwOwnerDiverged(Row::Entity::Attributes::qualifiedName, row.name, "removal");
   }
   return removed;
}

// Removes every member one by one, in map order, each removal heard. The
// owner is held for the walk: a reactor may take it away meanwhile.
template <class Row>
void memberDelAll(Row const& row, typename Row::Entity& owner) {
   Ptr<Entity> const keep(&owner);
   for (typename Row::MapType::Iterator it(&(owner.*row.map)); it; it.advance()) {
      if (row.delAtFn) {
         (owner.*row.delAtFn)(it);
      } else {
         memberDel(row, owner, it);
      }
   }
}

// ------------------------------------------------------------ references

template <class Row>
using TargetPtr = std::remove_cvref_t<decltype(std::declval<typename Row::Member const&>().value())>;

// The target under `key`, or null; counts one access on the owner.
template <class Row>
TargetPtr<Row> reference(Row const& row, typename Row::Entity const& owner, typename Row::Key const& key) {
   owner.accessCountInc();
   auto const* entry = (owner.*row.map).find(key);
   return entry ? entry->value() : nullptr;
}

// Links an entry without looking up, counting or notifying; an owner being
// destroyed takes none (a range error). An entry made from its target alone
// is keyed by the target's name, so it needs one.
template <class Row, class... Args>
Ptr<typename Row::Member> newReference(Row const& row, typename Row::Entity& owner, Args const&... args) {
   if constexpr (sizeof...(Args) == 1) (void)nonNull(args..., row.nullRefusedText);
   refuseWhenClosed(row, owner);
   auto entry = make<typename Row::Member>(args...);
   (owner.*row.map).newMember(entry.get());
   return entry;
}

// The setter of a reference collection: a key the log would refuse is
// refused with its range error; the same target does nothing; another one
// replaces it; null removes the entry (or is refused, where the row says
// so); an absent key gains an entry. Every change counts and tells.
template <class Row>
void referenceIs(Row const& row, typename Row::Entity& owner, typename Row::Key const& key,
                 TargetPtr<Row> const& target) {
   logRangeCheck(key);
   if (!target && !(row.options & nullRemoves)) throwRangeException(row.nullRefusedText);
   auto& map = owner.*row.map;
   auto* entry = map.find(key);
   if (entry && entry->value() == target) return;
   if (!target) {
      if (!entry) return;
      map.deleteMember(entry);
   } else if (entry) {
      entry->valueIs(target);
   } else if constexpr (requires { new typename Row::Member(key, target); }) {
      // Asked through new: is_constructible would also want the entry's private destructor.
      newReference(row, owner, key, target);
   } else {
      newReference(row, owner, target);
   }
   owner.changeCountInc();
   notifyMember(row, owner, key);
}

// The setter of a collection keyed by its targets' names.
template <class Row>
void referenceIs(Row const& row, typename Row::Entity& owner, TargetPtr<Row> const& target) {
   referenceIs(row, owner, nonNull(target, row.nullRefusedText)->name(), target);
}

// As memberDel: what the iterator stands on goes only if it is in this collection.
template <class Row>
TargetPtr<Row> referenceDel(Row const& row, typename Row::Entity& owner, typename Row::MapType::Iterator& it) {
   if (!it) return nullptr;
   Ptr<typename Row::Member> entry(it.get());
   auto const key = vyrMapKey(*entry);
   if (!(owner.*row.map).deleteMember(entry.get())) return nullptr;
   owner.changeCountInc();
   notifyMember(row, owner, key);
   return entry->value();
}

template <class Row>
TargetPtr<Row> referenceDel(Row const& row, typename Row::Entity& owner, typename Row::Key const& key) {
   typename Row::MapType::Iterator it(&(owner.*row.map), key);
   if (!it || !(vyrMapKey(*it) == key)) return nullptr;
   return referenceDel(row, owner, it);
}

// As memberDelAll: every entry, the owner held for the walk.
template <class Row>
void referenceDelAll(Row const& row, typename Row::Entity& owner) {
   Ptr<Entity> const keep(&owner);
   for (typename Row::MapType::Iterator it(&(owner.*row.map)); it; it.advance()) referenceDel(row, owner, it);
}

// ------------------------------------------------------------- teardown

namespace detail {
// A removal walk of an owner's destructor, run to the end. What it throws has
// no caller to reach: each reactor has heard of its own error, and a removal
// is made before it is heard, so the walk goes on with what is left for as
// long as it still removes. What an override refuses to remove, the map's
// end lets go of unheard.
template <class Map, class Walk>
void drainForTeardown(Map const& map, Walk const& walk) noexcept {
   for (auto left = map.size();;) {
      try {
         walk();
         return;
      } catch (...) {
         if (map.size() >= left) return;
         left = map.size();
      }
   }
}
}  // namespace detail

// What an owner's destructor does first: closes every collection, so that
// a reactor that hears a removal cannot add what would outlive the owner
// or keep the drain going; removes the members of every collection whose
// row says so, each removal heard, in declaration order; then lets go of
// its reactors.
template <class E>
void teardown(E& owner) noexcept {
   E::Attributes::all.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (Row::kind == RowKind::collection || Row::kind == RowKind::referenceCollection) {
         (owner.*row.map).closedIs(true);
      }
   });
   E::Attributes::all.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (Row::kind == RowKind::collection) {
         if (row.options & notifiesOnTeardown) {
            detail::drainForTeardown(owner.*row.map, [&] { memberDelAll(row, owner); });
         }
      } else if constexpr (Row::kind == RowKind::referenceCollection) {
         if (row.options & notifiesOnTeardown) {
            detail::drainForTeardown(owner.*row.map, [&] { referenceDelAll(row, owner); });
         }
      }
   });
   E::vyrReactorList(owner).deleteAll();
}

}  // namespace Vyr
