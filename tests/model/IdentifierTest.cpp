// The sensor and fan identifiers: their ranges, and their text forms read
// back to the same value.
#include "Fixtures.h"
#include "Wire.h"

#include <Ostrel/Ids.h>
#include <VyrOutside/Smbus.h>

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/pattern/LogValues.h>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
namespace PS = Hardware::PowerSupply;

struct IdType {
   char const* name;
   unsigned max;
   char const* rangeText;
   std::function<unsigned(Vyr::String8 const&)> parse;  // the value of a whole text
   std::function<std::string(unsigned)> print;          // the text form of a value
   std::function<std::string(unsigned)> stream;         // what the stream operator writes
};

template <class Id>
IdType idType(char const* name, unsigned max, char const* rangeText) {
   return {name,
           max,
           rangeText,
           [](Vyr::String8 const& text) { return unsigned(Vyr::strepToValue<Id>(text).value()); },
           [](unsigned v) { return str(valueToStrep(Id(static_cast<std::uint8_t>(v)))); },
           [](unsigned v) {
              std::ostringstream os;
              os << Id(static_cast<std::uint8_t>(v));
              return os.str();
           }};
}

std::vector<IdType> const idTypes = {
    idType<PS::FanId>("FanId", 4, "FanId::value < FanId::min or > FanId::max not allowed"),
    idType<PS::TempSensorId>("TempSensorId", 4,
                             "TempSensorId::value < TempSensorId::min or > TempSensorId::max not allowed"),
    idType<PS::VoltageSensorId>("VoltageSensorId", 10,
                                "VoltageSensorId::value < VoltageSensorId::min or > VoltageSensorId::max not allowed"),
    idType<PS::CurrentSensorId>("CurrentSensorId", 10,
                                "CurrentSensorId::value < CurrentSensorId::min or > CurrentSensorId::max not allowed"),
    idType<PS::OutputVoltageSensorId>("OutputVoltageSensorId", 10,
                                      "OutputVoltageSensorId::value < OutputVoltageSensorId::min or > "
                                      "OutputVoltageSensorId::max not allowed"),
    idType<PS::OutputCurrentSensorId>("OutputCurrentSensorId", 10,
                                      "OutputCurrentSensorId::value < OutputCurrentSensorId::min or > "
                                      "OutputCurrentSensorId::max not allowed"),
};

TEST(SensorIdentifiers, EveryValueInRangeReadsBackFromItsTextForm) {
   for (auto const& t : idTypes) {
      SCOPED_TRACE(t.name);
      for (unsigned v = 1; v <= t.max; ++v) {
         std::string const text = t.print(v);
         EXPECT_EQ(text, std::to_string(v));
         EXPECT_EQ(t.stream(v), text);
         EXPECT_EQ(t.parse(Vyr::String8(text)), v);
      }
   }
}

// Any integer outside 1 to the maximum is the identifier's own error,
// however large: no part of it is taken for the value.
TEST(SensorIdentifiers, IntegersOutsideTheRangeAreRefusedWithTheTypesOwnText) {
   for (auto const& t : idTypes) {
      SCOPED_TRACE(t.name);
      std::vector<std::string> const refused = {"0",          std::to_string(t.max + 1),   "255", "256",
                                                "257",        std::to_string(256 + t.max), "-1",  "-257",
                                                "4294967297", "99999999999999999999999"};
      for (auto const& text : refused) {
         SCOPED_TRACE(text);
         try {
            t.parse(Vyr::String8(text));
            ADD_FAILURE() << "accepted";
         } catch (Vyr::RangeException const& e) {
            EXPECT_EQ(str(e.message()), t.rangeText);
         }
      }
   }
}

TEST(SensorIdentifiers, TextThatIsNoIntegerIsTheReadersErrorNamingTheValue) {
   for (char const* text : {"", "x", " 3", "four"}) {
      SCOPED_TRACE(text);
      try {
         Vyr::strepToValue<PS::FanId>(Vyr::String8(text));
         ADD_FAILURE() << "accepted";
      } catch (Vyr::RangeException const& e) {
         std::string const message = str(e.message());
         EXPECT_NE(message.find("attribute value"), std::string::npos) << message;
         EXPECT_EQ(message.find("FanId::max"), std::string::npos) << message;
      }
   }
}

TEST(SensorIdentifiers, TextLeftAfterTheNumberIsJunk) {
   try {
      Vyr::strepToValue<PS::FanId>(Vyr::String8("3x"));
      ADD_FAILURE() << "accepted";
   } catch (Vyr::RangeException const& e) {
      EXPECT_EQ(str(e.message()), "junk at column 1 deserializing 3x");
   }
   try {
      Vyr::strepToValue<PS::VoltageSensorId>(Vyr::String8("10 "));
      ADD_FAILURE() << "accepted";
   } catch (Vyr::RangeException const& e) {
      EXPECT_EQ(str(e.message()), "junk at column 2 deserializing 10 ");
   }
}

// Reading one identifier out of a longer text stops right after its number.
TEST(SensorIdentifiers, ReadingStopsAfterTheNumber) {
   Vyr::String8 const text("2,10");
   auto it = text.begin();
   auto const end = text.end();
   PS::FanId const fan(it, end);
   EXPECT_EQ(fan.value(), 2u);
   EXPECT_EQ(it.index(), 1);
   ++it;
   PS::CurrentSensorId const current(it, end);
   EXPECT_EQ(current.value(), 10u);
   EXPECT_EQ(it.index(), 4);

   Vyr::String8 const over("5,1");
   auto at = over.begin();
   EXPECT_THROW(PS::TempSensorId(at, over.end()), Vyr::RangeException);
}

// On the log an identifier is its number in its own width; read back, it is
// taken as it came, out of range or not: the readers test the range.
TEST(SensorIdentifiers, TravelAsTheirNumberAndComeBackAsItCame) {
   auto const out = Vyr::make<Vyr::NboAttrLog::Out>("peer", 64 * 1024);
   out->nextHeaderIs({5, 258, 0, 0, 0, 0});
   *out << Vyr::NboAttrLog::TransactToken::begin;
   out << PS::FanId(3) << PS::CurrentSensorId(10) << Hardware::SmbusDelay(70000);
   *out << Vyr::NboAttrLog::TransactToken::end;
   std::vector<std::byte> bytes(out->queued());
   bytes.resize(out->take(bytes));
   EXPECT_EQ(Wire{bytes}, Wire::record(5, 258, 0, 0, 0, 0, Wire().u8(3).u8(10).u32(70000)));

   auto const in = Vyr::make<Vyr::NboAttrLog::In>(64, nullptr);
   std::byte const given[] = {std::byte{0}, std::byte{200}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{9}};
   ASSERT_EQ(in->given(given), sizeof given);
   EXPECT_EQ(PS::FanId(in.get(), Vyr::StreamBogon()).value(), 0u);
   EXPECT_EQ(PS::TempSensorId(in.get(), Vyr::StreamBogon()).value(), 200u);
   EXPECT_EQ(Hardware::SmbusTimeout(in.get(), Vyr::StreamBogon()).value(), 9u);
}

// Every value that travels as one number goes in its own width and comes back
// as it went, the widths no model type uses yet included.
TEST(LogValues, EachFixedWidthValueTravelsInItsOwnWidth) {
   auto const out = Vyr::make<Vyr::NboAttrLog::Out>("peer", 64 * 1024);
   out->nextHeaderIs({5, 258, 0, 0, 0, 0});
   *out << Vyr::NboAttrLog::TransactToken::begin;
   Vyr::logWrite(*out, std::uint8_t{0xab}, out);
   Vyr::logWrite(*out, std::uint16_t{0xbeef}, out);
   Vyr::logWrite(*out, 0xdeadbeefu, out);
   Vyr::logWrite(*out, std::uint64_t{0x0123456789abcdef}, out);
   Vyr::logWrite(*out, -5, out);
   Vyr::logWrite(*out, true, out);
   Vyr::logWrite(*out, 2.5, out);
   Vyr::logWrite(*out, Hardware::SmbusAddrSize::addrSize4, out);
   *out << Vyr::NboAttrLog::TransactToken::end;
   std::vector<std::byte> bytes(out->queued());
   bytes.resize(out->take(bytes));
   Wire const values = Wire()
                           .u8(0xab)
                           .u16(0xbeef)
                           .u32(0xdeadbeef)
                           .u64(0x0123456789abcdef)
                           .i32(-5)
                           .u8(1)
                           .u64(std::bit_cast<std::uint64_t>(2.5))
                           .u32(3);
   EXPECT_EQ(Wire{bytes}, Wire::record(5, 258, 0, 0, 0, 0, values));

   auto const in = Vyr::make<Vyr::NboAttrLog::In>(64, nullptr);
   ASSERT_EQ(in->given(values.bytes), values.bytes.size());
   EXPECT_EQ(Vyr::logRead<std::uint8_t>(*in, nullptr), 0xab);
   EXPECT_EQ(Vyr::logRead<std::uint16_t>(*in, nullptr), 0xbeef);
   EXPECT_EQ(Vyr::logRead<unsigned>(*in, nullptr), 0xdeadbeefu);
   EXPECT_EQ(Vyr::logRead<std::uint64_t>(*in, nullptr), 0x0123456789abcdefu);
   EXPECT_EQ(Vyr::logRead<int>(*in, nullptr), -5);
   EXPECT_TRUE(Vyr::logRead<bool>(*in, nullptr));
   EXPECT_EQ(Vyr::logRead<double>(*in, nullptr), 2.5);
   EXPECT_EQ(Vyr::logRead<Hardware::SmbusAddrSize>(*in, nullptr), Hardware::SmbusAddrSize::addrSize4);
}

}  // namespace
