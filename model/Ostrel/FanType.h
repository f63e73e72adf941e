// The kinds of fan: driven by speed, or by a clock.
//
//    Hardware::PowerSupply::stringValue(FanType::clock);   // "clock"
//    Hardware::PowerSupply::valueToStrep(FanType::rpm);    // 'rpm'
#pragma once

#include <Vyr/pattern/Enumeration.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <ostream>

namespace Hardware::PowerSupply {

enum class FanType : std::uint32_t { rpm = 0, clock = 1 };

constexpr Vyr::EnumDesc vyrEnumDesc(FanType*) {
   return {{"rpm", "clock"}, "FanType(%d)", "FanType", "FanType", "Hardware::PowerSupply::FanType"};
}

// The value's name; "FanType(n)" for a number without one.
VYR_EXPORT Vyr::String8 stringValue(FanType v);
// The name in single quotes.
VYR_EXPORT Vyr::String8 valueToStrep(FanType const& v);
VYR_EXPORT std::ostream& operator<<(std::ostream& os, FanType const& v);
// The value of a number or name; anything else is a range error "FanType".
VYR_EXPORT FanType FanTypeInstance(unsigned int number);
VYR_EXPORT FanType FanTypeInstance(Vyr::String8 name);
VYR_EXPORT FanType sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end, FanType*);
// The type object of the enumeration.
VYR_EXPORT Vyr::VyrType const* _fwkType_FanType();
inline Vyr::VyrType const* vyrTypeObject(FanType*) { return _fwkType_FanType(); }
// Its reflective interface and type object, completed in <Ostrel/Companions.h>.
class FanType_GenericIf_;
class FanType__Type;

}  // namespace Hardware::PowerSupply
