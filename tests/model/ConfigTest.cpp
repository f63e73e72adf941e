// The power-supply configuration root: declaring access descriptors and
// devices, declaring them again, removing them, and what its reactors hear.
#include "Fixtures.h"

#include <Ostrel/Config.h>
#include <OstrelSlot/Config.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::Config;
using Hardware::PowerSupply::configFactory;
using Hardware::PowerSupply::Device;
using Hardware::PowerSupply::TempSensorId;
using SmbusUdex::UdexDesc;

// Exercises one configuration root through its public calls and checks three traces of each: the
// returned object, the change and access counters, and the lines a recorder heard. The fixture
// gives each test a root "psu" that already holds descriptor "bus0", so its change count starts at
// 1. Reading the recorder with taken() empties it, while reading heard leaves the lines in place,
// so later expectations depend on which was used before. Separate tests without the fixture cover
// naming, and the key table that maps share.
class PowerSupplyRoot : public testing::Test {
 protected:
   void SetUp() override {
      desc_ = udexDescIs(*config_, "bus0", bus_);
      // The recorder was attached before "bus0" was declared, so that announcement is dropped here
      // and tests start with an empty list.
      heard_->taken();
   }

   // The defaults matter to the refusal test, which expects them back as decimal text: 0x100
   // appears as "256", the offset as "2" and the generation as "7".
   Vyr::Ptr<Device> declare(unsigned slot, unsigned long long idProm = 0x100, unsigned long long psmi = 2,
                            Fru::GenerationId generation = Fru::GenerationId(7)) {
      return config_->powerSupplyIs(slot, idProm, psmi, desc_, generation);
   }

   Vyr::Ptr<Config> config_ = configFactory("psu");
   Vyr::Ptr<ConfigRecorder> heard_ = watching<ConfigRecorder>(config_);
   Vyr::Ptr<Hardware::SmbusDevice> bus_ = smbusDevice();
   Vyr::Ptr<UdexDesc> desc_;
};

TEST(PowerSupplyRootFactory, MakesAnEmptyNamedRoot) {
   auto const config = configFactory("psu");
   EXPECT_EQ(config->name(), "psu");
   EXPECT_FALSE(config->parent());
   EXPECT_TRUE(config->powerSupply().empty());
   EXPECT_TRUE(config->udexDesc().empty());
   EXPECT_EQ(config->changeCount(), 0u);
   EXPECT_EQ(config->accessCount(), 0u);
   // The single reference is the one held by config, so the factory keeps none of its own.
   EXPECT_EQ(config->references(), 1u);
   // The name is no key for the factory: a second call with "psu" makes a second root.
   EXPECT_NE(configFactory("psu"), config);
}

TEST_F(PowerSupplyRoot, NewDescriptorIsMadeCountedAndAnnounced) {
   auto const fresh = udexDescIs(*config_, "bus1", bus_);
   EXPECT_EQ(heard_->taken(), Lines{"udexDesc bus1"});
   // One change for "bus0" in SetUp and one for "bus1".
   EXPECT_EQ(config_->changeCount(), 2u);
   EXPECT_EQ(fresh->name(), "bus1");
   EXPECT_EQ(fresh->device(), bus_);
   EXPECT_EQ(fresh->parent().get(), config_.get());
   // 259 is the id of the udexDesc collection, and devices carry 258 for powerSupply; the failure
   // reports and attribute names further down use the same ids.
   EXPECT_EQ(fresh->parentAttrId(), 259);
   EXPECT_EQ(config_->udexDesc("bus1"), fresh);
   AccessValues const v;
   EXPECT_EQ(fresh->kytalAccelId(), v.kytalAccelId);
   EXPECT_EQ(fresh->busTimeout(), v.busTimeout);
   EXPECT_EQ(fresh->smbusAgentId(), v.smbusAgentId);
}

TEST_F(PowerSupplyRoot, DeclaringADeviceTwiceWithTheSameValuesMakesItOnce) {
   auto const device = declare(3);
   ASSERT_TRUE(device);
   EXPECT_EQ(heard_->taken(), Lines{"powerSupply 3"});
   EXPECT_EQ(config_->changeCount(), 2u);
   EXPECT_EQ(device->slot(), 3u);
   EXPECT_EQ(device->udexDesc(), desc_);
   EXPECT_EQ(device->parent().get(), config_.get());
   EXPECT_EQ(device->parentAttrId(), 258);
   EXPECT_EQ(device->name(), "");

   EXPECT_EQ(declare(3), device);
   // A repeated declaration with equal values still counts as a change, 2 to 3, although it makes
   // and announces nothing.
   EXPECT_EQ(config_->changeCount(), 3u);
   EXPECT_EQ(heard_->taken(), Lines{});
   EXPECT_EQ(config_->powerSupply().size(), 1u);
   EXPECT_EQ(config_->powerSupply(3), device);

   // A device made quietly is never announced.
   auto const quiet = config_->newPowerSupply(4, 0, 0, nullptr, Fru::GenerationId(1));
   // The quiet call does not count either. Declaring slot 4 afterwards finds the existing device
   // and raises the count to 4, and since the device is not new, no announcement follows.
   EXPECT_EQ(config_->changeCount(), 3u);
   EXPECT_EQ(config_->powerSupplyIs(4, 0, 0, nullptr, Fru::GenerationId(1)), quiet);
   EXPECT_EQ(config_->changeCount(), 4u);
   EXPECT_EQ(heard_->heard, Lines{});
}

// Runs each conflicting declaration against the same device and expects a refusal that leaves the
// root as it was. The cases also fix the order of comparison: in the first, both offset (3 against
// 2) and generation (8 against 7) differ, yet the text names the offset. Descriptors are compared
// by identity, which is why twin is refused despite equal contents.
TEST_F(PowerSupplyRoot, DeclaringADeviceAgainWithAnotherValueIsRefusedNamingTheFirstDifference) {
   auto const device = declare(3, 0x100, 2, Fru::GenerationId(7));
   auto const twin = udexDescIs(*config_, "bus1", bus_);  // the same contents, another object
   heard_->taken();
   std::string const descType = "SmbusUdex::UdexDesc";

   struct Case {
      char const* what;
      std::function<void()> declareAgain;
      // The text expected in the refusal: the attribute that differs, then the value asked for,
      // then the one the device has.
      std::string attribute, newValue, currentValue;
   };
   Case const cases[] = {
       {"offset and generation differ: the offset is named", [&] { declare(3, 0x100, 3, Fru::GenerationId(8)); },
        "psmiDeviceOffset", "3", "2"},
       {"the ID PROM offset comes first", [&] { declare(3, 0x101, 3); }, "idPromOffset", "257", "256"},
       {"a descriptor with the same contents is another descriptor",
        [&] { config_->powerSupplyIs(3, 0x100, 2, twin, Fru::GenerationId(7)); }, "udexDesc", refText(descType, twin),
        refText(descType, desc_)},
       {"no descriptor", [&] { config_->powerSupplyIs(3, 0x100, 2, nullptr, Fru::GenerationId(7)); }, "udexDesc",
        "null", refText(descType, desc_)},
       {"another generation", [&] { declare(3, 0x100, 2, Fru::GenerationId(8)); }, "generationId", "8", "7"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      // Taken anew for each case, so a refusal that counted would fail in its own case rather than
      // in a later one.
      std::uint32_t const changes = config_->changeCount();
      EXPECT_EQ(refusalOf(c.declareAgain), refusal("", c.attribute, c.newValue, c.currentValue));
      EXPECT_EQ(config_->changeCount(), changes);
      EXPECT_EQ(heard_->taken(), Lines{});
      EXPECT_EQ(config_->powerSupply(3), device);
   }
   // After all five refusals the device still has its first values, so no attempt was applied in
   // part.
   EXPECT_EQ(device->psmiDeviceOffset(), 2u);
   EXPECT_EQ(device->udexDesc(), desc_);
   EXPECT_EQ(device->generationId(), Fru::GenerationId(7));
}

// Separates two counters: the device counts reads of its values, the root counts lookups made
// through its accessors. Redeclaring reads the four values it compares, hence plus 4 on the
// device, while the root's own search for the slot leaves its counter alone.
TEST_F(PowerSupplyRoot, DeclaringADeviceAgainReadsItsValuesButNotTheRootsLookUps) {
   auto const device = declare(3);
   std::uint32_t const deviceReads = device->accessCount();
   std::uint32_t const rootReads = config_->accessCount();
   declare(3);
   EXPECT_EQ(device->accessCount(), deviceReads + 4);
   EXPECT_EQ(config_->accessCount(), rootReads);

   config_->powerSupply(3);
   config_->powerSupply(9);
   config_->udexDesc("bus0");
   config_->udexDesc("nowhere");
   // Two hits and two misses make four, so a failed lookup counts as well. The two checks below
   // look up again and must stay after this line.
   EXPECT_EQ(config_->accessCount(), rootReads + 4);
   EXPECT_FALSE(config_->powerSupply(9));
   EXPECT_FALSE(config_->udexDesc("nowhere"));
}

// Declaring a descriptor again with its device sets its ten values again;
// the root counts but announces nothing, the descriptor tells its own
// reactors of what changed.
TEST_F(PowerSupplyRoot, RedeclaredDescriptorTakesTheNewAccessValues) {
   // Attached after the descriptor got its first values, so it hears just the redeclarations that
   // follow.
   auto const descHeard = watching<UdexDescRecorder>(desc_);
   std::uint32_t const descChanges = desc_->changeCount();
   AccessValues v;
   v.busTimeout = Hardware::SmbusTimeout(50);
   v.addrSize = Hardware::SmbusAddrSize::addrSize4;
   v.bug30005ExtraDelays = true;

   EXPECT_EQ(udexDescIs(*config_, "bus0", bus_, v), desc_);
   EXPECT_EQ(config_->changeCount(), 2u);
   EXPECT_EQ(heard_->heard, Lines{});
   EXPECT_EQ(desc_->busTimeout(), Hardware::SmbusTimeout(50));
   EXPECT_EQ(desc_->addrSize(), Hardware::SmbusAddrSize::addrSize4);
   EXPECT_TRUE(desc_->bug30005ExtraDelays());
   // Ten values are set but three differ from what was there, and those three count and are
   // announced. They are heard in the order the root sets them, not the order the test assigned
   // them: addrSize comes before busTimeout.
   EXPECT_EQ(desc_->changeCount(), descChanges + 3);
   EXPECT_EQ(descHeard->taken(), (Lines{"addrSize", "bug30005ExtraDelays", "busTimeout"}));

   // Every one of the ten is set, in order.
   AccessValues all;
   all.kytalAccelId = Hardware::KytalAccelId(0x7f);
   all.busId = Hardware::SmbusId(9);
   all.deviceId = Hardware::SmbusDeviceId(0x10);
   all.addrSize = Hardware::SmbusAddrSize::addrSize0;
   all.writeNoStopReadCurrent = true;
   all.writeDelay = Hardware::SmbusDelay(1);
   all.readDelay = Hardware::SmbusDelay(2);
   // False is a change here because the first redeclaration left this value true; without that
   // step the list below would be one entry short.
   all.bug30005ExtraDelays = false;
   all.busTimeout = Hardware::SmbusTimeout(60000);
   all.smbusAgentId = Hardware::KytalAgentId(0xff);
   udexDescIs(*config_, "bus0", bus_, all);
   EXPECT_EQ(descHeard->taken(),
             (Lines{"kytalAccelId", "busId", "deviceId", "addrSize", "writeNoStopReadCurrent", "writeDelay",
                    "readDelay", "bug30005ExtraDelays", "busTimeout", "smbusAgentId"}));
   EXPECT_EQ(desc_->smbusAgentId(), Hardware::KytalAgentId(0xff));
   EXPECT_TRUE(desc_->writeNoStopReadCurrent());
   EXPECT_EQ(config_->changeCount(), 3u);
   EXPECT_EQ(heard_->heard, Lines{});
}

// The device is checked before any value is set. The second case shows it: its timeout of 99 must
// not reach the descriptor, which keeps the default and announces nothing. The root's count stays
// at the 1 from SetUp, so a refused declaration does not count, unlike a repeated one that is
// accepted.
TEST_F(PowerSupplyRoot, DescriptorIsRefusedForAnotherDeviceEvenWithEqualValues) {
   auto const otherBus = smbusDevice("smbus1");
   auto const descHeard = watching<UdexDescRecorder>(desc_);
   AccessValues changed;
   changed.busTimeout = Hardware::SmbusTimeout(99);
   std::string const t = "Hardware::SmbusDevice";

   struct Case {
      char const* what;
      Vyr::Ptr<Hardware::SmbusDevice> device;
      AccessValues values;
      std::string newValue;
   };
   Case const cases[] = {
       {"another device, the same values", otherBus, {}, refText(t, otherBus)},
       {"another device, other values", otherBus, changed, refText(t, otherBus)},
       {"no device", nullptr, {}, "null"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(refusalOf([&] { udexDescIs(*config_, "bus0", c.device, c.values); }),
                refusal("bus0", "device", c.newValue, refText(t, bus_)));
      EXPECT_EQ(config_->changeCount(), 1u);
      EXPECT_EQ(desc_->busTimeout(), AccessValues{}.busTimeout);
      EXPECT_EQ(desc_->device(), bus_);
   }
   EXPECT_EQ(heard_->heard, Lines{});
   EXPECT_EQ(descHeard->heard, Lines{});
}

TEST_F(PowerSupplyRoot, RemovedDeviceIsAnnouncedAfterItLeftAndKeepsItsDescriptor) {
   auto const device = declare(3);
   heard_->taken();
   std::vector<bool> presentWhenHeard;
   // The hook runs while the announcement is being delivered, so the recorded flag tells whether
   // slot 3 was still in the map at that moment.
   heard_->during = [&](std::string const&) { presentWhenHeard.push_back(config_->powerSupply().find(3) != nullptr); };

   std::uint32_t const changes = config_->changeCount();
   // Removing an absent slot returns null and neither counts nor announces.
   EXPECT_FALSE(config_->powerSupplyDel(4));
   EXPECT_EQ(config_->changeCount(), changes);
   EXPECT_EQ(heard_->heard, Lines{});

   EXPECT_EQ(config_->powerSupplyDel(3), device);
   EXPECT_EQ(heard_->taken(), Lines{"powerSupply 3"});
   EXPECT_EQ(presentWhenHeard, std::vector<bool>{false});
   EXPECT_EQ(config_->changeCount(), changes + 1);
   EXPECT_FALSE(device->parent());
   // The parent link is cleared on removal but the attribute id stays, so the id alone does not
   // show that a device is still in a root.
   EXPECT_EQ(device->parentAttrId(), 258);
   // The test's own handle is the last one, so the root let go of its reference.
   EXPECT_EQ(device->references(), 1u);

   // A removed descriptor lives on in the devices that refer to it.
   auto const other = declare(5);
   heard_->during = nullptr;
   EXPECT_EQ(config_->udexDescDel("bus0"), desc_);
   // The first line comes from declaring slot 5 above, the second from the removal.
   EXPECT_EQ(heard_->taken(), (Lines{"powerSupply 5", "udexDesc bus0"}));
   EXPECT_FALSE(desc_->parent());
   EXPECT_EQ(other->udexDesc(), desc_);
   EXPECT_FALSE(config_->udexDesc("bus0"));
   EXPECT_FALSE(config_->udexDescDel("bus0"));
}

TEST_F(PowerSupplyRoot, RemovingThroughAnIteratorAndRemovingAll) {
   for (unsigned slot : {1u, 2u, 7u}) declare(slot);
   Lines order;
   // The expected order is read from the map itself, since a hash map does not promise that slots
   // 1, 2 and 7 come out in that order.
   for (Device* d : config_->powerSupply()) order.push_back("powerSupply " + std::to_string(d->slot()));
   heard_->taken();

   Config::PowerSupplyMap::Iterator it(&config_->powerSupply());
   Device* const first = it.get();
   EXPECT_EQ(config_->powerSupplyDel(it).get(), first);
   // The iterator still points at the removed device until it is moved on.
   EXPECT_EQ(it.get(), first);
   EXPECT_EQ(heard_->taken(), Lines{order.front()});
   std::uint32_t changes = config_->changeCount();

   // An iterator that stands on no element behaves like an absent key: null result, no count, no
   // announcement.
   Config::PowerSupplyMap::Iterator none;
   EXPECT_FALSE(config_->powerSupplyDel(none));
   EXPECT_EQ(config_->changeCount(), changes);

   config_->powerSupplyDelAll();
   EXPECT_EQ(heard_->taken(), Lines(order.begin() + 1, order.end()));
   // Removing all counts once per element: two devices were left after the first removal, so the
   // count rises by 2, not by 1.
   EXPECT_EQ(config_->changeCount(), changes + 2);
   EXPECT_TRUE(config_->powerSupply().empty());

   udexDescIs(*config_, "bus1", bus_);
   heard_->taken();
   changes = config_->changeCount();
   config_->udexDescDelAll();
   Lines removed = heard_->taken();
   // Sorted because the order of removal follows the map and is not part of what is checked here.
   std::sort(removed.begin(), removed.end());
   EXPECT_EQ(removed, (Lines{"udexDesc bus0", "udexDesc bus1"}));
   EXPECT_EQ(config_->changeCount(), changes + 2);
   // On an empty collection the call changes nothing, so the count stands.
   config_->udexDescDelAll();
   EXPECT_EQ(config_->changeCount(), changes + 2);
}

// Builds the expected teardown from the live maps: "zero references" first, then the devices, then
// the descriptors, each group in its map's order. The lists must be read before config_ is reset,
// as the maps go with the root. Entities the test still holds survive, lose their parent and keep
// what they refer to.
TEST_F(PowerSupplyRoot, DestroyedRootAnnouncesEveryDeviceBeforeAnyDescriptor) {
   auto const listener = watching<ConfigRecorder>(config_, true);
   declare(1);
   auto const device = declare(2);
   device->tempSensorIs(TempSensorId(1), nullptr, nullptr);
   // Attached after the sensor was added, so any line heard here would come from the root's
   // destruction.
   auto const deviceListener = watching<DeviceRecorder>(device, true);
   udexDescIs(*config_, "bus1", bus_);
   Lines expected{"zero references"};
   for (Device* d : config_->powerSupply()) expected.push_back("powerSupply " + std::to_string(d->slot()));
   for (UdexDesc* u : config_->udexDesc()) expected.push_back("udexDesc " + str(u->name()));
   listener->taken();
   heard_ = nullptr;

   config_ = nullptr;
   EXPECT_EQ(listener->heard, expected);
   EXPECT_FALSE(listener->rawNotifier());
   EXPECT_FALSE(device->parent());
   EXPECT_EQ(device->udexDesc(), desc_);
   EXPECT_FALSE(desc_->parent());
   // The device still held here keeps its sensors.
   EXPECT_EQ(deviceListener->heard, Lines{});
   EXPECT_EQ(device->tempSensor().size(), 1u);
}

// Each of the four announcements makes heard_ record the line, throw, and then be told of the
// failure with 258 or 259, which gives eight lines. The recorder attached later hears the same
// four announcements without failures, and the changes themselves stand.
TEST_F(PowerSupplyRoot, ThrowingHookIsToldWithTheCollectionsIdAndTheOthersStillHear) {
   auto const after = watching<ConfigRecorder>(config_);
   heard_->throwOn = "powerSupply 3";
   declare(3);
   config_->powerSupplyDel(3);
   heard_->throwOn = "udexDesc bus1";
   udexDescIs(*config_, "bus1", bus_);
   config_->udexDescNotify("bus1");
   EXPECT_EQ(heard_->heard, (Lines{"powerSupply 3", "failed 258", "powerSupply 3", "failed 258", "udexDesc bus1",
                                   "failed 259", "udexDesc bus1", "failed 259"}));
   EXPECT_EQ(after->heard, (Lines{"powerSupply 3", "powerSupply 3", "udexDesc bus1", "udexDesc bus1"}));
   EXPECT_TRUE(config_->udexDesc("bus1"));
   // SetUp, declaring slot 3, removing it and declaring "bus1" make four; the explicit
   // notification announces without counting.
   EXPECT_EQ(config_->changeCount(), 4u);
}

TEST(PowerSupplyRootNames, OwnCollectionsHaveTheirNames) {
   auto const config = configFactory("psu");
   EXPECT_EQ(config->attributeString(258), "powerSupply");
   EXPECT_EQ(config->attributeString(259), "udexDesc");
   // Ids that are not the root's own, 260 being the one just past them, get the base class answer.
   // The qualified call asks the base version directly.
   for (Vyr::AttributeId id : {0, 154, 260}) {
      EXPECT_EQ(config->attributeString(id), config->Vyr::Entity::attributeString(id)) << id;
   }
}

// An element knows the attribute of its parent that holds it, and its path
// runs from the root through that attribute.
TEST_F(PowerSupplyRoot, AnElementKnowsTheAttributeThatHoldsIt) {
   EXPECT_EQ(config_->uriPath(), "/psu");
   // The root sits in no collection, so it has no holding attribute and its path is just its name.
   EXPECT_FALSE(config_->parentAttr());
   EXPECT_EQ(desc_->uriPath(), "/psu/udexDesc/bus0");
   auto const holder = desc_->parentAttr();
   ASSERT_TRUE(holder);
   EXPECT_EQ(holder->name(), "udexDesc");
   EXPECT_EQ(holder->attributeId(), desc_->parentAttrId());

   // A second kind of root with another collection shows the same path rule at work.
   auto const slots = Hardware::PowerSupplySlot::configFactory("slots");
   auto const slot = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   EXPECT_EQ(slot->uriPath(), "/slots/slotConfig/s1");
   ASSERT_TRUE(slot->parentAttr());
   EXPECT_EQ(slot->parentAttr()->name(), "slotConfig");
}

// A full name says which member it is: a member without a name stands as its
// collection and key, one with a name as that name.
TEST(PowerSupplyRootNames, AFullNameSaysWhichMemberItIs) {
   auto const config = configFactory("psu");
   auto const device = config->powerSupplyIs(3, 1, 1, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(Hardware::PowerSupply::FanId(2), nullptr, nullptr);
   auto const sensor = device->tempSensorIs(TempSensorId(4), nullptr, nullptr);
   auto const slots = Hardware::PowerSupplySlot::configFactory("slots");
   auto const slot = slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   struct Case {
      // Held by reference, so the handles declared above must outlive the table.
      Vyr::Entity const& entity;
      char const* fullName;
   };
   Case const cases[] = {
       {*config, "psu"},
       {*device, "psu/powerSupply[3]"},
       {*fan, "psu/powerSupply[3]/fan[2]"},
       {*sensor, "psu/powerSupply[3]/tempSensor[4]"},
       {*slot, "slots/s1"},
   };
   for (Case const& c : cases) EXPECT_EQ(str(c.entity.fullName()), c.fullName);
}

// Maps of one kind find their keys through one table in the whole process,
// whichever library made them.
TEST(KeyTable, OneKindOfMapHasOneTableAcrossLibraries) {
   auto const power = configFactory("power");
   auto const slots = Hardware::PowerSupplySlot::configFactory("slots");
   Vyr::HashMapVTableGeneric const* const table = power->udexDesc().engine().table();
   EXPECT_EQ(slots->udexDesc().engine().table(), table);
   // A map made directly in the test, belonging to no root, must find the same table by address.
   Vyr::HashMap<UdexDesc, Vyr::Name> const here;
   EXPECT_EQ(here.engine().table(), table);
   EXPECT_EQ(&here.vyrVTable(), table);
}

}  // namespace
