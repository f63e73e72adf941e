#include <Ostrel/CliConfig.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

CliConfig::CliConfig(Vyr::Name name) : ModelEntity(std::move(name)) {}
CliConfig::~CliConfig() = default;

Vyr::Ptr<CliConfig> cliConfigFactory(Vyr::Name const& name) { return Vyr::make<CliConfig>(name); }

void CliConfig::pollIntervalIs(double const& seconds) { Vyr::assign(Attributes::pollInterval, *this, seconds); }

class CliConfig::GenericIf_ : public Vyr::EntityGenericIf<CliConfig> {
 public:
   using EntityGenericIf::EntityGenericIf;
};

class CliConfig::_Type : public Vyr::EntityTypeObject<CliConfig> {};

namespace {
Vyr::VyrType const* cliConfigType = nullptr;
}
Vyr::VyrType const* CliConfig::_fwkType() { return Vyr::lazyTypeObject<CliConfig::_Type>(cliConfigType); }

}  // namespace Hardware::PowerSupply
