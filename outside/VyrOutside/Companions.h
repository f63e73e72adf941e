// The companions of the neighbouring models' types, complete: each type's
// reflective interface, type object and stream adapter with its flow-out,
// for a caller that reflects on, replicates or extends them.
//
//    #include <VyrOutside/Companions.h>
//    auto gi = Vyr::make<Environment::Temperature::TempSensorStatus::GenericIf_>(status, true);
//
// The types' own headers only name them, so that a caller who needs none of
// this compiles none of it. The plain entities have theirs from the pattern.
#pragma once

#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamAdapter.h>

namespace Environment::Temperature {
VYR_ENTITY_COMPANIONS(TempSensorStatus)
}  // namespace Environment::Temperature

namespace SmbusUdex {
VYR_ENTITY_COMPANIONS(UdexDesc)
}  // namespace SmbusUdex

namespace Hardware {
VYR_ENTITY_COMPANIONS(HxmConfig)
VYR_ENTITY_COMPANIONS(HxmStatus)
}  // namespace Hardware
