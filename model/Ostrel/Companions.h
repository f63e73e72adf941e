// The companions of the power-supply model's types, complete: each type's
// reflective interface, type object and stream adapter with its flow-out,
// for a caller that reflects on, replicates or extends them.
//
//    #include <Ostrel/Companions.h>
//    auto gi = Vyr::make<Hardware::PowerSupply::Device::GenericIf_>(device, true);
//    gi->attributeId("ready");
//
// The types' own headers only name them, so that a caller who needs none of
// this compiles none of it. Status, a plain entity, has its from the pattern.
#pragma once

#include <Ostrel/Ostrel.h>
#include <VyrOutside/Companions.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Hardware::PowerSupply {

VYR_ENUM_COMPANIONS(FanType, , FanType_GenericIf_, FanType__Type)

// Each type's replicated rows, by kind, with the capitalised name its
// stream adapter's and flow-out's members carry (see VYR_STREAM_ADAPTER).

// The device side.
// clang-format off
#define OSTREL_FAN_ROWS(COLLECTION, REFERENCES, VALUE, STRING) VALUE(maxRpm, MaxRpm)
#define OSTREL_DEVICE_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   COLLECTION(tempSensor, TempSensor) \
   COLLECTION(fan, Fan) \
   VALUE(powerSupplyEnvStatus, PowerSupplyEnvStatus) \
   VALUE(ready, Ready)
// clang-format on

VYR_ENTITY_COMPANIONS(CurrentSensor, VYR_NO_ROWS)
VYR_ENTITY_COMPANIONS(VoltageSensor, VYR_NO_ROWS)
VYR_ENTITY_COMPANIONS(TempSensor, VYR_NO_ROWS)
VYR_ENTITY_COMPANIONS(Fan, OSTREL_FAN_ROWS)
VYR_ENTITY_COMPANIONS(Device, OSTREL_DEVICE_ROWS)

// The configuration side.
// clang-format off
#define OSTREL_CELL_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   REFERENCES(psuPresentGpo, PsuPresentGpo) \
   REFERENCES(psuPresentInterrupt, PsuPresentInterrupt)
#define OSTREL_CLI_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) VALUE(pollInterval, PollInterval)
#define OSTREL_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   COLLECTION(powerSupply, PowerSupply) \
   COLLECTION(udexDesc, UdexDesc)
#define OSTREL_POWER_STATUS_PTR_DIR_ROWS(COLLECTION, REFERENCES, VALUE, STRING) REFERENCES(status, Status)
// clang-format on

VYR_ENTITY_COMPANIONS(CellConfig, OSTREL_CELL_CONFIG_ROWS)
VYR_ENTITY_COMPANIONS(CliConfig, OSTREL_CLI_CONFIG_ROWS)
// Keyed by name, their per-key members take the name by value, as their hooks do.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VYR_ENTITY_COMPANIONS(Config, OSTREL_CONFIG_ROWS)
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VYR_ENTITY_COMPANIONS(PowerStatusPtrDir, OSTREL_POWER_STATUS_PTR_DIR_ROWS)

}  // namespace Hardware::PowerSupply
