// What loading the library tells the introspection registry, line by line,
// for the three model files in the order they start: the golden that the
// description and load tests compare against.
#pragma once

#include "Load.h"

namespace OstrelLoad {

// Stands for what a type inherits: one "handleAttr" and "attrContextExit"
// per record of its base's attribute queue, in queue order. The bases are
// not described here but by the libraries beneath or by a case of the
// description test, so their records are read from the base type objects
// after loading.
inline constexpr char inherited[] = "(inherited)";

// The registry's lines, in the order the library's files start.
inline Lines const wantLines = {
    // ---- slots
    "namespace Hardware",
    "namespace Hardware::PowerSupplySlot",

    "type Hardware::PowerSupplySlot::SlotConfig base HxmConfig",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slotId SlotId 0x00220109 0x40000400 2 386",
    "attr powerOk Gpo 0x08220109 0x40000400 2 387",
    "attr powerSupplyBaseUdexDesc UdexDesc 0x08220109 0x40000400 2 388",
    "attr powerSupplyAlternateBaseUdexDesc UdexDesc 0x08220109 0x40000400 2 389",
    "attr slotCoolingIndependent bool 0x0022014b 0x01000400 2 390",
    "attr fwkKey Vyr::Name 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplySlot::SlotConfig",

    // The state is described inside the status, between what the status
    // inherits and its own attributes.
    "type Hardware::PowerSupplySlot::SlotStatus base HxmStatus",
    inherited,
    "type Hardware::PowerSupplySlot::SlotStatus::SlotState base null",
    "attr unknown SlotState 0x00020001 0x40200400 0 0",
    "attr notPresent SlotState 0x00020001 0x40200400 0 1",
    "attr present SlotState 0x00020001 0x40200400 0 2",
    "attr identified SlotState 0x00020001 0x40200400 0 3",
    "attr unknownPowerSupply SlotState 0x00020001 0x40200400 0 4",
    "attr identificationFailed SlotState 0x00020001 0x40200400 0 5",
    "scopeExit Hardware::PowerSupplySlot::SlotStatus::SlotState",
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr config SlotConfig 0x08220109 0x40000400 2 386",
    "attr state SlotState 0x00220143 0x01000400 2 387",
    "attr serialNum Vyr::String 0x00220143 0x01000400 2 388",
    "attr identifierName Vyr::String 0x00220143 0x01000400 2 389",
    "attr alternateBus bool 0x00220143 0x01000400 2 390",
    "attr fwkKey Vyr::Name 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplySlot::SlotStatus",

    "type Hardware::PowerSupplySlot::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr slotConfig 258",
    "attrContextExit",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 259",
    "attr pollInterval double 0x00220143 0x01000400 2 260",
    "handleAttr udexDesc 261",
    "attrContextExit",
    "scopeExit Hardware::PowerSupplySlot::Config",

    "type Hardware::PowerSupplySlot::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr slotStatus 258",
    "attrContextExit",
    "scopeExit Hardware::PowerSupplySlot::Status",

    "scopeExit Hardware::PowerSupplySlot",
    "scopeExit Hardware",

    // ---- device side and configuration
    "namespace Hardware",
    "namespace Hardware::PowerSupply",

    "type Hardware::PowerSupply::FanId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::FanId",

    "type Hardware::PowerSupply::TempSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::TempSensorId",

    "type Hardware::PowerSupply::OutputCurrentSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::OutputCurrentSensorId",

    "type Hardware::PowerSupply::OutputVoltageSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::OutputVoltageSensorId",

    "type Hardware::PowerSupply::TempSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id TempSensorId 0x00220109 0x40000400 2 258",
    "attr tempSensorEnvConfig TempSensorConfig 0x08220109 0x40000400 2 259",
    "attr tempSensorEnvStatus TempSensorStatus 0x08220109 0x40000400 2 260",
    "attr fwkKey TempSensorId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::TempSensor",

    "type Hardware::PowerSupply::FanType base null",
    "attr rpm FanType 0x00020001 0x40200400 0 0",
    "attr clock FanType 0x00020001 0x40200400 0 1",
    "scopeExit Hardware::PowerSupply::FanType",

    "type Hardware::PowerSupply::Fan base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id FanId 0x00220109 0x40000400 2 258",
    "attr fanEnvConfig FanConfig 0x08220109 0x40000400 2 259",
    "attr fanEnvStatus FanStatus 0x08220109 0x40000400 2 260",
    "attr maxRpm U32 0x00220143 0x01000400 2 261",
    "attr fwkKey FanId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::Fan",

    "type Hardware::PowerSupply::VoltageSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::VoltageSensorId",

    "type Hardware::PowerSupply::VoltageSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id VoltageSensorId 0x00220109 0x40000400 2 258",
    "scopeExit Hardware::PowerSupply::VoltageSensor",

    "type Hardware::PowerSupply::CurrentSensorId base null",
    "attr value U8 0x00220109 0x40000400 2 2",
    "attr min U8 0x00220001 0x40000410 0 3",
    "attr max U8 0x00220001 0x40000410 0 4",
    "attr hash U8 0x00220001 0x40000400 0 5",
    "scopeExit Hardware::PowerSupply::CurrentSensorId",

    "type Hardware::PowerSupply::CurrentSensor base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr id CurrentSensorId 0x00220109 0x40000400 2 258",
    "scopeExit Hardware::PowerSupply::CurrentSensor",

    "type Hardware::PowerSupply::Device base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slot U32 0x00220109 0x40000400 2 258",
    "attr idPromOffset U64 0x00220109 0x40000400 2 259",
    "attr psmiDeviceOffset U64 0x00220109 0x40000400 2 260",
    "attr udexDesc UdexDesc 0x08220109 0x40000400 2 261",
    "attr generationId GenerationId 0x00220109 0x40000400 2 262",
    "handleAttr tempSensor 263",
    "attrContextExit",
    "handleAttr fan 264",
    "attrContextExit",
    "attr powerSupplyEnvStatus SupplyStatus 0x08222143 0x01000400 2 265",
    "attr ready bool 0x00222143 0x01000400 2 266",
    "attr hottestTempSensorId TempSensorId 0x00020001 0x00000400 8 267",
    "attr fwkKey U32 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupply::Device",

    // The only rows with a second type: the key of the reference collections.
    "type Hardware::PowerSupply::CellConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr psuPresentGpo Gpo SlotId 0x09a20143 0x01000400 2 258",
    "attr psuPresentInterrupt IntCtrl SlotId 0x09a20143 0x01000400 2 259",
    "scopeExit Hardware::PowerSupply::CellConfig",

    "type Hardware::PowerSupply::CliConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 258",
    "attr pollInterval double 0x00220143 0x01000400 2 259",
    "scopeExit Hardware::PowerSupply::CliConfig",

    "type Hardware::PowerSupply::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr powerSupply 258",
    "attrContextExit",
    "handleAttr udexDesc 259",
    "attrContextExit",
    "scopeExit Hardware::PowerSupply::Config",

    "type Hardware::PowerSupply::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "scopeExit Hardware::PowerSupply::Status",

    "type Hardware::PowerSupply::PowerStatusPtrDir base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr status 258",
    "attrContextExit",
    "scopeExit Hardware::PowerSupply::PowerStatusPtrDir",

    "scopeExit Hardware::PowerSupply",
    "scopeExit Hardware",

    // ---- fixed supplies
    "namespace Hardware",
    "namespace Hardware::PowerSupplyFixed",

    "type Hardware::PowerSupplyFixed::PowerSupplyFixedConfig base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "attr slotId SlotId 0x00220109 0x40000400 2 258",
    "attr psName Vyr::String 0x00220109 0x40000400 2 259",
    "attr powerOk Gpo 0x08220109 0x40000400 2 260",
    "attr powerSupplyEnvStatus SupplyStatus 0x08220109 0x40000400 2 261",
    "attr fwkKey SlotId 0x00200001 0x00000400 0 0",
    "scopeExit Hardware::PowerSupplyFixed::PowerSupplyFixedConfig",

    "type Hardware::PowerSupplyFixed::Config base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "handleAttr fixedConfig 258",
    "attrContextExit",
    "attr defaultPollInterval double 0x00220001 0x40000410 0 259",
    "attr pollInterval double 0x00220143 0x01000400 2 260",
    "scopeExit Hardware::PowerSupplyFixed::Config",

    "type Hardware::PowerSupplyFixed::Status base Entity",
    inherited,
    "attr vyrHasAttrLogInterface bool 0x00022001 0x00000400 8 154",
    "scopeExit Hardware::PowerSupplyFixed::Status",

    "scopeExit Hardware::PowerSupplyFixed",
    "scopeExit Hardware",
};

}  // namespace OstrelLoad
