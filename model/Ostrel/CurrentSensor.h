// A current sensor of a power supply, known only by its id. It belongs to no
// collection: it is made directly from its id and is immutable afterwards.
//
//    auto sensor = Vyr::make<Hardware::PowerSupply::CurrentSensor>(CurrentSensorId(3));
//    sensor->id();                              // 3
//
// Owned by whoever holds a pointer; used by one thread at a time.
#pragma once

#include <Ostrel/Ids.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT CurrentSensor : public Vyr::ModelEntity<CurrentSensor> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<CurrentSensor> {};
   using Notifiee = Vyr::Writable<NotifieeConst, CurrentSensor>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   // Takes the id as given; its range is checked where ids are parsed.
   explicit CurrentSensor(CurrentSensorId id);
   ~CurrentSensor() override;

   CurrentSensorId id() const noexcept { return accessed(id_); }

 private:
   CurrentSensorId id_;
};

struct CurrentSensor::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::CurrentSensor";
   // A new reactor's flag word is clear; only the companions' start writing.
   static constexpr bool reactorsStartClear = true;
   static constexpr auto id = Vyr::constructorValue(258, "id", &CurrentSensor::id_);
   static constexpr auto all = Vyr::table(id);
};

}  // namespace Hardware::PowerSupply
