// Identifier<Derived, Rep, Min, Max>: a small number that names a sensor,
// fan, slot or bus. It is made explicitly from its number, compares by value,
// prints as that number and parses back, refusing any number outside Min to
// Max with the type's own range text.
//
//    class FanId : public Vyr::Identifier<FanId, std::uint8_t, 1, 4> {
//     public:
//       static constexpr char shortName[] = "FanId";
//       using Identifier::Identifier;
//    };
//    FanId(2).value();                                    // 2
//    Vyr::strepToValue<FanId>(Vyr::String8("5"));          // RangeException
//
// Derived may give its own `rangeText`; by default it is
// "<shortName>::value < <shortName>::min or > <shortName>::max not allowed".
// Its reflective interface and type object are `Derived::GenericIf_` and
// `Derived::_Type` (defined with the reflection, in Vyr/pattern/Reflection.h).
#pragma once

#include <Vyr/log/StreamBogon.h>
#include <Vyr/objects/Text.h>
#include <Vyr/support/Export.h>

#include <compare>
#include <cstdint>
#include <ostream>
#include <type_traits>

namespace Vyr {

namespace NboAttrLog {
class In;
class Out;
}  // namespace NboAttrLog

namespace detail {
// An unsigned number of U's width from the log.
template <class U, class In>
U logReadRaw(In& in) {
   if constexpr (sizeof(U) == 8) {
      return static_cast<U>(in.nextU64());
   } else if constexpr (sizeof(U) == 4) {
      return static_cast<U>(in.nextU32());
   } else if constexpr (sizeof(U) == 2) {
      return static_cast<U>(in.nextU16());
   } else {
      return static_cast<U>(in.nextU8());
   }
}
}  // namespace detail

class VyrType;
template <class X>
class IdentifierGenericIf;
template <class X>
class IdentifierType;

// Reads an integer at `it` and refuses it outside [min, max] with
// `rangeText`; text that holds no integer is the reader's error, naming
// the attribute "value".
VYR_EXPORT unsigned long long parseIdentifierValue(StrepIterator& it, StrepIterator const& end, unsigned long long min,
                                                   unsigned long long max, char const* rangeText);
VYR_EXPORT String8 identifierRangeText(char const* shortName);
[[noreturn]] VYR_EXPORT void throwIdentifierRange(char const* rangeText);

template <class Derived, class Rep, unsigned long long Min, unsigned long long Max>
class Identifier {
   static_assert(std::is_unsigned_v<Rep> && Min <= Max, "an identifier is an unsigned number with a range");

 public:
   using ValueType = Rep;
   class GenericIf_;
   using _Type = IdentifierType<Derived>;
   static constexpr Rep min = Min;
   static constexpr Rep max = Max;

   constexpr Identifier() noexcept : value_(Min) {}
   constexpr explicit Identifier(Rep value) noexcept : value_(value) {}
   Identifier(StrepIterator& it, StrepIterator const& end)
       : value_(static_cast<Rep>(parseIdentifierValue(it, end, Min, Max, rangeText().charPtr()))) {}
   // From the attribute log, in its own width and as it came: the reader
   // applies the range test. (A template only so that this header needs no log.)
   template <class In>
   requires std::is_same_v<In, NboAttrLog::In> Identifier(In* in, StreamBogon) : value_(detail::logReadRaw<Rep>(*in)) {}

   constexpr Rep value() const noexcept { return value_; }
   VyrType const* fwkType() const { return Derived::_fwkType(); }
   constexpr bool inRange() const noexcept { return value_ >= Min && value_ <= Max; }

   // The identifier of `value`, refused outside the range.
   static Derived checked(unsigned long long value) {
      if (value < Min || value > Max) throwIdentifierRange(rangeText().charPtr());
      return Derived(static_cast<Rep>(value));
   }
   static String8 rangeText() {
      if constexpr (requires { Derived::rangeText_; }) {
         return Derived::rangeText_;
      } else {
         return identifierRangeText(Derived::shortName);
      }
   }

   friend constexpr bool operator==(Derived a, Derived b) noexcept { return a.value_ == b.value_; }
   friend constexpr std::strong_ordering operator<=>(Derived a, Derived b) noexcept { return a.value_ <=> b.value_; }
   friend constexpr std::uint32_t vyrKeyHash(Derived id) noexcept { return id.value_; }
   friend constexpr bool vyrKeyHashIsKey(Derived const*) noexcept { return sizeof(Rep) <= sizeof(std::uint32_t); }
   friend std::ostream& operator<<(std::ostream& os, Derived const& id) { return os << valueToStrep(id); }
   friend Derived sequenceToValue(StrepIterator& it, StrepIterator const& end, Derived*) { return Derived(it, end); }
   // To the attribute log, in its own width.
   template <class Out>
   requires std::is_same_v<Out, NboAttrLog::Out>
   friend Ptr<Out> const& operator<<(Ptr<Out> const& out, Derived id) {
      *out << id.value_;
      return out;
   }

 private:
   Rep value_;
};

// An identifier's text: its number. A function of this namespace, so that an
// identifier's own namespace can name it too (`using Vyr::valueToStrep;`).
template <class X>
requires std::is_base_of_v<Identifier<X, typename X::ValueType, X::min, X::max>, X> String8 valueToStrep(X const& id) {
   return valueToStrep(static_cast<unsigned long long>(id.value()));
}

}  // namespace Vyr
