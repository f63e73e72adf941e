// Everything of the fixed-supply model in one include: the configuration
// of one fixed supply, the configuration root that keeps them by slot id,
// the status root, and the neighbouring models they refer to.
//
//    #include <OstrelFixed/OstrelFixed.h>
//    auto config = Hardware::PowerSupplyFixed::configFactory("fixed");
//    auto status = Hardware::PowerSupplyFixed::statusFactory("fixed");
#pragma once

// The neighbouring models.
#include <VyrOutside/Environment.h>
#include <VyrOutside/Fru.h>

// The supply configuration.
#include <OstrelFixed/PowerSupplyFixedConfig.h>

// The roots.
#include <OstrelFixed/Config.h>
#include <OstrelFixed/Status.h>
