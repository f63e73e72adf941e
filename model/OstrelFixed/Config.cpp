/*
 * Implements the fixed-supply configuration root by handing each operation to a generic Vyr
 * algorithm, along with the descriptor from Config::Attributes that ties the operation to its
 * field and reactor method. Supplies are looked up by slot id, while both insert paths derive the
 * entity's name from that same id.
 */
#include <OstrelFixed/Companions.h>
#include <OstrelFixed/Config.h>
#include <OstrelFixed/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupplyFixed {

using A = Config::Attributes;

// An element is named by its slot id, so every supply has a name its peers agree on.
Vyr::Name Config::fixedConfigName(Fru::SlotId const& slotId) { return Vyr::Name(valueToStrep(slotId)); }

Config::Config(Vyr::Name name) : ModelEntity(std::move(name)) {}
// Teardown runs in the destructor body because the members are destroyed only after it: reactors
// that hear the removals still find the root's fields alive.
Config::~Config() { Vyr::teardown(*this); }

Vyr::Ptr<Config> configFactory(Vyr::Name name) { return Vyr::make<Config>(name); }

Vyr::Ptr<PowerSupplyFixedConfig> Config::fixedConfig(Fru::SlotId slotId) const {
   return Vyr::member(A::fixedConfig, *this, slotId);
}
Vyr::Ptr<PowerSupplyFixedConfig> Config::newFixedConfig(
    Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
    Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus) {
   // The derived name goes ahead of the slot id, as in the element's constructor: slot 7 gives
   // "7", then 7, then the supply's own name.
   return Vyr::newMember(A::fixedConfig, *this, fixedConfigName(slotId), slotId, psName, powerOk, powerSupplyEnvStatus);
}
Vyr::Ptr<PowerSupplyFixedConfig> Config::fixedConfigIs(
    Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
    Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus) {
   return Vyr::memberIs(A::fixedConfig, *this, fixedConfigName(slotId), slotId, psName, powerOk, powerSupplyEnvStatus);
}
Vyr::Ptr<PowerSupplyFixedConfig> Config::fixedConfigDel(Fru::SlotId slotId) {
   return Vyr::memberDel(A::fixedConfig, *this, slotId);
}
Vyr::Ptr<PowerSupplyFixedConfig> Config::fixedConfigDel(FixedConfigMap::Iterator& it) {
   return Vyr::memberDel(A::fixedConfig, *this, it);
}
void Config::fixedConfigDelAll() { Vyr::memberDelAll(A::fixedConfig, *this); }
void Config::fixedConfigNotify(Fru::SlotId slotId) { Vyr::notifyMember(A::fixedConfig, *this, slotId); }

// A new root holds 5.0, so setting 5.0 on it is no change, while 1.0 is one.
void Config::pollIntervalIs(double const& seconds) { Vyr::assign(A::pollInterval, *this, seconds); }

VYR_ENTITY_TYPE(Config)

}  // namespace Hardware::PowerSupplyFixed
