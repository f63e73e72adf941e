/*
 * Defines a sensor that holds just its id, set once by the constructor.
 */
#include <Ostrel/Companions.h>
#include <Ostrel/StartUp.h>
#include <Ostrel/VoltageSensor.h>

namespace Hardware::PowerSupply {

VoltageSensor::VoltageSensor(VoltageSensorId id) : id_(id) {}

VoltageSensor::~VoltageSensor() = default;

VYR_ENTITY_TYPE(VoltageSensor)

}  // namespace Hardware::PowerSupply
