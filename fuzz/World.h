// Every kind of root, with some of everything in it, for the fuzz targets
// and their corpus; copies to mirror them; the bytes a link hands out.
#pragma once

#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace FuzzWorld {

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// The parts of a power supply configuration beside its first device.
enum PsuPart : unsigned { descriptor = 1, sensor = 2, fan = 4, secondDevice = 8, allParts = 15 };

// A device and the parts that `with` names: its descriptor, a sensor and a
// fan, and a second device.
inline Vyr::Ptr<PS::Config> psu(unsigned with = allParts) {
   auto psu = PS::configFactory("psu");
   Vyr::Ptr<SmbusUdex::UdexDesc> desc;
   if (with & descriptor) {
      desc = psu->udexDescIs("bus0", Vyr::make<Hardware::SmbusDevice>("smbus0"), Hardware::KytalAccelId(1),
                             Hardware::SmbusId(2), Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true,
                             Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30),
                             Hardware::KytalAgentId(4));
   }
   auto device = psu->powerSupplyIs(1, 2, 3, desc, Fru::GenerationId(4));
   if (with & sensor) {
      auto reading = Vyr::make<Environment::Temperature::TempSensorStatus>("t1");
      reading->temperatureIs(40);
      device->tempSensorIs(PS::TempSensorId(1), Vyr::make<Environment::Temperature::TempSensorConfig>("tc"), reading);
   }
   if (with & fan) device->fanIs(PS::FanId(2), nullptr, nullptr)->maxRpmIs(9000);
   if (with & secondDevice) psu->powerSupplyIs(2, 5, 6, nullptr, Fru::GenerationId(7));
   return psu;
}

// The roots in this order; the slot status's serial number is long enough
// to fill a record to its limit, or short.
inline constexpr std::size_t rootCount = 8;
inline constexpr std::size_t slotStatusRoot = 5;
inline std::vector<Vyr::Ptr<Vyr::Entity>> roots(bool longSerial = true) {
   auto psu = FuzzWorld::psu();
   auto cells = Vyr::make<PS::CellConfig>("cells");
   cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("g1"));
   cells->psuPresentInterruptIs(Fru::SlotId(1), Vyr::make<Fru::IntCtrl>("i1"));
   auto dir = PS::powerStatusPtrDirFactory("dir");
   dir->statusIs(Vyr::make<PS::Status>("s1"));
   auto slots = Slot::configFactory("slots");
   auto slot = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, true);
   auto statuses = Slot::statusFactory("statuses");
   statuses->slotStatusIs("s1", slot)->serialNumIs(Vyr::String8(std::string(longSerial ? 40000 : 8, 's')));
   auto fixed = Fixed::configFactory("fixed");
   fixed->fixedConfigIs(Fru::SlotId(4), "PS4", nullptr, nullptr);
   return {psu, cells, PS::cliConfigFactory("cli"), dir, slots, statuses, fixed, Fixed::statusFactory("fs")};
}

// Empty copies of the roots, in their order, for a mirror to fill.
inline std::vector<Vyr::Ptr<Vyr::Entity>> copies() {
   return {Vyr::make<PS::Config>("psu"),      Vyr::make<PS::CellConfig>("cells"),
           Vyr::make<PS::CliConfig>("cli"),   Vyr::make<PS::PowerStatusPtrDir>("dir"),
           Vyr::make<Slot::Config>("slots"),  Vyr::make<Slot::Status>("statuses"),
           Vyr::make<Fixed::Config>("fixed"), Vyr::make<Fixed::Status>("fs")};
}

// Everything the link hands out now.
inline std::vector<std::byte> taken(Vyr::Link& link) {
   std::vector<std::byte> all;
   std::vector<std::byte> buffer(16 * 1024);
   while (std::size_t const n = link.take(buffer)) all.insert(all.end(), buffer.begin(), buffer.begin() + n);
   return all;
}

// The bytes a fresh mount of these roots writes: equal bytes, equal state.
inline std::vector<std::byte> snapshot(std::span<Vyr::Ptr<Vyr::Entity> const> roots) {
   auto link = Vyr::make<Vyr::Link>("snapshot", 64 * 1024);
   for (auto const& root : roots) link->mountIs(root);
   return taken(*link);
}

}  // namespace FuzzWorld
