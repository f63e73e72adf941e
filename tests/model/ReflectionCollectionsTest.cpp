// A generic client working on collections: it inserts members from
// argument lists, finds, counts and removes them by key, walks them while
// they change, sets and clears references, and hears every change with the
// member's key, at once or held back by an activity.
#include "Fixtures.h"
#include "Reflective.h"

#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/OstrelSlot.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using namespace Reflective;
using Vyr::VyrType;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// Keys are parsed as the type the collection is keyed by, since a bare number is not enough: an
// insert given a U8 of 2 where a TempSensorId belongs is refused.
Ptr<GenericIf> sensorId(char const* text) { return parsed(PS::TempSensorId::_fwkType(), text); }
Ptr<GenericIf> fanId(char const* text) { return parsed(PS::FanId::_fwkType(), text); }
Ptr<GenericIf> slotId(char const* text) { return parsed(Fru::SlotId::_fwkType(), text); }

// The twelve values of a descriptor, as a list; `device` may stand for none.
Ptr<GenericIf> descriptorValues(char const* descName, Ptr<GenericIf> const& device) {
   // The position in the list decides which parameter a value goes to. Values of the same type
   // differ, so that a swap shows: the delays are 100 and 200 and readDelay must come out as 200,
   // and the two booleans are opposites.
   return list({name(descName), device, parsed(Hardware::KytalAccelId::_fwkType(), "1"),
                parsed(Hardware::SmbusId::_fwkType(), "2"), parsed(Hardware::SmbusDeviceId::_fwkType(), "80"),
                parsed(Hardware::_fwkType_SmbusAddrSize(), "'addrSize1'"), boolean(false),
                parsed(Hardware::SmbusDelay::_fwkType(), "100"), parsed(Hardware::SmbusDelay::_fwkType(), "200"),
                boolean(true), parsed(Hardware::SmbusTimeout::_fwkType(), "35"),
                parsed(Hardware::KytalAgentId::_fwkType(), "4")});
}

// The keys a walk of collection `id` meets, in order.
Lines walk(Ptr<GenericIf> const& gi, Vyr::AttributeId id) {
   Lines keys;
   // The key is turned into text before the walk advances. A name comes out in quotes, as "psu3",
   // and a numeric id bare, as 2.
   for (auto it = gi->attributeIteratorConst(id); it.nonNull(); it.advance()) keys.push_back(strRep(it.key()));
   return keys;
}

// ------------------------------------------------------------ members

class DeviceCollections : public testing::Test {
 protected:
   // Members are initialised in this order, and both the interface and the recorder are made from
   // the device, so it has to stay first.
   Ptr<PS::Device> device_ = Vyr::make<PS::Device>(3, 0, 0, nullptr, Fru::GenerationId(1));
   Ptr<GenericIf> gi_ = reflect(device_);
   Ptr<DeviceRecorder> heard_ = watching<DeviceRecorder>(device_);
   Ptr<Environment::Temperature::TempSensorConfig> config_ = tempConfig();
   Ptr<Environment::Temperature::TempSensorStatus> status_ = tempStatusAt(30.0);
};

TEST_F(DeviceCollections, AClientAddsFindsCountsAndRemovesMembersByKey) {
   // Versions are compared only for being different; the test relies on no particular number or
   // step.
   auto const before = as<unsigned>(op(gi_, "tempSensor", version));
   auto const sensor = op(gi_, "tempSensor", set, nullptr, list({sensorId("2"), reflect(config_), reflect(status_)}));
   ASSERT_TRUE(sensor);
   EXPECT_EQ(sensor->obj(), device_->tempSensor(PS::TempSensorId(2)).get());
   EXPECT_EQ(sensor->type(), PS::TempSensor::_fwkType());
   EXPECT_EQ(op(sensor, "tempSensorEnvConfig", get)->obj(), config_.get());
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 2"});
   auto const afterInsert = as<unsigned>(op(gi_, "tempSensor", version));
   EXPECT_NE(afterInsert, before);

   // The same values again find the member; other values are refused.
   EXPECT_EQ(op(gi_, "tempSensor", set, nullptr, list({sensorId("2"), reflect(config_), reflect(status_)}))->obj(),
             sensor->obj());
   // A fresh tempConfig() is another object than config_, and the status is null, so the key 2 is
   // taken with different values. Neither this refusal nor the repeat above it is heard: the next
   // taken() holds the line of sensor 4 alone.
   EXPECT_EQ(refusal([&] {
                op(gi_, "tempSensor", set, nullptr, list({sensorId("2"), reflect(tempConfig()), nullptr}));
             }),
             "name in use");
   // The configuration and the status may be null; the key may not, as the table of the next test
   // shows.
   op(gi_, "tempSensor", set, nullptr, list({sensorId("4"), nullptr, nullptr}));
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 4"});

   // Members 2 and 4: the repeated insert of 2 added none.
   EXPECT_EQ(as<unsigned>(op(gi_, "tempSensor", count)), 2u);
   EXPECT_TRUE(as<bool>(op(gi_, "tempSensor", exists, sensorId("2"))));
   EXPECT_FALSE(as<bool>(op(gi_, "tempSensor", exists, sensorId("3"))));
   EXPECT_EQ(op(gi_, "tempSensor", get, sensorId("2"))->obj(), sensor->obj());
   EXPECT_EQ(op(gi_, "tempSensor", get, sensorId("3")), nullptr);

   EXPECT_EQ(op(gi_, "tempSensor", del, sensorId("2"))->obj(), sensor->obj());
   // Removing a key that is not there gives null instead of an error, and is not heard: two
   // removals leave one line below.
   EXPECT_EQ(op(gi_, "tempSensor", del, sensorId("2")), nullptr);
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 2"});
   EXPECT_EQ(as<unsigned>(op(gi_, "tempSensor", count)), 1u);
   EXPECT_NE(as<unsigned>(op(gi_, "tempSensor", version)), afterInsert);
   EXPECT_FALSE(device_->tempSensor(PS::TempSensorId(2)));
}

// An insert reads its list one parameter after another, and only then looks
// for a surplus: the first thing wrong is what it names.
TEST_F(DeviceCollections, InsertArgumentsAreCheckedInDeclarationOrder) {
   // The refusal is returned as text and not checked here, so the table can hold what was refused
   // beside what was expected.
   auto const insert = [&](Ptr<GenericIf> const& index, Ptr<GenericIf> const& value) {
      return refusal([&] { op(gi_, 263, set, index, value); });
   };
   auto const from = [&](std::initializer_list<Ptr<GenericIf>> args) { return insert(nullptr, list(args)); };
   auto const two = sensorId("2");
   struct Case {
      char const* what;
      std::string refused;
      std::string expected;
   };
   // The inserts run while this table is built, all against the one device; the loop only compares
   // strings. With four nulls the first is refused as the id and the surplus is never reached,
   // whereas a valid key and two nulls are read through, so the fourth value is what gets named.
   Case const cases[] = {
       {"empty list", from({}), "type: id"},
       {"key alone", from({two}), "type: tempSensorEnvConfig"},
       {"short by one", from({two, nullptr}), "type: tempSensorEnvStatus"},
       {"null key", from({nullptr, nullptr, nullptr}), "type: id"},
       {"null key and a surplus", from({nullptr, nullptr, nullptr, nullptr}), "type: id"},
       {"surplus", from({two, nullptr, nullptr, nullptr}), "unknown argument: tempSensor"},
       {"key of another type", from({u8(2), nullptr, nullptr}), "type: U8"},
       {"entity of another type", from({two, reflect(status_), nullptr}), "type: TempSensorStatus"},
       {"index given", insert(two, list({two, nullptr, nullptr})), "bad index: tempSensor"},
       {"not a list", insert(nullptr, two), "type: Vyr::GenericIf::List_"},
       {"no value", insert(nullptr, nullptr), "type: Vyr::GenericIf::List_"},
       {"read-only", refusal([&] {
           // The same list would be accepted by a writable interface, so the refusal comes from
           // the read-only one alone.
           op(reflect(device_, true), 263, set, nullptr, list({two, nullptr, nullptr}));
        }),
        "const: attempting to modify a const instance"},
       {"code it does not serve", refusal([&] { op(gi_, 263, 4); }),
        "not supported: operation 4 not supported on tempSensor"},
       {"no key to find", refusal([&] { op(gi_, 264, get); }), "type: id"},
       {"no key to remove", refusal([&] { op(gi_, 264, del); }), "type: id"},
   };
   for (Case const& c : cases) EXPECT_EQ(c.refused, c.expected) << c.what;
   // No refused insert may leave a trace: no member, no counted change and nothing heard, even
   // where the key had already been read before a later value failed.
   EXPECT_EQ(device_->tempSensor().size(), 0u);
   EXPECT_EQ(device_->changeCount(), 0u);
   EXPECT_EQ(heard_->taken(), Lines{});
}

TEST(DeviceWrite, GoesThroughTheDevicesOwnMutator) {
   // The override makes the two paths tell apart: a generic write that did not go through the
   // virtual readyIs would leave the device ready with no fan.
   class ClampingDevice : public PS::Device {
    public:
      using Device::Device;
      // A device that is never ready while it has no fan.
      void readyIs(bool ready) override { Device::readyIs(ready && fan().size() > 0); }
   };
   auto const device = Vyr::make<ClampingDevice>(1, 0, 0, nullptr, Fru::GenerationId(1));
   op(reflect(device), 266, set, nullptr, boolean(true));
   EXPECT_FALSE(device->ready());
   device->fanIs(PS::FanId(1), nullptr, nullptr);
   // The same write as before, now with one fan: true && 1 > 0 lets it through.
   op(reflect(device), 266, set, nullptr, boolean(true));
   EXPECT_TRUE(device->ready());
}

TEST(RootCollections, DescriptorsAndDevicesAreMadeFromTheirValues) {
   auto const config = PS::configFactory("psu");
   auto const gi = reflect(config);
   auto const client = hearing(gi);

   auto const desc = op(gi, "udexDesc", set, nullptr, descriptorValues("bus1", nullptr));
   // The cast gives null if the member is of another type, so it is asserted before the checks
   // that read through it.
   auto const* made = dynamic_cast<SmbusUdex::UdexDesc const*>(desc->obj());
   ASSERT_TRUE(made);
   EXPECT_EQ(made->name(), "bus1");
   EXPECT_FALSE(made->device());
   EXPECT_EQ(made->deviceId(), Hardware::SmbusDeviceId(80));
   EXPECT_EQ(made->addrSize(), Hardware::SmbusAddrSize::addrSize1);
   EXPECT_EQ(made->readDelay(), Hardware::SmbusDelay(200));
   EXPECT_TRUE(made->bug30005ExtraDelays());

   // The descriptor's interface goes in as an argument and stands for the entity behind it:
   // attribute 261 of the device must then give back that very object, not an equal one.
   auto const device = op(gi, "powerSupply", set, nullptr,
                          list({u32(4), u64(0x100), u64(0x200), desc, parsed(Fru::GenerationId::_fwkType(), "9")}));
   EXPECT_EQ(device->obj(), config->powerSupply(4).get());
   EXPECT_EQ(op(device, 261, get)->obj(), made);
   EXPECT_EQ(op(gi, 258, get, u32(4))->obj(), device->obj());
   EXPECT_EQ(op(gi, 259, get, name("bus1"))->obj(), made);
   // The descriptor is heard first because the device is built from it and had to exist before.
   EXPECT_EQ(client->taken(), (Lines{"259 \"bus1\"", "258 4"}));

   // Asking whether a member exists leaves the access count alone, while fetching it adds one.
   auto const reads = config->accessCount();
   op(gi, 259, exists, name("bus1"));
   EXPECT_EQ(config->accessCount(), reads);
   op(gi, 259, get, name("bus1"));
   EXPECT_EQ(config->accessCount(), reads + 1);

   // The parameter named shows how far the reading got. In the second list a null device is
   // accepted, so the third parameter, kytalAccelId, is the first one missing; the power supply's
   // list has four of its five values and lacks the generationId.
   EXPECT_EQ(refusal([&] { op(gi, 259, set, nullptr, list({})); }), "type: name");
   EXPECT_EQ(refusal([&] { op(gi, 259, set, nullptr, list({name("bus2"), nullptr})); }), "type: kytalAccelId");
   EXPECT_EQ(refusal([&] {
                op(gi, 258, set, nullptr, list({u32(5), u64(0), u64(0), nullptr}));
             }),
             "type: generationId");
   // A look-up without a key names the key's own parameter: slot for power supplies, name for
   // descriptors.
   EXPECT_EQ(refusal([&] { op(gi, 258, get); }), "type: slot");
   EXPECT_EQ(refusal([&] { op(gi, 259, del); }), "type: name");
}

TEST(RootCollections, SlotRootsMakeTheirMembersFromANameAndValues) {
   auto const config = Slot::configFactory("slots");
   auto const gi = reflect(config);
   auto const powerOk = Vyr::make<Fru::Gpo>("power-ok");
   auto const slot1 = slotId("1");

   // Both slots below are given the same slot id. That is no clash, because this collection is
   // keyed by the name.
   auto const slot =
       op(gi, 258, set, nullptr, list({name("s1"), slot1, reflect(powerOk), nullptr, nullptr, boolean(true)}));
   EXPECT_EQ(slot->obj(), config->slotConfig("s1").get());
   EXPECT_TRUE(config->slotConfig("s1")->slotCoolingIndependent());
   op(gi, 258, set, nullptr, list({name("s2"), slot1, nullptr, nullptr, nullptr, boolean(false)}));
   EXPECT_FALSE(config->slotConfig("s2")->powerOk());
   // Null may stand for the three references but a value cannot be left out: five of the six
   // arguments are refused at the last, and seven are refused as a surplus that names the
   // collection.
   EXPECT_EQ(refusal([&] {
                op(gi, 258, set, nullptr, list({name("s3"), slot1, nullptr, nullptr, nullptr}));
             }),
             "type: slotCoolingIndependent");
   EXPECT_EQ(refusal([&] {
                op(gi, 258, set, nullptr,
                   list({name("s3"), slot1, nullptr, nullptr, nullptr, boolean(false), boolean(false)}));
             }),
             "unknown argument: slotConfig");

   auto const status = Slot::statusFactory("slots");
   // The member made by the configuration root is handed to the status root as an argument, and
   // attribute 386 must lead back to the same object. Without one, as for s2, the status simply
   // has no configuration.
   auto const member = op(reflect(status), 258, set, nullptr, list({name("s1"), slot}));
   EXPECT_EQ(status->slotStatus("s1")->config().get(), config->slotConfig("s1").get());
   EXPECT_EQ(op(member, 386, get)->obj(), slot->obj());
   op(reflect(status), 258, set, nullptr, list({name("s2"), nullptr}));
   EXPECT_FALSE(status->slotStatus("s2")->config());
   EXPECT_EQ(walk(reflect(status), 258).size(), 2u);
}

// The fixed root makes its supplies itself, each named by its slot id.
TEST(RootCollections, FixedSuppliesAreMadeByTheirRootUnderTheirSlotId) {
   auto const config = Fixed::configFactory("fixed");
   auto const gi = reflect(config);
   auto const powerOk = Vyr::make<Fru::Gpo>("power-ok");

   // The key is the slot id and "main" only a value: the supply's name becomes "7", taken from the
   // key, while "main" ends up as its psName.
   auto const supply = op(gi, 258, set, nullptr, list({slotId("7"), text("main"), reflect(powerOk), nullptr}));
   auto const made = config->fixedConfig(Fru::SlotId(7));
   ASSERT_TRUE(made);
   EXPECT_EQ(supply->obj(), made.get());
   EXPECT_EQ(made->name(), "7");
   EXPECT_EQ(made->parent().get(), config.get());
   EXPECT_EQ(made->psName(), "main");
   EXPECT_EQ(op(gi, 258, get, slotId("7"))->obj(), made.get());
   EXPECT_EQ(walk(gi, 258), Lines{"7"});

   EXPECT_EQ(refusal([&] {
                op(gi, 258, set, nullptr, list({slotId("8"), text("x"), nullptr, nullptr, nullptr}));
             }),
             "unknown argument: fixedConfig");
   // Slot 7 exists with other values, so this is refused and does not overwrite it.
   EXPECT_EQ(refusal([&] {
                op(gi, 258, set, nullptr, list({slotId("7"), text("other"), nullptr, nullptr}));
             }),
             "name in use");
   EXPECT_EQ(refusal([&] { op(gi, 258, get); }), "type: slotId");
   EXPECT_EQ(op(gi, 258, del, slotId("7"))->obj(), made.get());
   EXPECT_EQ(as<unsigned>(op(gi, 258, count)), 0u);
}

// ------------------------------------------------------------ walks

TEST(CollectionWalk, VisitsEveryMemberOnceWhileTheCurrentOneIsRemoved) {
   auto const device = Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1));
   for (std::uint8_t id = 1; id <= 4; ++id) device->fanIs(PS::FanId(id), nullptr, nullptr);
   auto const gi = reflect(device);

   // A multiset, since the order of the walk is not promised here but a member met twice must
   // show; a set would swallow the repeat.
   std::multiset<std::string> visited;
   auto it = gi->attributeIteratorConst(264);
   ASSERT_TRUE(it.nonNull());
   auto const first = it.obj();
   EXPECT_EQ(first->type(), PS::Fan::_fwkType());
   EXPECT_TRUE(it.key()->isConst());
   for (; it.nonNull(); it.advance()) {
      visited.insert(strRep(it.key()));
      // The member it stands on goes, and stays alive until the walk moves on.
      if (visited.size() == 2) {
         // This runs once, in the second round, as the size grows by one each time. The member is
         // taken out of the collection under the walk, yet the key and the object at hand must
         // still be readable and agree with each other.
         EXPECT_EQ(op(gi, 264, del, it.key())->obj(), it.obj()->obj());
         auto const* removed = dynamic_cast<PS::Fan const*>(it.obj()->obj());
         ASSERT_TRUE(removed);
         EXPECT_EQ(valueToStrep(removed->id()), it.key()->strRep());
      }
   }
   // All four are met although one was removed midway, so the removal neither ended the walk nor
   // made it skip the next member; the device is left with three.
   EXPECT_EQ(visited, (std::multiset<std::string>{"1", "2", "3", "4"}));
   EXPECT_EQ(device->fan().size(), 3u);

   // An exhausted walk stays exhausted.
   it.advance();
   EXPECT_FALSE(it.nonNull());
   EXPECT_EQ(it.key(), nullptr);
   EXPECT_EQ(it.obj(), nullptr);
}

TEST(CollectionWalk, StartsAtAKeyOrNowhereAndCopiesWalkOnTheirOwn) {
   auto const device = Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1));
   for (std::uint8_t id = 1; id <= 3; ++id) device->fanIs(PS::FanId(id), nullptr, nullptr);
   auto const gi = reflect(device);

   auto at = gi->attributeIteratorKeyConst(264, fanId("2"));
   ASSERT_TRUE(at.nonNull());
   EXPECT_EQ(strRep(at.key()), "2");
   EXPECT_EQ(at.obj()->obj(), device->fan(PS::FanId(2)).get());
   // A copied walk has its own position: moving the first one on leaves the copy at fan 2.
   auto copy = at;
   at.advance();
   EXPECT_EQ(strRep(copy.key()), "2");

   // Starting at a key whose member is gone gives an exhausted walk, just as for key 4, which
   // never existed; it does not move on to fan 3. A null key, in contrast, is an error.
   device->fanDel(PS::FanId(2));
   EXPECT_FALSE(gi->attributeIteratorKeyConst(264, fanId("2")).nonNull());
   EXPECT_FALSE(gi->attributeIteratorKeyConst(264, fanId("4")).nonNull());
   EXPECT_EQ(refusal([&] { gi->attributeIteratorKeyConst(264, nullptr); }), "type: id");
   // Attribute 263 of a new device has no members, so its walk is exhausted from the start.
   EXPECT_FALSE(
       reflect(Vyr::make<PS::Device>(2, 0, 0, nullptr, Fru::GenerationId(1)))->attributeIteratorConst(263).nonNull());
   EXPECT_EQ(walk(gi, 264).size(), 2u);

   // A walk given back holds its member no more; a writable walk is refused
   // to a const interface.
   auto held = gi->attributeIterator(264);
   // This reference keeps the fan reachable after the walk lets go. It is taken before holders is
   // read, so it counts in both readings and the difference of one is the walk's own share.
   Vyr::Ptr<Vyr::GenericIf const> const member = held.obj();
   ASSERT_TRUE(member);
   auto const* fan = dynamic_cast<PS::Fan const*>(member->obj());
   std::uint32_t const holders = fan->references();
   held.iterDel();
   EXPECT_FALSE(held.nonNull());
   EXPECT_EQ(fan->references(), holders - 1);
   EXPECT_TRUE(gi->attributeIteratorKey(264, fanId("3")).nonNull());
   // A read-only interface refuses as soon as a writable walk is asked for, before any member is
   // touched.
   EXPECT_EQ(refusal([&] { reflect(device, true)->attributeIterator(264); }),
             "const: attempting to modify a const instance");
}

TEST(CollectionWalk, GoesOnSafelyWhenItsInterfaceIsRebound) {
   auto device = Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1));
   for (std::uint8_t id = 1; id <= 3; ++id) device->fanIs(PS::FanId(id), nullptr, nullptr);
   auto const gi = reflect(device);
   auto it = gi->attributeIteratorConst(264);
   ASSERT_TRUE(it.nonNull());

   // The interface moves on and the walked device loses its last other holder.
   gi->notifierIs(Vyr::make<PS::Device>(2, 0, 0, nullptr, Fru::GenerationId(1)));
   device = nullptr;
   std::size_t left = 0;
   for (; it.nonNull(); it.advance()) ++left;
   // The old walk still meets the three fans of device 1, so it must keep them alive by itself;
   // the new walk finds none, as device 2 has no fans.
   EXPECT_EQ(left, 3u);
   EXPECT_EQ(walk(gi, 264).size(), 0u);
}

// ------------------------------------------------------------ references

TEST(ReferenceCollections, ASlotsSignalIsSetReplacedAndClearedByIndexAndTarget) {
   auto const cells = Vyr::make<PS::CellConfig>("cells");
   auto const gi = reflect(cells);
   auto const client = hearing(gi);
   auto const first = Vyr::make<Fru::Gpo>("first");
   auto const second = Vyr::make<Fru::Gpo>("second");
   auto const two = slotId("2");

   // Setting a reference gives back null, unlike an insert that makes a member and returns it.
   EXPECT_EQ(op(gi, "psuPresentGpo", set, two, reflect(first)), nullptr);
   EXPECT_EQ(cells->psuPresentGpo(Fru::SlotId(2)), first);
   EXPECT_EQ(op(gi, "psuPresentGpo", get, two)->obj(), first.get());
   EXPECT_TRUE(as<bool>(op(gi, "psuPresentGpo", exists, two)));
   // The version is noted with one entry in place. Replacing the target keeps the same set of keys
   // and leaves the version as it was, though the client hears the replacement.
   auto const stamp = as<unsigned>(op(gi, "psuPresentGpo", version));
   op(gi, "psuPresentGpo", set, two, reflect(second));
   EXPECT_EQ(cells->psuPresentGpo(Fru::SlotId(2)), second);
   EXPECT_EQ(as<unsigned>(op(gi, "psuPresentGpo", version)), stamp);
   EXPECT_EQ(walk(gi, 258), Lines{"2"});
   EXPECT_EQ(gi->attributeIteratorConst(258).obj()->obj(), second.get());

   // No target clears the slot; an empty slot stays as it is.
   op(gi, "psuPresentGpo", set, two, nullptr);
   op(gi, "psuPresentGpo", set, slotId("3"), nullptr);
   EXPECT_FALSE(cells->psuPresentGpo(Fru::SlotId(2)));
   EXPECT_EQ(op(gi, "psuPresentGpo", get, two), nullptr);
   EXPECT_EQ(as<unsigned>(op(gi, "psuPresentGpo", count)), 0u);
   // Three notices for four writes: the set, the replacement and the clearing of slot 2. Clearing
   // slot 3, which was empty, is not heard.
   EXPECT_EQ(client->taken(), (Lines{"258 2", "258 2", "258 2"}));

   auto const ctrl = Vyr::make<Fru::IntCtrl>("ctrl");
   op(gi, "psuPresentInterrupt", set, two, reflect(ctrl));
   // The removal returns the target it took out, and a second one returns null unheard, so the set
   // and the first removal make the two lines below.
   EXPECT_EQ(op(gi, "psuPresentInterrupt", del, two)->obj(), ctrl.get());
   EXPECT_EQ(op(gi, "psuPresentInterrupt", del, two), nullptr);
   EXPECT_EQ(client->taken(), (Lines{"259 2", "259 2"}));

   EXPECT_EQ(refusal([&] { op(gi, "psuPresentGpo", set, nullptr, reflect(first)); }), "type: vyr_index");
   // Here the index is missing and the target is of the wrong type as well; the index is named, so
   // it is checked first. With a valid index the type of the target is what gets refused.
   EXPECT_EQ(refusal([&] { op(gi, "psuPresentGpo", set, nullptr, reflect(ctrl)); }), "type: vyr_index");
   EXPECT_EQ(refusal([&] { op(gi, "psuPresentGpo", get); }), "type: vyr_index");
   EXPECT_EQ(refusal([&] { op(gi, "psuPresentGpo", set, two, reflect(ctrl)); }), "type: IntCtrl");
   EXPECT_EQ(refusal([&] { op(gi, "psuPresentGpo", 4); }), "not supported: operation 4 not supported on psuPresentGpo");
   EXPECT_EQ(refusal([&] { op(reflect(cells, true), 258, set, two, reflect(first)); }),
             "const: attempting to modify a const instance");
}

TEST(ReferenceCollections, ADirectoryKeepsStatusesUnderTheirOwnNames) {
   auto const dir = PS::powerStatusPtrDirFactory("dir");
   auto const gi = reflect(dir);
   auto const client = hearing(gi);
   auto const status = Vyr::make<PS::Status>("psu3");
   // Both statuses are called psu3, and the directory takes its key from the status itself, so the
   // second replaces the first where a collection that makes its members would say that the name
   // is in use.
   auto const replacement = Vyr::make<PS::Status>("psu3");

   EXPECT_EQ(op(gi, "status", set, nullptr, reflect(status)), nullptr);
   EXPECT_EQ(dir->status("psu3"), status);
   EXPECT_EQ(op(gi, "status", get, name("psu3"))->obj(), status.get());
   op(gi, "status", set, nullptr, reflect(replacement));
   EXPECT_EQ(dir->status("psu3"), replacement);
   EXPECT_EQ(as<unsigned>(op(gi, "status", count)), 1u);
   EXPECT_EQ(walk(gi, 258), Lines{"\"psu3\""});
   EXPECT_EQ(op(gi, "status", del, name("psu3"))->obj(), replacement.get());
   EXPECT_FALSE(as<bool>(op(gi, "status", exists, name("psu3"))));
   EXPECT_EQ(client->taken(), (Lines{"258 \"psu3\"", "258 \"psu3\"", "258 \"psu3\""}));

   // An index is refused even when it matches the status's own name, and before the value is
   // looked at: a U32 in place of a status gives the same message.
   EXPECT_EQ(refusal([&] { op(gi, "status", set, name("psu3"), reflect(status)); }), "bad index: status");
   EXPECT_EQ(refusal([&] { op(gi, "status", set, name("psu3"), u32(1)); }), "bad index: status");
   // A null status has no name to be kept under, so it throws; in the slot signals above, a null
   // target clears the entry the index names.
   EXPECT_THROW(op(gi, "status", set, nullptr, nullptr), Vyr::RangeException);
   EXPECT_EQ(refusal([&] { op(gi, "status", exists); }), "type: name");
   EXPECT_EQ(as<unsigned>(op(gi, "status", count)), 0u);
}

// ------------------------------------------------------------ hearing

TEST(Hearing, AClientHearsEachChangeAndTheMembersKey) {
   auto const device = Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1));
   // The interface is read-only, which stops writes through it but not the hearing of changes made
   // on the device itself.
   auto const gi = reflect(device, true);
   auto const client = hearing(gi);
   auto const fan = device->fanIs(PS::FanId(3), nullptr, nullptr);
   // This interface is a temporary that nothing here holds past the statement. The one two lines
   // down is kept in fanGi, and only its client is expected to hear the fan.
   auto const fanClient = hearing(reflect(fan));
   auto const fanGi = reflect(fan);
   auto const fanHeard = hearing(fanGi);

   device->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   device->readyIs(true);
   fan->maxRpmIs(9000);
   device->fanDel(PS::FanId(3));
   // A collection's change carries the key, so fan 3 shows up both when added and when removed;
   // ready, a single value, comes as 266 alone. The fan's speed is heard by the fan's client and
   // not by the device's.
   EXPECT_EQ(client->heard, (Lines{"264 3", "263 2", "266", "264 3"}));
   EXPECT_EQ(fanHeard->heard, Lines{"261"});
   // A client whose interface is gone hears nothing more.
   EXPECT_EQ(fanClient->heard, Lines{});
}

// ------------------------------------------------------------ held back

class HeldBack : public testing::Test {
 protected:
   // The interface is given this object's address, so it is declared first: members are destroyed
   // in reverse order, and the activity then outlives the interface.
   Vyr::ActivityConfig activity_;
   Ptr<PS::Device> device_ = Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1));
   Ptr<GenericIf> gi_ = reflect(device_);
   Ptr<Hearing> client_ = hearing(gi_);

   void SetUp() override {
      // The interface is bound to the activity before the test changes anything, so the first
      // change of the test body is already held back.
      gi_->activityIs(&activity_);
      activity_.defersIs(true);
   }
   // Holding back is switched off and stays off, so a test that wants a second round must call
   // defersIs(true) again. What was heard is taken out, so calling this twice in a row gives
   // nothing the second time.
   Lines delivered() {
      activity_.defersIs(false);
      activity_.deliver();
      return client_->taken();
   }
};

TEST_F(HeldBack, OneChangeIsDeliveredLaterWithItsKey) {
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   EXPECT_EQ(client_->heard, Lines{});
   EXPECT_EQ(activity_.waiting(), 1u);
   EXPECT_EQ(delivered(), Lines{"263 2"});
   EXPECT_EQ(delivered(), Lines{});

   // Delivery starts the count again.
   activity_.defersIs(true);
   // If delivery had left the count at one, this change would be the second and would come as the
   // bare collection, 263, without its key.
   device_->tempSensorDel(PS::TempSensorId(2));
   EXPECT_EQ(delivered(), Lines{"263 2"});
}

// A client that changes the device from the hook of a delivered change
// keeps the key it was handed: the new change is noted beside it (a fan, a
// collection not noted before) or over it (another sensor).
TEST_F(HeldBack, TheKeyHandedOverStaysWhileTheClientChangesTheEntity) {
   struct Changing : Hearing {
      std::function<void()> change;
      Lines keys;
      void onAttribute(GenericIf const& gi, Vyr::AttributeId id, Ptr<GenericIf const> const& key) override {
         Hearing::onAttribute(gi, id, key);
         if (!key || !change) return;
         // The change is emptied before it is run, so a hook entered again from inside it returns
         // early instead of repeating it. The key is turned into text only afterwards, which is
         // what shows that it survived.
         std::exchange(change, nullptr)();
         keys.push_back(strRep(key));
      }
   };
   auto const client = Vyr::make<Changing>();
   gi_->clientIs(client);
   for (auto const& [what, change] : std::initializer_list<std::pair<char const*, std::function<void()>>>{
            {"a fan", [&] { device_->fanIs(PS::FanId(4), nullptr, nullptr); }},
            {"another sensor", [&] { device_->tempSensorIs(PS::TempSensorId(4), nullptr, nullptr); }}}) {
      SCOPED_TRACE(what);
      activity_.defersIs(true);
      // Sensor 2 is added anew in each round, so the end of the loop has to remove it; adding a
      // member that is already there would be no change and leave nothing to deliver.
      device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
      client->change = change;
      activity_.defersIs(false);
      activity_.deliver();
      EXPECT_EQ(client->keys, Lines{"2"});
      client->keys.clear();
      // Nothing is held back at this point and change is already empty, so the removal adds
      // nothing to keys for the next round.
      device_->tempSensorDel(PS::TempSensorId(2));
   }
}

// Held-back changes of one collection are counted in a byte that stops at
// 255: any number above one is delivered as the collection as a whole.
TEST_F(HeldBack, ManyChangesOfACollectionAreDeliveredAsTheCollection) {
   auto const cells = Vyr::make<PS::CellConfig>("cells");
   auto const gi = reflect(cells);
   auto const client = hearing(gi);
   gi->activityIs(&activity_);
   auto const gpo = Vyr::make<Fru::Gpo>("g");
   // Two is the least that loses the key and 255 the last the byte can count. Were it to wrap, 256
   // changes would look like none and 257 like a single one with a key.
   for (unsigned changes : {2u, 255u, 256u, 257u, 300u}) {
      activity_.defersIs(true);
      // Each slot number is new to the collection, so every pass of the loop is a real change and
      // the count is exact.
      for (unsigned slot = 0; slot < changes; ++slot) cells->psuPresentGpoIs(Fru::SlotId(slot), gpo);
      activity_.defersIs(false);
      activity_.deliver();
      EXPECT_EQ(client->taken(), Lines{"258"}) << changes << " changes";
      cells->psuPresentGpoDelAll();
      // No longer held back, the removals are heard one for each member. This also empties both
      // the collection and the client's list before the next size.
      EXPECT_EQ(client->taken().size(), changes);
   }
}

// Changes of two attributes are delivered as every attribute: each
// collection by what waits for it, each value as itself, with a pause for
// the activity before each.
TEST_F(HeldBack, ChangesOfSeveralAttributesAreDeliveredAttributeByAttribute) {
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   device_->readyIs(true);
   // What waits is counted by interface, not by change: two changes of one device make one.
   EXPECT_EQ(activity_.waiting(), 1u);
   auto const pauses = activity_.redispatches();
   // Nothing waited for the fans, so 264 is left out, while the value 265 is reported although it
   // did not change. There are still four pauses for these three lines, as the collection with
   // nothing to report gets one too.
   EXPECT_EQ(delivered(), (Lines{"263 2", "265", "266"}));
   EXPECT_EQ(activity_.redispatches() - pauses, 4u);
}

TEST_F(HeldBack, EveryAttributeAsAWholeReportsEachCollectionWithoutAKey) {
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   // Setting the pending id by hand overrides what the change noted: sensor 2 loses its key, and
   // 264 is reported although no fan changed.
   gi_->pendingAttributeIdIs(GenericIf::allAttributesWhole);
   EXPECT_EQ(delivered(), (Lines{"263", "264", "265", "266"}));
}

// A client that throws from what it hears, the first `throws` times.
struct Throwing : Hearing {
   std::string message;
   int throws = 1;
   void onAttribute(GenericIf const& gi, Vyr::AttributeId id, Ptr<GenericIf const> const& key) override {
      // The line is recorded before the throw, so a client that fails still shows what it was
      // told.
      Hearing::onAttribute(gi, id, key);
      if (throws == 0) return;
      // Counted down before throwing, since nothing after the throw runs; with throws at 1 only
      // the first call fails.
      --throws;
      throw std::runtime_error(message);
   }
};

// The message of what `f` throws; empty when it throws nothing.
std::string thrown(std::function<void()> const& f) {
   try {
      // Only exceptions derived from std::exception are turned into text; another kind would pass
      // through and fail the test.
      f();
   } catch (std::exception const& e) {
      return e.what();
   }
   return "";
}

// Clients that throw stop nobody else's delivery: every interface that
// waited hears its change and waits for the next one again, and the first
// client's error reaches the caller once all have heard.
TEST_F(HeldBack, AThrowingClientDeafensNoOtherInterfaceOfTheActivity) {
   // The three lists run in parallel: one index stands for a device, its interface and its client.
   // They also keep the interfaces alive until the delivery.
   std::vector<Ptr<PS::Device>> devices;
   std::vector<Ptr<GenericIf>> interfaces;
   std::vector<Ptr<Throwing>> clients;
   for (unsigned slot : {1u, 2u, 3u}) {
      devices.push_back(Vyr::make<PS::Device>(slot, 0, 0, nullptr, Fru::GenerationId(1)));
      interfaces.push_back(reflect(devices.back()));
      clients.push_back(Vyr::make<Throwing>());
      clients.back()->message = "client " + std::to_string(slot);
      // Clients 1 and 3 throw once and client 2 does not, so there is a failure on each side of
      // one that works, and two errors of which only the first may come out.
      clients.back()->throws = slot == 2 ? 0 : 1;
      interfaces.back()->clientIs(clients.back());
      interfaces.back()->activityIs(&activity_);
   }
   for (auto const& device : devices) device->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   activity_.defersIs(false);
   EXPECT_EQ(thrown([&] { activity_.deliver(); }), "client 1");
   for (std::size_t i = 0; i < clients.size(); ++i) {
      EXPECT_EQ(clients[i]->taken(), Lines{"263 2"}) << "client " << i + 1;
      // A pending id of 0 means nothing is left waiting, for the clients that threw as well.
      EXPECT_EQ(interfaces[i]->pendingAttributeId(), 0) << "client " << i + 1;
   }
   EXPECT_EQ(activity_.waiting(), 0u);

   // The second round shows that the interfaces still take part: all three wait again, and as the
   // throws are used up, the delivery ends without an error.
   activity_.defersIs(true);
   for (auto const& device : devices) device->fanIs(PS::FanId(3), nullptr, nullptr);
   EXPECT_EQ(activity_.waiting(), 3u);
   activity_.defersIs(false);
   EXPECT_EQ(thrown([&] { activity_.deliver(); }), "");
   // The key is there because each fan is the only change of its collection since the first
   // delivery.
   for (auto const& client : clients) EXPECT_EQ(client->taken(), Lines{"264 3"});
}

// Within one interface's delivery of every attribute, a client that throws
// still hears the rest, and no collection is left counting changes that
// were delivered: the next one comes with its key.
TEST_F(HeldBack, AClientThatThrowsStillHearsTheRestOfEveryAttribute) {
   auto const client = Vyr::make<Throwing>();
   client->message = "first";
   // The fixture's interface gets this client in place of the quiet one; it throws at the first
   // notice, the one for sensor 2.
   gi_->clientIs(client);
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   device_->fanIs(PS::FanId(3), nullptr, nullptr);
   // Two collections have changed since SetUp began holding back, so the delivery goes through
   // every attribute and not just one.
   activity_.defersIs(false);
   EXPECT_EQ(thrown([&] { activity_.deliver(); }), "first");
   EXPECT_EQ(client->taken(), (Lines{"263 2", "264 3", "265", "266"}));

   activity_.defersIs(true);
   // Had fan 3 stayed counted after the throw, this fan would be the second change and would be
   // reported as 264 without a key.
   device_->fanIs(PS::FanId(4), nullptr, nullptr);
   activity_.defersIs(false);
   activity_.deliver();
   EXPECT_EQ(client->taken(), Lines{"264 4"});
}

// An extended type's inherited attributes come first, in their table's order.
TEST_F(HeldBack, AnExtendedTypeDeliversItsBasesAttributesFirst) {
   auto const slot = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const gi = reflect(slot);
   auto const client = hearing(gi);
   gi->activityIs(&activity_);
   // Two different attributes change, which is enough to have all five delivered, the unchanged
   // ones included. The ids are not contiguous: they go from 261 straight to 390.
   slot->slotCoolingIndependentIs(true);
   slot->seepromOffsetIs(0x40);
   activity_.defersIs(false);
   activity_.deliver();
   EXPECT_EQ(client->taken(), (Lines{"258", "259", "260", "261", "390"}));
}

}  // namespace
