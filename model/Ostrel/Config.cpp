#include <Ostrel/Config.h>

#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupply {

using A = Config::Attributes;

Config::Config(Vyr::Name name) : ModelEntity(std::move(name)) {}
Config::~Config() { Vyr::teardown(*this); }

Vyr::Ptr<Config> configFactory(Vyr::Name const& name) { return Vyr::make<Config>(name); }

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

Vyr::Ptr<SmbusUdex::UdexDesc> Config::udexDesc(Vyr::Name const& name) const {
   return Vyr::member(A::udexDesc, *this, name);
}
Vyr::Ptr<SmbusUdex::UdexDesc> Config::newUdexDesc(Vyr::Name const& name, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                                  Hardware::KytalAccelId kytalAccelId, Hardware::SmbusId busId,
                                                  Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
                                                  bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay,
                                                  Hardware::SmbusDelay readDelay, bool bug30005ExtraDelays,
                                                  Hardware::SmbusTimeout busTimeout,
                                                  Hardware::KytalAgentId smbusAgentId) {
   return Vyr::newMember(A::udexDesc, *this, name, device, kytalAccelId, busId, deviceId, addrSize,
                         writeNoStopReadCurrent, writeDelay, readDelay, bug30005ExtraDelays, busTimeout, smbusAgentId);
}
Vyr::Ptr<SmbusUdex::UdexDesc> Config::udexDescIs(Vyr::Name const& name, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                                 Hardware::KytalAccelId kytalAccelId, Hardware::SmbusId busId,
                                                 Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
                                                 bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay,
                                                 Hardware::SmbusDelay readDelay, bool bug30005ExtraDelays,
                                                 Hardware::SmbusTimeout busTimeout,
                                                 Hardware::KytalAgentId smbusAgentId) {
   return Vyr::memberIs(A::udexDesc, *this, name, device, kytalAccelId, busId, deviceId, addrSize,
                        writeNoStopReadCurrent, writeDelay, readDelay, bug30005ExtraDelays, busTimeout, smbusAgentId);
}
Vyr::Ptr<SmbusUdex::UdexDesc> Config::udexDescDel(Vyr::Name const& name) {
   return Vyr::memberDel(A::udexDesc, *this, name);
}
Vyr::Ptr<SmbusUdex::UdexDesc> Config::udexDescDel(UdexDescMap::Iterator& it) {
   return Vyr::memberDel(A::udexDesc, *this, it);
}
void Config::udexDescDelAll() { Vyr::memberDelAll(A::udexDesc, *this); }
void Config::udexDescNotify(Vyr::Name const& name) { Vyr::notifyMember(A::udexDesc, *this, name); }

class Config::GenericIf_ : public Vyr::EntityGenericIf<Config> {
 public:
   using EntityGenericIf::EntityGenericIf;
};

class Config::_Type : public Vyr::EntityTypeObject<Config> {};

namespace {
Vyr::VyrType const* configType = nullptr;
}
Vyr::VyrType const* Config::_fwkType() { return Vyr::lazyTypeObject<Config::_Type>(configType); }

}  // namespace Hardware::PowerSupply
