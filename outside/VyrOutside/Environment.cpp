#include <VyrOutside/Companions.h>
#include <VyrOutside/Environment.h>

#include <Vyr/pattern/Algorithms.h>

#include <limits>

namespace Environment::Temperature {

TempSensorStatus::TempSensorStatus(Vyr::Name name)
    : ModelEntity(std::move(name)), temperature_(std::numeric_limits<double>::quiet_NaN()) {}
TempSensorStatus::~TempSensorStatus() = default;
void TempSensorStatus::temperatureIs(double celsius) { Vyr::assign(Attributes::temperature, *this, celsius); }

VYR_ENTITY_TYPE(TempSensorStatus)

}  // namespace Environment::Temperature

template class Vyr::PlainEntity<Environment::Power::SupplyStatus>;
template class Vyr::PlainEntity<Environment::Temperature::TempSensorConfig>;
template class Vyr::PlainEntity<Environment::Cooling::FanConfig>;
template class Vyr::PlainEntity<Environment::Cooling::FanStatus>;
