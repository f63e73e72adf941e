#include <Ostrel/CurrentSensor.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

CurrentSensor::CurrentSensor(CurrentSensorId id) : id_(id) {}

CurrentSensor::~CurrentSensor() = default;

VYR_ENTITY_TYPE(CurrentSensor)

}  // namespace Hardware::PowerSupply
