// What loading the library tells the introspection registry. Each case
// loads the library in a child process of its own, since a library starts
// only once per process.
#include "Described.h"
#include "Load.h"

#include <Vyr/Vyr.h>
#include <Vyr/log/Link.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using OstrelLoad::expect;
using OstrelLoad::Lines;
using OstrelLoad::loadAndCheck;
using OstrelLoad::wantLines;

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

// The model's entity types on Vyr::Entity in the order their type objects
// were made: each joins its base's queue of derived types then.
Lines madeOnEntity() {
   Lines out;
   for (auto const& type : Vyr::Entity::_fwkType()->derivedTypeQ()) {
      std::string name(type->qualifiedName().view());
      if (name.rfind("Hardware::PowerSupply", 0) == 0) out.push_back(std::move(name));
   }
   return out;
}

// The same types as the golden lists them, in declaration order, or by
// name within each file.
Lines onEntityInGolden(bool byName) {
   Lines out;
   for (auto const& line : typesOf(wantLines)) {
      auto const base = line.find(" base ");
      if (line.substr(base) == " base Entity") out.push_back(line.substr(5, base - 5));
   }
   auto const fileOf = [](std::string const& name) { return name.substr(0, name.rfind("::")); };
   for (auto first = out.begin(); byName && first != out.end();) {
      auto const last = std::find_if(first, out.end(), [&](auto const& n) { return fileOf(n) != fileOf(*first); });
      std::sort(first, last);
      first = last;
   }
   return out;
}

// Ready, a file's registration makes all its type objects before the first
// is bound, in the order of their qualified names; not ready, each is made
// as the start-up binds it, in declaration order.
TEST(Load, TheRegistrationMakesTheTypeObjectsInNameOrder) {
   for (bool const ready : {true, false}) {
      EXPECT_EXIT(loadAndCheck(ready,
                               [ready](Lines const&) {
                                  Lines const made = madeOnEntity();
                                  std::string order;
                                  for (auto const& name : made) order += " " + name;
                                  return expect(!made.empty(), "entity types on Vyr::Entity") +
                                         expect(made == onEntityInGolden(ready), "made in the order" + order);
                               }),
                  testing::ExitedWithCode(0), "")
          << (ready ? "ready" : "not ready");
   }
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

// Each type once, in the order of the description's golden.
TEST(Load, DescribesTheThreeFilesOnceInTheirOrder) {
   EXPECT_EXIT(loadAndCheck(true,
                            [](Lines const& lines) {
                               Lines const types = typesOf(lines);
                               Lines const want = typesOf(wantLines);
                               int failed = expect(!want.empty(), "the golden names the model's types");
                               for (std::size_t i = 0; i < std::max(types.size(), want.size()); ++i) {
                                  std::string const got = i < types.size() ? types[i] : "(none)";
                                  failed += expect(i < want.size() && got == want[i],
                                                   "type " + std::to_string(i) + ": " + got);
                               }
                               auto const* fan = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
                               auto const maxRpm = fan ? fan->typeAttr()->attr("maxRpm") : nullptr;
                               return failed + expect(maxRpm && maxRpm->attributeId() == 261, "maxRpm is 261");
                            }),
               testing::ExitedWithCode(0), "");
}

}  // namespace
