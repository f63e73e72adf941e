// Reactors that change the model from inside their hooks: one that takes
// out the element being made again, and one that adds a member to an owner
// whose destruction it hears.
#include "Fixtures.h"
#include "Reflective.h"

#include <Ostrel/Ostrel.h>
#include <OstrelSlot/OstrelSlot.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;

template <class Root>
Vyr::Ptr<SmbusUdex::UdexDesc> descriptorIs(Root& root, Vyr::Ptr<Hardware::SmbusDevice> const& device,
                                           Hardware::SmbusTimeout timeout) {
   AccessValues v;
   v.busTimeout = timeout;
   v.addrSize = timeout.value() == 35 ? v.addrSize : Hardware::SmbusAddrSize::addrSize4;
   return root.udexDescIs("bus0", device, v.kytalAccelId, v.busId, v.deviceId, v.addrSize, v.writeNoStopReadCurrent,
                          v.writeDelay, v.readDelay, v.bug30005ExtraDelays, v.busTimeout, v.smbusAgentId);
}

// The values of "bus0" as a reflective argument list.
Vyr::Ptr<Vyr::GenericIf> descriptorValues(Vyr::Ptr<Hardware::SmbusDevice> const& device, char const* timeout) {
   using namespace Reflective;
   return list({name("bus0"), reflect(device), parsed(Hardware::KytalAccelId::_fwkType(), "1"),
                parsed(Hardware::SmbusId::_fwkType(), "2"), parsed(Hardware::SmbusDeviceId::_fwkType(), "80"),
                parsed(Hardware::smbusAddrSizeType(), "'addrSize4'"), boolean(false),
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

}  // namespace
