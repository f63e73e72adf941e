#include <Ostrel/Companions.h>
#include <Ostrel/Fan.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupply {

Fan::Fan(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
         Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus)
    : id_(id), fanEnvConfig_(fanEnvConfig), fanEnvStatus_(fanEnvStatus) {}

Fan::~Fan() = default;

void Fan::maxRpmIs(unsigned int rpm) { Vyr::assign(Attributes::maxRpm, *this, rpm); }

VYR_ENTITY_TYPE(Fan)

}  // namespace Hardware::PowerSupply
