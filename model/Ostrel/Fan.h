// A fan of a power supply, an element of its device's `fan` collection: its
// id, the environment model's configuration and status of the fan, and its
// maximum speed, the one value that changes.
//
//    auto fan = device->fanIs(FanId(1), config, status);
//    fan->maxRpmIs(12000);                  // heard through Fan::NotifieeConst::onMaxRpm
//
// Owned by its device's collection and by whoever holds a pointer; used by
// one thread at a time.
#pragma once

#include <Ostrel/Ids.h>
#include <VyrOutside/Environment.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT Fan : public Vyr::ModelEntity<Fan>, public Vyr::CollectionElement<Fan, FanId> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<Fan> {
    public:
      virtual void onMaxRpm() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, Fan>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   Fan(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
       Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus);
   ~Fan() override;

   FanId id() const noexcept { return accessed(id_); }
   Vyr::Ptr<Environment::Cooling::FanConfig> fanEnvConfig() const noexcept { return accessed(fanEnvConfig_); }
   Vyr::Ptr<Environment::Cooling::FanStatus> fanEnvStatus() const noexcept { return accessed(fanEnvStatus_); }
   // Revolutions per minute at full speed; 0 until set.
   unsigned int maxRpm() const noexcept { return accessed(maxRpm_); }
   void maxRpmIs(unsigned int rpm);

 private:
   FanId id_;
   Vyr::Ptr<Environment::Cooling::FanConfig> fanEnvConfig_;
   Vyr::Ptr<Environment::Cooling::FanStatus> fanEnvStatus_;
   unsigned int maxRpm_ = 0;
};

struct Fan::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::Fan";
   // A new reactor's flag word is clear; only the companions' start writing.
   static constexpr bool reactorsStartClear = true;
   static constexpr auto id = Vyr::keyValue(258, "id", &Fan::id_);
   static constexpr auto fanEnvConfig = Vyr::constructorValue(259, "fanEnvConfig", &Fan::fanEnvConfig_);
   static constexpr auto fanEnvStatus = Vyr::constructorValue(260, "fanEnvStatus", &Fan::fanEnvStatus_);
   static constexpr auto maxRpm = Vyr::mutableValue(261, "maxRpm", &Fan::maxRpm_, &NotifieeConst::onMaxRpm);
   static constexpr auto all = Vyr::table(id, fanEnvConfig, fanEnvStatus, maxRpm);
};

}  // namespace Hardware::PowerSupply
