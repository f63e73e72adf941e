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

// Each type's replicated rows (see VYR_STREAM_ADAPTER). The slot entities
// extend the FRU-data bases: their companions take the base's list first.
// clang-format off
#define OSTREL_SLOT_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(slotCoolingIndependent, SlotCoolingIndependent)
#define OSTREL_SLOT_STATUS_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(state, State) \
   STRING(serialNum, SerialNum) \
   STRING(identifierName, IdentifierName) \
   VALUE(alternateBus, AlternateBus)
#define OSTREL_SLOT_ROOT_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   COLLECTION(slotConfig, SlotConfig) \
   VALUE(pollInterval, PollInterval) \
   COLLECTION(udexDesc, UdexDesc)
#define OSTREL_SLOT_ROOT_STATUS_ROWS(COLLECTION, REFERENCES, VALUE, STRING) COLLECTION(slotStatus, SlotStatus)
// clang-format on

// The slot entities.
VYR_ENTITY_COMPANIONS(SlotConfig, VYR_OUTSIDE_HXM_CONFIG_ROWS, OSTREL_SLOT_CONFIG_ROWS)
VYR_ENTITY_COMPANIONS(SlotStatus, VYR_OUTSIDE_HXM_STATUS_ROWS, OSTREL_SLOT_STATUS_ROWS)

// The roots. Keyed by name, their per-key members take the name by value,
// as their hooks do.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VYR_ENTITY_COMPANIONS(Config, OSTREL_SLOT_ROOT_CONFIG_ROWS)
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VYR_ENTITY_COMPANIONS(Status, OSTREL_SLOT_ROOT_STATUS_ROWS)

}  // namespace Hardware::PowerSupplySlot
