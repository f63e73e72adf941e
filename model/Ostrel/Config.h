// The configuration root of the power supplies: the SMBus access
// descriptors through which supplies are reached, keyed by name, and the
// devices, keyed by slot.
//
//    auto config = Hardware::PowerSupply::configFactory("psu");
//    auto desc = config->udexDescIs("bus0", smbusDevice, Hardware::KytalAccelId(1), ...);
//    auto device = config->powerSupplyIs(3, 0x100, 0x200, desc, Fru::GenerationId(7));
//
// A root: made by configFactory, owned by whoever holds a pointer, used by
// one thread at a time. Its collections may change while they are walked.
#pragma once

#include <Ostrel/Device.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Smbus.h>
#include <VyrOutside/UdexDescCollection.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT Config : public Vyr::ModelEntity<Config>, public SmbusUdex::UdexDescCollection<Config> {
 public:
   using PowerSupplyMap = Vyr::HashMap<Device, unsigned int>;
   using UdexDescMap = SmbusUdex::UdexDescCollection<Config>::UdexDescMap;

   class NotifieeConst : public Vyr::EntityReactor<Config> {
    public:
      // The device in `slot` was added or removed.
      virtual void onPowerSupply(unsigned int slot) { (void)slot; }
      virtual void onPowerSupplyvyrImmediate() {}
      virtual void onPowerSupply() {}
      // The descriptor of that name was added or removed.
      virtual void onUdexDesc(Vyr::Name name) { (void)name; }
      virtual void onUdexDescvyrImmediate() {}
      virtual void onUdexDesc() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, Config>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit Config(Vyr::Name name);
   // Removes every device, then every descriptor, each removal heard; a
   // reactor that adds a member meanwhile is refused (RangeException).
   ~Config() override;

   // Devices, keyed by slot.
   PowerSupplyMap const& powerSupply() const noexcept { return powerSupply_; }
   Vyr::Ptr<Device> powerSupply(unsigned int slot) const;
   // Makes and adds a device; nobody is told.
   Vyr::Ptr<Device> newPowerSupply(unsigned int slot, unsigned long long const& idPromOffset,
                                   unsigned long long const& psmiDeviceOffset,
                                   Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId);
   // Adds a device and tells the reactors, or returns the present one when its
   // values are the same; other values are refused (NameInUseException).
   Vyr::Ptr<Device> powerSupplyIs(unsigned int slot, unsigned long long const& idPromOffset,
                                  unsigned long long const& psmiDeviceOffset,
                                  Vyr::Ptr<SmbusUdex::UdexDesc> const& udexDesc, Fru::GenerationId generationId);
   Vyr::Ptr<Device> powerSupplyDel(unsigned int slot);
   Vyr::Ptr<Device> powerSupplyDel(PowerSupplyMap::Iterator& it);
   void powerSupplyDelAll();
   void powerSupplyNotify(unsigned int slot);
   // udexDesc, udexDescIs, udexDescDel...: the access descriptors, from UdexDescCollection.

 private:
   PowerSupplyMap powerSupply_;
};

struct Config::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::Config";
   static constexpr bool listConstructor = true;
   static constexpr auto powerSupply = Vyr::collection(258, "powerSupply", &Config::powerSupply_, &R::onPowerSupply);
   static constexpr auto udexDesc =
       Vyr::collection(259, "udexDesc", static_cast<UdexDescMap Config::*>(&Config::udexDesc_), &R::onUdexDesc);
   static constexpr auto all = Vyr::table(powerSupply, udexDesc);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<Config> configFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupply

extern template class SmbusUdex::UdexDescCollection<Hardware::PowerSupply::Config>;
