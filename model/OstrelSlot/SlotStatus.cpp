#include <OstrelSlot/Companions.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/StartUp.h>

#include <Vyr/pattern/Algorithms.h>

namespace Hardware::PowerSupplySlot {

using A = SlotStatus::Attributes;

SlotStatus::SlotStatus(Vyr::Name name, Vyr::Ptr<SlotConfig const> const& config)
    : DerivedModelEntity(std::move(name)), config_(config) {}

SlotStatus::~SlotStatus() = default;

SlotStatus::SlotState SlotStatus::SlotStateInstance(unsigned int number) {
   return Vyr::enumFromNumber<SlotState>(number);
}
SlotStatus::SlotState SlotStatus::SlotStateInstance(Vyr::String8 name) { return Vyr::enumFromName<SlotState>(name); }

Vyr::VyrType const* SlotStatus::_fwkType_SlotState() { return Vyr::enumType<SlotState, SlotStatus_SlotState__Type>(); }

void SlotStatus::stateIs(SlotState state) { Vyr::assign(A::state, *this, state); }
void SlotStatus::serialNumIs(Vyr::String8 serialNum) { Vyr::assign(A::serialNum, *this, std::move(serialNum)); }
void SlotStatus::identifierNameIs(Vyr::String8 identifierName) {
   Vyr::assign(A::identifierName, *this, std::move(identifierName));
}
void SlotStatus::alternateBusIs(bool alternateBus) { Vyr::assign(A::alternateBus, *this, alternateBus); }

Vyr::String8 stringValue(SlotStatus::SlotState v) { return Vyr::enumName(v); }
Vyr::String8 valueToStrep(SlotStatus::SlotState const& v) { return Vyr::enumStrep(v); }
std::ostream& operator<<(std::ostream& os, SlotStatus::SlotState const& v) { return os << stringValue(v); }
SlotStatus::SlotState sequenceToValue(Vyr::StrepIterator& it, Vyr::StrepIterator const& end, SlotStatus::SlotState*) {
   return Vyr::enumRead<SlotStatus::SlotState>(it, end);
}

VYR_ENTITY_TYPE(SlotStatus)

}  // namespace Hardware::PowerSupplySlot
