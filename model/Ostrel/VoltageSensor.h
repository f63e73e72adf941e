// A voltage sensor of a power supply, known only by its id. It belongs to no
// collection: it is made directly from its id and is immutable afterwards.
//
//    auto sensor = Vyr::make<Hardware::PowerSupply::VoltageSensor>(VoltageSensorId(3));
//    sensor->id();                              // 3
//
// Owned by whoever holds a pointer; used by one thread at a time.
#pragma once

#include <Ostrel/Ids.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT VoltageSensor : public Vyr::ModelEntity<VoltageSensor> {
 public:
   class NotifieeConst : public Vyr::EntityReactor<VoltageSensor> {};
   using Notifiee = Vyr::Writable<NotifieeConst, VoltageSensor>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   // Takes the id as given; its range is checked where ids are parsed.
   explicit VoltageSensor(VoltageSensorId id);
   ~VoltageSensor() override;

   VoltageSensorId id() const noexcept { return accessed(id_); }

 private:
   VoltageSensorId id_;
};

struct VoltageSensor::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::VoltageSensor";
   // A new reactor's flag word is clear; only the companions' start writing.
   static constexpr bool reactorsStartClear = true;
   static constexpr auto id = Vyr::constructorValue(258, "id", &VoltageSensor::id_);
   static constexpr auto all = Vyr::table(id);
};

}  // namespace Hardware::PowerSupply
