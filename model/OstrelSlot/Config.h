// The configuration root of the power-supply slots: the slot
// configurations, keyed by name, the SMBus access descriptors they point
// to, keyed by name, and how often the slots are polled.
//
//    auto config = Hardware::PowerSupplySlot::configFactory("slots");
//    auto base = config->udexDescIs("bus0", smbusDevice, Hardware::KytalAccelId(1), ...);
//    auto slot = config->slotConfigIs("slot1", Fru::SlotId(1), powerOk, base, nullptr, false);
//    config->pollIntervalIs(2.0);               // heard through Config::NotifieeConst::onPollInterval
//
// A root: made by configFactory, owned by whoever holds a pointer, used by
// one thread at a time. Its collections may change while they are walked.
#pragma once

#include <OstrelSlot/SlotConfig.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Smbus.h>
#include <VyrOutside/UdexDescCollection.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplySlot {

class VYR_EXPORT Config : public Vyr::ModelEntity<Config>, public SmbusUdex::UdexDescCollection<Config> {
 public:
   using SlotConfigMap = Vyr::HashMap<SlotConfig, Vyr::Name>;
   using UdexDescMap = SmbusUdex::UdexDescCollection<Config>::UdexDescMap;

   class NotifieeConst : public Vyr::EntityReactor<Config> {
    public:
      // The slot configuration of that name was added or removed.
      virtual void onSlotConfig(Vyr::Name name) { (void)name; }
      virtual void onSlotConfigvyrImmediate() {}
      virtual void onSlotConfig() {}
      virtual void onPollInterval() {}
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

   // The interval every root starts with; never stored or notified.
   static constexpr double defaultPollInterval() noexcept { return 5.0; }

   explicit Config(Vyr::Name name);
   // Removes every slot configuration, then every descriptor, each removal
   // heard; a reactor that adds a member meanwhile is refused (RangeException).
   ~Config() override;

   // Slot configurations, keyed by name.
   SlotConfigMap const& slotConfig() const noexcept { return slotConfig_; }
   Vyr::Ptr<SlotConfig> slotConfig(Vyr::Name name) const;
   // Makes and adds a slot configuration; nobody is told.
   Vyr::Ptr<SlotConfig> newSlotConfig(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                      Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                      Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                      bool slotCoolingIndependent);
   // Adds a slot configuration and tells the reactors. For a present name
   // with the same slot, signal and descriptors, sets slotCoolingIndependent
   // again (heard by the slot's reactors, not the root's); another slot,
   // signal or descriptor is refused (NameInUseException). A reactor that
   // removes it from that hook leaves the caller with it, out of the root.
   Vyr::Ptr<SlotConfig> slotConfigIs(Vyr::Name name, Fru::SlotId slotId, Vyr::Ptr<Fru::Gpo> const& powerOk,
                                     Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyBaseUdexDesc,
                                     Vyr::Ptr<SmbusUdex::UdexDesc> const& powerSupplyAlternateBaseUdexDesc,
                                     bool slotCoolingIndependent);
   // Removes and returns the slot configuration; null when there is none.
   Vyr::Ptr<SlotConfig> slotConfigDel(Vyr::Name name);
   Vyr::Ptr<SlotConfig> slotConfigDel(SlotConfigMap::Iterator& it);
   void slotConfigDelAll();
   void slotConfigNotify(Vyr::Name name);

   // Seconds between polls. Any value is taken as given; a NaN is a change
   // every time it is set.
   double pollInterval() const noexcept { return accessed(pollInterval_); }
   void pollIntervalIs(double const& seconds);
   // udexDesc, udexDescIs, udexDescDel...: the access descriptors, from UdexDescCollection.

 private:
   SlotConfigMap slotConfig_;
   double pollInterval_ = defaultPollInterval();
};

struct Config::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupplySlot::Config";
   static constexpr bool listConstructor = true;
   // A peer's transaction marker counts an access at the start and the end of each walk.
   static constexpr unsigned walks = Vyr::notifiesOnTeardown | Vyr::accessAtWalkEnd;
   static constexpr auto slotConfig = Vyr::collection(258, "slotConfig", &Config::slotConfig_, &R::onSlotConfig, walks);
   static constexpr auto defaultPollInterval =
       Vyr::constantValue<Config>(259, "defaultPollInterval", Config::defaultPollInterval());
   static constexpr auto pollInterval =
       Vyr::mutableValue(260, "pollInterval", &Config::pollInterval_, &R::onPollInterval, Vyr::flaggedHeader);
   static constexpr auto udexDesc =
       Vyr::collection(261, "udexDesc", static_cast<UdexDescMap Config::*>(&Config::udexDesc_), &R::onUdexDesc, walks);
   static constexpr auto all = Vyr::table(slotConfig, defaultPollInterval, pollInterval, udexDesc);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<Config> configFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupplySlot

extern template class SmbusUdex::UdexDescCollection<Hardware::PowerSupplySlot::Config>;
