// The configuration root of the fixed power supplies: one configuration
// per supply, keyed by its slot id, and how often the supplies are polled.
//
//    auto config = Hardware::PowerSupplyFixed::configFactory("fixed");
//    auto psu = config->fixedConfigIs(Fru::SlotId(7), "psu-main", powerOk, supplyStatus);
//    psu->name();                               // "7"
//    config->pollIntervalIs(1.0);               // heard through Config::NotifieeConst::onPollInterval
//
// A root: made by configFactory, owned by whoever holds a pointer, used by
// one thread at a time. Its collection may change while it is walked.
#pragma once

#include <OstrelFixed/PowerSupplyFixedConfig.h>
#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplyFixed {

class VYR_EXPORT Config : public Vyr::ModelEntity<Config> {
 public:
   using FixedConfigMap = Vyr::HashMap<PowerSupplyFixedConfig, Fru::SlotId>;

   class NotifieeConst : public Vyr::EntityReactor<Config> {
    public:
      // The supply of that slot id was added or removed.
      virtual void onFixedConfig(Fru::SlotId slotId) { (void)slotId; }
      virtual void onFixedConfigvyrImmediate() {}
      virtual void onFixedConfig() {}
      virtual void onPollInterval() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, Config>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   // The interval every root starts with; never stored or notified.
   static constexpr double defaultPollInterval() noexcept { return 5.0; }

   explicit Config(Vyr::Name name);
   // Removes every supply configuration, each removal heard; a reactor that
   // adds one meanwhile is refused (RangeException).
   ~Config() override;

   // Supply configurations, keyed by slot id; each is named by the text
   // form of its slot id.
   FixedConfigMap const& fixedConfig() const noexcept { return fixedConfig_; }
   Vyr::Ptr<PowerSupplyFixedConfig> fixedConfig(Fru::SlotId slotId) const;
   // Makes and adds a supply configuration; nobody is told.
   Vyr::Ptr<PowerSupplyFixedConfig> newFixedConfig(
       Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
       Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus);
   // Adds a supply configuration and tells the reactors, or returns the
   // present one when its name, signal and status are the same; any other
   // is refused (NameInUseException).
   Vyr::Ptr<PowerSupplyFixedConfig> fixedConfigIs(
       Fru::SlotId slotId, Vyr::String8 psName, Vyr::Ptr<Fru::Gpo> const& powerOk,
       Vyr::Ptr<Environment::Power::SupplyStatus> const& powerSupplyEnvStatus);
   // Removes and returns the supply configuration; null when there is none.
   Vyr::Ptr<PowerSupplyFixedConfig> fixedConfigDel(Fru::SlotId slotId);
   Vyr::Ptr<PowerSupplyFixedConfig> fixedConfigDel(FixedConfigMap::Iterator& it);
   void fixedConfigDelAll();
   void fixedConfigNotify(Fru::SlotId slotId);
   // The name of the supply configuration in a slot.
   static Vyr::Name fixedConfigName(Fru::SlotId const& slotId);

   // Seconds between polls. Any value is taken as given; a NaN is a change
   // every time it is set.
   double pollInterval() const noexcept { return accessed(pollInterval_); }
   void pollIntervalIs(double const& seconds);

 private:
   FixedConfigMap fixedConfig_;
   double pollInterval_ = defaultPollInterval();
};

struct Config::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupplyFixed::Config";
   static constexpr bool listConstructor = true;
   // A foreign reader is answered with the root's own state; a sync mode
   // read from one is none of it.
   static constexpr bool foreignSyncModeDropped = true;
   static constexpr auto fixedConfig = Vyr::collection(258, "fixedConfig", &Config::fixedConfig_, &R::onFixedConfig,
                                                       Vyr::notifiesOnTeardown | Vyr::walkedAtRemount)
                                           .named(&Config::fixedConfigName);
   static constexpr auto defaultPollInterval =
       Vyr::constantValue<Config>(259, "defaultPollInterval", Config::defaultPollInterval());
   static constexpr auto pollInterval =
       Vyr::mutableValue(260, "pollInterval", &Config::pollInterval_, &R::onPollInterval, Vyr::flaggedHeader);
   static constexpr auto all = Vyr::table(fixedConfig, defaultPollInterval, pollInterval);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<Config> configFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupplyFixed
