#include <Ostrel/CellConfig.h>
#include <Ostrel/Companions.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupply {

using A = CellConfig::Attributes;

CellConfig::CellConfig(Vyr::Name name) : ModelEntity(std::move(name)) {}
CellConfig::~CellConfig() { Vyr::teardown(*this); }

Vyr::Ptr<Fru::Gpo> CellConfig::psuPresentGpo(Fru::SlotId slot) const {
   return Vyr::reference(A::psuPresentGpo, *this, slot);
}
Vyr::Ptr<CellConfig::VyrPsuPresentGpo> CellConfig::newPsuPresentGpo(Fru::SlotId slot, Vyr::Ptr<Fru::Gpo> const& gpo) {
   return Vyr::newReference(A::psuPresentGpo, *this, slot, gpo);
}
void CellConfig::psuPresentGpoIs(Fru::SlotId slot, Vyr::Ptr<Fru::Gpo> const& gpo) {
   Vyr::referenceIs(A::psuPresentGpo, *this, slot, gpo);
}
Vyr::Ptr<Fru::Gpo> CellConfig::psuPresentGpoDel(Fru::SlotId slot) {
   return Vyr::referenceDel(A::psuPresentGpo, *this, slot);
}
Vyr::Ptr<Fru::Gpo> CellConfig::psuPresentGpoDel(PsuPresentGpoMap::Iterator& it) {
   return Vyr::referenceDel(A::psuPresentGpo, *this, it);
}
void CellConfig::psuPresentGpoDelAll() { Vyr::referenceDelAll(A::psuPresentGpo, *this); }
void CellConfig::psuPresentGpoNotify(Fru::SlotId slot) { Vyr::notifyMember(A::psuPresentGpo, *this, slot); }

Vyr::Ptr<Fru::IntCtrl> CellConfig::psuPresentInterrupt(Fru::SlotId slot) const {
   return Vyr::reference(A::psuPresentInterrupt, *this, slot);
}
Vyr::Ptr<CellConfig::VyrPsuPresentInterrupt> CellConfig::newPsuPresentInterrupt(Fru::SlotId slot,
                                                                                Vyr::Ptr<Fru::IntCtrl> const& ctrl) {
   return Vyr::newReference(A::psuPresentInterrupt, *this, slot, ctrl);
}
void CellConfig::psuPresentInterruptIs(Fru::SlotId slot, Vyr::Ptr<Fru::IntCtrl> const& ctrl) {
   Vyr::referenceIs(A::psuPresentInterrupt, *this, slot, ctrl);
}
Vyr::Ptr<Fru::IntCtrl> CellConfig::psuPresentInterruptDel(Fru::SlotId slot) {
   return Vyr::referenceDel(A::psuPresentInterrupt, *this, slot);
}
Vyr::Ptr<Fru::IntCtrl> CellConfig::psuPresentInterruptDel(PsuPresentInterruptMap::Iterator& it) {
   return Vyr::referenceDel(A::psuPresentInterrupt, *this, it);
}
void CellConfig::psuPresentInterruptDelAll() { Vyr::referenceDelAll(A::psuPresentInterrupt, *this); }
void CellConfig::psuPresentInterruptNotify(Fru::SlotId slot) { Vyr::notifyMember(A::psuPresentInterrupt, *this, slot); }

VYR_ENTITY_TYPE(CellConfig)

}  // namespace Hardware::PowerSupply
