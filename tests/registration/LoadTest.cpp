// What loading the library tells the introspection registry. Each case
// loads the library in a child process of its own, since a library starts
// only once per process.
#include "Load.h"

#include <Vyr/Vyr.h>
#include <Vyr/log/Link.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>

#include <gtest/gtest.h>

#include <array>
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

// Whether a type object's flags are all clear, as it is made.
bool flagsClear(char const* name) {
   auto const* type = Vyr::VyrType::typeNode(name);
   return type && type->flags().word0 == 0 && type->flags().word1 == 0;
}

TEST(Load, WithoutAReadyRegistryTheTypesStayUndescribedButBound) {
   EXPECT_EXIT(loadAndCheck(false,
                            [](Lines const& lines) {
                               auto const* fan = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
                               int failed = expect(lines.empty(), "nothing described") +
                                            expect(fan != nullptr, "the fan's type is bound") +
                                            expect(fan && !fan->typeAttr()->attr("maxRpm"), "no records made");
                               for (char const* name :
                                    {"Hardware::PowerSupply::Fan", "Hardware::PowerSupply::FanId",
                                     "Hardware::PowerSupply::FanType", "Hardware::PowerSupplySlot::SlotStatus"}) {
                                  failed += expect(flagsClear(name), std::string(name) + ": its flags stay clear");
                               }
                               return failed;
                            }),
               testing::ExitedWithCode(0), "");
}

// Whether a type was described or not, its entities travel: a root made by
// name through its type object reaches the other end of a link.
TEST(Load, WithoutAReadyRegistryARootStillReplicates) {
   EXPECT_EXIT(loadAndCheck(false,
                            [](Lines const&) {
                               char const* const name = "Hardware::PowerSupply::Config";
                               auto const* type = Vyr::VyrType::typeNode(name);
                               if (!type) return expect(false, "the root's type is bound");
                               auto owner = Vyr::make<Vyr::Link>("mirror");
                               auto mirror = Vyr::make<Vyr::Link>("owner");
                               owner->mountIs(type->newEntity("psu", nullptr));
                               std::array<std::byte, 4096> buffer{};
                               try {
                                  while (std::size_t const n = owner->take(buffer)) mirror->give({buffer.data(), n});
                               } catch (std::exception const& e) {
                                  return expect(false, e.what());
                               }
                               return expect(flagsClear(name), "the type's flags stay clear") +
                                      expect(mirror->demuxer().mirror(name, "psu") != nullptr, "the root arrived");
                            }),
               testing::ExitedWithCode(0), "");
}

// Nor does a member need records to get its adapter through its owner's
// type: its place in the owner names the collection.
TEST(Load, WithoutAReadyRegistryAMembersAdapterIsMadeByItsPlaceInItsOwner) {
   EXPECT_EXIT(loadAndCheck(false,
                            [](Lines const&) {
                               auto const* type = Vyr::VyrType::typeNode("Hardware::PowerSupplySlot::Status");
                               if (!type) return expect(false, "the root's type is bound");
                               auto const root = type->newEntity("slots", nullptr);
                               Vyr::Name const name("a");
                               Vyr::GenericIf::List args;
                               args.append(Vyr::Name::_fwkType()->genericIf(&name, false));
                               args.append(nullptr);
                               try {
                                  auto const member =
                                      Vyr::VyrType::genericIf(root.get(), false)
                                          ->attributeOp({258, Vyr::GenericIf::AttributeOp::set}, nullptr,
                                                        Vyr::GenericIf::List_::make(std::move(args)));
                                  auto const link = Vyr::make<Vyr::Link>("mirror");
                                  link->mountIs(root);
                                  std::array<std::byte, 4096> buffer{};
                                  while (link->take(buffer) != 0) {
                                  }
                                  Vyr::Ptr<Vyr::NboAttrLog::Out> const out(&link->out());
                                  type->childAttrLogIs(nullptr, Vyr::Ptr<Vyr::PtrInterface>(member->obj()), out);
                                  return expect(link->take(buffer) > 0, "the member's record goes out");
                               } catch (std::exception const& e) {
                                  return expect(false, e.what());
                               }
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
