// The observed state of one power-supply slot: the slot configuration it
// reports on, whether a supply is present and identified, the supply's
// serial number and identifier name, and whether it is reached on the
// alternate bus. It extends the FRU-data status, whose values it carries too.
//
//    auto status = slots->slotStatusIs("slot1", slotConfig);
//    status->stateIs(SlotStatus::SlotState::present);
//
// Made by a slot status root's `slotStatus` collection, keyed by name; used
// by one thread at a time.
#pragma once

#include <OstrelSlot/SlotConfig.h>
#include <VyrOutside/Hxm.h>

#include <Vyr/pattern/Enumeration.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <ostream>

namespace Hardware::PowerSupplySlot {

class VYR_EXPORT SlotStatus : public Vyr::DerivedModelEntity<SlotStatus, Hardware::HxmStatus>,
                              public Vyr::CollectionElement<SlotStatus, Vyr::Name> {
 public:
   // Presence and identification of the supply in the slot. Any state may
   // follow any other.
   enum class SlotState : std::uint32_t {
      unknown = 0,
      notPresent = 1,
      present = 2,
      identified = 3,
      unknownPowerSupply = 4,
      identificationFailed = 5,
   };

   class NotifieeConst : public Hardware::HxmStatus::NotifieeConst {
    public:
      virtual void onState() {}
      virtual void onSerialNum() {}
      virtual void onIdentifierName() {}
      virtual void onAlternateBus() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, SlotStatus>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   SlotStatus(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config);
   ~SlotStatus() override;

   // The state of a number; above 5 is the range error "SlotStatus::SlotState".
   static SlotState SlotStateInstance(unsigned int number);
   // The state of a name; any other is the range error "SlotState".
   static SlotState SlotStateInstance(Vyr::String8 name);
   // The type object of the state, and its reflective interface (completed
   // in <OstrelSlot/Companions.h>).
   static Vyr::VyrType const* _fwkType_SlotState();
   class SlotState_GenericIf_;

   Vyr::Ptr<SlotConfig const> config() const noexcept { return accessed(config_); }
   SlotState state() const noexcept { return accessed(state_); }
   Vyr::String8 serialNum() const noexcept { return accessed(serialNum_); }
   Vyr::String8 identifierName() const noexcept { return accessed(identifierName_); }
   bool alternateBus() const noexcept { return accessed(alternateBus_); }
   void stateIs(SlotState state);
   void serialNumIs(Vyr::String8 serialNum);
   void identifierNameIs(Vyr::String8 identifierName);
   void alternateBusIs(bool alternateBus);

 private:
   Vyr::Ptr<SlotConfig const> config_;
   SlotState state_ = SlotState::unknown;
   Vyr::String8 serialNum_;
   Vyr::String8 identifierName_;
   bool alternateBus_ = false;
};

constexpr Vyr::EnumDesc vyrEnumDesc(SlotStatus::SlotState*) {
   return {{"unknown", "notPresent", "present", "identified", "unknownPowerSupply", "identificationFailed"},
           "SlotStatus::SlotState(%d)",
           "SlotStatus::SlotState",
           "SlotState",
           "Hardware::PowerSupplySlot::SlotStatus::SlotState"};
}

// The state's name; "SlotStatus::SlotState(n)" for a number without one.
VYR_EXPORT Vyr::String8 stringValue(SlotStatus::SlotState v);
// The name in single quotes.
VYR_EXPORT Vyr::String8 valueToStrep(SlotStatus::SlotState const& v);
VYR_EXPORT std::ostream& operator<<(std::ostream& os, SlotStatus::SlotState const& v);
VYR_EXPORT SlotStatus::SlotState sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end,
                                                 SlotStatus::SlotState*);
inline Vyr::VyrType const* vyrTypeObject(SlotStatus::SlotState*) { return SlotStatus::_fwkType_SlotState(); }
// The state's type object, completed in <OstrelSlot/Companions.h>.
class SlotStatus_SlotState__Type;

struct SlotStatus::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupplySlot::SlotStatus";
   static constexpr auto config = Vyr::constructorValue(386, "config", &SlotStatus::config_);
   static constexpr auto state = Vyr::mutableValue(387, "state", &SlotStatus::state_, &R::onState, Vyr::flaggedHeader);
   static constexpr auto serialNum = Vyr::mutableValue(388, "serialNum", &SlotStatus::serialNum_, &R::onSerialNum);
   static constexpr auto identifierName =
       Vyr::mutableValue(389, "identifierName", &SlotStatus::identifierName_, &R::onIdentifierName);
   static constexpr auto alternateBus =
       Vyr::mutableValue(390, "alternateBus", &SlotStatus::alternateBus_, &R::onAlternateBus);
   static constexpr auto all = Vyr::table(config, state, serialNum, identifierName, alternateBus);
};

}  // namespace Hardware::PowerSupplySlot
