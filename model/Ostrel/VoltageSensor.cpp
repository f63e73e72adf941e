#include <Ostrel/StartUp.h>
#include <Ostrel/VoltageSensor.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

VoltageSensor::VoltageSensor(VoltageSensorId id) : id_(id) {}

VoltageSensor::~VoltageSensor() = default;

VYR_ENTITY_TYPE(VoltageSensor)

}  // namespace Hardware::PowerSupply
