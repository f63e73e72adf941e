// Enumerations of the model: a 32-bit number with a name per value. The
// text form is the name in single quotes; any other number is named by the
// type's format, such as "FanType(%d)".
//
//    enum class FanType : std::uint32_t { rpm = 0, clock = 1 };
//    constexpr Vyr::EnumDesc vyrEnumDesc(FanType*) {
//       return {{"rpm", "clock"}, "FanType(%d)", "FanType", "FanType", "Hardware::PowerSupply::FanType"};
//    }
//    Vyr::enumName(FanType::clock);                         // "clock"
//    Vyr::enumFromName<FanType>("rpm");                      // FanType::rpm
//
// A type supplies its EnumDesc through `vyrEnumDesc(E*)`, found by
// argument-dependent lookup; the functions here do the rest.
#pragma once

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/support/Export.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <type_traits>

namespace Vyr {

// An enumeration's reflective interface and type object, defined with the
// reflection (Vyr/pattern/Reflection.h).
template <class E>
class EnumGenericIf;
template <class E, class Wrapper = EnumGenericIf<E>>
class EnumType;

struct EnumDesc {
   static constexpr std::size_t most = 16;

   constexpr EnumDesc(std::initializer_list<char const*> valueNames, char const* unknownFormat,
                      char const* numberRangeText, char const* nameRangeText, char const* qualified)
       : count(valueNames.size()),
         unknown(unknownFormat),
         numberText(numberRangeText),
         nameText(nameRangeText),
         qualifiedName(qualified) {
      std::size_t i = 0;
      for (char const* n : valueNames) names[i++] = n;
   }

   std::array<char const*, most> names{};
   std::size_t count;
   char const* unknown;     // printf format naming a number without a value
   char const* numberText;  // range text for a number without a value
   char const* nameText;    // range text for a name without a value; the short name
   char const* qualifiedName;
};

template <class E>
concept ModelEnum = std::is_enum_v<E> && requires {
   vyrEnumDesc(static_cast<E*>(nullptr));
};

VYR_EXPORT String8 enumNameOf(EnumDesc const& desc, std::uint32_t value);
VYR_EXPORT std::uint32_t enumNumberOf(EnumDesc const& desc, std::uint32_t value);
VYR_EXPORT std::uint32_t enumNumberOfName(EnumDesc const& desc, String8 const& name);

template <ModelEnum E>
constexpr EnumDesc enumDesc() {
   return vyrEnumDesc(static_cast<E*>(nullptr));
}

template <ModelEnum E>
String8 enumName(E value) {
   static constexpr EnumDesc desc = enumDesc<E>();
   return enumNameOf(desc, static_cast<std::uint32_t>(value));
}

template <ModelEnum E>
String8 enumStrep(E value) {
   return "'" + enumName(value) + "'";
}

template <ModelEnum E>
E enumFromNumber(std::uint32_t number) {
   static constexpr EnumDesc desc = enumDesc<E>();
   return static_cast<E>(enumNumberOf(desc, number));
}

template <ModelEnum E>
E enumFromName(String8 const& name) {
   static constexpr EnumDesc desc = enumDesc<E>();
   return static_cast<E>(enumNumberOfName(desc, name));
}

// Reads one string token and takes its value by name.
template <ModelEnum E>
E enumRead(StrepIterator& it, StrepIterator const& end) {
   return enumFromName<E>(sequenceToValue(it, end, static_cast<String8*>(nullptr)));
}

}  // namespace Vyr
