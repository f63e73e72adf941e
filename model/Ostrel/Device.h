// One power supply: the slot it sits in, where its ID PROM and PSMI device
// are, the SMBus access descriptor through which it is reached, its
// generation id, its temperature sensors and fans, the environment supply
// status it reports to, and whether it is ready.
//
//    auto device = config->powerSupplyIs(3, 0x100, 0x200, desc, Fru::GenerationId(7));
//    device->tempSensorIs(TempSensorId(1), tempConfig, tempStatus);
//    device->readyIs(true);                     // heard through Device::NotifieeConst::onReady
//    device->hottestTempSensorId();
//
// Made by a configuration root's `powerSupply` collection, keyed by slot, and
// owned by it and by whoever holds a pointer; used by one thread at a time.
// Its own collections may change while their maps are walked: iterators
// find their place again.
#pragma once

#include <Ostrel/Fan.h>
#include <Ostrel/Ids.h>
#include <Ostrel/TempSensor.h>
#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT Device : public Vyr::ModelEntity<Device>, public Vyr::CollectionElement<Device, unsigned int> {
 public:
   using TempSensorMap = Vyr::HashMap<TempSensor, TempSensorId>;
   using FanMap = Vyr::HashMap<Fan, FanId>;

   class NotifieeConst : public Vyr::EntityReactor<Device> {
    public:
      // A sensor under `id` was added or removed.
      virtual void onTempSensor(TempSensorId id) { (void)id; }
      virtual void onTempSensorvyrImmediate() {}
      virtual void onTempSensor() {}
      virtual void onFan(FanId id) { (void)id; }
      virtual void onFanvyrImmediate() {}
      virtual void onFan() {}
      virtual void onPowerSupplyEnvStatus() {}
      virtual void onReady() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, Device>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   Device(unsigned int slot, unsigned long long const& idPromOffset, unsigned long long const& psmiDeviceOffset,
          Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId);
   // Removes every sensor, then every fan, each removal heard; a reactor
   // that adds a member meanwhile is refused (RangeException).
   ~Device() override;

   unsigned int slot() const noexcept { return accessed(slot_); }
   unsigned long long idPromOffset() const noexcept { return accessed(idPromOffset_); }
   unsigned long long psmiDeviceOffset() const noexcept { return accessed(psmiDeviceOffset_); }
   Vyr::Ptr<SmbusUdex::UdexDesc> udexDesc() const noexcept { return accessed(udexDesc_); }
   Fru::GenerationId generationId() const noexcept { return accessed(generationId_); }

   // Temperature sensors, keyed by id.
   TempSensorMap const& tempSensor() const noexcept { return tempSensor_; }
   Vyr::Ptr<TempSensor> tempSensor(TempSensorId id) const;
   // Makes and adds a sensor; nobody is told.
   Vyr::Ptr<TempSensor> newTempSensor(TempSensorId id,
                                      Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
                                      Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus);
   // Adds a sensor and tells the reactors, or returns the present one when it
   // has the same configuration and status; another one is refused
   // (NameInUseException).
   virtual Vyr::Ptr<TempSensor> tempSensorIs(
       TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
       Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus);
   // Removes and returns the sensor; null when there is none.
   virtual Vyr::Ptr<TempSensor> tempSensorDel(TempSensorId id);
   virtual Vyr::Ptr<TempSensor> tempSensorDel(TempSensorMap::Iterator& it);
   void tempSensorDelAll();
   virtual void tempSensorNotify(TempSensorId id);

   // Fans, keyed by id; the members as for the sensors.
   FanMap const& fan() const noexcept { return fan_; }
   Vyr::Ptr<Fan> fan(FanId id) const;
   Vyr::Ptr<Fan> newFan(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
                        Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus);
   virtual Vyr::Ptr<Fan> fanIs(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
                               Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus);
   virtual Vyr::Ptr<Fan> fanDel(FanId id);
   virtual Vyr::Ptr<Fan> fanDel(FanMap::Iterator& it);
   void fanDelAll();
   virtual void fanNotify(FanId id);

   Vyr::Ptr<Environment::Power::SupplyStatus> powerSupplyEnvStatus() const noexcept {
      return accessed(powerSupplyEnvStatus_);
   }
   virtual void powerSupplyEnvStatusIs(Vyr::Ptr<Environment::Power::SupplyStatus> const& status);
   bool ready() const noexcept { return accessed(ready_); }
   virtual void readyIs(bool ready);

   // The sensor whose status reads the highest temperature; the first met
   // wins a tie, sensors without a status or reading NaN never win, and with
   // none above minus infinity the answer is 1.
   TempSensorId hottestTempSensorId() const;

 private:
   unsigned int slot_;
   unsigned long long idPromOffset_;
   unsigned long long psmiDeviceOffset_;
   Vyr::Ptr<SmbusUdex::UdexDesc> udexDesc_;
   Fru::GenerationId generationId_;
   TempSensorMap tempSensor_;
   FanMap fan_;
   Vyr::Ptr<Environment::Power::SupplyStatus> powerSupplyEnvStatus_;
   bool ready_ = false;
};

struct Device::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::Device";
   // A new reactor's flag word is clear; only the companions' start writing.
   static constexpr bool reactorsStartClear = true;
   static constexpr unsigned v = Vyr::virtualMutator;
   static constexpr auto slot = Vyr::keyValue(258, "slot", &Device::slot_);
   static constexpr auto idPromOffset = Vyr::constructorValue(259, "idPromOffset", &Device::idPromOffset_);
   static constexpr auto psmiDeviceOffset = Vyr::constructorValue(260, "psmiDeviceOffset", &Device::psmiDeviceOffset_);
   static constexpr auto udexDesc = Vyr::constructorValue(261, "udexDesc", &Device::udexDesc_);
   static constexpr auto generationId = Vyr::constructorValue(262, "generationId", &Device::generationId_);
   // The device's collection members are virtual: its own inserts and removals, its reflection
   // and its stream adapter call them.
   static constexpr auto tempSensor =
       Vyr::collection(263, "tempSensor", &Device::tempSensor_, &R::onTempSensor, Vyr::notifiesOnTeardown | v)
           .through(&Device::tempSensorIs, &Device::tempSensorDel, &Device::tempSensorDel, &Device::tempSensorNotify);
   static constexpr auto fan = Vyr::collection(264, "fan", &Device::fan_, &R::onFan, Vyr::notifiesOnTeardown | v)
                                   .through(&Device::fanIs, &Device::fanDel, &Device::fanDel, &Device::fanNotify);
   static constexpr auto powerSupplyEnvStatus =
       Vyr::mutableValue(265, "powerSupplyEnvStatus", &Device::powerSupplyEnvStatus_, &R::onPowerSupplyEnvStatus,
                         v | Vyr::nextWhileOwed)
           .through<&Device::powerSupplyEnvStatusIs>();
   static constexpr auto ready =
       Vyr::mutableValue(266, "ready", &Device::ready_, &R::onReady, v).through<&Device::readyIs>();
   static constexpr auto hottestTempSensorId =
       Vyr::derivedValue(267, "hottestTempSensorId", &Device::hottestTempSensorId);
   static constexpr auto all = Vyr::table(slot, idPromOffset, psmiDeviceOffset, udexDesc, generationId, tempSensor, fan,
                                          powerSupplyEnvStatus, ready, hottestTempSensorId);
};

}  // namespace Hardware::PowerSupply
