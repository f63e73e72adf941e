#include <Ostrel/Ids.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

Vyr::VyrType const* FanId::_fwkType() { return Vyr::identifierType<FanId>(); }
Vyr::VyrType const* TempSensorId::_fwkType() { return Vyr::identifierType<TempSensorId>(); }
Vyr::VyrType const* VoltageSensorId::_fwkType() { return Vyr::identifierType<VoltageSensorId>(); }
Vyr::VyrType const* CurrentSensorId::_fwkType() { return Vyr::identifierType<CurrentSensorId>(); }
Vyr::VyrType const* OutputVoltageSensorId::_fwkType() { return Vyr::identifierType<OutputVoltageSensorId>(); }
Vyr::VyrType const* OutputCurrentSensorId::_fwkType() { return Vyr::identifierType<OutputCurrentSensorId>(); }

}  // namespace Hardware::PowerSupply
