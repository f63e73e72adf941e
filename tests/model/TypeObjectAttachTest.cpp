// How a member of a collection gets its stream adapter on a link: its
// owner's type object takes the collection's record, finds the owner's
// adapter on that link and has it make the member's, which writes the
// element record that tells the peer the member's id. A name that is none of
// the type's own collections is its base type's to answer.
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/Companions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace EntityFixtures;

Vyr::Ptr<Vyr::VyrAttr const> recordOf(Vyr::VyrType const* type, char const* name) {
   return type->typeAttr()->attr(name);
}

struct Mounted {
   Vyr::Ptr<PS::Config> config = PS::configFactory("psu");
   LinkPair links;
   Vyr::Ptr<Vyr::NboAttrLog::Out> out{&links.owner->out()};
   Mounted() {
      links.owner->mountIs(config);
      links.pump();
   }
   // The element record of `device`, as the root's adapter writes it.
   Wire elementOf(Vyr::Ptr<PS::Device> const& device) const {
      auto const adapter = device->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(out));
      auto const root = config->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(out));
      if (!adapter || !root) return Wire();
      return Wire::record(root->entityId(), 258, 1, 0, 151, 0,
                          Wire().u32(device->slot()).u64(1).u64(2).u64(0).u32(3).u64(adapter->entityId()));
   }
};

TEST(TypeObjectAttach, AMemberGetsItsAdapterThroughItsOwnersByTheCollectionsName) {
   Mounted end;
   Vyr::VyrType const* const type = PS::Config::_fwkType();
   // Made without a word to anyone: the peer has not heard of it.
   auto const device = end.config->newPowerSupply(7, 1, 2, nullptr, Fru::GenerationId(3));
   auto const record = recordOf(type, "powerSupply");
   std::uint32_t const accesses = type->accessCount();
   type->childAttrLogIs(record, device, end.out);
   EXPECT_EQ(type->accessCount(), accesses) << "its own collection counts no access of the type";
   Wire const sent = taken(*end.links.owner);
   EXPECT_EQ(sent, end.elementOf(device));
   end.links.mirror->give(sent.bytes);
   end.links.pump();
   auto const copy = end.links.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_TRUE(copy->powerSupply(7)) << "the peer has the member";
}

// The framework's own road: an id asked for of a member the peer lacks.
TEST(TypeObjectAttach, AMemberThatAnIdIsAskedOfIsAnnouncedThroughItsOwnersType) {
   Mounted end;
   auto const device = end.config->newPowerSupply(8, 1, 2, nullptr, Fru::GenerationId(3));
   Vyr::EntityId const id = device->entityId(end.out, Vyr::EntityIdFor::valueRecord);
   // The element record, then the member's own state.
   Wire sent = taken(*end.links.owner);
   Wire const element = end.elementOf(device);
   sent.bytes.resize(std::min(sent.bytes.size(), element.bytes.size()));
   EXPECT_EQ(sent, element);
   auto const adapter = device->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(end.out));
   EXPECT_TRUE(adapter && adapter->entityId() == id);
}

TEST(TypeObjectAttach, WhatTheTypeDoesNotHoldIsItsBasesToRefuse) {
   Mounted end;
   auto const device = end.config->powerSupplyIs(1, 1, 2, nullptr, Fru::GenerationId(3));
   auto const fan = device->fanIs(PS::FanId(1), nullptr, nullptr);
   end.links.pump();
   Vyr::VyrType const* const deviceType = PS::Device::_fwkType();
   Vyr::VyrType const* const configType = PS::Config::_fwkType();
   auto const supplies = recordOf(configType, "powerSupply");
   auto const descriptors = recordOf(configType, "udexDesc");
   auto const stray = Vyr::make<PS::Device>(9, 1, 2, nullptr, Fru::GenerationId(3));
   struct Case {
      char const* what;
      Vyr::VyrType const* type;
      std::function<void()> call;
      std::string error;
      std::uint32_t typeAccesses;
   };
   Case const cases[] = {
       {"another type's collection", deviceType, [&] { deviceType->childAttrLogIs(descriptors, fan, end.out); },
        "attribute log: Entity has no collection udexDesc", 1},
       {"no collection named", deviceType, [&] { deviceType->childAttrLogIs(nullptr, stray, end.out); },
        "attribute log: Entity has no collection of that member", 1},
       {"no member", configType, [&] { configType->childAttrLogIs(supplies, nullptr, end.out); },
        "null element for Hardware::PowerSupply::Config::powerSupply not allowed", 0},
       {"a member of no owner", configType, [&] { configType->childAttrLogIs(supplies, stray, end.out); },
        "attribute log: a member of Hardware::PowerSupply::Config::powerSupply without its owner on the link to mirror",
        0},
   };
   for (Case const& c : cases) {
      std::uint32_t const before = c.type->accessCount();
      EXPECT_EQ(rangeErrorOf(c.call), c.error) << c.what;
      EXPECT_EQ(c.type->accessCount() - before, c.typeAccesses) << c.what;
      EXPECT_TRUE(taken(*end.links.owner).bytes.empty()) << c.what;
   }
}

}  // namespace
