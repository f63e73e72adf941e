// What loading the library tells the introspection registry. Each case
// loads the library in a child process of its own, since a library starts
// only once per process.
#include "Load.h"

#include <Vyr/Vyr.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OstrelLoad::expect;
using OstrelLoad::Lines;
using OstrelLoad::loadAndCheck;

// The model's own types; the neighbouring models describe theirs first.
Lines typesOf(Lines const& lines) {
   Lines out;
   for (auto const& l : lines) {
      if (l.rfind("type Hardware::PowerSupply", 0) == 0) out.push_back(l);
   }
   return out;
}

TEST(Load, WithoutAReadyRegistryTheTypesStayUndescribedButBound) {
   EXPECT_EXIT(loadAndCheck(false,
                            [](Lines const& lines) {
                               auto const* fan = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
                               return expect(lines.empty(), "nothing described") +
                                      expect(fan != nullptr, "the fan's type is bound") +
                                      expect(fan && !fan->typeAttr()->attr("maxRpm"), "no records made");
                            }),
               testing::ExitedWithCode(0), "");
}

TEST(Load, DescribesTheThreeFilesOnceInTheirOrder) {
   EXPECT_EXIT(loadAndCheck(true,
                            [](Lines const& lines) {
                               Lines const types = typesOf(lines);
                               Lines const want = {
                                   "type Hardware::PowerSupplySlot::SlotConfig base HxmConfig",
                                   "type Hardware::PowerSupplySlot::SlotStatus base HxmStatus",
                                   "type Hardware::PowerSupplySlot::SlotStatus::SlotState base null",
                                   "type Hardware::PowerSupplySlot::Config base Entity",
                                   "type Hardware::PowerSupplySlot::Status base Entity",
                                   "type Hardware::PowerSupply::FanId base null",
                                   "type Hardware::PowerSupply::TempSensorId base null",
                                   "type Hardware::PowerSupply::OutputCurrentSensorId base null",
                                   "type Hardware::PowerSupply::OutputVoltageSensorId base null",
                                   "type Hardware::PowerSupply::TempSensor base Entity",
                                   "type Hardware::PowerSupply::FanType base null",
                                   "type Hardware::PowerSupply::Fan base Entity",
                                   "type Hardware::PowerSupply::VoltageSensorId base null",
                                   "type Hardware::PowerSupply::VoltageSensor base Entity",
                                   "type Hardware::PowerSupply::CurrentSensorId base null",
                                   "type Hardware::PowerSupply::CurrentSensor base Entity",
                                   "type Hardware::PowerSupply::Device base Entity",
                                   "type Hardware::PowerSupply::CellConfig base Entity",
                                   "type Hardware::PowerSupply::CliConfig base Entity",
                                   "type Hardware::PowerSupply::Config base Entity",
                                   "type Hardware::PowerSupply::Status base Entity",
                                   "type Hardware::PowerSupply::PowerStatusPtrDir base Entity",
                                   "type Hardware::PowerSupplyFixed::PowerSupplyFixedConfig base Entity",
                                   "type Hardware::PowerSupplyFixed::Config base Entity",
                                   "type Hardware::PowerSupplyFixed::Status base Entity",
                               };
                               auto const* fan = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
                               auto const maxRpm = fan ? fan->typeAttr()->attr("maxRpm") : nullptr;
                               return expect(types == want, "types described once, in order") +
                                      expect(maxRpm && maxRpm->attributeId() == 261, "maxRpm is 261");
                            }),
               testing::ExitedWithCode(0), "");
}

}  // namespace
