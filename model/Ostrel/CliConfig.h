// The poll settings: how often, in seconds, the power supplies are polled,
// and the interval a new configuration starts with.
//
//    auto cli = Hardware::PowerSupply::cliConfigFactory("cli");
//    cli->pollIntervalIs(2.5);                  // heard through CliConfig::NotifieeConst::onPollInterval
//    CliConfig::defaultPollInterval();          // 5.0, always
//
// A root: made by cliConfigFactory, owned by whoever holds a pointer, used by
// one thread at a time.
#pragma once

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT CliConfig : public Vyr::ModelEntity<CliConfig> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<CliConfig> {
    public:
      virtual void onPollInterval() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, CliConfig>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   // The interval every configuration starts with; never stored or notified.
   static constexpr double defaultPollInterval() noexcept { return 5.0; }

   explicit CliConfig(Vyr::Name name);
   ~CliConfig() override;

   // Seconds between polls. Any value is taken as given, zero, negative and
   // NaN included; a NaN is a change every time it is set.
   double pollInterval() const noexcept { return accessed(pollInterval_); }
   void pollIntervalIs(double const& seconds);

 private:
   double pollInterval_ = defaultPollInterval();
};

struct CliConfig::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::CliConfig";
   static constexpr bool listConstructor = true;
   static constexpr auto defaultPollInterval =
       Vyr::constantValue<CliConfig>(258, "defaultPollInterval", CliConfig::defaultPollInterval());
   static constexpr auto pollInterval = Vyr::mutableValue(259, "pollInterval", &CliConfig::pollInterval_,
                                                          &NotifieeConst::onPollInterval, Vyr::flaggedHeader);
   static constexpr auto all = Vyr::table(defaultPollInterval, pollInterval);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<CliConfig> cliConfigFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupply
