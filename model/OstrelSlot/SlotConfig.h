// The configuration of one power-supply slot: which slot it is, the signal
// that reports the supply's power as good, the base and alternate SMBus
// access descriptors of the supply, and whether the slot's cooling is
// independent. It extends the FRU-data configuration, whose location
// settings it carries too.
//
//    auto slot = config->slotConfigIs("slot1", Fru::SlotId(1), powerOk, base, alternate, false);
//    slot->slotCoolingIndependentIs(true);
//
// Made by a slot configuration root's `slotConfig` collection, keyed by
// name; used by one thread at a time.
#pragma once

#include <VyrOutside/Fru.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplySlot {

class VYR_EXPORT SlotConfig : public Vyr::DerivedModelEntity<SlotConfig, Hardware::HxmConfig>,
                              public Vyr::CollectionElement<SlotConfig, Vyr::Name> {
 public:
   // Heard also of the FRU-data settings; only reactors of this interface
   // hear of the slot's own values.
   class NotifieeConst : public Hardware::HxmConfig::NotifieeConst {
    public:
      virtual void onSlotCoolingIndependent() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, SlotConfig>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   SlotConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
              Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
              Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc, bool slotCoolingIndependent);
   ~SlotConfig() override;

   Fru::SlotId slotId() const noexcept { return accessed(slotId_); }
   Vyr::Ptr<Fru::Gpo> powerOk() const noexcept { return accessed(powerOk_); }
   Vyr::Ptr<SmbusUdex::UdexDesc> powerSupplyBaseUdexDesc() const noexcept { return accessed(powerSupplyBaseUdexDesc_); }
   Vyr::Ptr<SmbusUdex::UdexDesc> powerSupplyAlternateBaseUdexDesc() const noexcept {
      return accessed(powerSupplyAlternateBaseUdexDesc_);
   }
   bool slotCoolingIndependent() const noexcept { return accessed(slotCoolingIndependent_); }
   void slotCoolingIndependentIs(bool independent);

 private:
   Fru::SlotId slotId_;
   Vyr::Ptr<Fru::Gpo> powerOk_;
   Vyr::Ptr<SmbusUdex::UdexDesc> powerSupplyBaseUdexDesc_;
   Vyr::Ptr<SmbusUdex::UdexDesc> powerSupplyAlternateBaseUdexDesc_;
   bool slotCoolingIndependent_;
};

struct SlotConfig::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupplySlot::SlotConfig";
   static constexpr auto slotId = Vyr::constructorValue(386, "slotId", &SlotConfig::slotId_);
   static constexpr auto powerOk = Vyr::constructorValue(387, "powerOk", &SlotConfig::powerOk_);
   static constexpr auto powerSupplyBaseUdexDesc =
       Vyr::constructorValue(388, "powerSupplyBaseUdexDesc", &SlotConfig::powerSupplyBaseUdexDesc_);
   static constexpr auto powerSupplyAlternateBaseUdexDesc =
       Vyr::constructorValue(389, "powerSupplyAlternateBaseUdexDesc", &SlotConfig::powerSupplyAlternateBaseUdexDesc_);
   static constexpr auto slotCoolingIndependent =
       Vyr::mutableConstructorValue(390, "slotCoolingIndependent", &SlotConfig::slotCoolingIndependent_,
                                    &R::onSlotCoolingIndependent, Vyr::notReplayed);
   static constexpr auto all =
       Vyr::table(slotId, powerOk, powerSupplyBaseUdexDesc, powerSupplyAlternateBaseUdexDesc, slotCoolingIndependent);
};

}  // namespace Hardware::PowerSupplySlot
