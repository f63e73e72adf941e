// The rows of an attribute table. Every model type declares its attributes
// once, as a table of these rows after its class:
//
//    struct Fan::Attributes {
//       static constexpr auto id = Vyr::keyValue(258, "id", &Fan::id_);
//       static constexpr auto maxRpm = Vyr::mutableValue(261, "maxRpm", &Fan::maxRpm_,
//       &NotifieeConst::onMaxRpm); static constexpr auto all = Vyr::table(id, fanEnvConfig, fanEnvStatus,
//       maxRpm);
//    };
//
// Names, mutation, collection inserts, reflection and replication all read
// the table; a row is plain data (ids, names, member pointers, options).
#pragma once

#include <Vyr/objects/Notifiee.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace Vyr {

// Options of a row. A real difference between types is an option here,
// never a test of the type inside the algorithms.
enum RowOption : unsigned {
   noOption = 0,
   virtualMutator = 1u << 0,      // the mutator is virtual
   nullRemoves = 1u << 1,         // reference collection: storing null removes the entry
   notifiesOnTeardown = 1u << 2,  // the owner's destructor removes every member, each removal heard
   flaggedHeader = 1u << 3,       // an update's header says (1, 0, 0, 0), not the value's width
   unknownKept = 1u << 4,         // a value the model does not know arrives as it came, and is counted
   notReplayed = 1u << 5,         // the stream adapter's own writer is not run again for a replay or a
                                  // foreign input, which reads the value and drops it
   nextWhileOwed = 1u << 6,       // a flow-out pass that cannot go on after this value names the next
                                  // attribute only while something is still owed, else 0
   accessAtWalkEnd = 1u << 7,     // a walk of the collection for a peer's transaction marker counts an
                                  // access on the owner at its end, as at its start
   walkedAtRemount = 1u << 8,     // a remount detaches the members' adapters as it walks them, counting
                                  // no look-up of each
};

// What a row is. Constructor parameters are the key, constructor values and
// mutable constructor values, in declaration order: re-creating an element
// compares its constructor values and sets its mutable ones again.
enum class RowKind { key, constructorValue, mutableValue, constant, derived, collection, referenceCollection };

// The constructor value that keys an element in its parent's collection.
template <class E, class V>
struct KeyValue {
   static constexpr RowKind kind = RowKind::key;
   static constexpr bool constructorParam = true;
   using Entity = E;
   using Value = V;
   AttributeId id;
   char const* name;
   V E::*field;
   unsigned options;
};

template <class E, class V>
struct ConstructorValue {
   static constexpr RowKind kind = RowKind::constructorValue;
   static constexpr bool constructorParam = true;
   using Entity = E;
   using Value = V;
   AttributeId id;
   char const* name;
   V E::*field;
   unsigned options;
};

template <class E, class V, class R, bool Param = false>
struct MutableValue {
   static constexpr RowKind kind = RowKind::mutableValue;
   static constexpr bool constructorParam = Param;
   using Entity = E;
   using Value = V;
   using Reactor = R;
   using Setter = void (*)(E&, V const&);
   AttributeId id;
   char const* name;
   V E::*field;
   void (R::*hook)();
   unsigned options;
   // The owner's own virtual mutator, for an owner whose mutators are
   // virtual: generic writers then go through it. Null for the rest.
   Setter setter = nullptr;

   template <auto Mutator>
   constexpr MutableValue through() const {
      MutableValue r = *this;
      r.setter = [](E& e, V const& v) { (e.*Mutator)(v); };
      return r;
   }
};

template <class E, class V>
struct ConstantValue {
   static constexpr RowKind kind = RowKind::constant;
   using Entity = E;
   using Value = V;
   AttributeId id;
   char const* name;
   V value;
   unsigned options;
};

template <class E, class V>
struct DerivedValue {
   static constexpr RowKind kind = RowKind::derived;
   using Entity = E;
   using Value = V;
   AttributeId id;
   char const* name;
   V (E::*compute)() const;
   unsigned options;
};

// An instantiating collection: the owner makes and owns its members.
// `InsertFn` is the type of the owner's own notifying insert, for an owner
// whose members are virtual; null for the rest.
template <class E, class Map, class R, class K, class InsertFn = std::nullptr_t>
struct Collection {
   static constexpr RowKind kind = RowKind::collection;
   using Entity = E;
   using MapType = Map;
   using Member = typename Map::member_type;
   using Key = K;
   using Reactor = R;
   using NotifyFn = void (E::*)(K);
   using DelFn = Ptr<Member> (E::*)(K);
   using DelAtFn = Ptr<Member> (E::*)(typename Map::Iterator&);
   AttributeId id;
   char const* name;
   Map E::*map;
   void (R::*hook)(K);
   unsigned options;
   // The owner's own members to notify, to remove by key and at an
   // iterator, and to insert, for an owner whose members are virtual: what
   // the owner, its reflection and its stream adapter do to the collection
   // then goes through them, so that a subclass sees it. Null for the rest.
   NotifyFn notifyFn = nullptr;
   DelAtFn delAtFn = nullptr;
   DelFn delFn = nullptr;
   InsertFn insertFn{};
   // The name the owner gives a member of a key, for members that take a
   // name but are keyed by something else. Null for the rest.
   Name (*nameOf)(K const&) = nullptr;

   template <class I>
   constexpr Collection<E, Map, R, K, I> through(I insert, DelFn del, DelAtFn delAt, NotifyFn notify) const {
      static_assert(std::is_member_function_pointer_v<I>, "the insert is one of the owner's own members");
      return {id, name, map, hook, options, notify, delAt, del, insert, nameOf};
   }
   constexpr Collection named(Name (*memberName)(K const&)) const {
      Collection c = *this;
      c.nameOf = memberName;
      return c;
   }
};

// A reference collection: counted pointers to entities owned elsewhere.
template <class E, class Map, class R, class K>
struct ReferenceCollection {
   static constexpr RowKind kind = RowKind::referenceCollection;
   using Entity = E;
   using MapType = Map;
   using Member = typename Map::member_type;
   using Key = K;
   using Reactor = R;
   AttributeId id;
   char const* name;
   Map E::*map;
   void (R::*hook)(K);
   unsigned options;
   char const* nullRefusedText;  // when null is refused rather than removing
};

template <class E, class V>
constexpr KeyValue<E, V> keyValue(AttributeId id, char const* name, V E::*field) {
   return {id, name, field, noOption};
}

template <class E, class V>
constexpr ConstructorValue<E, V> constructorValue(AttributeId id, char const* name, V E::*field) {
   return {id, name, field, noOption};
}

template <class E, class V, class R>
constexpr MutableValue<E, V, R> mutableValue(AttributeId id, char const* name, V E::*field, void (R::*hook)(),
                                             unsigned options = noOption) {
   return {id, name, field, hook, options, nullptr};
}

// A mutable value that the constructor also takes.
template <class E, class V, class R>
constexpr MutableValue<E, V, R, true> mutableConstructorValue(AttributeId id, char const* name, V E::*field,
                                                              void (R::*hook)(), unsigned options = noOption) {
   return {id, name, field, hook, options, nullptr};
}

template <class E, class V>
constexpr ConstantValue<E, V> constantValue(AttributeId id, char const* name, V value) {
   return {id, name, value, noOption};
}

template <class E, class V>
constexpr DerivedValue<E, V> derivedValue(AttributeId id, char const* name, V (E::*compute)() const) {
   return {id, name, compute, noOption};
}

template <class E, class Map, class R, class K>
constexpr Collection<E, Map, R, K> collection(AttributeId id, char const* name, Map E::*map, void (R::*hook)(K),
                                              unsigned options = notifiesOnTeardown) {
   return {id, name, map, hook, options};
}

template <class E, class Map, class R, class K>
constexpr ReferenceCollection<E, Map, R, K> referenceCollection(AttributeId id, char const* name, Map E::*map,
                                                                void (R::*hook)(K), unsigned options,
                                                                char const* nullRefusedText = nullptr) {
   return {id, name, map, hook, options, nullRefusedText};
}

// A type's rows in declaration order.
template <class... Rows>
struct Table {
   std::tuple<Rows...> rows;
   static constexpr std::size_t size = sizeof...(Rows);

   // Calls f(row) for each row in order.
   template <class F>
   constexpr void each(F&& f) const {
      std::apply([&](auto const&... row) { (f(row), ...); }, rows);
   }
   // Calls f(row) for each row until f returns true; says whether one did.
   template <class F>
   constexpr bool any(F&& f) const {
      return std::apply([&](auto const&... row) { return (f(row) || ...); }, rows);
   }
};

template <class... Rows>
constexpr Table<Rows...> table(Rows const&... rows) {
   return {{rows...}};
}

// A derived type's rows: its base's first, then its own.
template <class... Rows>
constexpr Table<Rows...> tableOf(std::tuple<Rows...> const& rows) {
   return {rows};
}
template <class T>
constexpr auto fullTableOf() {
   if constexpr (requires { typename T::VyrModelBase; }) {
      return tableOf(std::tuple_cat(fullTableOf<typename T::VyrModelBase>().rows, T::Attributes::all.rows));
   } else {
      return T::Attributes::all;
   }
}
template <class T>
inline constexpr auto fullTable = fullTableOf<T>();

template <class Row>
concept ConstructorParamRow = requires {
   requires Row::constructorParam;
};

}  // namespace Vyr
