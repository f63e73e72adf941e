// The `udexDesc` collection of a configuration root: the SMBus access
// descriptors through which its supplies are reached, keyed by name. Both
// configuration roots have one, with the same members and rules:
//
//    class Config : public Vyr::ModelEntity<Config>, public SmbusUdex::UdexDescCollection<Config> { ... };
//
// Owner's table has the collection's row, `udexDesc`, over this map; its
// reactors hear `onUdexDesc(name)`. Owner's source file defines the members
// (UdexDescCollectionImpl.h) for itself.
#pragma once

#include <VyrOutside/Smbus.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/support/Export.h>

namespace SmbusUdex {

template <class Owner>
class VYR_EXPORT UdexDescCollection {
 public:
   using UdexDescMap = Vyr::HashMap<UdexDesc, Vyr::Name>;

   // Access descriptors, keyed by name.
   UdexDescMap const& udexDesc() const noexcept { return udexDesc_; }
   Vyr::Ptr<UdexDesc> udexDesc(Vyr::Name name) const;
   // Makes and adds a descriptor; nobody is told.
   Vyr::Ptr<UdexDesc> newUdexDesc(Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                  Hardware::KytalAccelId kytalAccelId, Hardware::SmbusId busId,
                                  Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
                                  bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay,
                                  Hardware::SmbusDelay readDelay, bool bug30005ExtraDelays,
                                  Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId);
   // Adds a descriptor and tells the reactors; for a present name with the
   // same device, sets the ten access values again (the root's reactors are
   // not told); another device is refused (NameInUseException). A reactor
   // that removes the descriptor from a hook of those values does not stop
   // the rest: the caller gets it, out of the root.
   Vyr::Ptr<UdexDesc> udexDescIs(Vyr::Name name, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                 Hardware::KytalAccelId kytalAccelId, Hardware::SmbusId busId,
                                 Hardware::SmbusDeviceId deviceId, Hardware::SmbusAddrSize addrSize,
                                 bool writeNoStopReadCurrent, Hardware::SmbusDelay writeDelay,
                                 Hardware::SmbusDelay readDelay, bool bug30005ExtraDelays,
                                 Hardware::SmbusTimeout busTimeout, Hardware::KytalAgentId smbusAgentId);
   Vyr::Ptr<UdexDesc> udexDescDel(Vyr::Name name);
   Vyr::Ptr<UdexDesc> udexDescDel(typename UdexDescMap::Iterator& it);
   void udexDescDelAll();
   void udexDescNotify(Vyr::Name name);

 protected:
   UdexDescCollection() = default;
   ~UdexDescCollection() = default;

   UdexDescMap udexDesc_;

 private:
   Owner& owner() noexcept { return static_cast<Owner&>(*this); }
   Owner const& owner() const noexcept { return static_cast<Owner const&>(*this); }
};

}  // namespace SmbusUdex
