// Every kind of root, with some of everything in it, for the fuzz targets
// and their corpus.
#pragma once

#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>

#include <string>
#include <vector>

namespace FuzzWorld {

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

inline std::vector<Vyr::Ptr<Vyr::Entity>> roots() {
   auto psu = PS::configFactory("psu");
   auto desc = psu->udexDescIs("bus0", Vyr::make<Hardware::SmbusDevice>("smbus0"), Hardware::KytalAccelId(1),
                               Hardware::SmbusId(2), Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1,
                               true, Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false,
                               Hardware::SmbusTimeout(30), Hardware::KytalAgentId(4));
   auto device = psu->powerSupplyIs(1, 2, 3, desc, Fru::GenerationId(4));
   auto reading = Vyr::make<Environment::Temperature::TempSensorStatus>("t1");
   reading->temperatureIs(40);
   device->tempSensorIs(PS::TempSensorId(1), Vyr::make<Environment::Temperature::TempSensorConfig>("tc"), reading);
   device->fanIs(PS::FanId(2), nullptr, nullptr)->maxRpmIs(9000);
   auto cells = Vyr::make<PS::CellConfig>("cells");
   cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("g1"));
   cells->psuPresentInterruptIs(Fru::SlotId(1), Vyr::make<Fru::IntCtrl>("i1"));
   auto dir = PS::powerStatusPtrDirFactory("dir");
   dir->statusIs(Vyr::make<PS::Status>("s1"));
   auto slots = Slot::configFactory("slots");
   auto slot = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, true);
   auto statuses = Slot::statusFactory("statuses");
   statuses->slotStatusIs("s1", slot)->serialNumIs(Vyr::String8(std::string(40000, 's')));
   auto fixed = Fixed::configFactory("fixed");
   fixed->fixedConfigIs(Fru::SlotId(4), "PS4", nullptr, nullptr);
   return {psu, cells, PS::cliConfigFactory("cli"), dir, slots, statuses, fixed, Fixed::statusFactory("fs")};
}

}  // namespace FuzzWorld
