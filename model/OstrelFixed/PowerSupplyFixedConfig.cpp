/*
 * Builds the immutable configuration of one fixed supply. The free factory forwards to the static
 * PowerSupplyFixedConfigIs, which calls Vyr::make, so both stand-alone routes end in the same
 * constructor and neither enters the entity in a configuration root.
 */
#include <OstrelFixed/Companions.h>
#include <OstrelFixed/PowerSupplyFixedConfig.h>
#include <OstrelFixed/StartUp.h>

namespace Hardware::PowerSupplyFixed {

// The name and psName arrive by value and are moved into place; the two references are copied, so
// the entity shares the signal and the status with its creator.
PowerSupplyFixedConfig::PowerSupplyFixedConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName,
                                               Vyr::Ptr<Fru::Gpo> const& powerOk,
                                               Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus)
    : ModelEntity(std::move(name)),
      slotId_(slotId),
      psName_(std::move(psName)),
      powerOk_(powerOk),
      powerSupplyEnvStatus_(powerSupplyEnvStatus) {}

PowerSupplyFixedConfig::~PowerSupplyFixedConfig() = default;

Vyr::Ptr<PowerSupplyFixedConfig> PowerSupplyFixedConfig::PowerSupplyFixedConfigIs(
    Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
    Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus) {
   // Unlike Config::fixedConfigIs, this does not look for a present entity first.
   return Vyr::make<PowerSupplyFixedConfig>(name, slotId, psName, powerOk, powerSupplyEnvStatus);
}

Vyr::Ptr<PowerSupplyFixedConfig> powerSupplyFixedConfigFactory(
    Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
    Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus) {
   return PowerSupplyFixedConfig::PowerSupplyFixedConfigIs(name, slotId, psName, powerOk, powerSupplyEnvStatus);
}

VYR_ENTITY_TYPE(PowerSupplyFixedConfig)

}  // namespace Hardware::PowerSupplyFixed
