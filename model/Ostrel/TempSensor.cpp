#include <Ostrel/StartUp.h>
#include <Ostrel/TempSensor.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

TempSensor::TempSensor(TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
                       Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus)
    : id_(id), tempSensorEnvConfig_(tempSensorEnvConfig), tempSensorEnvStatus_(tempSensorEnvStatus) {}

TempSensor::~TempSensor() = default;

class TempSensor::GenericIf_ : public Vyr::EntityGenericIf<TempSensor> {
 public:
   using EntityGenericIf::EntityGenericIf;
};

class TempSensor::_Type : public Vyr::EntityTypeObject<TempSensor> {};

namespace {
Vyr::VyrType const* tempSensorType = nullptr;
}
Vyr::VyrType const* TempSensor::_fwkType() { return Vyr::lazyTypeObject<TempSensor::_Type>(tempSensorType); }

}  // namespace Hardware::PowerSupply
