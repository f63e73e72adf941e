// What a reactor is like when it is made. A reactor that a program writes
// for a device-side entity starts with a clear flag word, one for the
// configuration side with writing allowed; the companions through which a
// reflective interface or a stream adapter hears its entity start with
// writing allowed whatever the entity, and so do the interfaces.
#include "Fixtures.h"
#include "Links.h"

#include <Ostrel/Companions.h>
#include <OstrelSlot/Companions.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using namespace EntityFixtures;
namespace Slot = Hardware::PowerSupplySlot;

constexpr std::uint32_t writing = Vyr::StreamFlag::writing;

template <class Reactor>
std::uint32_t madeWord() {
   struct Made : Reactor {};
   return Vyr::make<Made>()->vyr_bitSet().word();
}

// The reactor at the head of a fan's list: the companion of the stream
// adapter that a link gave it.
std::uint32_t streamCompanionWord() {
   auto const config = PS::configFactory("psu");
   auto const fan =
       config->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(PS::FanId(1), nullptr, nullptr);
   LinkPair links;
   links.owner->mountIs(config);
   links.pump();
   auto const* head = PS::Fan::vyrReactorList(*fan).head();
   if (!head) return 1;
   auto const served = head->vyrReactor();
   return dynamic_cast<Vyr::StreamAdapter const*>(served.get()) ? head->vyr_bitSet().word() : 1;
}

TEST(NewReactor, StartsWithTheFlagWordOfItsKind) {
   auto const fan = Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr);
   struct Case {
      char const* what;
      std::function<std::uint32_t()> word;
      std::uint32_t expected;
   };
   Case const cases[] = {
       {"a fan's reactor", &madeWord<PS::Fan::NotifieeConst>, 0},
       {"a device's writable reactor", &madeWord<PS::Device::Notifiee>, 0},
       {"a temperature sensor's reactor", &madeWord<PS::TempSensor::NotifieeConst>, 0},
       {"a voltage sensor's reactor", &madeWord<PS::VoltageSensor::NotifieeConst>, 0},
       {"a current sensor's reactor", &madeWord<PS::CurrentSensor::NotifieeConst>, 0},
       {"a configuration root's reactor", &madeWord<PS::Config::NotifieeConst>, writing},
       {"a slot configuration's reactor", &madeWord<Slot::SlotConfig::NotifieeConst>, writing},
       {"a fan interface", [&] { return Vyr::make<PS::Fan::GenericIf_>(fan, false)->vyr_bitSet().word(); }, writing},
       {"its companion", [&] { return Vyr::make<PS::Fan::GenericIf_>(fan, false)->adapter()->vyr_bitSet().word(); },
        writing},
       {"a fan stream adapter's companion", &streamCompanionWord, writing},
   };
   for (Case const& c : cases) EXPECT_EQ(c.word(), c.expected) << c.what;
}

}  // namespace
