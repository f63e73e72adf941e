#include <OstrelSlot/Config.h>

#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/Reflection.h>

namespace Hardware::PowerSupplySlot {

using A = Config::Attributes;

Config::Config(Vyr::Name name) : ModelEntity(std::move(name)) {}
Config::~Config() { Vyr::teardown(*this); }

Vyr::Ptr<Config> configFactory(Vyr::Name const& name) { return Vyr::make<Config>(name); }

Vyr::Ptr<SlotConfig> Config::slotConfig(Vyr::Name const& name) const { return Vyr::member(A::slotConfig, *this, name); }
Vyr::Ptr<SlotConfig> Config::newSlotConfig(Vyr::Name const& name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                           Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                           Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                           bool slotCoolingIndependent) {
   return Vyr::newMember(A::slotConfig, *this, name, slotId, powerOk, powerSupplyBaseUdexDesc,
                         powerSupplyAlternateBaseUdexDesc, slotCoolingIndependent);
}
Vyr::Ptr<SlotConfig> Config::slotConfigIs(Vyr::Name const& name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                          Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                          Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                          bool slotCoolingIndependent) {
   return Vyr::memberIs(A::slotConfig, *this, name, slotId, powerOk, powerSupplyBaseUdexDesc,
                        powerSupplyAlternateBaseUdexDesc, slotCoolingIndependent);
}
Vyr::Ptr<SlotConfig> Config::slotConfigDel(Vyr::Name const& name) { return Vyr::memberDel(A::slotConfig, *this, name); }
Vyr::Ptr<SlotConfig> Config::slotConfigDel(SlotConfigMap::Iterator& it) {
   return Vyr::memberDel(A::slotConfig, *this, it);
}
void Config::slotConfigDelAll() { Vyr::memberDelAll(A::slotConfig, *this); }
void Config::slotConfigNotify(Vyr::Name const& name) { Vyr::notifyMember(A::slotConfig, *this, name); }

void Config::pollIntervalIs(double const& seconds) { Vyr::assign(A::pollInterval, *this, seconds); }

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

}  // namespace Hardware::PowerSupplySlot
