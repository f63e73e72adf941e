#include <Ostrel/StartUp.h>
#include <Ostrel/VoltageSensor.h>

#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

VoltageSensor::VoltageSensor(VoltageSensorId id) : id_(id) {}

VoltageSensor::~VoltageSensor() = default;

class VoltageSensor::GenericIf_ : public Vyr::EntityGenericIf<VoltageSensor> {
 public:
   using EntityGenericIf::EntityGenericIf;
};

class VoltageSensor::_Type : public Vyr::EntityTypeObject<VoltageSensor> {};

namespace {
Vyr::VyrType const* voltageSensorType = nullptr;
}
Vyr::VyrType const* VoltageSensor::_fwkType() { return Vyr::lazyTypeObject<VoltageSensor::_Type>(voltageSensorType); }

}  // namespace Hardware::PowerSupply
