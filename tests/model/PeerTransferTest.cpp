// A peer's whole transfer of a collection, as the end that receives it sees
// it: the members its begin marks, what its end removes, and what each of
// its records counts as accesses of the receiving root.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/Config.h>
#include <OstrelFixed/Config.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>

#include <Vyr/log/StreamAdapter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// The id of `e` on the wire from the owner: the owner's own id of it.
std::uint64_t ownerId(Vyr::Entity const& e, LinkPair const& links) {
   return e.vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&links.owner->out()))->entityId();
}

// A root mirrored, its collection of attribute 258 holding member 1 from the
// owner and member 2 of the copy's own, both sent; the records by which the
// owner sends member 1 again, adds member 3, or marks the collection.
struct Mirror {
   explicit Mirror(char const* name) : what(name) {}

   char const* what;
   std::shared_ptr<LinkPair> links = std::make_shared<LinkPair>();
   Vyr::Ptr<Vyr::Entity> copy;
   std::uint64_t rootId = 0;
   std::function<bool(unsigned)> holds;
   std::function<Wire()> again;
   std::function<void()> third;  // the owner adds member 3

   Wire marker(std::uint8_t type) const { return Wire::marker(rootId, 258, type); }
   void give(Wire const& w) const { links->mirror->give(w.bytes); }
   std::string members() const {
      std::string held;
      for (unsigned k = 1; k <= 3; ++k) {
         if (holds(k)) held += std::to_string(k);
      }
      return held;
   }
};

// `root` mounted and mirrored, with `own` made at the copy and sent; `third`
// adds member 3 at the owner.
template <class Root, class Own, class Third>
Vyr::Ptr<Root> mirrored(Mirror& m, Vyr::Ptr<Root> const& root, Own&& own, Third third) {
   m.links->owner->mountIs(root);
   m.links->pump();
   auto const copy = m.links->mirror->template mirror<Root>(root->name());
   own(*copy);
   m.links->pump();
   m.copy = copy;
   m.rootId = ownerId(*root, *m.links);
   m.third = [root, third, links = m.links] {
      third(*root);
      links->pump();
   };
   return copy;
}

Mirror powerSupplies() {
   Mirror m("power-supply root");
   auto const config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1));
   auto const copy = mirrored(
       m, config, [](PS::Config& c) { c.powerSupplyIs(2, 2, 2, nullptr, Fru::GenerationId(2)); },
       [](PS::Config& c) { c.powerSupplyIs(3, 3, 3, nullptr, Fru::GenerationId(3)); });
   m.holds = [copy](unsigned k) { return copy->powerSupply().find(k) != nullptr; };
   m.again = [rootId = m.rootId, id = ownerId(*device, *m.links)] {
      return Wire::record(rootId, 258, 1, 0, 151, 0, Wire().u32(1).u64(1).u64(1).u64(0).u32(1).u64(id));
   };
   return m;
}

Mirror presenceSignals() {
   Mirror m("cell configuration");
   auto const cells = Vyr::make<PS::CellConfig>("cells");
   auto const gpo = Vyr::make<Fru::Gpo>("g1");
   cells->psuPresentGpoIs(Fru::SlotId(1), gpo);
   auto const copy = mirrored(
       m, cells, [](PS::CellConfig& c) { c.psuPresentGpoIs(Fru::SlotId(2), Vyr::make<Fru::Gpo>("g2")); },
       [gpo](PS::CellConfig& c) { c.psuPresentGpoIs(Fru::SlotId(3), gpo); });
   m.holds = [copy](unsigned k) { return copy->psuPresentGpo().find(Fru::SlotId(k)) != nullptr; };
   m.again = [rootId = m.rootId, id = ownerId(*gpo, *m.links)] {
      return Wire::record(rootId, 258, 1, 0, 0, 0, Wire().u32(1).u64(id));
   };
   return m;
}

Mirror fixedSupplies() {
   Mirror m("fixed root");
   auto const fixed = Fixed::configFactory("fixed");
   auto const one = fixed->fixedConfigIs(Fru::SlotId(1), "PS1", nullptr, nullptr);
   auto const copy = mirrored(
       m, fixed, [](Fixed::Config& c) { c.fixedConfigIs(Fru::SlotId(2), "PS2", nullptr, nullptr); },
       [](Fixed::Config& c) { c.fixedConfigIs(Fru::SlotId(3), "PS3", nullptr, nullptr); });
   m.holds = [copy](unsigned k) { return copy->fixedConfig().find(Fru::SlotId(k)) != nullptr; };
   m.again = [rootId = m.rootId, id = ownerId(*one, *m.links)] {
      return Wire::record(rootId, 258, 1, 0, 151, 0, Wire().u32(1).str("PS1").u64(0).u64(0).u64(id));
   };
   return m;
}

Vyr::Name slotName(unsigned k) { return Vyr::Name("s" + std::to_string(k)); }

Mirror slotConfigurations() {
   Mirror m("slot configuration root");
   auto const slots = Slot::configFactory("slots");
   auto const one = slots->slotConfigIs(slotName(1), Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const copy = mirrored(
       m, slots, [](Slot::Config& c) { c.slotConfigIs(slotName(2), Fru::SlotId(2), nullptr, nullptr, nullptr, false); },
       [](Slot::Config& c) { c.slotConfigIs(slotName(3), Fru::SlotId(3), nullptr, nullptr, nullptr, false); });
   m.holds = [copy](unsigned k) { return copy->slotConfig().find(slotName(k)) != nullptr; };
   m.again = [rootId = m.rootId, id = ownerId(*one, *m.links)] {
      return Wire::record(rootId, 258, 1, 0, 151, 0, Wire().str("s1").u32(1).u64(0).u64(0).u64(0).u8(0).u64(id));
   };
   return m;
}

Mirror slotStatuses() {
   Mirror m("slot status root");
   auto const statuses = Slot::statusFactory("statuses");
   auto const one = statuses->slotStatusIs(slotName(1), nullptr);
   auto const copy = mirrored(
       m, statuses, [](Slot::Status& c) { c.slotStatusIs(slotName(2), nullptr); },
       [](Slot::Status& c) { c.slotStatusIs(slotName(3), nullptr); });
   m.holds = [copy](unsigned k) { return copy->slotStatus().find(slotName(k)) != nullptr; };
   m.again = [rootId = m.rootId, id = ownerId(*one, *m.links)] {
      return Wire::record(rootId, 258, 1, 0, 151, 0, Wire().str("s1").u64(0).u64(id));
   };
   return m;
}

std::vector<Mirror (*)()> const collections = {powerSupplies, presenceSignals, fixedSupplies, slotConfigurations,
                                               slotStatuses};

// A begin marks every member, a second begin marks them all again, and an
// abort leaves the marks: the end removes what the peer has not sent since
// the last begin, and what it never had.
TEST(PeerTransfer, TheEndRemovesWhatThePeerHasNotSentSinceTheLastBegin) {
   struct Case {
      char const* steps;  // b begin, a abort, e end, 1 member 1 sent again
      char const* kept;
   };
   Case const cases[] = {
       {"b1e", "1"}, {"b1be", ""}, {"b1b1e", "1"}, {"bae", ""}, {"b1ae", "1"}, {"ba1e", "1"}, {"b1abe", ""},
   };
   for (auto const make : collections) {
      for (Case const& c : cases) {
         Mirror const m = make();
         SCOPED_TRACE(std::string(m.what) + ": " + c.steps);
         ASSERT_EQ(m.members(), "12");
         for (char const* step = c.steps; *step; ++step) {
            switch (*step) {
               case 'b':
                  m.give(m.marker(0));
                  break;
               case 'a':
                  m.give(m.marker(1));
                  break;
               case 'e':
                  m.give(m.marker(2));
                  break;
               default:
                  m.give(m.again());
            }
         }
         EXPECT_EQ(m.members(), c.kept);
      }
   }
}

// What each of the peer's records counts on the receiving root: a new member
// two look-ups, the insert's and its hook's, as does one sent again; a
// marker's walk one, or two where the root counts its end as well; the end
// that many for each walk, and its hook's look-up for each member removed; a
// remount one look-up for each member, where the root looks them up, and so
// does the end of the link, whose members' adapters have gone before the
// root's, so that its walk would find none.
TEST(PeerTransfer, EachRecordCountsTheAccessesOfItsLookUpsAndWalks) {
   struct Counts {
      std::uint32_t added, again, begin, abort, end, remount, linkEnd;
   };
   struct Case {
      Mirror (*make)();
      Counts counts;
   };
   Case const cases[] = {
       {powerSupplies, {2, 2, 1, 1, 4, 1, 2}},
       {slotConfigurations, {2, 2, 2, 2, 6, 1, 2}},
       {slotStatuses, {2, 2, 2, 2, 6, 1, 2}},
       {fixedSupplies, {2, 2, 1, 1, 4, 0, 0}},
   };
   for (Case const& c : cases) {
      Mirror const m = c.make();
      SCOPED_TRACE(m.what);
      auto const delta = [&](auto&& f) {
         std::uint32_t const before = m.copy->accessCount();
         f();
         return m.copy->accessCount() - before;
      };
      EXPECT_EQ(delta(m.third), c.counts.added) << "a new member";
      EXPECT_EQ(delta([&] { m.give(m.again()); }), c.counts.again) << "a member sent again";
      EXPECT_EQ(delta([&] { m.give(m.marker(0)); }), c.counts.begin) << "a begin";
      EXPECT_EQ(delta([&] { m.give(m.again()); }), c.counts.again) << "a member sent again in a transfer";
      EXPECT_EQ(delta([&] { m.give(m.marker(1)); }), c.counts.abort) << "an abort";
      EXPECT_EQ(delta([&] { m.give(m.marker(2)); }), c.counts.end) << "an end removing member 2 and 3";
      EXPECT_EQ(m.members(), "1");
      auto const adapter = m.copy->vyrNboAttrLogSa(Vyr::Ptr<Vyr::NboAttrLog::Out const>(&m.links->mirror->out()));
      EXPECT_EQ(delta([&] { adapter->doRemountSelf(nullptr); }), c.counts.remount) << "a remount";

      Mirror const ended = c.make();
      std::uint32_t const before = ended.copy->accessCount();
      ended.links->mirror = nullptr;
      EXPECT_EQ(ended.copy->accessCount() - before, c.counts.linkEnd) << "the end of the link";
   }
}

}  // namespace
