/*
 * Implements the slot configuration root. Slot configurations are keyed by name, and each
 * operation passes the slotConfig descriptor to the Vyr algorithm that carries it out. The members
 * of the SmbusUdex descriptor collection are not written out here: the explicit instantiation at
 * the end generates them for this root from the included implementation header.
 */
#include <OstrelSlot/Companions.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/StartUp.h>

#include <VyrOutside/UdexDescCollectionImpl.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupplySlot {

using A = Config::Attributes;

Config::Config(Vyr::Name name) : ModelEntity(std::move(name)) {}
// Called in the body, while the root's own members still exist; they are destroyed only once the
// body has finished.
Config::~Config() { Vyr::teardown(*this); }

Vyr::Ptr<Config> configFactory(Vyr::Name name) { return Vyr::make<Config>(name); }

Vyr::Ptr<SlotConfig> Config::slotConfig(Vyr::Name name) const { return Vyr::member(A::slotConfig, *this, name); }
Vyr::Ptr<SlotConfig> Config::newSlotConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                           Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                           Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                           bool slotCoolingIndependent) {
   // One name is passed here, where the fixed-supply root passes a derived name and then its key:
   // the key is the name itself, and the slot id is an ordinary value.
   return Vyr::newMember(A::slotConfig, *this, name, slotId, powerOk, powerSupplyBaseUdexDesc,
                         powerSupplyAlternateBaseUdexDesc, slotCoolingIndependent);
}
Vyr::Ptr<SlotConfig> Config::slotConfigIs(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                          Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                          Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                          bool slotCoolingIndependent) {
   return Vyr::memberIs(A::slotConfig, *this, name, slotId, powerOk, powerSupplyBaseUdexDesc,
                        powerSupplyAlternateBaseUdexDesc, slotCoolingIndependent);
}
Vyr::Ptr<SlotConfig> Config::slotConfigDel(Vyr::Name name) { return Vyr::memberDel(A::slotConfig, *this, name); }
Vyr::Ptr<SlotConfig> Config::slotConfigDel(SlotConfigMap::Iterator& it) {
   return Vyr::memberDel(A::slotConfig, *this, it);
}
void Config::slotConfigDelAll() { Vyr::memberDelAll(A::slotConfig, *this); }
void Config::slotConfigNotify(Vyr::Name name) { Vyr::notifyMember(A::slotConfig, *this, name); }

// No range check happens here: zero, a negative number or a NaN reaches assign unchanged.
void Config::pollIntervalIs(double const& seconds) { Vyr::assign(A::pollInterval, *this, seconds); }

VYR_ENTITY_TYPE(Config)

}  // namespace Hardware::PowerSupplySlot

// Stands outside the namespace above because an explicit instantiation must appear in a namespace
// that encloses its template.
template class SmbusUdex::UdexDescCollection<Hardware::PowerSupplySlot::Config>;
