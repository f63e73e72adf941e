// What the OstrelSlot model file's start-up leaves for the rest of the
// library: the file's list of types and its registration function. The
// attribute records that the stream adapters hand on when a write to a
// read-only log is refused are kept, once, in the type objects while the
// library loads, and read afterwards from any thread.
#pragma once

#include <OstrelSlot/OstrelSlot.h>

#include <Vyr/pattern/FileTypes.h>
#include <Vyr/reflection/Type.h>

namespace Hardware::PowerSupplySlot {

// The file's types, in declaration order: its start-up binds them, its
// registration describes them (the state inside the status), and
// `.vyr.type` names them last first.
using SlotTypes = Vyr::ModelFileTypes<Vyr::DescribedInside<SlotStatus::SlotState, SlotStatus>, SlotConfig, SlotStatus,
                                      Config, Status>;
// How each type's object finds the list; never called.
SlotTypes vyrFileTypes(void const*);

// Describes the file's types to the introspection registry, once, when it
// is ready.
__attribute__((visibility("hidden"))) void vyrInitOstrelSlot();

// The file's registration, as the type objects of its types find it: each
// asks for it before it makes its own.
__attribute__((visibility("hidden"))) void vyrFileRegistration(void const*);

}  // namespace Hardware::PowerSupplySlot
