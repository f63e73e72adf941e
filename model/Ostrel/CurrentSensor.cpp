#include <Ostrel/CurrentSensor.h>

namespace Hardware::PowerSupply {

CurrentSensor::CurrentSensor(CurrentSensorId id) : id_(id) {}

CurrentSensor::~CurrentSensor() = default;

}  // namespace Hardware::PowerSupply
