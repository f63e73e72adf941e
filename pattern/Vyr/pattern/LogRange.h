// What the attribute log takes of a value from a peer, as the one check that
// this end's own values pass too: an entity that holds a value, or a
// collection a key, that the log would refuse could never be carried, and
// every new link would send it again to be refused again.
//
//    Vyr::logRangeCheck(PS::FanId(9));   // RangeException, the reader's own text
//    Vyr::rowRangeCheck(Fan::Attributes::id, PS::FanId(2));
//    Vyr::constructorValuesCheck(*fan);
#pragma once

#include <Vyr/pattern/Enumeration.h>
#include <Vyr/pattern/Identifier.h>
#include <Vyr/pattern/Rows.h>

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace Vyr {

template <class V>
struct IsIdentifier {
   static constexpr bool value = requires(V v) {
      typename V::ValueType;
      { V::checked(0) } -> std::same_as<V>;
   };
};

// Whether the log checks a value of V: an identifier or an enumeration.
template <class V>
inline constexpr bool logRangeChecked = IsIdentifier<V>::value || ModelEnum<V>;

// Refuses, with the type's own range error, what the log reader refuses: an
// identifier outside its range and an enumeration value this model does not
// know, unless `keepUnknown` (the row's unknownKept), where the reader keeps
// it as it came. Other values pass.
template <class V>
void logRangeCheck(V const& v, bool keepUnknown = false) {
   if (keepUnknown) return;
   if constexpr (IsIdentifier<V>::value) {
      (void)V::checked(v.value());
   } else if constexpr (ModelEnum<V>) {
      (void)enumFromNumber<V>(static_cast<std::uint32_t>(v));
   }
}

// The same for a value given for a row, as the reader of that row checks it.
template <class Row, class Arg>
void rowRangeCheck(Row const& row, Arg const& value) {
   using V = typename Row::Value;
   if constexpr (logRangeChecked<V>) logRangeCheck<V>(value, (row.options & unknownKept) != 0);
}

// Refuses an entity whose constructor values its own log would refuse,
// those of the model type it extends included.
template <class T>
void constructorValuesCheck(T const& e) {
   fullTable<T>.each([&](auto const& row) {
      if constexpr (ConstructorParamRow<std::remove_cvref_t<decltype(row)>>) rowRangeCheck(row, e.*row.field);
   });
}

}  // namespace Vyr
