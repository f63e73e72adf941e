#include <Ostrel/Companions.h>
#include <Ostrel/Device.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

#include <limits>

namespace Hardware::PowerSupply {

using A = Device::Attributes;

Device::Device(unsigned int slot, unsigned long long const& idPromOffset, unsigned long long const& psmiDeviceOffset,
               Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId)
    : slot_(slot),
      idPromOffset_(idPromOffset),
      psmiDeviceOffset_(psmiDeviceOffset),
      udexDesc_(udexDesc),
      generationId_(generationId) {}

Device::~Device() { Vyr::teardown(*this); }

Vyr::Ptr<TempSensor> Device::tempSensor(TempSensorId id) const { return Vyr::member(A::tempSensor, *this, id); }
Vyr::Ptr<TempSensor> Device::newTempSensor(
    TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
    Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus) {
   return Vyr::newMember(A::tempSensor, *this, id, tempSensorEnvConfig, tempSensorEnvStatus);
}
Vyr::Ptr<TempSensor> Device::tempSensorIs(
    TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& tempSensorEnvConfig,
    Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& tempSensorEnvStatus) {
   return Vyr::memberIs(A::tempSensor, *this, id, tempSensorEnvConfig, tempSensorEnvStatus);
}
Vyr::Ptr<TempSensor> Device::tempSensorDel(TempSensorId id) { return Vyr::memberDel(A::tempSensor, *this, id); }
Vyr::Ptr<TempSensor> Device::tempSensorDel(TempSensorMap::Iterator& it) {
   return Vyr::memberDel(A::tempSensor, *this, it);
}
void Device::tempSensorDelAll() { Vyr::memberDelAll(A::tempSensor, *this); }
void Device::tempSensorNotify(TempSensorId id) { Vyr::notifyMember(A::tempSensor, *this, id); }

Vyr::Ptr<Fan> Device::fan(FanId id) const { return Vyr::member(A::fan, *this, id); }
Vyr::Ptr<Fan> Device::newFan(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
                             Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus) {
   return Vyr::newMember(A::fan, *this, id, fanEnvConfig, fanEnvStatus);
}
Vyr::Ptr<Fan> Device::fanIs(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& fanEnvConfig,
                            Vyr::Ptr<Environment::Cooling::FanStatus> const& fanEnvStatus) {
   return Vyr::memberIs(A::fan, *this, id, fanEnvConfig, fanEnvStatus);
}
Vyr::Ptr<Fan> Device::fanDel(FanId id) { return Vyr::memberDel(A::fan, *this, id); }
Vyr::Ptr<Fan> Device::fanDel(FanMap::Iterator& it) { return Vyr::memberDel(A::fan, *this, it); }
void Device::fanDelAll() { Vyr::memberDelAll(A::fan, *this); }
void Device::fanNotify(FanId id) { Vyr::notifyMember(A::fan, *this, id); }

void Device::powerSupplyEnvStatusIs(Vyr::Ptr<Environment::Power::SupplyStatus> const& status) {
   Vyr::assign(A::powerSupplyEnvStatus, *this, status);
}
void Device::readyIs(bool ready) { Vyr::assign(A::ready, *this, ready); }

TempSensorId Device::hottestTempSensorId() const {
   TempSensorId hottest(1);
   double best = -std::numeric_limits<double>::infinity();
   for (TempSensor* sensor : tempSensor_) {
      auto const status = sensor->tempSensorEnvStatus();
      if (!status) continue;
      double const t = status->temperature();
      if (t > best) {
         best = t;
         hottest = sensor->id();
      }
   }
   return hottest;
}

VYR_ENTITY_TYPE(Device)

}  // namespace Hardware::PowerSupply
