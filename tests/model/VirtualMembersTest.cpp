// A device whose collection members and setters a subclass overrides sees
// every insert, removal and change that a generic client makes, and every
// one that a peer's record makes, not only those its own code calls.
#include "Fixtures.h"
#include "Links.h"
#include "Reflective.h"

#include <Ostrel/Companions.h>
#include <Ostrel/Ostrel.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using namespace Reflective;
using PS::FanId;
using PS::TempSensorId;

// Writes down every call of an overridden member, then does what the device does.
class CountingDevice : public PS::Device {
 public:
   using Device::Device;
   // Written before the call is passed on, so a call is logged even when the device then finds
   // nothing to do.
   std::vector<std::string> calls;

   Vyr::Ptr<PS::TempSensor> tempSensorIs(TempSensorId id,
                                         Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& config,
                                         Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& status) override {
      calls.push_back("tempSensorIs " + std::to_string(id.value()));
      return Device::tempSensorIs(id, config, status);
   }
   using Device::tempSensorDel;
   // The using-declaration above keeps the base's other overloads of this name callable; an
   // override by itself would hide them.
   Vyr::Ptr<PS::TempSensor> tempSensorDel(TempSensorId id) override {
      calls.push_back("tempSensorDel " + std::to_string(id.value()));
      return Device::tempSensorDel(id);
   }
   Vyr::Ptr<PS::Fan> fanIs(FanId id, Vyr::Ptr<Environment::Cooling::FanConfig> const& config,
                           Vyr::Ptr<Environment::Cooling::FanStatus> const& status) override {
      calls.push_back("fanIs " + std::to_string(id.value()));
      return Device::fanIs(id, config, status);
   }
   using Device::fanDel;
   Vyr::Ptr<PS::Fan> fanDel(FanId id) override {
      calls.push_back("fanDel " + std::to_string(id.value()));
      return Device::fanDel(id);
   }
   void readyIs(bool ready) override {
      calls.push_back(std::string("readyIs ") + (ready ? "true" : "false"));
      Device::readyIs(ready);
   }
   void powerSupplyEnvStatusIs(Vyr::Ptr<Environment::Power::SupplyStatus> const& status) override {
      calls.push_back(std::string("powerSupplyEnvStatusIs ") + (status ? "a status" : "none"));
      Device::powerSupplyEnvStatusIs(status);
   }

   // Hands over the log and empties it, so that what is checked next holds just the calls made
   // since.
   std::vector<std::string> taken() { return std::exchange(calls, {}); }
};

Vyr::Ptr<CountingDevice> countingDevice() {
   return Vyr::make<CountingDevice>(1, 0x100, 0x200, nullptr, Fru::GenerationId(7));
}

// A generic client passes reflected values, not typed ids, so the ids are made from text through
// the type object of the id.
Ptr<GenericIf> sensorId(char const* text) { return parsed(TempSensorId::_fwkType(), text); }
Ptr<GenericIf> fanId(char const* text) { return parsed(FanId::_fwkType(), text); }

// Here the members are reached through reflection by attribute number: 263 for the sensors, 264
// for the fans, 265 for the supply status and 266 for ready. A path that wrote to the collections
// directly would leave the log empty.
TEST(VirtualMembers, AGenericClientGoesThroughTheOverriddenMembers) {
   struct Case {
      char const* what;
      std::function<void(Ptr<GenericIf> const&)> run;
      Lines seen;
   };
   auto const status = Vyr::make<Environment::Power::SupplyStatus>("supply");
   // The device of each case holds sensor 3 and fan 1. Removing sensor 4 therefore finds nothing,
   // yet the override must still be called, as it is the member that decides what an absent id
   // means.
   Case const cases[] = {
       {"insert a sensor",
        [](auto const& gi) {
           // An insert has no key of its own: the list carries the arguments of tempSensorIs in
           // order, the id, the configuration and the status.
           op(gi, 263, set, nullptr, list({sensorId("2"), nullptr, nullptr}));
        },
        {"tempSensorIs 2"}},
       {"remove a sensor", [](auto const& gi) { op(gi, 263, del, sensorId("3")); }, {"tempSensorDel 3"}},
       {"remove an absent sensor", [](auto const& gi) { op(gi, 263, del, sensorId("4")); }, {"tempSensorDel 4"}},
       {"insert a fan",
        [](auto const& gi) {
           op(gi, 264, set, nullptr, list({fanId("2"), nullptr, nullptr}));
        },
        {"fanIs 2"}},
       {"remove a fan", [](auto const& gi) { op(gi, 264, del, fanId("1")); }, {"fanDel 1"}},
       {"set ready", [](auto const& gi) { op(gi, 266, set, nullptr, boolean(true)); }, {"readyIs true"}},
       {"set the supply status",
        [&](auto const& gi) { op(gi, 265, set, nullptr, reflect(status)); },
        {"powerSupplyEnvStatusIs a status"}},
   };
   for (Case const& c : cases) {
      // A new device for each case, so that no case sees the sensors, fans or log of the one
      // before.
      auto const device = countingDevice();
      // Filled through members that this class does not override, so the log is still empty when
      // the case runs.
      device->newTempSensor(TempSensorId(3), nullptr, nullptr);
      device->newFan(FanId(1), nullptr, nullptr);
      c.run(reflect(device));
      EXPECT_EQ(device->taken(), c.seen) << c.what;
   }
}

// The owner's device is plain; the mirror's copy is the counting one.
TEST(VirtualMembers, APeersRecordGoesThroughTheOverriddenMembers) {
   struct Case {
      char const* what;
      // Run on the owner's plain device; the calls in seen are those that the copy must log when
      // the record arrives.
      std::function<void(PS::Device&)> change;
      Lines seen;
   };
   auto const other = tempConfig("other");
   Case const cases[] = {
       {"a new sensor", [](PS::Device& d) { d.tempSensorIs(TempSensorId(2), nullptr, nullptr); }, {"tempSensorIs 2"}},
       {"a sensor removed", [](PS::Device& d) { d.tempSensorDel(TempSensorId(3)); }, {"tempSensorDel 3"}},
       {"a sensor made again with another configuration",
        [&](PS::Device& d) {
           // Both steps come before the next pump, so sensor 3 exists at the owner before and
           // after. The copy must still see the old one go and the new one come, in that order,
           // because the configuration differs.
           d.tempSensorDel(TempSensorId(3));
           d.tempSensorIs(TempSensorId(3), other, nullptr);
        },
        {"tempSensorDel 3", "tempSensorIs 3"}},
       {"a new fan", [](PS::Device& d) { d.fanIs(FanId(2), nullptr, nullptr); }, {"fanIs 2"}},
       {"a fan removed", [](PS::Device& d) { d.fanDel(FanId(1)); }, {"fanDel 1"}},
       {"ready", [](PS::Device& d) { d.readyIs(true); }, {"readyIs true"}},
   };
   for (Case const& c : cases) {
      auto const device = Vyr::make<PS::Device>(1, 0x100, 0x200, nullptr, Fru::GenerationId(7));
      device->tempSensorIs(TempSensorId(3), nullptr, nullptr);
      device->fanIs(FanId(1), nullptr, nullptr);
      auto const copy = countingDevice();
      LinkPair links;
      // The counting device is given to the link before the owner mounts, so that the owner's
      // records are applied to it.
      links.mirror->mirrorIs(copy);
      links.owner->mountIs(device);
      links.pump();
      // Shows that the mount has brought sensor 3 across; without this, a removal case would start
      // from a copy with nothing to remove.
      ASSERT_EQ(copy->tempSensor().size(), 1u) << c.what;
      // Drops the calls that the mount itself made, so that the next log holds the one change
      // alone.
      copy->taken();
      c.change(*device);
      links.pump();
      EXPECT_EQ(copy->taken(), c.seen) << c.what;
      // The log shows that the override was called, the sizes that its effect on the collections
      // was also applied.
      EXPECT_EQ(copy->tempSensor().size(), device->tempSensor().size()) << c.what;
      EXPECT_EQ(copy->fan().size(), device->fan().size()) << c.what;
   }
}

// A subclass whose members throw, refuse, or put another sensor in place of
// the one asked for: the peer's change closes the link with an error naming
// what went wrong. Never a crash, and never a copy that quietly differs.
class WilfulDevice : public PS::Device {
 public:
   using Device::Device;
   enum class Way { obey, throwing, refusing, another };
   // Both start as obey so that the sensors of the setup and of the mount go in undisturbed; the
   // test changes them afterwards.
   Way insert = Way::obey;
   Way removal = Way::obey;

   Vyr::Ptr<PS::TempSensor> tempSensorIs(TempSensorId id,
                                         Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& config,
                                         Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& status) override {
      switch (insert) {
         case Way::obey:
            break;
         case Way::throwing:
            throw std::runtime_error("no more sensors");
         case Way::refusing:
            // No sensor is returned and none is made, with no exception to say so: the caller has
            // to notice it from the result.
            return nullptr;
         case Way::another:
            // The result differs from any id asked for: below 4 it is the next one, and from 4 up
            // it is at most 4, with 4 itself giving 1. The test asks for 2 and gets 2 % 4 + 1 = 3,
            // the id of the sensor that the owner already has.
            id = TempSensorId(id.value() % 4 + 1);
            break;
      }
      return Device::tempSensorIs(id, config, status);
   }
   using Device::tempSensorDel;
   Vyr::Ptr<PS::TempSensor> tempSensorDel(TempSensorId id) override {
      switch (removal) {
         case Way::obey:
            break;
         case Way::throwing:
            throw std::runtime_error("the sensor stays");
         case Way::refusing:
            // The sensor stays in the copy while the owner has removed its own, which would leave
            // the two different.
            return nullptr;
         case Way::another:
            // Asked for sensor 3, it removes 3 % 4 + 1 = 4, the id that the test gives the copy a
            // sensor for.
            id = TempSensorId(id.value() % 4 + 1);
            break;
      }
      return Device::tempSensorDel(id);
   }
};

TEST(VirtualMembers, AnOverrideThatThrowsRefusesOrSubstitutesClosesTheLink) {
   using Way = WilfulDevice::Way;
   struct Case {
      char const* what;
      // Each case bends one of the two and leaves the other obeying, so the error can be put down
      // to one override.
      Way insert, removal;
      bool insertsASensor;  // else the owner removes its sensor
      char const* error;    // a part of the closing error
   };
   // An override that throws must have its own words in the closing error. One that refuses or
   // substitutes has no words to give, so there the error must name the collection.
   Case const cases[] = {
       {"an insert that throws", Way::throwing, Way::obey, true, "no more sensors"},
       {"an insert refused", Way::refusing, Way::obey, true, "tempSensor"},
       {"an insert under another key", Way::another, Way::obey, true, "tempSensor"},
       {"a removal that throws", Way::obey, Way::throwing, false, "the sensor stays"},
       {"a removal refused", Way::obey, Way::refusing, false, "tempSensor"},
       {"a removal of another sensor", Way::obey, Way::another, false, "tempSensor"},
   };
   for (Case const& c : cases) {
      auto const device = Vyr::make<PS::Device>(1, 0x100, 0x200, nullptr, Fru::GenerationId(7));
      device->tempSensorIs(TempSensorId(3), nullptr, nullptr);
      auto const copy = Vyr::make<WilfulDevice>(1, 0x100, 0x200, nullptr, Fru::GenerationId(7));
      copy->tempSensorIs(TempSensorId(4), nullptr, nullptr);  // what a substitute would take away
      LinkPair links;
      links.mirror->mirrorIs(copy);
      links.owner->mountIs(device);
      links.pump();
      // Set after the mount, which has to succeed for the case to test a single later change.
      copy->insert = c.insert;
      copy->removal = c.removal;
      if (c.insertsASensor) {
         device->tempSensorIs(TempSensorId(2), nullptr, nullptr);
      } else {
         device->tempSensorDel(TempSensorId(3));
      }
      // The override runs inside this pump, when the owner's record is applied to the copy, so the
      // error comes out of the pump and not out of the change made above.
      try {
         links.pump();
         ADD_FAILURE() << c.what << ": the link stays open";
      } catch (std::exception const& e) {
         EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
      }
   }
}

// A copy whose class sets a second value with the one that its setter is
// given: applied from the peer's record, at the first mount and at a
// reconnect, the second value is the copy's own change and reaches the
// owner, whether the owner's record of it comes before or after.
TEST(VirtualMembers, AValueThatAnOverriddenSetterSetsWithAPeersReachesThePeer) {
   using Hardware::HxmStatus;
   // Two setters each change a second value, one after calling the base and one before it, so that
   // the extra change falls on either side of the owner's record for that value.
   struct Setting : HxmStatus {
      using HxmStatus::HxmStatus;
      void lastPresentTimeIs(double const& seconds) override {
         HxmStatus::lastPresentTimeIs(seconds);
         confirmFieldLenIs(static_cast<unsigned>(seconds));  // a row after
      }
      void confirmFieldOffsetIs(unsigned offset) override {
         hxmErrorIs(HxmError::checksumFailed);  // a row before
         HxmStatus::confirmFieldOffsetIs(offset);
      }
   };
   // Compares the four values that the two overrides touch, not the whole entities.
   auto const same = [](HxmStatus const& a, HxmStatus const& b) {
      return a.lastPresentTime() == b.lastPresentTime() && a.confirmFieldLen() == b.confirmFieldLen() &&
             a.hxmError() == b.hxmError() && a.confirmFieldOffset() == b.confirmFieldOffset();
   };
   auto const owner = Vyr::make<HxmStatus>("fru");
   owner->confirmFieldOffsetIs(5);
   auto const copy = Vyr::make<Setting>("fru");
   // The owner and the copy outlive the loop, but the links are made anew in each round. The first
   // round fills a fresh copy; the second joins two ends that already hold values, as a reconnect
   // does.
   for (double seconds : {12.0, 30.0}) {
      SCOPED_TRACE(seconds == 12.0 ? "at the first mount" : "at a reconnect");
      // What the link sends: what the copy has not.
      owner->lastPresentTimeIs(seconds);
      // Neither 12 nor 30, so a copy that simply took the owner's length would fail the check
      // below.
      owner->confirmFieldLenIs(4);
      // Set back in each round, so that finding checksumFailed at both ends means that the copy's
      // value has won over the owner's.
      owner->hxmErrorIs(HxmStatus::HxmError::none);
      LinkPair links;
      links.mirror->mirrorIs(copy);
      links.owner->mountIs(owner);
      links.pump();
      // With 12.0 the override sets the length to 12, and that must outlast the 4 that the owner
      // sends in the same mount.
      EXPECT_EQ(copy->confirmFieldLen(), static_cast<unsigned>(seconds));
      EXPECT_EQ(copy->hxmError(), HxmStatus::HxmError::checksumFailed);
      // The copy's own changes must also have travelled back, within the same pump, to an owner
      // that had set 4 and none.
      EXPECT_TRUE(same(*owner, *copy));
      // Now a change on a running link: 12 becomes 13, the copy's override sets the length to 13,
      // and the owner, which set the time alone, must receive that length.
      owner->lastPresentTimeIs(seconds + 1);
      links.pump();
      EXPECT_EQ(owner->confirmFieldLen(), static_cast<unsigned>(seconds + 1));
      EXPECT_TRUE(same(*owner, *copy)) << "after the owner changed it";
   }
}

}  // namespace
