#include <VyrOutside/Environment.h>

#include <Vyr/pattern/Algorithms.h>

#include <limits>

namespace Environment::Temperature {

TempSensorStatus::TempSensorStatus(Vyr::Name name)
    : ModelEntity(std::move(name)), temperature_(std::numeric_limits<double>::quiet_NaN()) {}
TempSensorStatus::~TempSensorStatus() = default;
void TempSensorStatus::temperatureIs(double celsius) { Vyr::assign(Attributes::temperature, *this, celsius); }

}  // namespace Environment::Temperature
