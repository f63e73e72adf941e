// Everything of the power-supply model in one include: the identifiers and
// the fan type, the device with its sensors and fans, the configuration
// root, the presence signals, the poll settings, the status root and the
// status directory, with the neighbouring models they refer to, and the
// version of the libraries.
//
//    #include <Ostrel/Ostrel.h>
//    auto config = Hardware::PowerSupply::configFactory("psu");
#pragma once

#include <Ostrel/Version.h>

// The neighbouring models.
#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>
#include <VyrOutside/Smbus.h>

// Identifiers and the fan type.
#include <Ostrel/FanType.h>
#include <Ostrel/Ids.h>

// The device side.
#include <Ostrel/CurrentSensor.h>
#include <Ostrel/Device.h>
#include <Ostrel/Fan.h>
#include <Ostrel/TempSensor.h>
#include <Ostrel/VoltageSensor.h>

// The configuration side.
#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/Config.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>
