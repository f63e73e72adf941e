// How the model's values travel on the attribute log, written once for every
// value type a table can hold, and the constructor values of an entity as one
// run of them: what an element record and a whole-entity record carry, and
// what rebuilds the entity on the other end.
//
//    logWrite(out, fan.maxRpm());                          // 32 bits
//    auto rpm = logRead<unsigned>(in, demuxer);
//    writeConstructorArgs(out, *tempSensor);               // id, then two entity ids
//    Ptr<TempSensor> copy = makeFromArgs<TempSensor>(readConstructorArgs<TempSensor>(in, demuxer));
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/Identifier.h>
#include <Vyr/pattern/LogRange.h>
#include <Vyr/pattern/Rows.h>

#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace Vyr {

// Whether a value is an entity reference: it travels as an entity id.
template <class V>
inline constexpr bool isReference = IsPtr<V>::value;

// The bytes a scalar's update record announces in its header: 0 for a
// reference or a string, whose size the value itself gives.
template <class V>
constexpr std::uint32_t logWidth() {
   if constexpr (IsPtr<V>::value || std::is_base_of_v<String8, V> || std::is_same_v<V, Name>) {
      return 0;
   } else if constexpr (IsIdentifier<V>::value) {
      return sizeof(typename V::ValueType);
   } else if constexpr (std::is_enum_v<V>) {
      return sizeof(std::underlying_type_t<V>);
   } else {
      return sizeof(V);
   }
}

// A value that travels as one number of logWidth<V>() bytes, as that number.
template <class V>
constexpr std::uint64_t logBits(V const& v) noexcept {
   static_assert(logWidth<V>() != 0, "a reference or a string travels as more than one number");
   if constexpr (IsIdentifier<V>::value) {
      return v.value();
   } else if constexpr (std::is_enum_v<V>) {
      return static_cast<std::uint64_t>(static_cast<std::underlying_type_t<V>>(v));
   } else if constexpr (std::is_same_v<V, bool>) {
      return v ? 1 : 0;
   } else if constexpr (std::is_same_v<V, double>) {
      return std::bit_cast<std::uint64_t>(v);
   } else if constexpr (std::is_same_v<V, int>) {
      return static_cast<std::uint32_t>(v);
   } else {
      static_assert(std::is_unsigned_v<V>,
                    "a value on the log is a reference, string, identifier, enumeration, "
                    "bool, double, int or unsigned number");
      return v;
   }
}

template <class V>
void logWrite(NboAttrLog::Out& out, V const& v, Ptr<NboAttrLog::Out> const& log) {
   if constexpr (IsPtr<V>::value) {
      out << (v ? v->entityId(log, EntityIdFor::makingRecord) : EntityId{0});
   } else if constexpr (std::is_same_v<V, Name> || std::is_same_v<V, String8>) {
      out << String8(v);
   } else {
      out.numberIs<logWidth<V>()>(logBits(v));
   }
}

namespace detail {
// A number that the model does not know, where its row keeps it: counted in
// the demultiplexer, and kept as it came.
template <class V>
V keptAsItCame(V v, NboAttrLog::Demuxer* demuxer) {
   Expect const guard(ExceptionIds::range);
   try {
      logRangeCheck(v);
   } catch (RangeException const&) {
      if (demuxer) demuxer->unknownEnumsInc(1);
   }
   return v;
}
}  // namespace detail

// Reads a value. An identifier or enumeration value the model does not know
// is refused with its own range text, or, where `keepUnknown`, counted in the
// demultiplexer and kept as it came.
template <class V>
V logRead(NboAttrLog::In& in, NboAttrLog::Demuxer* demuxer, bool keepUnknown = false) {
   if constexpr (IsPtr<V>::value) {
      return in.nextEntity<std::remove_const_t<typename V::element_type>>();
   } else if constexpr (std::is_same_v<V, Name> || std::is_same_v<V, String8>) {
      return V(in.nextString());
   } else if constexpr (std::is_same_v<V, bool>) {
      return in.nextbool();
   } else if constexpr (std::is_same_v<V, double>) {
      return in.nextSeconds();
   } else if constexpr (IsIdentifier<V>::value) {
      V const v(&in, StreamBogon());
      if (keepUnknown) return detail::keptAsItCame(v, demuxer);
      logRangeCheck(v);
      return v;
   } else if constexpr (std::is_enum_v<V>) {
      auto const v = static_cast<V>(detail::logReadRaw<std::underlying_type_t<V>>(in));
      if (keepUnknown) return detail::keptAsItCame(v, demuxer);
      // An enumeration's number from a peer may be one this end does not know.
      Expect const guard(ExceptionIds::range);
      logRangeCheck(v);
      return v;
   } else if constexpr (std::is_same_v<V, int>) {
      return in.nextint();
   } else {
      return detail::logReadRaw<V>(in);
   }
}

// ------------------------------------------------------- constructor values

namespace detail {
// A tuple of the values of a table's constructor parameters.
template <class Table>
auto paramValues(Table const& table) {
   return std::apply(
       [](auto const&... row) {
          return std::tuple_cat([]<class Row>(Row const&) {
             if constexpr (ConstructorParamRow<Row>) {
                return std::tuple<typename Row::Value>();
             } else {
                return std::tuple<>();
             }
          }(row)...);
       },
       table.rows);
}
}  // namespace detail

// Whether T's constructor takes a name before its constructor parameters.
template <class T>
inline constexpr bool takesNameFirst = []<class... P>(std::tuple<P...>*) {
   return std::is_constructible_v<T, Name, P...>;
}(static_cast<decltype(detail::paramValues(T::Attributes::all))*>(nullptr));

// Writes what T's constructor takes, in its order: the name where it takes
// one (and `withName`), then its constructor parameters. References go as
// entity ids on `log`.
template <class T>
void writeConstructorArgs(NboAttrLog::Out& out, T const& e, Ptr<NboAttrLog::Out> const& log,
                          bool withName = takesNameFirst<T>) {
   if (withName) out << String8(e.name());
   T::Attributes::all.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (ConstructorParamRow<Row>) logWrite(out, readAccessed(row, e), log);
   });
}

// Whether a whole-entity record holds all T's constructor takes.
template <class T>
inline constexpr bool constructibleFromRecord = []<class... P>(std::tuple<P...>*) {
   return takesNameFirst<T> || std::is_constructible_v<T, P...>;
}(static_cast<decltype(detail::paramValues(T::Attributes::all))*>(nullptr));

// T's constructor parameters as a tuple, read in declaration order.
template <class T>
auto readParams(NboAttrLog::In& in, NboAttrLog::Demuxer* demuxer) {
   constexpr auto& table = T::Attributes::all;
   using Params = decltype(detail::paramValues(table));
   constexpr auto positions = detail::paramRows<std::remove_cvref_t<decltype(table)>>();
   Params params;
   // A fold over the comma operator reads in declaration order.
   [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((std::get<I>(params) = logRead<std::tuple_element_t<I, Params>>(
            in, demuxer, (std::get<positions[I]>(table.rows).options & unknownKept) != 0)),
       ...);
   }
   (std::make_index_sequence<positions.size()>());
   return params;
}

// The constructor arguments of T as a tuple, read in the order written.
template <class T>
auto readConstructorArgs(NboAttrLog::In& in, NboAttrLog::Demuxer* demuxer) {
   if constexpr (takesNameFirst<T>) {
      Name name(in.nextString());
      return std::tuple_cat(std::tuple<Name>(std::move(name)), readParams<T>(in, demuxer));
   } else {
      return readParams<T>(in, demuxer);
   }
}

template <class T, class Tuple>
Ptr<T> makeFromArgs(Tuple const& args) {
   return std::apply([](auto const&... a) { return make<T>(a...); }, args);
}

}  // namespace Vyr
