// What the stream adapter reads from the rows of an attribute table: which
// rows travel and how, the place of each keyed row, and the small helpers that
// every part of the adapter shares.
//
//    if constexpr (detail::isKeyedRow<Row>) ...   // a collection: by key
//    detail::keyedIndexOf(fullTable<Device>, 263); // tempSensor's place among the keyed rows
#pragma once

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/Rows.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Vyr {

namespace NboAttrLog::FrameworkId {
inline constexpr AttributeId neverStarted = 0x7fffffff;  // a flow-out made by a deferring hook
}

namespace detail {

// An instantiating collection: its members have stream adapters of their own.
template <class Row>
inline constexpr bool isCollectionRow = Row::kind == RowKind::collection;
template <class Row>
inline constexpr bool isReferenceRow = Row::kind == RowKind::referenceCollection;
// A collection of either kind: its members travel by key.
template <class Row>
inline constexpr bool isKeyedRow = isCollectionRow<Row> || isReferenceRow<Row>;
template <class Row>
inline constexpr bool isScalarRow = Row::kind == RowKind::mutableValue;
// A string travels in parts.
template <class Row>
constexpr bool stringRow() {
   if constexpr (isScalarRow<Row>) {
      return std::is_same_v<typename Row::Value, String8>;
   } else {
      return false;
   }
}
template <class Row>
inline constexpr bool isStringRow = stringRow<Row>();
// The rows a stream adapter writes after the entity exists.
template <class Row>
inline constexpr bool isReplicatedRow = isKeyedRow<Row> || isScalarRow<Row>;
// Whether a table has an instantiating collection; only such a type reads
// the wrapper that names one of them.
template <class Table>
constexpr bool hasCollectionRow(Table const& table) {
   return table.any([](auto const& row) { return isCollectionRow<std::remove_cvref_t<decltype(row)>>; });
}
// A type whose table says `foreignSyncModeDropped = true` reads a sync mode
// from a foreign reader and applies none.
template <class T>
inline constexpr bool foreignSyncModeDropped = requires {
   requires T::Attributes::foreignSyncModeDropped;
};
// A value without a hook is nobody's to hear, and does not travel.
template <class Row>
constexpr bool replicates(Row const& row) noexcept {
   if constexpr (isScalarRow<Row>) {
      return row.hook != nullptr;
   } else {
      return isReplicatedRow<Row>;
   }
}

struct NoDirtyMap {};

// Calls f(row, index) for each row of a table.
template <class Table, class F>
constexpr void eachRowIndexed(Table const& table, F&& f) {
   [&]<std::size_t... I>(std::index_sequence<I...>) {
      (f(std::get<I>(table.rows), std::integral_constant<std::size_t, I>()), ...);
   }
   (std::make_index_sequence<Table::size>());
}

// How many rows of a table `isKind` takes, a test of the row's type.
template <class Table, class Kind>
constexpr std::size_t rowCount(Table const& table, Kind isKind) {
   std::size_t n = 0;
   table.each([&](auto const& row) { n += isKind(row) ? 1 : 0; });
   return n;
}

// The rows of a table that keep references to entities elsewhere.
template <class Table>
constexpr std::size_t referenceRowCount(Table const& table) {
   return rowCount(table, [](auto const& row) { return isReferenceRow<std::remove_cvref_t<decltype(row)>>; });
}

// The keyed rows of a table, and a keyed row's place among them.
template <class Table>
constexpr std::size_t keyedRowCount(Table const& table) {
   return rowCount(table, [](auto const& row) { return isKeyedRow<std::remove_cvref_t<decltype(row)>>; });
}
template <class Table>
constexpr std::size_t keyedIndexOf(Table const& table, AttributeId id) noexcept {
   std::size_t index = 0;
   std::size_t next = 0;
   table.each([&](auto const& row) {
      if constexpr (isKeyedRow<std::remove_cvref_t<decltype(row)>>) {
         if (row.id == id) index = next;
         ++next;
      }
   });
   return index;
}

// Runs `write` until its record goes out whole: one cut short because an
// entity had to be announced first is written again.
template <class Write>
void writeWhole(Write&& write) {
   for (;;) {
      try {
         Expect const guard(ExceptionIds::attrLogRecord);
         write();
         return;
      } catch (AttrLogRecordException const&) {
         // The announcement went out; the record goes again.
      }
   }
}

[[noreturn]] inline void throwStringTooLong(Entity const* e, char const* name, std::size_t bytes) {
   throwRangeException(format("attribute log: %s %s of %zu bytes is longer than the longest string, %u bytes",
                              e ? e->fullName().charPtr() : "", name, bytes, NboAttrLog::maxStringBytes));
}

// The index in T's full table of the row with id `id`; the table's size
// when there is none.
template <class T>
constexpr std::size_t rowIndexOf(AttributeId id) noexcept {
   std::size_t found = fullTable<T>.size;
   std::size_t at = 0;
   fullTable<T>.each([&](auto const& row) {
      if (row.id == id && found == fullTable<T>.size) found = at;
      ++at;
   });
   return found;
}

// How many rows of T's full table are its model base's.
template <class T>
constexpr std::size_t baseRowCount() noexcept {
   if constexpr (requires { typename T::VyrModelBase; }) {
      return fullTable<typename T::VyrModelBase>.size;
   } else {
      return 0;
   }
}

// Calls f(row, index) for each row of T's full table that is T's own, not
// a model base's: the rows that T's part of a companion serves.
template <class T, class F>
constexpr void eachOwnRow(F&& f) {
   eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      if constexpr (decltype(index)::value >= baseRowCount<T>()) f(row, index);
   });
}

// The dirty bit set that holds row `index` of T's full table: a type's own
// rows are in set 0, unless it extends another model type, whose rows keep
// set 0 while its own go to set 1.
template <class T>
constexpr std::size_t dirtySetAt(std::size_t index) noexcept {
   return baseRowCount<T>() != 0 && index >= baseRowCount<T>() ? 1 : 0;
}
template <class T, std::size_t I>
inline constexpr std::size_t dirtySetOf = dirtySetAt<T>(I);

// The bit of row I in its set: set 0 counts from 0x2, set 1 from 0x1, each
// over the replicated rows of the set in row order.
template <class T, std::size_t I>
constexpr std::uint32_t dirtyBitAt() noexcept {
   constexpr std::size_t set = dirtySetOf<T, I>;
   std::uint32_t next = set == 0 ? 0x2 : 0x1;
   std::uint32_t bit = 0;
   std::size_t at = 0;
   fullTable<T>.each([&](auto const& row) {
      if constexpr (isReplicatedRow<std::remove_cvref_t<decltype(row)>>) {
         if (dirtySetAt<T>(at) == set) {
            if (at == I) bit = next;
            next <<= 1;
         }
      }
      ++at;
   });
   return bit;
}

// The attribute id of row I of T's full table.
template <class T, std::size_t I>
inline constexpr AttributeId rowIdAt = std::get<I>(fullTable<T>.rows).id;

// Whether row I of T's full table travels after the entity is made: it is
// what a type's list of rows names.
template <class T, std::size_t I>
inline constexpr bool travels = [] {
   if constexpr (isReplicatedRow<std::remove_cvref_t<decltype(std::get<I>(fullTable<T>.rows))>>) {
      return replicates(std::get<I>(fullTable<T>.rows));
   } else {
      return false;
   }
}();

template <AttributeId>
inline constexpr bool rowListed = false;

}  // namespace detail

// Names a row by its attribute id, so that a type's companion can answer
// for it with an overload of its own.
template <AttributeId Id>
struct RowTag {
   static constexpr AttributeId id = Id;
};

// The row of T's full table with attribute id Id.
template <class T, AttributeId Id>
inline constexpr auto const& rowAt = std::get<detail::rowIndexOf<T>(Id)>(fullTable<T>.rows);
template <class T, AttributeId Id>
using RowAt = std::remove_cvref_t<decltype(rowAt<T, Id>)>;

// Every row of T by its name, its model bases' included: what a companion's
// list of rows names them through.
template <class T>
struct RowsOf : T::Attributes {};
template <class T>
requires requires { typename T::VyrModelBase; }
struct RowsOf<T> : RowsOf<typename T::VyrModelBase>, T::Attributes {};

// The key, member and target types of a row, named from its declaration.
template <class Decl>
using KeyOf = typename std::remove_cvref_t<Decl>::Key;
template <class Decl>
using MemberOf = typename std::remove_cvref_t<Decl>::Member;
template <class Decl>
using TargetOf = TargetPtr<std::remove_cvref_t<Decl>>;

// Whether a reference collection keys its entries by their targets' names:
// its records then carry no key.
template <class Row>
inline constexpr bool keyedByTargetName = !requires(typename Row::Key k, TargetPtr<Row> t) {
   new typename Row::Member(k, t);
};

// Whether an element record of a collection starts with the member's name.
template <class Row>
inline constexpr bool elementNamed = takesNameFirst<typename Row::Member>&& std::is_same_v<typename Row::Key, Name>;

}  // namespace Vyr
