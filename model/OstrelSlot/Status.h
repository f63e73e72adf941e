// The status root of the power-supply slots: one slot status per slot,
// keyed by name, each made with the slot configuration it reports on.
//
//    auto status = Hardware::PowerSupplySlot::statusFactory("slots");
//    auto slot = status->slotStatusIs("slot1", slotConfig);     // heard through onSlotStatus(name)
//    slot->stateIs(SlotStatus::SlotState::present);
//
// A root: made by statusFactory, owned by whoever holds a pointer, used by
// one thread at a time. Its collection may change while it is walked.
#pragma once

#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupplySlot {

class VYR_EXPORT Status : public Vyr::ModelEntity<Status> {
 public:
   using SlotStatusMap = Vyr::HashMap<SlotStatus, Vyr::Name>;

   class NotifieeConst : public Vyr::EntityReactor<Status> {
    public:
      // The slot status of that name was added or removed.
      virtual void onSlotStatus(Vyr::Name name) { (void)name; }
      virtual void onSlotStatusvyrImmediate() {}
      virtual void onSlotStatus() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, Status>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit Status(Vyr::Name name);
   // Removes every slot status, each removal heard; a reactor that adds one
   // meanwhile is refused (RangeException).
   ~Status() override;

   // Slot statuses, keyed by name.
   SlotStatusMap const& slotStatus() const noexcept { return slotStatus_; }
   Vyr::Ptr<SlotStatus> slotStatus(Vyr::Name name) const;
   // Makes and adds a slot status; nobody is told.
   Vyr::Ptr<SlotStatus> newSlotStatus(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config);
   // Adds a slot status and tells the reactors, or returns the present one
   // when it reports on the same configuration (two nulls are the same);
   // another configuration is refused (NameInUseException).
   Vyr::Ptr<SlotStatus> slotStatusIs(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config);
   // Removes and returns the slot status; null when there is none.
   Vyr::Ptr<SlotStatus> slotStatusDel(Vyr::Name name);
   Vyr::Ptr<SlotStatus> slotStatusDel(SlotStatusMap::Iterator& it);
   void slotStatusDelAll();
   void slotStatusNotify(Vyr::Name name);

 private:
   SlotStatusMap slotStatus_;
};

struct Status::Attributes {
   static constexpr char const* qualifiedName = "Hardware::PowerSupplySlot::Status";
   static constexpr bool listConstructor = true;
   static constexpr auto slotStatus =
       Vyr::collection(258, "slotStatus", &Status::slotStatus_, &NotifieeConst::onSlotStatus,
                       Vyr::notifiesOnTeardown | Vyr::accessAtWalkEnd);
   static constexpr auto all = Vyr::table(slotStatus);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<Status> statusFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupplySlot
