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
                               return expect(type->isEntity(), "the type is an entity type") +
                                      expect(mirror->demuxer().mirror(name, "psu") != nullptr, "the root arrived");
                            }),
               testing::ExitedWithCode(0), "");
}

// Each type once, in the order of the description's golden.
TEST(Load, DescribesTheThreeFilesOnceInTheirOrder) {
   EXPECT_EXIT(loadAndCheck(true,
                            [](Lines const& lines) {
                               Lines const types = typesOf(lines);
                               Lines const want = typesOf(wantLines);
                               int failed = expect(want.size() == 25, "the golden names the 25 model types");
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
