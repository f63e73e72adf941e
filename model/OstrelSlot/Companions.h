// The companions of the slot model's types, complete: each type's reflective
// interface, type object and stream adapter with its flow-out, for a caller
// that reflects on, replicates or extends them.
//
//    #include <OstrelSlot/Companions.h>
//    auto gi = Vyr::make<Hardware::PowerSupplySlot::SlotStatus::GenericIf_>(status, true);
//
// The types' own headers only name them, so that a caller who needs none of
// this compiles none of it.
#pragma once

#include <OstrelSlot/OstrelSlot.h>
#include <VyrOutside/Companions.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Hardware::PowerSupplySlot {

VYR_ENUM_COMPANIONS(SlotStatus::SlotState, SlotStatus::, SlotState_GenericIf_, SlotStatus_SlotState__Type)

// The slot entities.
VYR_ENTITY_COMPANIONS(SlotConfig)
VYR_ENTITY_COMPANIONS(SlotStatus)

// The roots.
VYR_ENTITY_COMPANIONS(Config)
VYR_ENTITY_COMPANIONS(Status)

}  // namespace Hardware::PowerSupplySlot
