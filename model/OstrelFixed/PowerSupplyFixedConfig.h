// The configuration of one power supply built into the machine rather than
// plugged into a slot: the FRU slot id it is known under, its name, the
// signal that reports its power as good and the environment model's status
// of the supply. All four are given at creation and never change.
//
//    auto fixed = config->fixedConfigIs(Fru::SlotId(7), "psu-main", powerOk, supplyStatus);
//    fixed->name();                             // "7": named by its slot id
//    auto alone = Hardware::PowerSupplyFixed::powerSupplyFixedConfigFactory("spare", Fru::SlotId(9), ...);
//
// Made by a fixed configuration root's `fixedConfig` collection, keyed by
// slot id, or stand-alone by the factory; owned by whoever holds a pointer,
// used by one thread at a time.
#pragma once

#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplyFixed {

class VYR_EXPORT PowerSupplyFixedConfig : public Vyr::ModelEntity<PowerSupplyFixedConfig>,
                                          public Vyr::CollectionElement<PowerSupplyFixedConfig, Fru::SlotId> {
 public:
   // Nothing of the entity changes, so there is nothing to hear but its end.
   class NotifieeConst : public Vyr::EntityReactor<PowerSupplyFixedConfig> {};
   using Notifiee = Vyr::Writable<NotifieeConst, PowerSupplyFixedConfig>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   // Takes every value as given: empty names and null references included.
   PowerSupplyFixedConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
                          Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus);
   ~PowerSupplyFixedConfig() override;

   // A new stand-alone entity; no parent, nobody told. Two calls with the
   // same values make two entities.
   static Vyr::Ptr<PowerSupplyFixedConfig> PowerSupplyFixedConfigIs(
       Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
       Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus);

   Fru::SlotId slotId() const noexcept { return accessed(slotId_); }
   // The supply's own name, independent of the entity's.
   Vyr::String8 psName() const noexcept { return accessed(psName_); }
   Vyr::Ptr<Fru::Gpo> powerOk() const noexcept { return accessed(powerOk_); }
   Vyr::Ptr<Environment::Power::SupplyStatus> powerSupplyEnvStatus() const noexcept {
      return accessed(powerSupplyEnvStatus_);
   }

 private:
   Fru::SlotId slotId_;
   Vyr::String8 psName_;
   Vyr::Ptr<Fru::Gpo> powerOk_;
   Vyr::Ptr<Environment::Power::SupplyStatus> powerSupplyEnvStatus_;
};

struct PowerSupplyFixedConfig::Attributes {
   using F = PowerSupplyFixedConfig;
   static constexpr char const* qualifiedName = "Hardware::PowerSupplyFixed::PowerSupplyFixedConfig";
   static constexpr bool listConstructor = true;
   static constexpr auto slotId = Vyr::keyValue(258, "slotId", &F::slotId_);
   static constexpr auto psName = Vyr::constructorValue(259, "psName", &F::psName_);
   static constexpr auto powerOk = Vyr::constructorValue(260, "powerOk", &F::powerOk_);
   static constexpr auto powerSupplyEnvStatus =
       Vyr::constructorValue(261, "powerSupplyEnvStatus", &F::powerSupplyEnvStatus_);
   static constexpr auto all = Vyr::table(slotId, psName, powerOk, powerSupplyEnvStatus);
};

// The same as PowerSupplyFixedConfig::PowerSupplyFixedConfigIs.
VYR_EXPORT Vyr::Ptr<PowerSupplyFixedConfig> powerSupplyFixedConfigFactory(
    Vyr::Name name, Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
    Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus);

}  // namespace Hardware::PowerSupplyFixed
