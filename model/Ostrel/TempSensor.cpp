/*
 * Defines how a temperature sensor is built and destroyed; its three values are set here and have
 * no mutators.
 */
#include <Ostrel/Companions.h>
#include <Ostrel/StartUp.h>
#include <Ostrel/TempSensor.h>

namespace Hardware::PowerSupply {

// Neither reference is checked here, so a null one is stored as it is.
TempSensor::TempSensor(TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
                       Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus)
    : id_(id), tempSensorEnvConfig_(tempSensorEnvConfig), tempSensorEnvStatus_(tempSensorEnvStatus) {}

TempSensor::~TempSensor() = default;

VYR_ENTITY_TYPE(TempSensor)

}  // namespace Hardware::PowerSupply
