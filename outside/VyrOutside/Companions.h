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

// Each type's replicated rows (see VYR_STREAM_ADAPTER); the FRU-data bases'
// lists serve the types that extend them too.
// clang-format off
#define VYR_OUTSIDE_TEMP_SENSOR_STATUS_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(temperature, Temperature)
#define VYR_OUTSIDE_UDEX_DESC_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(kytalAccelId, KytalAccelId) \
   VALUE(busId, BusId) \
   VALUE(deviceId, DeviceId) \
   VALUE(addrSize, AddrSize) \
   VALUE(writeNoStopReadCurrent, WriteNoStopReadCurrent) \
   VALUE(writeDelay, WriteDelay) \
   VALUE(readDelay, ReadDelay) \
   VALUE(bug30005ExtraDelays, Bug30005ExtraDelays) \
   VALUE(busTimeout, BusTimeout) \
   VALUE(smbusAgentId, SmbusAgentId)
#define VYR_OUTSIDE_HXM_CONFIG_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(seepromOffset, SeepromOffset) \
   VALUE(redundantSeepromOffset, RedundantSeepromOffset) \
   VALUE(seepromEightBitAddr, SeepromEightBitAddr) \
   VALUE(diagsMode, DiagsMode)
#define VYR_OUTSIDE_HXM_STATUS_ROWS(COLLECTION, REFERENCES, VALUE, STRING) \
   VALUE(lastPresentTime, LastPresentTime) \
   STRING(compressedHxm, CompressedHxm) \
   STRING(compressedHxmPart2, CompressedHxmPart2) \
   STRING(prehxm, Prehxm) \
   VALUE(hxmError, HxmError) \
   STRING(hxmErrorStr, HxmErrorStr) \
   VALUE(confirmFieldLen, ConfirmFieldLen) \
   VALUE(confirmFieldOffset, ConfirmFieldOffset) \
   STRING(confirmStr, ConfirmStr)
// clang-format on

namespace Environment::Temperature {
VYR_ENTITY_COMPANIONS(TempSensorStatus, VYR_OUTSIDE_TEMP_SENSOR_STATUS_ROWS)
}  // namespace Environment::Temperature

namespace SmbusUdex {
VYR_ENTITY_COMPANIONS(UdexDesc, VYR_OUTSIDE_UDEX_DESC_ROWS)
}  // namespace SmbusUdex

namespace Hardware {
VYR_ENTITY_COMPANIONS(HxmConfig, VYR_OUTSIDE_HXM_CONFIG_ROWS)
VYR_ENTITY_COMPANIONS(HxmStatus, VYR_OUTSIDE_HXM_STATUS_ROWS)
}  // namespace Hardware
