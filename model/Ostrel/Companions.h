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

// The device side.
VYR_ENTITY_COMPANIONS(CurrentSensor)
VYR_ENTITY_COMPANIONS(VoltageSensor)
VYR_ENTITY_COMPANIONS(TempSensor)
VYR_ENTITY_COMPANIONS(Fan)
VYR_ENTITY_COMPANIONS(Device)

// The configuration side.
VYR_ENTITY_COMPANIONS(CellConfig)
VYR_ENTITY_COMPANIONS(CliConfig)
VYR_ENTITY_COMPANIONS(Config)
VYR_ENTITY_COMPANIONS(PowerStatusPtrDir)

}  // namespace Hardware::PowerSupply
