// Everything of the slot model in one include: the slot configuration and
// slot status with the slot state, their two roots, and the neighbouring
// models they refer to.
//
//    #include <OstrelSlot/OstrelSlot.h>
//    auto config = Hardware::PowerSupplySlot::configFactory("slots");
//    auto status = Hardware::PowerSupplySlot::statusFactory("slots");
#pragma once

// The neighbouring models.
#include <VyrOutside/Fru.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

// The slot entities.
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>

// The roots.
#include <OstrelSlot/Config.h>
#include <OstrelSlot/Status.h>
