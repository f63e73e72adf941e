#include <Ostrel/VoltageSensor.h>

namespace Hardware::PowerSupply {

VoltageSensor::VoltageSensor(VoltageSensorId id) : id_(id) {}

VoltageSensor::~VoltageSensor() = default;

}  // namespace Hardware::PowerSupply
