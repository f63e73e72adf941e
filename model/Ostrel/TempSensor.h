// A temperature sensor of a power supply, an element of its device's
// `tempSensor` collection. Immutable once made: its id and the environment
// model's configuration and status of the sensor.
//
//    auto sensor = device->tempSensorIs(TempSensorId(1), config, status);
//    sensor->tempSensorEnvStatus()->temperature();
//
// Owned by its device's collection and by whoever holds a pointer; used by
// one thread at a time.
#pragma once

#include <Ostrel/Ids.h>
#include <VyrOutside/Environment.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT TempSensor : public Vyr::ModelEntity<TempSensor>,
                              public Vyr::CollectionElement<TempSensor, TempSensorId> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<TempSensor> {};
   using Notifiee = Vyr::Writable<NotifieeConst, TempSensor>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   TempSensor(TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
              Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus);
   ~TempSensor() override;

   TempSensorId id() const noexcept { return accessed(id_); }
   Vyr::Ptr<Environment::Temperature::TempSensorConfig> tempSensorEnvConfig() const noexcept {
      return accessed(tempSensorEnvConfig_);
   }
   // The status carries the temperature that the hottest-sensor rule compares.
   Vyr::Ptr<Environment::Temperature::TempSensorStatus> tempSensorEnvStatus() const noexcept {
      return accessed(tempSensorEnvStatus_);
   }

 private:
   TempSensorId id_;
   Vyr::Ptr<Environment::Temperature::TempSensorConfig> tempSensorEnvConfig_;
   Vyr::Ptr<Environment::Temperature::TempSensorStatus> tempSensorEnvStatus_;
};

struct TempSensor::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::TempSensor";
   // A new reactor's flag word is clear; only the companions' start writing.
   static constexpr bool reactorsStartClear = true;
   static constexpr auto id = Vyr::keyValue(258, "id", &TempSensor::id_);
   static constexpr auto tempSensorEnvConfig =
       Vyr::constructorValue(259, "tempSensorEnvConfig", &TempSensor::tempSensorEnvConfig_);
   static constexpr auto tempSensorEnvStatus =
       Vyr::constructorValue(260, "tempSensorEnvStatus", &TempSensor::tempSensorEnvStatus_);
   static constexpr auto all = Vyr::table(id, tempSensorEnvConfig, tempSensorEnvStatus);
};

}  // namespace Hardware::PowerSupply
