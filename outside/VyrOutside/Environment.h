// Stand-ins for the environment model: the status of a supply, and the
// configuration and status of a temperature sensor and of a fan. Each is an
// entity made from a name; a temperature sensor's status carries its
// temperature.
//
//    auto status = Vyr::make<Environment::Temperature::TempSensorStatus>("psu1/t1");
//    status->temperatureIs(41.5);
#pragma once

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/support/Export.h>

namespace Environment::Power {

class VYR_EXPORT SupplyStatus : public Vyr::PlainEntity<SupplyStatus> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Environment::Power::SupplyStatus";
      static constexpr auto all = Vyr::table();
   };
};

}  // namespace Environment::Power

namespace Environment::Temperature {

class VYR_EXPORT TempSensorConfig : public Vyr::PlainEntity<TempSensorConfig> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Environment::Temperature::TempSensorConfig";
      static constexpr auto all = Vyr::table();
   };
};

class VYR_EXPORT TempSensorStatus : public Vyr::ModelEntity<TempSensorStatus> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<TempSensorStatus> {
    public:
      virtual void onTemperature() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, TempSensorStatus>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit TempSensorStatus(Vyr::Name name);
   ~TempSensorStatus() override;

   // Degrees Celsius; NaN until measured.
   double temperature() const noexcept {
      accessCountInc();
      return temperature_;
   }
   void temperatureIs(double celsius);

 private:
   double temperature_;
};

struct TempSensorStatus::Attributes {
   static constexpr char const* qualifiedName = "Environment::Temperature::TempSensorStatus";
   static constexpr auto temperature =
       Vyr::mutableValue(258, "temperature", &TempSensorStatus::temperature_, &NotifieeConst::onTemperature);
   static constexpr auto all = Vyr::table(temperature);
};

}  // namespace Environment::Temperature

namespace Environment::Cooling {

class VYR_EXPORT FanConfig : public Vyr::PlainEntity<FanConfig> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Environment::Cooling::FanConfig";
      static constexpr auto all = Vyr::table();
   };
};

class VYR_EXPORT FanStatus : public Vyr::PlainEntity<FanStatus> {
 public:
   using PlainEntity::PlainEntity;
   struct Attributes {
      static constexpr char const* qualifiedName = "Environment::Cooling::FanStatus";
      static constexpr auto all = Vyr::table();
   };
};

}  // namespace Environment::Cooling
