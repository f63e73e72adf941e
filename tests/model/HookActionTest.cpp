// Reactors that change the model from inside their hooks: one that takes
// out the element being made again, one that adds a member to an owner
// whose destruction it hears, and ones that take away the entity being
// emptied or being changed by a peer.
#include "Compare.h"
#include "Fixtures.h"
#include "Links.h"
#include "Reflective.h"

#include <Ostrel/Ostrel.h>
#include <OstrelSlot/OstrelSlot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;

template <class Root>
Vyr::Ptr<SmbusUdex::UdexDesc> descriptorIs(Root& root, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                           Hardware::SmbusTimeout timeout, char const* name = "bus0") {
   AccessValues v;
   v.busTimeout = timeout;
   v.addrSize = timeout.value() == 35 ? v.addrSize : Hardware::SmbusAddrSize::addrSize4;
   return root.udexDescIs(name, device, v.kytalAccelId, v.busId, v.deviceId, v.addrSize, v.writeNoStopReadCurrent,
                          v.writeDelay, v.readDelay, v.bug30005ExtraDelays, v.busTimeout, v.smbusAgentId);
}

// The values of "bus0" as a reflective argument list.
Vyr::Ptr<Vyr::GenericIf> descriptorValues(Vyr::Ptr<Hardware::SmbusDevice> const& device, char const* timeout) {
   using namespace Reflective;
   return list({name("bus0"), reflect(device), parsed(Hardware::KytalAccelId::_fwkType(), "1"),
                parsed(Hardware::SmbusId::_fwkType(), "2"), parsed(Hardware::SmbusDeviceId::_fwkType(), "80"),
                parsed(Hardware::_fwkType_SmbusAddrSize(), "'addrSize4'"), boolean(false),
                parsed(Hardware::SmbusDelay::_fwkType(), "100"), parsed(Hardware::SmbusDelay::_fwkType(), "200"),
                boolean(false), parsed(Hardware::SmbusTimeout::_fwkType(), timeout),
                parsed(Hardware::KytalAgentId::_fwkType(), "4")});
}

// Made again with other mutable values, an element whose reactor removes it
// at the first value it hears is held until every value is set; the caller
// gets it, out of its collection.
TEST(HookAction, AnElementRemovedWhileItIsMadeAgainTakesEveryValueAndIsReturned) {
   auto const bus = smbusDevice();
   auto const psu = PS::configFactory("psu");
   auto const slots = Slot::configFactory("slots");
   Hardware::SmbusTimeout const later(50);

   struct Case {
      char const* what;
      std::function<Vyr::Ptr<Vyr::Entity>()> make;       // the element, first made
      std::function<void()> remove;                      // what its reactor does
      std::function<Vyr::Ptr<Vyr::Entity>()> makeAgain;  // with other mutable values
      std::function<bool(Vyr::Entity const&)> takenNew;  // whether it has them
      std::function<bool()> present;                     // whether the root still has it
   };
   auto const timeoutOf = [](Vyr::Entity const& e) { return dynamic_cast<SmbusUdex::UdexDesc const&>(e).busTimeout(); };
   Case const cases[] = {
       {"a power-supply root's descriptor", [&] { return descriptorIs(*psu, bus, Hardware::SmbusTimeout(35)); },
        [&] { psu->udexDescDel("bus0"); }, [&] { return descriptorIs(*psu, bus, later); },
        [&](Vyr::Entity const& e) { return timeoutOf(e) == later; }, [&] { return bool(psu->udexDesc("bus0")); }},
       {"a slot root's descriptor", [&] { return descriptorIs(*slots, bus, Hardware::SmbusTimeout(35)); },
        [&] { slots->udexDescDel("bus0"); }, [&] { return descriptorIs(*slots, bus, later); },
        [&](Vyr::Entity const& e) { return timeoutOf(e) == later; }, [&] { return bool(slots->udexDesc("bus0")); }},
       {"a reflective insert", [&] { return descriptorIs(*psu, bus, Hardware::SmbusTimeout(35)); },
        [&] { psu->udexDescDel("bus0"); },
        [&] {
           auto const made = Reflective::op(Reflective::reflect(psu), "udexDesc", Reflective::set, nullptr,
                                            descriptorValues(bus, "50"));
           return Vyr::Ptr<Vyr::Entity>(dynamic_cast<Vyr::Entity*>(made->obj()));
        },
        [&](Vyr::Entity const& e) { return timeoutOf(e) == later; }, [&] { return bool(psu->udexDesc("bus0")); }},
       {"a slot configuration",
        [&] { return slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false); },
        [&] { slots->slotConfigDel("s1"); },
        [&] { return slots->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, true); },
        [&](Vyr::Entity const& e) { return dynamic_cast<Slot::SlotConfig const&>(e).slotCoolingIndependent(); },
        [&] { return bool(slots->slotConfig("s1")); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      Vyr::Ptr<Vyr::Entity> element = c.make();
      std::uint64_t const serial = element->vyrSerial();
      // A weak reactor: the root alone holds the element when it is made again.
      auto const takesOut = Vyr::make<UdexDescRecorder>();
      auto const takesOutSlot = Vyr::make<SlotConfigRecorder>();
      bool removed = false;
      auto const once = [&](std::string const&) {
         if (!std::exchange(removed, true)) c.remove();
      };
      takesOut->during = once;
      takesOutSlot->during = once;
      for (Vyr::Entity::NotifieeConst* r :
           std::initializer_list<Vyr::Entity::NotifieeConst*>{takesOut.get(), takesOutSlot.get()}) {
         r->isWeakReferenceIs(true);
         r->isRegisteredNotifieeIs(true);
         r->notifierIs(element);
      }
      element = nullptr;

      Vyr::Ptr<Vyr::Entity> const again = c.makeAgain();
      EXPECT_TRUE(removed);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->vyrSerial(), serial);
      EXPECT_TRUE(c.takenNew(*again));
      EXPECT_FALSE(again->parent());
      EXPECT_FALSE(c.present());
   }
}

// A reactor of an owner that hears a removal during the owner's destruction
// and adds a member is refused with a range error, for a collection already
// emptied and for one still to go: nothing outlives the owner in its maps.
TEST(HookAction, AMemberAddedWhileItsOwnerIsDestroyedIsRefused) {
   struct Case {
      char const* what;
      std::function<Vyr::Ptr<Vyr::Entity>()> makeOwner;
      std::function<void(Vyr::Entity&)> fill;
      std::function<Vyr::Ptr<Vyr::Entity>(Vyr::Entity&)> add;
      std::string refusal;
   };
   auto const device = [](Vyr::Entity& e) -> PS::Device& { return dynamic_cast<PS::Device&>(e); };
   auto const root = [](Vyr::Entity& e) -> PS::Config& { return dynamic_cast<PS::Config&>(e); };
   auto const makeDevice = [] { return Vyr::make<PS::Device>(3, 0, 0, nullptr, Fru::GenerationId(1)); };
   auto const twoSensors = [&](Vyr::Entity& e) {
      device(e).tempSensorIs(PS::TempSensorId(1), nullptr, nullptr);
      device(e).tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   };
   auto const twoDevices = [&](Vyr::Entity& e) {
      root(e).powerSupplyIs(1, 0, 0, nullptr, Fru::GenerationId(1));
      root(e).powerSupplyIs(2, 0, 0, nullptr, Fru::GenerationId(1));
   };
   Case const cases[] = {
       {"a device, a sensor", makeDevice, twoSensors,
        [&](Vyr::Entity& e) -> Vyr::Ptr<Vyr::Entity> {
           return device(e).tempSensorIs(PS::TempSensorId(9), nullptr, nullptr);
        },
        "Hardware::PowerSupply::Device is being destroyed: its tempSensor takes no new member"},
       {"a device, a fan", makeDevice, twoSensors,
        [&](Vyr::Entity& e) -> Vyr::Ptr<Vyr::Entity> { return device(e).fanIs(PS::FanId(9), nullptr, nullptr); },
        "Hardware::PowerSupply::Device is being destroyed: its fan takes no new member"},
       {"a device, a fan made silently", makeDevice, twoSensors,
        [&](Vyr::Entity& e) -> Vyr::Ptr<Vyr::Entity> { return device(e).newFan(PS::FanId(9), nullptr, nullptr); },
        "Hardware::PowerSupply::Device is being destroyed: its fan takes no new member"},
       {"a root, a device", [] { return PS::configFactory("psu"); }, twoDevices,
        [&](Vyr::Entity& e) -> Vyr::Ptr<Vyr::Entity> {
           return root(e).powerSupplyIs(9, 0, 0, nullptr, Fru::GenerationId(1));
        },
        "Hardware::PowerSupply::Config is being destroyed: its powerSupply takes no new member"},
       {"a root, a descriptor", [] { return PS::configFactory("psu"); }, twoDevices,
        [&](Vyr::Entity& e) -> Vyr::Ptr<Vyr::Entity> { return udexDescIs(root(e), "late", smbusDevice()); },
        "Hardware::PowerSupply::Config is being destroyed: its udexDesc takes no new member"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      Vyr::Ptr<Vyr::Entity> owner = c.makeOwner();
      c.fill(*owner);
      Vyr::Ptr<Vyr::Entity> kept;
      Lines refusals;
      // The same hooks on both owners' reactors, through one recorder each.
      auto const onRemoval = [&](Vyr::Entity& e) {
         try {
            kept = c.add(e);
         } catch (Vyr::RangeException const& error) {
            refusals.push_back(error.what());
         }
      };
      auto const deviceWatch = Vyr::make<DeviceRecorder>();
      auto const rootWatch = Vyr::make<ConfigRecorder>();
      Vyr::Entity* const raw = owner.get();
      // What the owner tells before its destruction begins is no removal.
      deviceWatch->during = [&](std::string const& line) {
         if (line != "zero references") onRemoval(*raw);
      };
      rootWatch->during = deviceWatch->during;
      for (Vyr::Entity::NotifieeConst* r :
           std::initializer_list<Vyr::Entity::NotifieeConst*>{deviceWatch.get(), rootWatch.get()}) {
         r->isWeakReferenceIs(true);
         r->isRegisteredNotifieeIs(true);
         r->notifierIs(owner);
      }

      owner = nullptr;
      EXPECT_FALSE(kept);
      EXPECT_EQ(refusals, Lines(2, c.refusal));
   }
}

// A weak reactor that hears the removals of an owner's destruction and
// reaches for a counted pointer to the owner gets none: through its
// notifier, by turning strong, for another reactor, through a member's
// parent, or through a reflective walk of the owner, which is over. The
// owner goes as it would have (AddressSanitizer sees any hold left behind).
TEST(HookAction, NothingKeepsAnOwnerWhileItIsDestroyed) {
   struct Case {
      char const* what;
      std::function<void(DeviceRecorder& watch, PS::Device const& device)> reach;
      std::size_t heard;  // lines, "zero references" among them
   };
   auto const other = Vyr::make<DeviceRecorder>();
   other->isRegisteredNotifieeIs(true);
   Vyr::Ptr<Vyr::PtrInterface const> kept;
   std::vector<Vyr::GenericIf::AttributeIteratorConst> walks;
   Vyr::Ptr<Vyr::GenericIf> weakInterface;
   std::size_t const both = 3;
   Case const cases[] = {
       {"its notifier", [&](DeviceRecorder& watch, PS::Device const&) { kept = watch.notifier(); }, both},
       // Unbound by it, as the owner's end would leave it: it hears no more.
       {"turning strong", [&](DeviceRecorder& watch, PS::Device const&) { watch.isWeakReferenceIs(false); }, 2},
       {"another reactor", [&](DeviceRecorder& watch, PS::Device const&) { other->notifierIs(watch.notifier()); },
        both},
       {"a member's parent",
        [&](DeviceRecorder&, PS::Device const& device) {
           for (PS::TempSensor const* sensor : device.tempSensor()) kept = sensor->parent();
        },
        both},
       {"a reflective walk",
        [&](DeviceRecorder&, PS::Device const&) {
           walks.push_back(weakInterface->attributeIteratorConst(263));
           EXPECT_FALSE(walks.back().nonNull());
        },
        both},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      auto device = Vyr::make<PS::Device>(3, 0, 0, nullptr, Fru::GenerationId(1));
      for (unsigned id : {1u, 2u}) device->tempSensorIs(PS::TempSensorId(id), nullptr, nullptr);
      auto const watch = watching<DeviceRecorder>(device, true);
      weakInterface = Vyr::VyrType::genericIf(device.get(), true);
      weakInterface->isWeakReferenceIs(true);
      PS::Device const* const raw = device.get();
      watch->during = [&](std::string const& line) {
         if (line != "zero references") c.reach(*watch, *raw);
      };
      device = nullptr;
      EXPECT_FALSE(kept);
      EXPECT_FALSE(other->rawNotifier());
      EXPECT_FALSE(watch->rawNotifier());
      EXPECT_FALSE(weakInterface->obj());
      // The members go in the map's order, which is no concern here.
      EXPECT_EQ(watch->taken().size(), c.heard);
      walks.clear();
   }
}

// A reactor whose report of its own error throws, during its owner's
// destruction: the error has no caller to reach, and every member still goes
// and is heard going.
TEST(HookAction, AReportThatThrowsWhileItsOwnerIsDestroyedEndsNothing) {
   struct Reporting : DeviceRecorder {
      void onNotificationException(Vyr::AttributeId id) override {
         DeviceRecorder::onNotificationException(id);
         throw std::runtime_error("report");
      }
   };
   auto device = Vyr::make<PS::Device>(3, 0, 0, nullptr, Fru::GenerationId(1));
   for (unsigned id : {1u, 2u, 3u}) device->tempSensorIs(PS::TempSensorId(id), nullptr, nullptr);
   auto const sensor = device->tempSensor(PS::TempSensorId(2));
   auto const watch = watching<Reporting>(device, true);
   watch->throwOn = "tempSensor 1";
   // While the owner lives, the report's error reaches the caller.
   EXPECT_THROW(device->tempSensorDel(PS::TempSensorId(1)), std::runtime_error);
   EXPECT_EQ(watch->taken(), Lines({"tempSensor 1", "failed 263"}));

   watch->throwOn = "tempSensor 2";
   device = nullptr;
   EXPECT_EQ(watch->taken(), Lines({"zero references", "tempSensor 2", "failed 263", "tempSensor 3"}));
   EXPECT_FALSE(sensor->parent());
}

// A reactor that hears a removal while its owner is emptied, and takes the
// owner away: out of its root, or by letting go of the last pointer to it.
// The emptying goes on over what is left; the owner goes when it ends.
TEST(HookAction, AnOwnerTakenAwayWhileItIsEmptiedIsEmptiedWhole) {
   struct Case {
      char const* what;
      std::function<void()> run;
   };
   Case const cases[] = {
       {"a device removed from its root while its sensors go",
        [] {
           auto const config = PS::configFactory("psu");
           auto device = config->powerSupplyIs(1, 0, 0, nullptr, Fru::GenerationId(1));
           for (unsigned id : {1u, 2u, 3u}) device->tempSensorIs(PS::TempSensorId(id), nullptr, nullptr);
           auto const watch = watching<DeviceRecorder>(device, true);
           watch->during = [&](std::string const&) { config->powerSupplyDel(1); };
           // Only the root holds it, as a look-up in the root finds it.
           PS::Device* const raw = device.get();
           device = nullptr;
           raw->tempSensorDelAll();
           Lines heard = watch->taken();
           ASSERT_FALSE(heard.empty());
           EXPECT_EQ(heard.back(), "zero references");
           std::sort(heard.begin(), heard.end());
           EXPECT_EQ(heard, Lines({"tempSensor 1", "tempSensor 2", "tempSensor 3", "zero references"}));
           EXPECT_FALSE(config->powerSupply(1));
        }},
       {"a root let go of while its references go",
        [] {
           struct Keeper : PS::CellConfig::Notifiee {
              using PS::CellConfig::Notifiee::onPsuPresentGpo;
              Vyr::Ptr<PS::CellConfig> kept;
              Lines heard;
              void onPsuPresentGpo(Fru::SlotId slot) override {
                 heard.push_back("psuPresentGpo " + std::to_string(slot.value()));
                 kept = nullptr;
              }
           };
           auto cells = Vyr::make<PS::CellConfig>("cells");
           for (unsigned slot : {1u, 2u, 3u}) {
              cells->psuPresentGpoIs(Fru::SlotId(slot), Vyr::make<Fru::Gpo>("gpo"));
           }
           auto const keeper = watching<Keeper>(cells, true);
           keeper->kept = std::move(cells);
           PS::CellConfig* const raw = keeper->kept.get();
           raw->psuPresentGpoDelAll();
           std::sort(keeper->heard.begin(), keeper->heard.end());
           EXPECT_EQ(keeper->heard, Lines({"psuPresentGpo 1", "psuPresentGpo 2", "psuPresentGpo 3"}));
           EXPECT_FALSE(keeper->notifier());
        }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      c.run();
   }
}

// A root with two supplies; the first has a sensor for each id given.
Vyr::Ptr<PS::Config> twoSupplies(std::initializer_list<unsigned> sensors) {
   auto config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(1, 0, 0, nullptr, Fru::GenerationId(1));
   for (unsigned id : sensors) device->tempSensorIs(PS::TempSensorId(id), nullptr, nullptr);
   config->powerSupplyIs(2, 0, 0, nullptr, Fru::GenerationId(1));
   return config;
}

// A weak reactor of the root's first supply that takes it out of the root
// at whatever it hears.
Vyr::Ptr<DeviceRecorder> takingOut(Vyr::Ptr<PS::Config> const& root) {
   auto watch = watching<DeviceRecorder>(root->powerSupply(1), true);
   watch->during = [raw = root.get()](std::string const&) { raw->powerSupplyDel(1); };
   return watch;
}

// A reactor of a mounted supply that hears the mirror's change of it takes
// the supply out of its root, which alone held it: the change is applied
// while the supply goes, and both ends end without it.
TEST(HookAction, ASupplyTakenOutWhileThePeersChangeIsAppliedGoesAtBothEnds) {
   struct Case {
      char const* what;
      std::function<void(PS::Device&)> change;  // at the mirror
   };
   Case const cases[] = {
       {"a value", [](PS::Device& d) { d.readyIs(true); }},
       {"a new element", [](PS::Device& d) { d.tempSensorIs(PS::TempSensorId(2), nullptr, nullptr); }},
       {"an element's removal", [](PS::Device& d) { d.tempSensorDel(PS::TempSensorId(1)); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      Mirrored<PS::Config> end(twoSupplies({1}));
      auto& [config, links, copy] = end;
      auto const watch = takingOut(config);
      c.change(*copy->powerSupply(1));
      links.pump();
      EXPECT_FALSE(watch->notifier());
      EXPECT_FALSE(copy->powerSupply(1));
      EXPECT_EQ(differenceOf(*config, *copy), "");
   }
}

// A reconnect sweeps from the mirror the sensors that the owner deleted
// meanwhile; a reactor that hears the first removal and takes the supply out
// of its root leaves the sweep to finish, and both ends end without it.
TEST(HookAction, AMirroredSupplyTakenOutWhileAReconnectSweepsItIsSweptWhole) {
   auto const config = twoSupplies({1, 2, 3});
   // Mirrored over a link that then goes.
   auto const copy = Mirrored<PS::Config>(config).copy;
   ASSERT_TRUE(copy);
   config->powerSupply(1)->tempSensorDelAll();
   auto const watch = takingOut(copy);

   LinkPair again;
   again.mirror->mirrorIs(copy);
   again.owner->mountIs(config);
   again.pump();
   EXPECT_EQ(watch->heard.size(), 4u);
   EXPECT_FALSE(watch->notifier());
   EXPECT_FALSE(copy->powerSupply(1));
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A reconnect sends the copy's descriptor again with a value the owner
// changed meanwhile. What the copy's reactor of it does while that value is
// set is the copy's own change: it reaches the owner, the record's id names
// no other member, and both ends follow every later change.
TEST(HookAction, WhatAReactorDoesWhileAReconnectSetsAValueIsTheCopysOwnChange) {
   using Hardware::SmbusTimeout;
   struct Case {
      char const* what;
      std::function<void(PS::Config&)> act;
   };
   Case const cases[] = {
       {"takes it out", [](PS::Config& copy) { copy.udexDescDel("bus0"); }},
       {"puts another in", [](PS::Config& copy) { descriptorIs(copy, nullptr, SmbusTimeout(35), "bus9"); }},
       {"takes it out and puts another in",
        [](PS::Config& copy) {
           copy.udexDescDel("bus0");
           descriptorIs(copy, nullptr, SmbusTimeout(35), "bus9");
        }},
       {"takes it out and puts it back with other values",
        [](PS::Config& copy) {
           copy.udexDescDel("bus0");
           descriptorIs(copy, nullptr, SmbusTimeout(35));
        }},
       {"changes another of its values",
        [](PS::Config& copy) { copy.udexDesc("bus0")->addrSizeIs(Hardware::SmbusAddrSize::addrSize2); }},
       {"changes that value again", [](PS::Config& copy) { copy.udexDesc("bus0")->busTimeoutIs(SmbusTimeout(40)); }},
       // The record sets that value after this one: the peer's stands.
       {"changes a value the record sets later",
        [](PS::Config& copy) { copy.udexDesc("bus0")->smbusAgentIdIs(Hardware::KytalAgentId(9)); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      auto const config = PS::configFactory("psu");
      descriptorIs(*config, nullptr, SmbusTimeout(35));
      descriptorIs(*config, nullptr, SmbusTimeout(35), "bus1");
      auto const copy = Mirrored<PS::Config>(config).copy;  // over a link that then goes
      ASSERT_TRUE(copy);
      config->udexDesc("bus0")->busTimeoutIs(SmbusTimeout(50));
      auto const watch = Vyr::make<UdexDescRecorder>();
      bool acted = false;
      watch->during = [&](std::string const& hook) {
         if (hook == "busTimeout" && !std::exchange(acted, true)) c.act(*copy);
      };
      watch->isWeakReferenceIs(true);
      watch->isRegisteredNotifieeIs(true);
      watch->notifierIs(copy->udexDesc("bus0"));

      LinkPair again;
      again.mirror->mirrorIs(copy);
      again.owner->mountIs(config);
      again.pump();
      EXPECT_TRUE(acted);
      EXPECT_EQ(differenceOf(*config, *copy), "");
      for (char const* name : {"bus0", "bus9"}) {
         if (auto const d = config->udexDesc(name)) d->busTimeoutIs(SmbusTimeout(60));
         again.pump();
         EXPECT_EQ(differenceOf(*config, *copy), "") << "after the owner changed " << name;
         if (auto const d = copy->udexDesc(name)) d->busTimeoutIs(SmbusTimeout(70));
         again.pump();
         EXPECT_EQ(differenceOf(*config, *copy), "") << "after the copy changed " << name;
      }
   }
}

// The owner made a descriptor again with another device while the link was
// down; a reactor of the copy that hears the reconnect take its descriptor
// out puts one of its own back. The link closes with an error that says so,
// the copy stays whole, and the next link brings it back in step.
TEST(HookAction, AReactorThatPutsAMemberBackWhileThePeerMakesItAgainClosesTheLinkSayingSo) {
   auto const config = PS::configFactory("psu");
   descriptorIs(*config, nullptr, Hardware::SmbusTimeout(35));
   auto const copy = Mirrored<PS::Config>(config).copy;
   ASSERT_TRUE(copy);
   config->udexDescDel("bus0");
   descriptorIs(*config, smbusDevice("sd9"), Hardware::SmbusTimeout(35));
   auto const watch = Vyr::make<ConfigRecorder>();
   watch->during = [&](std::string const&) {
      if (!copy->udexDesc("bus0")) descriptorIs(*copy, nullptr, Hardware::SmbusTimeout(35));
   };
   watch->isRegisteredNotifieeIs(true);
   watch->notifierIs(copy);

   LinkPair again;
   again.mirror->mirrorIs(copy);
   again.owner->mountIs(config);
   try {
      again.pump();
      ADD_FAILURE() << "the link took it";
   } catch (Vyr::RangeException const& e) {
      EXPECT_EQ(std::string(e.what()),
                "attribute log: a reactor put psu/bus0 back while the peer's record made it again");
   }
   watch->notifierIs(nullptr);
   LinkPair later;
   later.mirror->mirrorIs(copy);
   later.owner->mountIs(config);
   later.pump();
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// While the peer's whole state arrives, at the first mount or at a
// reconnect, a reactor of the copy's root that hears a supply come changes
// the copy: the supply's own value, another supply, or all of them. That is
// the copy's own change, as at any other insert: it reaches the owner, and
// what the owner sent before it heard of it is not applied over it.
TEST(HookAction, WhatACopysReactorDoesWhileTheWholeStateArrivesReachesTheOwner) {
   struct Case {
      char const* what;
      std::function<void(PS::Config&, unsigned)> act;
   };
   Case const cases[] = {
       {"sets the supply's value", [](PS::Config& copy, unsigned slot) { copy.powerSupply(slot)->readyIs(true); }},
       {"takes another supply out", [](PS::Config& copy, unsigned slot) { copy.powerSupplyDel(slot == 1 ? 2 : 1); }},
       {"takes every supply out", [](PS::Config& copy, unsigned) { copy.powerSupplyDelAll(); }},
   };
   for (bool reconnect : {false, true}) {
      for (auto const& c : cases) {
         SCOPED_TRACE(std::string(c.what) + (reconnect ? ", at a reconnect" : ", at the first mount"));
         auto const config = PS::configFactory("psu");
         for (unsigned slot : {1u, 2u, 3u}) config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(1));
         auto const copy = Vyr::make<PS::Config>("psu");
         if (reconnect) {
            LinkPair first;
            first.mirror->mirrorIs(copy);
            first.owner->mountIs(config);
            first.pump();
            config->powerSupplyDel(3);
            config->powerSupplyIs(4, 0, 0, nullptr, Fru::GenerationId(1));
         }
         auto const watch = watching<ConfigRecorder>(copy, true);
         bool acted = false;
         watch->during = [&](std::string const& hook) {
            unsigned const slot = static_cast<unsigned>(std::stoul(hook.substr(hook.find(' ') + 1)));
            if (!acted && copy->powerSupply(slot)) {
               acted = true;
               c.act(*copy, slot);
            }
         };
         LinkPair links;
         links.mirror->mirrorIs(copy);
         links.owner->mountIs(config);
         links.pump();
         EXPECT_TRUE(acted);
         EXPECT_EQ(differenceOf(*config, *copy), "");
         watch->notifierIs(nullptr);
         config->powerSupplyIs(9, 0, 0, nullptr, Fru::GenerationId(1))->readyIs(true);
         links.pump();
         EXPECT_EQ(differenceOf(*config, *copy), "") << "after the owner changed it again";
      }
   }
}

// While the owner sends its supplies whole at a reconnect, the copy's reactor
// takes every supply out, and the owner's reactor puts back each one that the copy's
// removal takes from it. What the owner makes then reaches the copy after the
// transfer, not in it, where the copy would pass it over as crossed.
TEST(HookAction, WhatTheOwnersReactorMakesOfTheCopysChangeDuringTheTransferReachesTheCopy) {
   auto const config = PS::configFactory("psu");
   for (unsigned slot = 1; slot <= 3000; ++slot) config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(1));
   auto const copy = Vyr::make<PS::Config>("psu");
   {
      LinkPair first;
      first.mirror->mirrorIs(copy);
      first.owner->mountIs(config);
      first.pump();
   }
   // Made again while the link is down: the reconnect sends them anew.
   config->powerSupplyDelAll();
   for (unsigned slot = 1; slot <= 3000; ++slot) config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(3));
   auto const takeAll = watching<ConfigRecorder>(copy, true);
   bool emptied = false;
   takeAll->during = [&](std::string const&) {
      if (!std::exchange(emptied, true)) copy->powerSupplyDelAll();
   };
   auto const putBack = watching<ConfigRecorder>(config, true);
   putBack->during = [&](std::string const& hook) {
      unsigned const slot = static_cast<unsigned>(std::stoul(hook.substr(hook.find(' ') + 1)));
      if (!config->powerSupply(slot)) config->powerSupplyIs(slot, 1, 1, nullptr, Fru::GenerationId(2));
   };
   LinkPair links{Vyr::make<Vyr::Link>("mirror", 64 * 1024), Vyr::make<Vyr::Link>("owner")};
   links.mirror->mirrorIs(copy);
   links.owner->mountIs(config);
   links.pump(600);
   EXPECT_TRUE(emptied);
   takeAll->notifierIs(nullptr);
   putBack->notifierIs(nullptr);
   EXPECT_EQ(config->powerSupply().size(), 3000u);
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

// A supply told after its collection's transfer, made again by the owner's
// reactor once the copy's took it out during the mount, or made while the
// output was full, is followed by its own whole state. What the copy's
// reactor does on hearing it is the copy's own change, as at any other
// insert: that whole state neither undoes a value it set nor sweeps away a
// fan it added.
TEST(HookAction, WhatACopysReactorDoesToASupplyToldAfterItsCollectionsTransferReachesTheOwner) {
   struct Act {
      char const* what;
      std::function<void(PS::Device&)> act;
      std::function<bool(PS::Device const&)> kept;
   };
   Act const acts[] = {
       {"sets its value", [](PS::Device& d) { d.readyIs(true); }, [](PS::Device const& d) { return d.ready(); }},
       {"adds a fan", [](PS::Device& d) { d.fanIs(PS::FanId(2), nullptr, nullptr)->maxRpmIs(900); },
        [](PS::Device const& d) { return d.fan(PS::FanId(2)) != nullptr; }},
   };
   unsigned const told = 5000;
   for (bool madeAgain : {true, false}) {
      for (auto const& a : acts) {
         SCOPED_TRACE(
             std::string(madeAgain ? "made again by the owner's reactor, " : "made while the output is full, ") +
             a.what);
         auto const config = PS::configFactory("psu");
         for (unsigned slot = 1; slot <= 3000; ++slot) config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(1));
         auto const copy = Vyr::make<PS::Config>("psu");
         LinkPair links{Vyr::make<Vyr::Link>("mirror", 64 * 1024), Vyr::make<Vyr::Link>("owner")};
         links.mirror->mirrorIs(copy);
         auto const putBack = watching<ConfigRecorder>(config, true);
         if (madeAgain) {
            config->powerSupplyIs(told, 0, 0, nullptr, Fru::GenerationId(1));
            putBack->during = [&](std::string const&) {
               if (!config->powerSupply(told)) config->powerSupplyIs(told, 0, 0, nullptr, Fru::GenerationId(2));
            };
         } else {
            links.owner->mountIs(config);
            links.pump();
            for (unsigned slot = 3001; slot <= 6000; ++slot) {
               if (slot != told) config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(1));
            }
            config->powerSupplyIs(told, 0, 0, nullptr, Fru::GenerationId(2));
         }
         auto const watch = watching<ConfigRecorder>(copy, true);
         bool acted = false;
         watch->during = [&](std::string const& hook) {
            if (hook != "powerSupply " + std::to_string(told) || acted) return;
            auto const device = copy->powerSupply(told);
            if (!device) return;
            if (device->generationId() == Fru::GenerationId(1)) {
               copy->powerSupplyDel(told);
            } else {
               acted = true;
               a.act(*device);
            }
         };
         if (madeAgain) links.owner->mountIs(config);
         links.pump(600);
         EXPECT_TRUE(acted);
         watch->notifierIs(nullptr);
         putBack->notifierIs(nullptr);
         EXPECT_EQ(differenceOf(*config, *copy), "");
         auto const there = config->powerSupply(told);
         EXPECT_TRUE(there && a.kept(*there)) << "at the owner";
         // The transfer around the supply's record was closed: nothing of it is kept.
         EXPECT_EQ(links.mirror->sizes().flowIns, 0u);
      }
   }
}

// While the owner's whole state arrives, the copy's reactor adds to a supply
// it hears come a fan under a key that the owner's supply holds but has not
// sent yet. The copy's fan is the copy's own change: the owner takes it, in
// place of the one it held, with the copy's values.
TEST(HookAction, AMemberACopysReactorAddsUnderAKeyTheOwnerHasNotSentYetReplacesTheOwners) {
   auto const config = PS::configFactory("psu");
   for (unsigned slot = 1; slot <= 3000; ++slot) {
      config->powerSupplyIs(slot, 0, 0, nullptr, Fru::GenerationId(1))
          ->fanIs(PS::FanId(1), nullptr, nullptr)
          ->maxRpmIs(slot);
   }
   auto const copy = Vyr::make<PS::Config>("psu");
   auto const watch = watching<ConfigRecorder>(copy, true);
   unsigned added = 0;
   watch->during = [&](std::string const& hook) {
      unsigned const slot = static_cast<unsigned>(std::stoul(hook.substr(hook.find(' ') + 1)));
      auto const device = copy->powerSupply(slot);
      if (added != 0 || slot < 100 || !device || device->fan(PS::FanId(1))) return;
      added = slot;
      device->fanIs(PS::FanId(1), nullptr, nullptr);
   };
   LinkPair links{Vyr::make<Vyr::Link>("mirror", 64 * 1024), Vyr::make<Vyr::Link>("owner")};
   links.mirror->mirrorIs(copy);
   links.owner->mountIs(config);
   links.pump(600);
   watch->notifierIs(nullptr);
   ASSERT_NE(added, 0u);
   EXPECT_EQ(config->powerSupply(added)->fan(PS::FanId(1))->maxRpm(), 0u);
   EXPECT_EQ(differenceOf(*config, *copy), "");
}

}  // namespace
