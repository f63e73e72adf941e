// A user's program, built against the installed headers and libraries only:
// it makes every kind of entity, changes and watches it, removes it, changes
// one by reflection, and prints and parses every kind of value. The umbrella
// headers are all this file includes; companions.cpp takes the companions.
#include "Check.h"

#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/Vyr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PS = Hardware::PowerSupply;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

namespace {
// Stays zero while every check passes. It is private to this source file, so other files can add
// to it only by calling check, which has external linkage because it stands outside the unnamed
// namespaces.
int failures = 0;
}  // namespace

// A failed check is printed and counted rather than thrown, so the checks after it still run and
// one run reports them all.
void check(bool ok, char const* what) {
   if (!ok) {
      std::fprintf(stderr, "installed library: %s\n", what);
      ++failures;
   }
}

namespace {

// Counts every change a reactor of entity type E hears through its hook H.
template <class R>
struct Counter : R {
   // Each overridden hook adds one, whatever the change was, so the expected totals below are sums
   // over all the hooks a watcher overrides. A change whose hook is not overridden leaves no trace
   // here.
   int heard = 0;
};

// E could be deduced from the argument, but R cannot, and since R comes second callers must spell
// out both. Only changes made after this call are counted, so where a caller places it decides its
// expected total.
template <class E, class R>
Vyr::Ptr<R> watch(Vyr::Ptr<E> const& entity) {
   auto reactor = Vyr::make<R>();
   reactor->isRegisteredNotifieeIs(true);
   reactor->notifierIs(entity);
   return reactor;
}

// Setting the environment status has no override here, so that change does not enter the total.
struct DeviceWatch : Counter<PS::Device::NotifieeConst> {
   void onTempSensor(PS::TempSensorId) override { ++heard; }
   void onFan(PS::FanId) override { ++heard; }
   void onReady() override { ++heard; }
};
struct FanWatch : Counter<PS::Fan::NotifieeConst> {
   void onMaxRpm() override { ++heard; }
};
struct ConfigWatch : Counter<PS::Config::NotifieeConst> {
   void onPowerSupply(unsigned int) override { ++heard; }
   void onUdexDesc(Vyr::Name) override { ++heard; }
};
// Setting an entry and clearing it go through the same hook, so a signal added and then removed
// counts twice.
struct CellWatch : Counter<PS::CellConfig::NotifieeConst> {
   void onPsuPresentGpo(Fru::SlotId) override { ++heard; }
   void onPsuPresentInterrupt(Fru::SlotId) override { ++heard; }
};
struct CliWatch : Counter<PS::CliConfig::NotifieeConst> {
   void onPollInterval() override { ++heard; }
};
struct DirWatch : Counter<PS::PowerStatusPtrDir::NotifieeConst> {
   void onStatus(Vyr::Name) override { ++heard; }
};
struct SlotConfigWatch : Counter<Slot::SlotConfig::NotifieeConst> {
   void onSlotCoolingIndependent() override { ++heard; }
};
struct SlotStatusWatch : Counter<Slot::SlotStatus::NotifieeConst> {
   void onState() override { ++heard; }
   void onSerialNum() override { ++heard; }
};
struct SlotRootWatch : Counter<Slot::Config::NotifieeConst> {
   void onSlotConfig(Vyr::Name) override { ++heard; }
   void onUdexDesc(Vyr::Name) override { ++heard; }
   void onPollInterval() override { ++heard; }
};
struct SlotStatusRootWatch : Counter<Slot::Status::NotifieeConst> {
   void onSlotStatus(Vyr::Name) override { ++heard; }
};
struct FixedRootWatch : Counter<Fixed::Config::NotifieeConst> {
   void onFixedConfig(Fru::SlotId) override { ++heard; }
   void onPollInterval() override { ++heard; }
};

// The value is printed, parsed back as the same T and compared with ==. The using-declaration with
// an unqualified call lets argument-dependent lookup also find a valueToStrep declared beside T.
template <class T>
bool roundTrips(T value) {
   using Vyr::valueToStrep;
   return Vyr::strepToValue<T>(valueToStrep(value)) == value;
}

void powerSupplies() {
   auto config = PS::configFactory("psu");
   auto configHeard = watch<PS::Config, ConfigWatch>(config);
   auto smbus = Vyr::make<Hardware::SmbusDevice>("smbus0");
   auto desc =
       config->udexDescIs("bus0", smbus, Hardware::KytalAccelId(1), Hardware::SmbusId(0), Hardware::SmbusDeviceId(0x58),
                          Hardware::SmbusAddrSize::addrSize1, false, Hardware::SmbusDelay(10), Hardware::SmbusDelay(10),
                          false, Hardware::SmbusTimeout(35), Hardware::KytalAgentId(0));
   auto device = config->powerSupplyIs(1, 0x100, 0x200, desc, Fru::GenerationId(3));
   auto deviceHeard = watch<PS::Device, DeviceWatch>(device);

   // The hotter sensor gets the higher id, and both temperatures are set only after the sensors
   // are attached. The answer must therefore follow the later readings, 45.5 against 30.0, and not
   // the order of attachment's first entry.
   auto hot = Vyr::make<Environment::Temperature::TempSensorStatus>("psu1/t2");
   auto cool = Vyr::make<Environment::Temperature::TempSensorStatus>("psu1/t1");
   auto sensorConfig = Vyr::make<Environment::Temperature::TempSensorConfig>("psu1/t");
   device->tempSensorIs(PS::TempSensorId(1), sensorConfig, cool);
   device->tempSensorIs(PS::TempSensorId(2), sensorConfig, hot);
   cool->temperatureIs(30.0);
   hot->temperatureIs(45.5);
   check(device->hottestTempSensorId() == PS::TempSensorId(2), "the hottest sensor");

   auto fan = device->fanIs(PS::FanId(1), Vyr::make<Environment::Cooling::FanConfig>("psu1/f"),
                            Vyr::make<Environment::Cooling::FanStatus>("psu1/f"));
   auto fanHeard = watch<PS::Fan, FanWatch>(fan);
   fan->maxRpmIs(9000);
   device->readyIs(true);
   device->powerSupplyEnvStatusIs(Vyr::make<Environment::Power::SupplyStatus>("psu1"));
   // The device's four are two sensors, one fan and one ready change. The fan's own maxRpm is
   // heard by the fan's watcher alone.
   check(fanHeard->heard == 1 && deviceHeard->heard == 4, "device and fan changes heard");

   bool refused = false;
   try {
      // Same key and same arguments as the first call except 0x201 for 0x200, so a single
      // differing value is enough to be refused.
      config->powerSupplyIs(1, 0x100, 0x201, desc, Fru::GenerationId(3));
   } catch (Vyr::NameInUseException const&) {
      // Only this exception type counts as the refusal. Any other would leave the function, and
      // main catches none.
      refused = true;
   }
   check(refused, "a device made again with other values is refused");

   auto voltage = Vyr::make<PS::VoltageSensor>(PS::VoltageSensorId(3));
   auto current = Vyr::make<PS::CurrentSensor>(PS::CurrentSensorId(4));
   check(voltage->id() == PS::VoltageSensorId(3) && current->id() == PS::CurrentSensorId(4), "sensor ids");

   // The fan is removed only after the device's total was checked, because the removal concerns a
   // collection that watcher listens to.
   device->fanDel(PS::FanId(1));
   config->powerSupplyDel(1);
   // The local pointer still reaches the device after its removal from the root, which is what
   // allows its parent to be asked for.
   check(config->powerSupply().size() == 0 && device->parent() == nullptr, "a removed device has no parent");
   // The three are the descriptor, the supply made and the supply removed; the refused call must
   // add nothing.
   check(configHeard->heard == 3, "configuration changes heard");

   auto cells = Vyr::make<PS::CellConfig>("cells");
   auto cellsHeard = watch<PS::CellConfig, CellWatch>(cells);
   cells->psuPresentGpoIs(Fru::SlotId(1), Vyr::make<Fru::Gpo>("present1"));
   cells->psuPresentInterruptIs(Fru::SlotId(1), Vyr::make<Fru::IntCtrl>("irq"));
   // A null pointer removes the entry for that slot: the collection is empty afterwards, and the
   // hook is heard a third time.
   cells->psuPresentGpoIs(Fru::SlotId(1), nullptr);
   check(cellsHeard->heard == 3 && cells->psuPresentGpo().size() == 0, "presence signals");

   auto cli = PS::cliConfigFactory("poll");
   auto cliHeard = watch<PS::CliConfig, CliWatch>(cli);
   cli->pollIntervalIs(2.5);
   check(cliHeard->heard == 1 && cli->pollInterval() == 2.5, "poll interval");

   auto dir = PS::powerStatusPtrDirFactory("statuses");
   auto dirHeard = watch<PS::PowerStatusPtrDir, DirWatch>(dir);
   dir->statusIs(Vyr::make<PS::Status>("psu1"));
   // The entry was added without a separate key, so it is removed by the name the status was made
   // with.
   dir->statusDel("psu1");
   check(dirHeard->heard == 2, "status directory");
}

void slots() {
   auto config = Slot::configFactory("slots");
   auto configHeard = watch<Slot::Config, SlotRootWatch>(config);
   // The final false is the starting value of the cooling flag, so setting it to true below is a
   // real change.
   auto slot = config->slotConfigIs("slot1", Fru::SlotId(1), Vyr::make<Fru::Gpo>("ok1"), nullptr, nullptr, false);
   auto slotHeard = watch<Slot::SlotConfig, SlotConfigWatch>(slot);
   slot->slotCoolingIndependentIs(true);
   config->pollIntervalIs(1.0);

   auto statuses = Slot::statusFactory("slotStatus");
   auto statusesHeard = watch<Slot::Status, SlotStatusRootWatch>(statuses);
   auto status = statuses->slotStatusIs("slot1", slot);
   auto statusHeard = watch<Slot::SlotStatus, SlotStatusWatch>(status);
   status->stateIs(Slot::SlotStatus::SlotState::identified);
   status->serialNumIs("SN-0042");
   check(slotHeard->heard == 1 && statusHeard->heard == 2, "slot changes heard");

   statuses->slotStatusDelAll();
   config->slotConfigDel("slot1");
   // The configuration root hears the slot made, the interval and the slot removed. The status
   // root hears one entry made and that one entry go in the removal of all; changes inside a slot
   // reach neither total.
   check(configHeard->heard == 3 && statusesHeard->heard == 2, "slot roots heard");
}

void fixedSupplies() {
   auto config = Fixed::configFactory("fixed");
   auto heard = watch<Fixed::Config, FixedRootWatch>(config);
   auto supply = config->fixedConfigIs(Fru::SlotId(7), "PS7", Vyr::make<Fru::Gpo>("ok7"), nullptr);
   check(supply->name() == "7" && supply->psName() == "PS7", "a fixed supply is named by its slot");
   config->pollIntervalIs(10.0);
   config->fixedConfigDel(Fru::SlotId(7));
   check(heard->heard == 3, "fixed root heard");

   // This supply is made by its factory without going through the root above, and both of its
   // pointers may be null.
   auto standalone = Fixed::powerSupplyFixedConfigFactory("spare", Fru::SlotId(9), "PS9", nullptr, nullptr);
   auto status = Fixed::statusFactory("fixedStatus");
   check(standalone->slotId() == Fru::SlotId(9) && status->name() == "fixedStatus", "fixed factories");
}

// A generic tool sets a fan's maxRpm knowing only the attribute's name.
void reflection() {
   auto fan = Vyr::make<PS::Fan>(PS::FanId(2), nullptr, nullptr);
   auto heard = watch<PS::Fan, FanWatch>(fan);
   auto generic = Vyr::VyrType::genericIf(fan.get(), false);
   Vyr::GenericIf::AttributeOp const set{generic->attributeId("maxRpm"), Vyr::GenericIf::AttributeOp::set};
   // The generic value is built from this variable's address, so the variable has to outlive the
   // attributeOp call.
   unsigned int const rpm = 7200;
   generic->attributeOp(set, nullptr, Vyr::Builtin<unsigned int>::_fwkType()->genericIf(&rpm, false));
   // The watcher must hear the change too, so a set by reflection has to notify just as the typed
   // mutator does.
   check(fan->maxRpm() == 7200 && heard->heard == 1, "a value set by reflection");
}

// The header's version is the package's, as CMake or pkg-config found it.
void version() {
   // snprintf never writes past the buffer; a longer version would be cut short and then fail the
   // comparison.
   char parts[32];
   std::snprintf(parts, sizeof parts, "%d.%d.%d", OSTREL_VERSION_MAJOR, OSTREL_VERSION_MINOR, OSTREL_VERSION_PATCH);
   check(std::strcmp(parts, OSTREL_VERSION_STRING) == 0, "the version's parts make its string");
   check(std::strcmp(OSTREL_VERSION_STRING, OSTREL_PACKAGE_VERSION) == 0, "the header's version is the package's");
}

void values() {
   check(roundTrips(PS::FanId(4)) && roundTrips(PS::TempSensorId(1)) && roundTrips(PS::VoltageSensorId(10)) &&
             roundTrips(PS::CurrentSensorId(7)) && roundTrips(PS::OutputVoltageSensorId(2)) &&
             roundTrips(PS::OutputCurrentSensorId(9)),
         "identifiers print and parse back");
   check(roundTrips(PS::FanType::clock) && roundTrips(Slot::SlotStatus::SlotState::unknownPowerSupply),
         "enumerations print and parse back");
   // 4000000000 is above 2147483647, the largest signed 32-bit value, so printing or parsing
   // through a signed int would break this case.
   check(roundTrips(Fru::SlotId(4000000000u)), "slot ids print and parse back");
   bool refused = false;
   try {
      // Fan id 4 parses back above and 5 must throw here, which pins the upper limit between them.
      // If 5 were accepted, refused would stay false and the check would report it.
      Vyr::strepToValue<PS::FanId>(Vyr::String8("5"));
   } catch (Vyr::RangeException const&) {
      refused = true;
   }
   check(refused, "an identifier out of range is refused");
}

}  // namespace

// Each group makes its own entities, so the groups share nothing but the failure count.
int main() {
   powerSupplies();
   slots();
   fixedSupplies();
   reflection();
   version();
   values();
   companions();
   // The count itself is not returned: many systems keep only the low eight bits of an exit
   // status, so 256 failures would read as success.
   if (failures) return EXIT_FAILURE;
   std::puts("installed Ostrel works");
   return EXIT_SUCCESS;
}
