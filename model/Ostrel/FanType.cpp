#include <Ostrel/Companions.h>
#include <Ostrel/FanType.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

Vyr::String8 stringValue(FanType v) { return Vyr::enumName(v); }
Vyr::String8 valueToStrep(FanType const& v) { return Vyr::enumStrep(v); }
std::ostream& operator<<(std::ostream& os, FanType const& v) { return os << stringValue(v); }
FanType FanTypeInstance(unsigned int number) { return Vyr::enumFromNumber<FanType>(number); }
FanType FanTypeInstance(Vyr::String8 name) { return Vyr::enumFromName<FanType>(name); }
Vyr::VyrType const* _fwkType_FanType() { return Vyr::enumType<FanType, FanType__Type>(); }
FanType sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end, FanType*) {
   return Vyr::enumRead<FanType>(it, end);
}

}  // namespace Hardware::PowerSupply
