#include <Ostrel/Companions.h>
#include <Ostrel/CurrentSensor.h>
#include <Ostrel/StartUp.h>

namespace Hardware::PowerSupply {

CurrentSensor::CurrentSensor(CurrentSensorId id) : id_(id) {}

CurrentSensor::~CurrentSensor() = default;

VYR_ENTITY_TYPE(CurrentSensor)

}  // namespace Hardware::PowerSupply
