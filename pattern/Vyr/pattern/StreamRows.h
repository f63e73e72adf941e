// What the stream adapter reads from the rows of an attribute table: which
// rows travel and how, the dirty bit of each, and the small helpers that
// every part of the adapter shares.
//
//    if constexpr (detail::isKeyedRow<Row>) ...   // a collection: by key
//    detail::bitOf(fullTable<Fan>, 261);          // maxRpm's dirty bit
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
void eachRowIndexed(Table const& table, F&& f) {
   [&]<std::size_t... I>(std::index_sequence<I...>) {
      (f(std::get<I>(table.rows), std::integral_constant<std::size_t, I>()), ...);
   }
   (std::make_index_sequence<Table::size>());
}

// The dirty bit of a replicated row: bit 1 for the first, on in row order.
template <class Table>
std::uint32_t bitOf(Table const& table, AttributeId id) noexcept {
   std::uint32_t bit = 0;
   std::uint32_t next = 0x2;
   table.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (isReplicatedRow<Row>) {
         if (row.id == id) bit = next;
         next <<= 1;
      }
   });
   return bit;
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

[[noreturn]] inline void throwStringTooLong(char const* name, std::uint32_t bytes) {
   throwRangeException(format("attribute log: %s of %u bytes is longer than the longest string, %u bytes", name, bytes,
                              NboAttrLog::maxStringBytes));
}

}  // namespace detail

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
