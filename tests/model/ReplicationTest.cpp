// A configuration root mirrored into a second end of a link.
#include "Fixtures.h"
#include "Links.h"

#include <Ostrel/Config.h>

#include <gtest/gtest.h>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensorId;

Vyr::Ptr<SmbusUdex::UdexDesc> descriptorIn(PS::Config& config, char const* name) {
   return config.udexDescIs(name, smbusDevice(), Hardware::KytalAccelId(1), Hardware::SmbusId(2),
                            Hardware::SmbusDeviceId(3), Hardware::SmbusAddrSize::addrSize1, true,
                            Hardware::SmbusDelay(10), Hardware::SmbusDelay(20), false, Hardware::SmbusTimeout(30),
                            Hardware::KytalAgentId(4));
}

TEST(Replication, AMountedRootArrivesWholeWithItsDevicesSensorsAndFans) {
   auto config = PS::configFactory("psu");
   auto desc = descriptorIn(*config, "bus0");
   auto device = config->powerSupplyIs(3, 0x100, 0x200, desc, Fru::GenerationId(7));
   device->tempSensorIs(TempSensorId(1), tempConfig(), tempStatusAt(41.5));
   device->fanIs(FanId(2), fanConfig(), fanStatus())->maxRpmIs(9000);
   device->readyIs(true);

   LinkPair links;
   links.owner->mountIs(config);
   links.pump();

   auto copy = links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_NE(copy.get(), config.get());
   auto copied = copy->powerSupply(3);
   ASSERT_TRUE(copied);
   EXPECT_EQ(copied->idPromOffset(), 0x100u);
   EXPECT_EQ(copied->psmiDeviceOffset(), 0x200u);
   EXPECT_EQ(copied->generationId().value(), 7u);
   ASSERT_TRUE(copied->udexDesc());
   EXPECT_EQ(copied->udexDesc().get(), copy->udexDesc("bus0").get());
   EXPECT_EQ(copied->udexDesc()->busTimeout().value(), 30u);
   EXPECT_TRUE(copied->ready());
   ASSERT_TRUE(copied->tempSensor(TempSensorId(1)));
   EXPECT_EQ(copied->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperature(), 41.5);
   ASSERT_TRUE(copied->fan(FanId(2)));
   EXPECT_EQ(copied->fan(FanId(2))->maxRpm(), 9000u);

   // Later changes follow.
   device->fan(FanId(2))->maxRpmIs(8000);
   device->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperatureIs(50);
   config->powerSupplyIs(4, 1, 2, nullptr, Fru::GenerationId(1));
   links.pump();
   EXPECT_EQ(copied->fan(FanId(2))->maxRpm(), 8000u);
   EXPECT_EQ(copied->tempSensor(TempSensorId(1))->tempSensorEnvStatus()->temperature(), 50);
   EXPECT_TRUE(copy->powerSupply(4));
   config->powerSupplyDel(3);
   links.pump();
   EXPECT_FALSE(copy->powerSupply(3));
}

}  // namespace
