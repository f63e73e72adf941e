// Which output signal reports a supply's presence in each slot, and which
// interrupt controller raises its presence interrupt. Both are entities of
// the FRU model that live elsewhere; the cell configuration only refers to
// them, per slot, and the two collections are independent of each other.
//
//    auto cells = Vyr::make<Hardware::PowerSupply::CellConfig>("cells");
//    cells->psuPresentGpoIs(Fru::SlotId(2), gpo);       // heard through onPsuPresentGpo(slot)
//    cells->psuPresentGpoIs(Fru::SlotId(2), nullptr);   // clears the slot again
//
// A root made from a name, owned by whoever holds a pointer, used by one
// thread at a time. Its collections may change while they are walked.
#pragma once

#include <VyrOutside/Fru.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT CellConfig : public Vyr::ModelEntity<CellConfig> {
 public:
   using VyrPsuPresentGpo = Vyr::RefEntry<Fru::SlotId, Fru::Gpo>;
   using VyrPsuPresentInterrupt = Vyr::RefEntry<Fru::SlotId, Fru::IntCtrl>;
   using PsuPresentGpoMap = Vyr::HashMap<VyrPsuPresentGpo, Fru::SlotId, Fru::Gpo>;
   using PsuPresentInterruptMap = Vyr::HashMap<VyrPsuPresentInterrupt, Fru::SlotId, Fru::IntCtrl>;

   class NotifieeConst : public Vyr::EntityReactor<CellConfig> {
    public:
      // The signal of `slot` was set, replaced or cleared.
      virtual void onPsuPresentGpo(Fru::SlotId slot) { (void)slot; }
      virtual void onPsuPresentGpovyrImmediate() {}
      virtual void onPsuPresentGpo() {}
      // The interrupt controller of `slot` was set, replaced or cleared.
      virtual void onPsuPresentInterrupt(Fru::SlotId slot) { (void)slot; }
      virtual void onPsuPresentInterruptvyrImmediate() {}
      virtual void onPsuPresentInterrupt() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, CellConfig>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit CellConfig(Vyr::Name name);
   // Lets go of the reactors first: nobody hears the slots go.
   ~CellConfig() override;

   // Presence signals, keyed by slot.
   PsuPresentGpoMap const& psuPresentGpo() const noexcept { return psuPresentGpo_; }
   // The signal of `slot`, or null.
   Vyr::Ptr<Fru::Gpo> psuPresentGpo(Fru::SlotId slot) const;
   // Adds an entry without looking for a present one; nobody is told.
   Vyr::Ptr<VyrPsuPresentGpo> newPsuPresentGpo(Fru::SlotId slot, Vyr::Ptr<Fru::Gpo> const& gpo);
   // Sets or replaces the signal of `slot`; null clears the slot. The same
   // signal again changes nothing.
   void psuPresentGpoIs(Fru::SlotId slot, Vyr::Ptr<Fru::Gpo> const& gpo);
   // Removes and returns the signal; null when the slot has none.
   Vyr::Ptr<Fru::Gpo> psuPresentGpoDel(Fru::SlotId slot);
   Vyr::Ptr<Fru::Gpo> psuPresentGpoDel(PsuPresentGpoMap::Iterator& it);
   void psuPresentGpoDelAll();
   void psuPresentGpoNotify(Fru::SlotId slot);

   // Presence interrupt controllers, keyed by slot; the members as for the signals.
   PsuPresentInterruptMap const& psuPresentInterrupt() const noexcept { return psuPresentInterrupt_; }
   Vyr::Ptr<Fru::IntCtrl> psuPresentInterrupt(Fru::SlotId slot) const;
   Vyr::Ptr<VyrPsuPresentInterrupt> newPsuPresentInterrupt(Fru::SlotId slot, Vyr::Ptr<Fru::IntCtrl> const& ctrl);
   void psuPresentInterruptIs(Fru::SlotId slot, Vyr::Ptr<Fru::IntCtrl> const& ctrl);
   Vyr::Ptr<Fru::IntCtrl> psuPresentInterruptDel(Fru::SlotId slot);
   Vyr::Ptr<Fru::IntCtrl> psuPresentInterruptDel(PsuPresentInterruptMap::Iterator& it);
   void psuPresentInterruptDelAll();
   void psuPresentInterruptNotify(Fru::SlotId slot);

 private:
   PsuPresentGpoMap psuPresentGpo_;
   PsuPresentInterruptMap psuPresentInterrupt_;
};

struct CellConfig::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::CellConfig";
   static constexpr auto psuPresentGpo = Vyr::referenceCollection(258, "psuPresentGpo", &CellConfig::psuPresentGpo_,
                                                                  &R::onPsuPresentGpo, Vyr::nullRemoves);
   static constexpr auto psuPresentInterrupt = Vyr::referenceCollection(
       259, "psuPresentInterrupt", &CellConfig::psuPresentInterrupt_, &R::onPsuPresentInterrupt, Vyr::nullRemoves);
   static constexpr auto all = Vyr::table(psuPresentGpo, psuPresentInterrupt);
};

}  // namespace Hardware::PowerSupply
