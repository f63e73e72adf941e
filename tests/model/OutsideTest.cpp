// The neighbouring models the power-supply types refer to: the bus
// identifiers and their ranges, a sensor's temperature, the access
// descriptor's settings and the FRU-data status.
#include "Fixtures.h"

#include <VyrOutside/Environment.h>
#include <VyrOutside/Hxm.h>
#include <VyrOutside/Smbus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;

struct BusIdType {
   char const* name;
   unsigned long long max;
   char const* rangeText;
   std::function<unsigned long long(Vyr::String8 const&)> parse;
   std::function<std::string(unsigned long long)> print;
};

template <class Id>
BusIdType busIdType(char const* name, unsigned long long max, char const* rangeText) {
   return {
       name, max, rangeText,
       [](Vyr::String8 const& text) { return static_cast<unsigned long long>(Vyr::strepToValue<Id>(text).value()); },
       [](unsigned long long v) { return str(valueToStrep(Id(static_cast<typename Id::ValueType>(v)))); }};
}

std::vector<BusIdType> const busIdTypes = {
    busIdType<Hardware::KytalAccelId>("KytalAccelId", 0x7f, "KytalAccelId::value > 0x7f not allowed"),
    busIdType<Hardware::KytalAgentId>("KytalAgentId", 0xff,
                                      "KytalAgentId::value < KytalAgentId::min or > KytalAgentId::max not allowed"),
    busIdType<Hardware::SmbusId>("SmbusId", 0x7f, "SmbusId::value > 0x7f not allowed"),
    busIdType<Hardware::SmbusDeviceId>("SmbusDeviceId", 0xff,
                                       "SmbusDeviceId::value < SmbusDeviceId::min or > SmbusDeviceId::max not allowed"),
    busIdType<Hardware::SmbusDelay>("SmbusDelay", 1000000,
                                    "SmbusDelay::value < SmbusDelay::min or > SmbusDelay::max not allowed"),
    busIdType<Hardware::SmbusTimeout>("SmbusTimeout", 60000,
                                      "SmbusTimeout::value < SmbusTimeout::min or > SmbusTimeout::max not allowed"),
};

TEST(BusIdentifiers, ZeroToTheMaximumReadBackAndAnythingElseIsRefused) {
   for (auto const& t : busIdTypes) {
      SCOPED_TRACE(t.name);
      for (unsigned long long v : {0ull, 1ull, t.max / 2, t.max}) {
         EXPECT_EQ(t.parse(Vyr::String8(t.print(v))), v) << v;
      }
      std::vector<std::string> const refused = {std::to_string(t.max + 1), std::to_string(t.max + 256),
                                                std::to_string(t.max + 4294967296ull), "-1", "99999999999999999999999"};
      for (auto const& text : refused) {
         try {
            t.parse(Vyr::String8(text));
            ADD_FAILURE() << text << " accepted";
         } catch (Vyr::RangeException const& e) {
            EXPECT_EQ(str(e.message()), t.rangeText) << text;
         }
      }
   }
}

TEST(BusIdentifiers, LoggedNumbersAreCheckedOnConversion) {
   EXPECT_EQ(Hardware::SmbusDelayInstance(1000000), Hardware::SmbusDelay(1000000));
   EXPECT_EQ(Hardware::SmbusTimeoutInstance(0), Hardware::SmbusTimeout(0));
   EXPECT_EQ(Hardware::SmbusAddrSizeInstance(3), Hardware::SmbusAddrSize::addrSize4);
   auto refusal = [](std::function<void()> const& f) -> std::string {
      try {
         f();
      } catch (Vyr::RangeException const& e) {
         return str(e.message());
      }
      return "";
   };
   EXPECT_EQ(refusal([] { Hardware::SmbusDelayInstance(1000001); }),
             "SmbusDelay::value < SmbusDelay::min or > SmbusDelay::max not allowed");
   EXPECT_EQ(refusal([] { Hardware::SmbusTimeoutInstance(60001); }),
             "SmbusTimeout::value < SmbusTimeout::min or > SmbusTimeout::max not allowed");
   EXPECT_EQ(refusal([] { Hardware::SmbusAddrSizeInstance(4); }), "SmbusAddrSize");
   EXPECT_EQ(refusal([] { Hardware::HxmStatus::HxmErrorInstance(4); }), "HxmStatus::HxmError");
   EXPECT_EQ(Hardware::HxmStatus::HxmErrorInstance(2), Hardware::HxmStatus::HxmError::checksumFailed);
}

TEST(SensorTemperature, NanIsAlwaysAChangeAndEqualReadingsAreNot) {
   auto const status = Vyr::make<Environment::Temperature::TempSensorStatus>("t1");
   EXPECT_TRUE(std::isnan(status->temperature()));
   auto const heard = watching<TemperatureRecorder>(status);

   status->temperatureIs(std::numeric_limits<double>::quiet_NaN());
   status->temperatureIs(std::numeric_limits<double>::quiet_NaN());
   EXPECT_EQ(status->changeCount(), 2u);
   status->temperatureIs(41.5);
   status->temperatureIs(41.5);
   EXPECT_EQ(status->temperature(), 41.5);
   status->temperatureIs(0.0);
   status->temperatureIs(-0.0);  // equal as numbers
   EXPECT_EQ(status->changeCount(), 4u);
   EXPECT_EQ(heard->heard, (Lines{"temperature", "temperature", "temperature", "temperature"}));
}

// Each of the ten settings: the same value does nothing; another is stored,
// counted and heard through its own hook.
TEST(AccessDescriptorSettings, EachSetterChangesOnlyForADifferentValue) {
   AccessValues const v;
   auto const desc = Vyr::make<SmbusUdex::UdexDesc>("bus0", smbusDevice(), v.kytalAccelId, v.busId, v.deviceId,
                                                    v.addrSize, v.writeNoStopReadCurrent, v.writeDelay, v.readDelay,
                                                    v.bug30005ExtraDelays, v.busTimeout, v.smbusAgentId);
   auto const heard = watching<UdexDescRecorder>(desc);
   using namespace Hardware;
   struct Case {
      char const* hook;
      std::function<void()> same, other;
      std::function<bool()> stored;
   };
   Case const cases[] = {
       {"kytalAccelId", [&] { desc->kytalAccelIdIs(v.kytalAccelId); },
        [&] { desc->kytalAccelIdIs(KytalAccelId(0x7f)); }, [&] { return desc->kytalAccelId() == KytalAccelId(0x7f); }},
       {"busId", [&] { desc->busIdIs(v.busId); }, [&] { desc->busIdIs(SmbusId(0)); },
        [&] { return desc->busId() == SmbusId(0); }},
       {"deviceId", [&] { desc->deviceIdIs(v.deviceId); }, [&] { desc->deviceIdIs(SmbusDeviceId(0x51)); },
        [&] { return desc->deviceId() == SmbusDeviceId(0x51); }},
       {"addrSize", [&] { desc->addrSizeIs(v.addrSize); }, [&] { desc->addrSizeIs(SmbusAddrSize::addrSize2); },
        [&] { return desc->addrSize() == SmbusAddrSize::addrSize2; }},
       {"writeNoStopReadCurrent", [&] { desc->writeNoStopReadCurrentIs(v.writeNoStopReadCurrent); },
        [&] { desc->writeNoStopReadCurrentIs(!v.writeNoStopReadCurrent); },
        [&] { return desc->writeNoStopReadCurrent() != v.writeNoStopReadCurrent; }},
       {"writeDelay", [&] { desc->writeDelayIs(v.writeDelay); }, [&] { desc->writeDelayIs(SmbusDelay(5)); },
        [&] { return desc->writeDelay() == SmbusDelay(5); }},
       {"readDelay", [&] { desc->readDelayIs(v.readDelay); }, [&] { desc->readDelayIs(SmbusDelay(6)); },
        [&] { return desc->readDelay() == SmbusDelay(6); }},
       {"bug30005ExtraDelays", [&] { desc->bug30005ExtraDelaysIs(v.bug30005ExtraDelays); },
        [&] { desc->bug30005ExtraDelaysIs(!v.bug30005ExtraDelays); },
        [&] { return desc->bug30005ExtraDelays() != v.bug30005ExtraDelays; }},
       {"busTimeout", [&] { desc->busTimeoutIs(v.busTimeout); }, [&] { desc->busTimeoutIs(SmbusTimeout(60000)); },
        [&] { return desc->busTimeout() == SmbusTimeout(60000); }},
       {"smbusAgentId", [&] { desc->smbusAgentIdIs(v.smbusAgentId); }, [&] { desc->smbusAgentIdIs(KytalAgentId(0)); },
        [&] { return desc->smbusAgentId() == KytalAgentId(0); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.hook);
      std::uint32_t const changes = desc->changeCount();
      c.same();
      EXPECT_EQ(desc->changeCount(), changes);
      EXPECT_EQ(heard->heard, Lines{});
      c.other();
      EXPECT_TRUE(c.stored());
      EXPECT_EQ(desc->changeCount(), changes + 1);
      EXPECT_EQ(heard->taken(), Lines{c.hook});
   }
}

TEST(FruDataStatus, DecodedDataIsCountedButHeardByNobody) {
   auto const status = Vyr::make<Hardware::HxmStatus>("fru");
   auto const heard = watching<HxmStatusRecorder>(status);
   status->hxmIs(Vyr::String8("decoded"));
   status->hxmErrorIs(Hardware::HxmStatus::HxmError::readFailed);
   status->hxmErrorIs(Hardware::HxmStatus::HxmError::readFailed);
   EXPECT_EQ(status->hxm(), "decoded");
   EXPECT_EQ(status->changeCount(), 2u);
   EXPECT_EQ(heard->heard, Lines{"hxmError"});
}

}  // namespace
