// Every kind of root converges over a link: with room, under back-pressure
// while it changes, and after a reconnect. Two entities are equal when a
// fresh mount of each writes the same bytes: every value, element and
// referenced entity is in them, and nothing else.
#include "Fixtures.h"
#include "Links.h"
#include "Wire.h"

#include <Ostrel/CellConfig.h>
#include <Ostrel/CliConfig.h>
#include <Ostrel/Config.h>
#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>
#include <OstrelFixed/Config.h>
#include <OstrelFixed/Status.h>
#include <OstrelSlot/Config.h>
#include <OstrelSlot/SlotConfig.h>
#include <OstrelSlot/SlotStatus.h>
#include <OstrelSlot/Status.h>
#include <VyrOutside/Fru.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensorId;

// Drives pairs of links with random but repeatable changes and compares what each end would send.
// Each kind of root comes as a record of functions: make it, change it, find its mirror, so one
// test loop serves them all through the Entity base. A snapshot uses a fresh pair of links each
// time, so nothing already sent on a working link can affect the bytes. The copy outlives its
// first link and is handed to a second one, which must bring it up to date in place.
Wire snapshot(Vyr::Ptr<Vyr::Entity> const& e) {
   LinkPair fresh;
   fresh.owner->mountIs(e);
   return taken(*fresh.owner);
}

Vyr::Name nameAt(char const* prefix, unsigned i) { return Vyr::Name(prefix + std::to_string(i)); }

// A root, and a change to make to it with a random number.
struct Kind {
   char const* what;
   std::function<Vyr::Ptr<Vyr::Entity>()> make;
   // The root arrives as its base type and each function casts it back, so a change must be used
   // with a root from the same record.
   std::function<void(Vyr::Entity&, unsigned)> change;
   std::function<Vyr::Ptr<Vyr::Entity>(Vyr::Link&)> mirrorOf;
};

// The name must be the one the root was made with, as the mirror is looked up by it. Just the
// pointer is captured, so it must point to text that outlives the function, as the literals below
// do.
template <class Root>
std::function<Vyr::Ptr<Vyr::Entity>(Vyr::Link&)> mirrored(char const* name) {
   return [name](Vyr::Link& link) { return Vyr::Ptr<Vyr::Entity>(link.mirror<Root>(name)); };
}

// One random number picks both target and action by remainder and division, so an action often
// meets an absent element; those that need one test the lookup first. For power supplies, 47 gives
// slot 7 and action 47 / 20 % 5 = 2, which flips that device's ready flag.
std::vector<Kind> kinds() {
   return {
       {"power supplies", [] { return Vyr::Ptr<Vyr::Entity>(PS::configFactory("psu")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& config = static_cast<PS::Config&>(e);
           unsigned const slot = r % 20;
           switch (r / 20 % 5) {
              case 0:
                 config.powerSupplyDel(slot);
                 break;
              case 1:
                 // All values derive from the slot, so declaring a slot again repeats the same
                 // values and is not refused for a difference.
                 config.powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(slot));
                 break;
              case 2:
                 if (auto d = config.powerSupply(slot)) d->readyIs(!d->ready());
                 break;
              case 3:
                 // For 67 this is slot 7, fan 1 + 67 % 4 = 4 and a maximum of 67.
                 if (auto d = config.powerSupply(slot)) d->fanIs(FanId(1 + r % 4), nullptr, nullptr)->maxRpmIs(r);
                 break;
              default:
                 if (auto d = config.powerSupply(slot)) d->tempSensorIs(TempSensorId(1 + r % 4), nullptr, nullptr);
           }
        },
        mirrored<PS::Config>("psu")},
       {"presence signals", [] { return Vyr::Ptr<Vyr::Entity>(Vyr::make<PS::CellConfig>("cells")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& cells = static_cast<PS::CellConfig&>(e);
           Fru::SlotId const slot(r % 30);
           if (r % 3 == 0) {
              cells.psuPresentGpoDel(slot);
           } else {
              cells.psuPresentGpoIs(slot, Vyr::make<Fru::Gpo>(nameAt("g", r % 7)));
              cells.psuPresentInterruptIs(slot, Vyr::make<Fru::IntCtrl>(nameAt("i", r % 5)));
           }
        },
        mirrored<PS::CellConfig>("cells")},
       {"poll settings", [] { return Vyr::Ptr<Vyr::Entity>(PS::cliConfigFactory("cli")); },
        [](Vyr::Entity& e, unsigned r) { static_cast<PS::CliConfig&>(e).pollIntervalIs(r % 100 / 4.0); },
        mirrored<PS::CliConfig>("cli")},
       {"status directory", [] { return Vyr::Ptr<Vyr::Entity>(PS::powerStatusPtrDirFactory("dir")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& dir = static_cast<PS::PowerStatusPtrDir&>(e);
           // Odd numbers add and even ones remove: 27 adds "s2" and 52 removes it.
           if (r % 2) {
              dir.statusIs(Vyr::make<PS::Status>(nameAt("s", r % 25)));
           } else {
              dir.statusDel(nameAt("s", r % 25));
           }
        },
        mirrored<PS::PowerStatusPtrDir>("dir")},
       {"slots", [] { return Vyr::Ptr<Vyr::Entity>(Slot::configFactory("slots")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& slots = static_cast<Slot::Config&>(e);
           Vyr::Name const name = nameAt("slot", r % 15);
           switch (r / 15 % 4) {
              case 0:
                 slots.slotConfigDel(name);
                 break;
              case 1:
                 slots.slotConfigIs(name, Fru::SlotId(r % 15), nullptr, nullptr, nullptr, r % 2 != 0);
                 break;
              case 2:
                 if (auto s = slots.slotConfig(name)) s->seepromOffsetIs(r);
                 break;
              default:
                 // Changes a value of the root itself, so its own attributes are mixed with
                 // changes to its elements.
                 slots.pollIntervalIs(r % 10);
           }
        },
        mirrored<Slot::Config>("slots")},
       {"slot statuses", [] { return Vyr::Ptr<Vyr::Entity>(Slot::statusFactory("statuses")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& statuses = static_cast<Slot::Status&>(e);
           Vyr::Name const name = nameAt("ss", r % 10);
           switch (r / 10 % 4) {
              case 0:
                 statuses.slotStatusDel(name);
                 break;
              case 1:
                 statuses.slotStatusIs(name, nullptr);
                 break;
              case 2:
                 if (auto s = statuses.slotStatus(name))
                    s->serialNumIs(Vyr::String8(std::string(r % 70000, 'a' + r % 26)));
                 break;
              default:
                 if (auto s = statuses.slotStatus(name)) s->compressedHxmIs(Vyr::String8(std::string(r % 3000, 'z')));
           }
        },
        mirrored<Slot::Status>("statuses")},
       {"fixed supplies", [] { return Vyr::Ptr<Vyr::Entity>(Fixed::configFactory("fixed")); },
        [](Vyr::Entity& e, unsigned r) {
           auto& fixed = static_cast<Fixed::Config&>(e);
           Fru::SlotId const slot(r % 12);
           if (r % 3 == 0) {
              fixed.fixedConfigDel(slot);
           } else if (r % 3 == 1) {
              fixed.fixedConfigIs(slot, "PS", nullptr, nullptr);
           } else {
              fixed.pollIntervalIs(r % 7);
           }
        },
        mirrored<Fixed::Config>("fixed")},
       {"fixed status", [] { return Vyr::Ptr<Vyr::Entity>(Fixed::statusFactory("fs")); }, [](Vyr::Entity&, unsigned) {},
        mirrored<Fixed::Status>("fs")},
   };
}

TEST(Convergence, EveryKindOfRootConvergesUnderBackPressureAndAfterAReconnect) {
   for (Kind const& kind : kinds()) {
      // A fixed seed, started anew for each kind, makes a failure repeatable and independent of
      // the kinds run before it.
      std::mt19937 random(11);
      auto root = kind.make();
      // The root is already filled and partly emptied before mounting, so the link has to carry
      // existing state as well as later changes.
      for (int i = 0; i < 200; ++i) kind.change(*root, random());
      // Declared outside the block so that the copy survives the links that made it.
      Vyr::Ptr<Vyr::Entity> copy;
      {
         // A small output, read a few bytes at a time, while the root changes.
         auto owner = Vyr::make<Vyr::Link>("mirror", 64 * 1024);
         // Each link is named after the other end.
         auto mirror = Vyr::make<Vyr::Link>("owner", 64 * 1024);
         owner->mountIs(root);
         std::vector<std::byte> buffer(61);
         // The first 3000 rounds run whether or not the link is idle, with a change every fifth
         // round, 600 in all. After that the root is left alone and the loop goes on until the
         // owner has nothing left to send.
         for (int round = 0; round < 3000 || !owner->idle(); ++round) {
            // Asks for 1 to 61 bytes, so pieces end at arbitrary places in the stream. The mirror
            // is given exactly the n bytes obtained.
            std::size_t const n = owner->take({buffer.data(), 1 + random() % buffer.size()});
            mirror->give({buffer.data(), n});
            if (round < 3000 && round % 5 == 0) kind.change(*root, random());
            // Turns a link that does not become idle into a failure instead of an endless loop.
            ASSERT_LT(round, 2000000) << kind.what << ": the link does not drain";
         }
         copy = kind.mirrorOf(*mirror);
         ASSERT_TRUE(copy) << kind.what;
         EXPECT_EQ(snapshot(copy), snapshot(root)) << kind.what << ", under back-pressure";
      }
      // No link joins the two at this point, so the copy misses these changes, removals included.
      for (int i = 0; i < 100; ++i) kind.change(*root, random());
      LinkPair again;
      // The old copy is offered before the owner mounts its root, so that the link can reuse it;
      // the pointer check below expects the same object, not a new one.
      again.mirror->mirrorIs(copy);
      again.owner->mountIs(root);
      again.pump();
      EXPECT_EQ(kind.mirrorOf(*again.mirror).get(), copy.get()) << kind.what;
      // An element removed at the owner while apart would show up as extra bytes if the copy had
      // kept it.
      EXPECT_EQ(snapshot(copy), snapshot(root)) << kind.what << ", after a reconnect";
   }
}

}  // namespace
