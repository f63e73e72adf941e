#include <OstrelSlot/Companions.h>
#include <OstrelSlot/StartUp.h>
#include <OstrelSlot/Status.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupplySlot {

using A = Status::Attributes;

Status::Status(Vyr::Name name) : ModelEntity(std::move(name)) {}
Status::~Status() { Vyr::teardown(*this); }

Vyr::Ptr<Status> statusFactory(Vyr::Name name) { return Vyr::make<Status>(name); }

Vyr::Ptr<SlotStatus> Status::slotStatus(Vyr::Name name) const { return Vyr::member(A::slotStatus, *this, name); }
Vyr::Ptr<SlotStatus> Status::newSlotStatus(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config) {
   return Vyr::newMember(A::slotStatus, *this, name, config);
}
Vyr::Ptr<SlotStatus> Status::slotStatusIs(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config) {
   return Vyr::memberIs(A::slotStatus, *this, name, config);
}
Vyr::Ptr<SlotStatus> Status::slotStatusDel(Vyr::Name name) { return Vyr::memberDel(A::slotStatus, *this, name); }
Vyr::Ptr<SlotStatus> Status::slotStatusDel(SlotStatusMap::Iterator& it) {
   return Vyr::memberDel(A::slotStatus, *this, it);
}
void Status::slotStatusDelAll() { Vyr::memberDelAll(A::slotStatus, *this); }
void Status::slotStatusNotify(Vyr::Name name) { Vyr::notifyMember(A::slotStatus, *this, name); }

VYR_ENTITY_TYPE(Status)

}  // namespace Hardware::PowerSupplySlot
