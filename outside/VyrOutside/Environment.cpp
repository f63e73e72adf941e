#include <VyrOutside/Environment.h>

#include <Vyr/pattern/Algorithms.h>

#include <limits>

namespace Environment::Power {
SupplyStatus::SupplyStatus(Vyr::Name name) : ModelEntity(std::move(name)) {}
SupplyStatus::~SupplyStatus() = default;
}  // namespace Environment::Power

namespace Environment::Temperature {
TempSensorConfig::TempSensorConfig(Vyr::Name name) : ModelEntity(std::move(name)) {}
TempSensorConfig::~TempSensorConfig() = default;

TempSensorStatus::TempSensorStatus(Vyr::Name name)
    : ModelEntity(std::move(name)), temperature_(std::numeric_limits<double>::quiet_NaN()) {}
TempSensorStatus::~TempSensorStatus() = default;
void TempSensorStatus::temperatureIs(double celsius) { Vyr::assign(Attributes::temperature, *this, celsius); }
}  // namespace Environment::Temperature

namespace Environment::Cooling {
FanConfig::FanConfig(Vyr::Name name) : ModelEntity(std::move(name)) {}
FanConfig::~FanConfig() = default;
FanStatus::FanStatus(Vyr::Name name) : ModelEntity(std::move(name)) {}
FanStatus::~FanStatus() = default;
}  // namespace Environment::Cooling
