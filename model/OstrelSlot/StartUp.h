// What the OstrelSlot model file's start-up leaves for the rest of the
// library: the registration function and the attribute records that the
// stream adapters hand on when a write to a read-only log is refused.
// Filled once while the library loads, read afterwards from any thread.
#pragma once

#include <Vyr/reflection/Type.h>

namespace Hardware::PowerSupplySlot {

// Describes the file's types to the introspection registry, once, when it
// is ready.
__attribute__((visibility("hidden"))) void vyrInitOstrelSlot();

// The file's registration, as the type objects of its types find it: each
// asks for it before it makes its own.
__attribute__((visibility("hidden"))) void vyrFileRegistration(void const*);

struct __attribute__((visibility("hidden"))) CachedDescriptors {
   Vyr::VyrAttr const* slotConfigSlotCoolingIndependent = nullptr;
   Vyr::VyrAttr const* slotStatusState = nullptr;
   Vyr::VyrAttr const* slotStatusSerialNum = nullptr;
   Vyr::VyrAttr const* slotStatusIdentifierName = nullptr;
   Vyr::VyrAttr const* slotStatusAlternateBus = nullptr;
   Vyr::VyrAttr const* configSlotConfig = nullptr;
   Vyr::VyrAttr const* configPollInterval = nullptr;
   Vyr::VyrAttr const* configUdexDesc = nullptr;
   Vyr::VyrAttr const* statusSlotStatus = nullptr;
};
__attribute__((visibility("hidden"))) extern CachedDescriptors cachedDescriptors;

}  // namespace Hardware::PowerSupplySlot
