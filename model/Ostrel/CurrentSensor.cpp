#include <Ostrel/CurrentSensor.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

CurrentSensor::CurrentSensor(CurrentSensorId id) : id_(id) {}

CurrentSensor::~CurrentSensor() = default;

class CurrentSensor::GenericIf_ : public Vyr::EntityGenericIf<CurrentSensor> {
 public:
   using EntityGenericIf::EntityGenericIf;
};

class CurrentSensor::_Type : public Vyr::EntityTypeObject<CurrentSensor> {};

namespace {
Vyr::VyrType const* currentSensorType = nullptr;
}
Vyr::VyrType const* CurrentSensor::_fwkType() { return Vyr::lazyTypeObject<CurrentSensor::_Type>(currentSensorType); }

}  // namespace Hardware::PowerSupply
