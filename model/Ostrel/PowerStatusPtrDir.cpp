#include <Ostrel/Companions.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupply {

using A = PowerStatusPtrDir::Attributes;

PowerStatusPtrDir::PowerStatusPtrDir(Vyr::Name name) : ModelEntity(std::move(name)) {}
PowerStatusPtrDir::~PowerStatusPtrDir() { Vyr::teardown(*this); }

Vyr::Ptr<PowerStatusPtrDir> powerStatusPtrDirFactory(Vyr::Name name) { return Vyr::make<PowerStatusPtrDir>(name); }

Vyr::Ptr<Status> PowerStatusPtrDir::status(Vyr::Name name) const { return Vyr::reference(A::status, *this, name); }
Vyr::Ptr<PowerStatusPtrDir::VyrStatus> PowerStatusPtrDir::newStatus(Vyr::Ptr<Status> const& status) {
   return Vyr::newReference(A::status, *this, status);
}
void PowerStatusPtrDir::statusIs(Vyr::Ptr<Status> const& status) { Vyr::referenceIs(A::status, *this, status); }
Vyr::Ptr<Status> PowerStatusPtrDir::statusDel(Vyr::Name name) { return Vyr::referenceDel(A::status, *this, name); }
Vyr::Ptr<Status> PowerStatusPtrDir::statusDel(StatusMap::Iterator& it) {
   return Vyr::referenceDel(A::status, *this, it);
}
void PowerStatusPtrDir::statusDelAll() { Vyr::referenceDelAll(A::status, *this); }
void PowerStatusPtrDir::statusNotify(Vyr::Name name) { Vyr::notifyMember(A::status, *this, name); }

VYR_ENTITY_TYPE(PowerStatusPtrDir)

}  // namespace Hardware::PowerSupply
