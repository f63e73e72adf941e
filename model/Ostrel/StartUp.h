// What the Ostrel model file's start-up leaves for the rest of the library:
// the file's list of types and its registration function. The attribute
// records that the stream adapters hand on when a write to a read-only log
// is refused are kept, once, in the type objects while the library loads,
// and read afterwards from any thread.
#pragma once

#include <Ostrel/Ostrel.h>

#include <Vyr/pattern/FileTypes.h>
#include <Vyr/reflection/Type.h>

namespace Hardware::PowerSupply {

// The file's types, in declaration order: its start-up binds them, its
// registration describes them, and `.vyr.type` names them last first.
using OstrelTypes = Vyr::ModelFileTypes<FanId, TempSensorId, OutputCurrentSensorId, OutputVoltageSensorId, TempSensor,
                                        FanType, Fan, VoltageSensorId, VoltageSensor, CurrentSensorId, CurrentSensor,
                                        Device, CellConfig, CliConfig, Config, Status, PowerStatusPtrDir>;
// How each type's object finds the list; never called.
OstrelTypes vyrFileTypes(void const*);

// Describes the file's types to the introspection registry, once, when it
// is ready.
__attribute__((visibility("hidden"))) void vyrInitOstrel();

// The file's registration, as the type objects of its types find it: each
// asks for it before it makes its own.
__attribute__((visibility("hidden"))) void vyrFileRegistration(void const*);

}  // namespace Hardware::PowerSupply
