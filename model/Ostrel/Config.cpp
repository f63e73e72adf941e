#include <Ostrel/Companions.h>
#include <Ostrel/Config.h>
#include <Ostrel/StartUp.h>

#include <VyrOutside/UdexDescCollectionImpl.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupply {

using A = Config::Attributes;

Config::Config(Vyr::Name name) : ModelEntity(std::move(name)) {}
Config::~Config() { Vyr::teardown(*this); }

Vyr::Ptr<Config> configFactory(Vyr::Name name) { return Vyr::make<Config>(name); }

Vyr::Ptr<Device> Config::powerSupply(unsigned int slot) const { return Vyr::member(A::powerSupply, *this, slot); }
Vyr::Ptr<Device> Config::newPowerSupply(unsigned int slot, unsigned long long const& idPromOffset,
                                        unsigned long long const& psmiDeviceOffset,
                                        Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId) {
   return Vyr::newMember(A::powerSupply, *this, slot, idPromOffset, psmiDeviceOffset, udexDesc, generationId);
}
Vyr::Ptr<Device> Config::powerSupplyIs(unsigned int slot, unsigned long long const& idPromOffset,
                                       unsigned long long const& psmiDeviceOffset,
                                       Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId) {
   return Vyr::memberIs(A::powerSupply, *this, slot, idPromOffset, psmiDeviceOffset, udexDesc, generationId);
}
Vyr::Ptr<Device> Config::powerSupplyDel(unsigned int slot) { return Vyr::memberDel(A::powerSupply, *this, slot); }
Vyr::Ptr<Device> Config::powerSupplyDel(PowerSupplyMap::Iterator& it) {
   return Vyr::memberDel(A::powerSupply, *this, it);
}
void Config::powerSupplyDelAll() { Vyr::memberDelAll(A::powerSupply, *this); }
void Config::powerSupplyNotify(unsigned int slot) { Vyr::notifyMember(A::powerSupply, *this, slot); }

VYR_ENTITY_TYPE(Config)

}  // namespace Hardware::PowerSupply

template class SmbusUdex::UdexDescCollection<Hardware::PowerSupply::Config>;
