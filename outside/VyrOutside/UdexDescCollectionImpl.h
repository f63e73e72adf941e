// The members of UdexDescCollection, for the owners' source files: each
// instantiates them for itself with `template class SmbusUdex::UdexDescCollection<Owner>;`.
#pragma once

#include <VyrOutside/UdexDescCollection.h>

#include <Vyr/pattern/Algorithms.h>

namespace SmbusUdex {

template <class Owner>
Vyr::Ptr<UdexDesc> UdexDescCollection<Owner>::udexDesc(Vyr::Name name) const {
   // The access is counted before the lookup, so a miss counts too; reading the map through the
   // accessor without a name counts nothing.
   return Vyr::member(Owner::Attributes::udexDesc, owner(), name);
}

template <class Owner>
Vyr::Ptr<UdexDesc> UdexDescCollection<Owner>::newUdexDesc(
    Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device, Hardware::KytalAccelId kytalAccelId,
    Hardware::SmbusId busId, Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
    bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay, Hardware::SmbusDelay readDelay,
    bool bug30005ExtraDelays, Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId) {
   // A closed map throws before the descriptor is made. The owner's change count stays as it was.
   return Vyr::newMember(Owner::Attributes::udexDesc, owner(), name, device, kytalAccelId, busId, deviceId, addrSize,
                         writeNoStopReadCurrent, writeDelay, readDelay, bug30005ExtraDelays, busTimeout, smbusAgentId);
}

template <class Owner>
Vyr::Ptr<UdexDesc> UdexDescCollection<Owner>::udexDescIs(
    Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device, Hardware::KytalAccelId kytalAccelId,
    Hardware::SmbusId busId, Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
    bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay, Hardware::SmbusDelay readDelay,
    bool bug30005ExtraDelays, Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId) {
   // Arguments pair with the descriptor's constructor parameters by position: writeDelay and
   // readDelay share a type, so swapping them would compile and exchange the two. The device is
   // compared before anything is written, so a refusal leaves the old values whole.
   return Vyr::memberIs(Owner::Attributes::udexDesc, owner(), name, device, kytalAccelId, busId, deviceId, addrSize,
                        writeNoStopReadCurrent, writeDelay, readDelay, bug30005ExtraDelays, busTimeout, smbusAgentId);
}

template <class Owner>
Vyr::Ptr<UdexDesc> UdexDescCollection<Owner>::udexDescDel(Vyr::Name name) {
   // An absent name gives null and leaves the change count alone.
   return Vyr::memberDel(Owner::Attributes::udexDesc, owner(), name);
}

template <class Owner>
Vyr::Ptr<UdexDesc> UdexDescCollection<Owner>::udexDescDel(typename UdexDescMap::Iterator& it) {
   // Reactors hear of the removal when the descriptor is already out of the map and has no parent;
   // the returned pointer still holds it.
   return Vyr::memberDel(Owner::Attributes::udexDesc, owner(), it);
}

template <class Owner>
void UdexDescCollection<Owner>::udexDescDelAll() {
   // Not one bulk change: removing three descriptors raises the change count by three and calls
   // the hook three times.
   Vyr::memberDelAll(Owner::Attributes::udexDesc, owner());
}

template <class Owner>
void UdexDescCollection<Owner>::udexDescNotify(Vyr::Name name) {
   // Must stay notifyMember: detail::announce calls the owner's own member where the row names
   // one, and could come back here without end.
   Vyr::notifyMember(Owner::Attributes::udexDesc, owner(), name);
}

}  // namespace SmbusUdex
