// The records a mount and later changes put on the attribute log, byte for
// byte. Ids are handed out in the order adapters are made: 3, 5, 7...
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/Config.h>
#include <Ostrel/CurrentSensor.h>
#include <Ostrel/Status.h>
#include <Ostrel/VoltageSensor.h>

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensorId;

Vyr::Ptr<SmbusUdex::UdexDesc> descriptorIn(PS::Config& config) {
   return config.udexDescIs("bus0", smbusDevice(), Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                            Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true,
                            Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30),
                            Hardware::KytalAgentId(4));
}

Wire udexDescElement() {
   return Wire::record(
       3, 259, 1, 0, 151, 0,
       Wire().str("bus0").u64(9).u8(1).u8(2).u8(3).i32(1).u8(1).i32(10).i32(20).u8(0).i32(30).u8(4).u64(7));
}

TEST(Wire, AMountSendsTheRootItsElementsTheirReferencesAndThenTheirState) {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(3, 0x100, 0x200, descriptorIn(*config), Fru::GenerationId(7));
   device->tempSensorIs(TempSensorId(1), tempConfig(), tempStatusAt(41.5));
   device->fanIs(FanId(2), fanConfig(), fanStatus())->maxRpmIs(9000);
   device->readyIs(true);
   LinkPair links;
   links.owner->mountIs(config);

   Wire expected;
   expected.then(Wire::wholeEntity("Hardware::PowerSupply::Config", Wire().str("psu"), 3))
       .then(Wire::marker(3, 258, 0))
       // The device names a descriptor the peer lacks, which names an SMBus device it lacks:
       // each is announced first, and the record that needs it is written again.
       .then(Wire::wholeEntity("Hardware::SmbusDevice", Wire().str("smbus0"), 9))
       .then(udexDescElement())
       .then(Wire::record(3, 258, 1, 0, 151, 0, Wire().u32(3).u64(0x100).u64(0x200).u64(7).u32(7).u64(5)))
       .then(Wire::marker(3, 258, 2))
       .then(Wire::marker(3, 259, 0))
       .then(udexDescElement())  // sent whole again with its collection: a repeat
       .then(Wire::marker(3, 259, 2))
       // The device's own state, in its turn.
       .then(Wire::marker(5, 263, 0))
       .then(Wire::wholeEntity("Environment::Temperature::TempSensorConfig", Wire().str("t-config"), 13))
       .then(Wire::wholeEntity("Environment::Temperature::TempSensorStatus", Wire().str("t-status"), 15))
       .then(Wire::record(5, 263, 1, 0, 151, 0, Wire().u8(1).u64(13).u64(15).u64(11)))
       .then(Wire::marker(5, 263, 2))
       .then(Wire::marker(5, 264, 0))
       .then(Wire::wholeEntity("Environment::Cooling::FanConfig", Wire().str("f-config"), 19))
       .then(Wire::wholeEntity("Environment::Cooling::FanStatus", Wire().str("f-status"), 21))
       .then(Wire::record(5, 264, 1, 0, 151, 0, Wire().u8(2).u64(19).u64(21).u64(17)))
       .then(Wire::marker(5, 264, 2))
       .then(Wire::record(5, 265, 1, 0, 0, 0, Wire().u64(0)))
       .then(Wire::record(5, 266, 0, 1, 0, 0, Wire().u8(1)))
       // Then the announced entities' own state.
       .then(Wire::record(15, 258, 0, 8, 0, 0, Wire().u64(std::bit_cast<std::uint64_t>(41.5))))
       .then(Wire::record(17, 261, 0, 4, 0, 0, Wire().u32(9000)));
   EXPECT_EQ(taken(*links.owner), expected);
}

TEST(Wire, ChangesGoOutAsUpdateAndDeletionRecords) {
   auto config = PS::configFactory("psu");
   auto device = config->powerSupplyIs(3, 0x100, 0x200, nullptr, Fru::GenerationId(7));
   auto fan = device->fanIs(FanId(2), nullptr, nullptr);
   device->tempSensorIs(TempSensorId(1), nullptr, nullptr);
   descriptorIn(*config);
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   // Ids: root 3, device 5, SMBus device 7, descriptor 9 (sent with its collection), then sensor and fan.
   // Leaving a collection is no destruction: the fan and the device are
   // still held here; the sensor and the descriptor, with its SMBus device, go.
   fan->maxRpmIs(7000);
   device->fanDel(FanId(2));
   device->tempSensorDel(TempSensorId(1));
   config->powerSupplyDel(3);
   config->udexDescDel("bus0");
   auto const expected = Wire()
                             .then(Wire::record(13, 261, 0, 4, 0, 0, Wire().u32(7000)))
                             .then(Wire::record(5, -264, 1, 0, 0, 0, Wire().u8(2)))
                             .then(Wire::record(5, -263, 1, 0, 0, 0, Wire().u8(1)))
                             .then(Wire::destroyed(11))
                             .then(Wire::record(3, -258, 1, 0, 0, 0, Wire().u32(3)))
                             .then(Wire::record(3, -259, 1, 0, 0, 0, Wire().str("bus0")))
                             .then(Wire::destroyed(7))
                             .then(Wire::destroyed(9));
   EXPECT_EQ(taken(*links.owner), expected);
}

// An entity mounted on its own is sent as a whole-entity record of its
// constructor values; the entities it names come first.
TEST(Wire, SensorsAndDevicesStandingAloneGoAsWholeEntityRecords) {
   struct Case {
      char const* what;
      Vyr::Ptr<Vyr::Entity> entity;
      Wire expected;
   };
   auto const named = [](char const* type, char const* name, std::uint64_t id) {
      return Wire::wholeEntity(type, Wire().str(name), id);
   };
   std::vector<Case> cases;
   cases.push_back({"temperature sensor", Vyr::make<PS::TempSensor>(TempSensorId(2), tempConfig(), nullptr),
                    Wire()
                        .then(named("Environment::Temperature::TempSensorConfig", "t-config", 5))
                        .then(Wire::wholeEntity("Hardware::PowerSupply::TempSensor", Wire().u8(2).u64(5).u64(0), 3))});
   cases.push_back({"fan", Vyr::make<PS::Fan>(FanId(4), nullptr, fanStatus()),
                    Wire()
                        .then(named("Environment::Cooling::FanStatus", "f-status", 5))
                        .then(Wire::wholeEntity("Hardware::PowerSupply::Fan", Wire().u8(4).u64(0).u64(5), 3))
                        .then(Wire::record(3, 261, 0, 4, 0, 0, Wire().u32(0)))});
   cases.push_back({"voltage sensor", Vyr::make<PS::VoltageSensor>(PS::VoltageSensorId(9)),
                    Wire::wholeEntity("Hardware::PowerSupply::VoltageSensor", Wire().u8(9), 3)});
   cases.push_back({"current sensor", Vyr::make<PS::CurrentSensor>(PS::CurrentSensorId(10)),
                    Wire::wholeEntity("Hardware::PowerSupply::CurrentSensor", Wire().u8(10), 3)});
   cases.push_back(
       {"device", Vyr::make<PS::Device>(8, 1, 2, nullptr, Fru::GenerationId(5)),
        Wire()
            .then(Wire::wholeEntity("Hardware::PowerSupply::Device", Wire().u32(8).u64(1).u64(2).u64(0).u32(5), 3))
            .then(Wire::marker(3, 263, 0))
            .then(Wire::marker(3, 263, 2))
            .then(Wire::marker(3, 264, 0))
            .then(Wire::marker(3, 264, 2))
            .then(Wire::record(3, 265, 1, 0, 0, 0, Wire().u64(0)))
            .then(Wire::record(3, 266, 0, 1, 0, 0, Wire().u8(0)))});
   for (Case const& c : cases) {
      LinkPair links;
      links.owner->mountIs(c.entity);
      EXPECT_EQ(taken(*links.owner), c.expected) << c.what;
   }
}

// The id of an entity that the peer lacks announces it first. Asked for
// before a record begins, it then comes back; asked for inside a record,
// which the announcement cuts, that record has to be written again.
TEST(Wire, AnIdAskedForBeforeARecordBeginsComesBackOnceItsEntityIsAnnounced) {
   auto const link = Vyr::make<Vyr::Link>("peer");
   Vyr::Ptr<Vyr::NboAttrLog::Out> const out(&link->out());
   auto const first = Vyr::make<PS::Status>("s1");
   Vyr::EntityId id = 0;
   ASSERT_NO_THROW(id = first->entityId(out, Vyr::EntityIdFor::valueRecord));
   EXPECT_EQ(taken(*link), Wire::wholeEntity("Hardware::PowerSupply::Status", Wire().str("s1"), id));
   EXPECT_EQ(first->entityId(out, Vyr::EntityIdFor::valueRecord), id);
   EXPECT_TRUE(taken(*link).bytes.empty()) << "announced once";

   auto const second = Vyr::make<PS::Status>("s2");
   out->nextHeaderIs({id, 300, 1, 0, 0, 0});
   EXPECT_THROW((void)second->entityId(out, Vyr::EntityIdFor::valueRecord), Vyr::AttrLogRecordException);
   EXPECT_FALSE(out->recordOpen()) << "the record begun was cut";
   EXPECT_EQ(taken(*link), Wire::wholeEntity("Hardware::PowerSupply::Status", Wire().str("s2"),
                                             second->entityId(out, Vyr::EntityIdFor::valueRecord)));
}

}  // namespace
