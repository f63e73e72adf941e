// A device whose collection members and setters a subclass overrides sees
// every insert, removal and change that a generic client makes, and every
// one that a peer's record makes, not only those its own code calls.
#include "Fixtures.h"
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
   std::vector<std::string> calls;

   Vyr::Ptr<PS::TempSensor> tempSensorIs(
       TempSensorId id, Vyr::Ptr<Environment::Temperature::TempSensorConfig> const& config,
       Vyr::Ptr<Environment::Temperature::TempSensorStatus> const& status) override {
      calls.push_back("tempSensorIs " + std::to_string(id.value()));
      return Device::tempSensorIs(id, config, status);
   }
   using Device::tempSensorDel;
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

   std::vector<std::string> taken() { return std::exchange(calls, {}); }
};

Vyr::Ptr<CountingDevice> countingDevice() {
   return Vyr::make<CountingDevice>(1, 0x100, 0x200, nullptr, Fru::GenerationId(7));
}

Ptr<GenericIf> sensorId(char const* text) { return parsed(TempSensorId::_fwkType(), text); }
Ptr<GenericIf> fanId(char const* text) { return parsed(FanId::_fwkType(), text); }

TEST(VirtualMembers, AGenericClientGoesThroughTheOverriddenMembers) {
   struct Case {
      char const* what;
      std::function<void(Ptr<GenericIf> const&)> run;
      Lines seen;
   };
   auto const status = Vyr::make<Environment::Power::SupplyStatus>("supply");
   Case const cases[] = {
       {"insert a sensor", [](auto const& gi) { op(gi, 263, set, nullptr, list({sensorId("2"), nullptr, nullptr})); },
        {"tempSensorIs 2"}},
       {"remove a sensor", [](auto const& gi) { op(gi, 263, del, sensorId("3")); }, {"tempSensorDel 3"}},
       {"remove an absent sensor", [](auto const& gi) { op(gi, 263, del, sensorId("4")); }, {"tempSensorDel 4"}},
       {"insert a fan", [](auto const& gi) { op(gi, 264, set, nullptr, list({fanId("2"), nullptr, nullptr})); },
        {"fanIs 2"}},
       {"remove a fan", [](auto const& gi) { op(gi, 264, del, fanId("1")); }, {"fanDel 1"}},
       {"set ready", [](auto const& gi) { op(gi, 266, set, nullptr, boolean(true)); }, {"readyIs true"}},
       {"set the supply status", [&](auto const& gi) { op(gi, 265, set, nullptr, reflect(status)); },
        {"powerSupplyEnvStatusIs a status"}},
   };
   for (Case const& c : cases) {
      auto const device = countingDevice();
      device->newTempSensor(TempSensorId(3), nullptr, nullptr);
      device->newFan(FanId(1), nullptr, nullptr);
      c.run(reflect(device));
      EXPECT_EQ(device->taken(), c.seen) << c.what;
   }
}

}  // namespace
