#include <Ostrel/CliConfig.h>
#include <Ostrel/Companions.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupply {

CliConfig::CliConfig(Vyr::Name name) : ModelEntity(std::move(name)) {}
CliConfig::~CliConfig() = default;

Vyr::Ptr<CliConfig> cliConfigFactory(Vyr::Name name) { return Vyr::make<CliConfig>(name); }

void CliConfig::pollIntervalIs(double const& seconds) { Vyr::assign(Attributes::pollInterval, *this, seconds); }

VYR_ENTITY_TYPE(CliConfig)

}  // namespace Hardware::PowerSupply
