// The hooks through which a reflective interface hears its entity, one per
// row: an entity's change, a direct call of the interface's hook and a
// direct call of its reactor's reach the client alike, asking the activity
// first; a change that waited reaches it through the same hook; the
// interface's reactor follows its switches, binding and end; and the
// reactor of a stream adapter hands each hook to the adapter's own.
#include "Fixtures.h"
#include "Links.h"
#include "Reflective.h"

#include <Ostrel/Companions.h>
#include <Ostrel/Ostrel.h>
#include <OstrelFixed/Companions.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/Companions.h>
#include <OstrelSlot/OstrelSlot.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace EntityFixtures;
using namespace Reflective;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// T's own interface, counting how often it asks for its activity.
template <class T>
class Counting : public T::GenericIf_ {
 public:
   using T::GenericIf_::GenericIf_;
   Vyr::ActivityConfig* actsm() override {
      ++asked;
      return T::GenericIf_::actsm();
   }
   int asked = 0;
};

template <class T>
Ptr<Counting<T>> counting(Ptr<T> const& entity) {
   auto gi = Vyr::make<Counting<T>>(entity, false);
   gi->hasNotificationActiveIs(true);
   return gi;
}

// How a notification is set off: by the entity's change, by a direct call
// of the interface's hook, or of its reactor's hook of the same name.
enum class Road { change, interfaceHook, reactorHook };

struct Heard {
   Lines lines;
   int asked;
};

struct HookCase {
   char const* hook;
   std::string heard;
   // Whether a change of the entity calls it: every hook does but a
   // collection's without a key, which nothing in the model calls.
   bool changes;
   std::function<Heard(Road)> run;
};

void PrintTo(HookCase const& c, std::ostream* os) { *os << c.hook; }

// A case of T: `make` makes the entity, `change` changes it, `call(r)`
// calls the hook on the interface or its reactor.
template <class T, class Call>
HookCase hookCase(char const* hook, std::string heard, Ptr<T> (*make)(), std::function<void(T&)> change, Call call) {
   return {hook, std::move(heard), static_cast<bool>(change), [=](Road road) {
              auto const entity = make();
              auto const gi = counting(entity);
              auto const client = hearing(gi);
              switch (road) {
                 case Road::change:
                    change(*entity);
                    break;
                 case Road::interfaceHook:
                    call(*gi);
                    break;
                 case Road::reactorHook:
                    call(*gi->adapter());
                    break;
              }
              return Heard{client->taken(), gi->asked};
           }};
}

Ptr<PS::Device> device() { return Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1)); }
Ptr<PS::Fan> fan() { return Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr); }
Ptr<PS::Config> psuRoot() { return PS::configFactory("psu"); }
Ptr<PS::CellConfig> cells() { return Vyr::make<PS::CellConfig>("cells"); }
Ptr<PS::CliConfig> cli() { return PS::cliConfigFactory("cli"); }
Ptr<PS::PowerStatusPtrDir> directory() { return PS::powerStatusPtrDirFactory("dir"); }
Ptr<Slot::Config> slotRoot() { return Slot::configFactory("slots"); }
Ptr<Slot::Status> slotStatusRoot() { return Slot::statusFactory("statuses"); }
Ptr<Slot::SlotConfig> slotConfig() {
   return Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
}
Ptr<Slot::SlotStatus> slotStatus() { return Vyr::make<Slot::SlotStatus>("slot1", nullptr); }
Ptr<Fixed::Config> fixedRoot() { return Fixed::configFactory("fixed"); }

template <class Root>
void descriptorIn(Root& root, char const* name) {
   AccessValues const v;
   root.udexDescIs(name, nullptr, v.kytalAccelId, v.busId, v.deviceId, v.addrSize, v.writeNoStopReadCurrent,
                   v.writeDelay, v.readDelay, v.bug30005ExtraDelays, v.busTimeout, v.smbusAgentId);
}

std::vector<HookCase> const& hookCases() {
   using PS::Device;
   static std::vector<HookCase> const cases = {
       hookCase<Device>(
           "Device::onTempSensor(TempSensorId)", "263 2", device,
           [](Device& d) { d.tempSensorIs(PS::TempSensorId(2), nullptr, nullptr); },
           [](auto& r) { r.onTempSensor(PS::TempSensorId(2)); }),
       hookCase<Device>("Device::onTempSensor()", "263", device, nullptr, [](auto& r) { r.onTempSensor(); }),
       hookCase<Device>(
           "Device::onFan(FanId)", "264 3", device, [](Device& d) { d.fanIs(PS::FanId(3), nullptr, nullptr); },
           [](auto& r) { r.onFan(PS::FanId(3)); }),
       hookCase<Device>("Device::onFan()", "264", device, nullptr, [](auto& r) { r.onFan(); }),
       hookCase<Device>(
           "Device::onPowerSupplyEnvStatus()", "265", device,
           [](Device& d) { d.powerSupplyEnvStatusIs(Vyr::make<Environment::Power::SupplyStatus>("s")); },
           [](auto& r) { r.onPowerSupplyEnvStatus(); }),
       hookCase<Device>(
           "Device::onReady()", "266", device, [](Device& d) { d.readyIs(true); }, [](auto& r) { r.onReady(); }),
       hookCase<PS::Fan>(
           "Fan::onMaxRpm()", "261", fan, [](PS::Fan& f) { f.maxRpmIs(9000); }, [](auto& r) { r.onMaxRpm(); }),
       hookCase<PS::Config>(
           "Config::onPowerSupply(unsigned int)", "258 4", psuRoot,
           [](PS::Config& c) { c.powerSupplyIs(4, 0, 0, nullptr, Fru::GenerationId(1)); },
           [](auto& r) { r.onPowerSupply(4u); }),
       hookCase<PS::Config>("Config::onPowerSupply()", "258", psuRoot, nullptr, [](auto& r) { r.onPowerSupply(); }),
       hookCase<PS::Config>(
           "Config::onUdexDesc(Vyr::Name)", "259 \"bus0\"", psuRoot, [](PS::Config& c) { descriptorIn(c, "bus0"); },
           [](auto& r) { r.onUdexDesc(Vyr::Name("bus0")); }),
       hookCase<PS::Config>("Config::onUdexDesc()", "259", psuRoot, nullptr, [](auto& r) { r.onUdexDesc(); }),
       hookCase<PS::CellConfig>(
           "CellConfig::onPsuPresentGpo(Fru::SlotId)", "258 5", cells,
           [](PS::CellConfig& c) { c.psuPresentGpoIs(Fru::SlotId(5), Vyr::make<Fru::Gpo>("g")); },
           [](auto& r) { r.onPsuPresentGpo(Fru::SlotId(5)); }),
       hookCase<PS::CellConfig>("CellConfig::onPsuPresentGpo()", "258", cells, nullptr,
                                [](auto& r) { r.onPsuPresentGpo(); }),
       hookCase<PS::CellConfig>(
           "CellConfig::onPsuPresentInterrupt(Fru::SlotId)", "259 6", cells,
           [](PS::CellConfig& c) { c.psuPresentInterruptIs(Fru::SlotId(6), Vyr::make<Fru::IntCtrl>("i")); },
           [](auto& r) { r.onPsuPresentInterrupt(Fru::SlotId(6)); }),
       hookCase<PS::CellConfig>("CellConfig::onPsuPresentInterrupt()", "259", cells, nullptr,
                                [](auto& r) { r.onPsuPresentInterrupt(); }),
       hookCase<PS::CliConfig>(
           "CliConfig::onPollInterval()", "259", cli, [](PS::CliConfig& c) { c.pollIntervalIs(7.0); },
           [](auto& r) { r.onPollInterval(); }),
       hookCase<PS::PowerStatusPtrDir>(
           "PowerStatusPtrDir::onStatus(Vyr::Name)", "258 \"s1\"", directory,
           [](PS::PowerStatusPtrDir& d) { d.statusIs(Vyr::make<PS::Status>("s1")); },
           [](auto& r) { r.onStatus(Vyr::Name("s1")); }),
       hookCase<PS::PowerStatusPtrDir>("PowerStatusPtrDir::onStatus()", "258", directory, nullptr,
                                       [](auto& r) { r.onStatus(); }),
       hookCase<Slot::Config>(
           "PowerSupplySlot::Config::onSlotConfig(Vyr::Name)", "258 \"a\"", slotRoot,
           [](Slot::Config& c) { c.slotConfigIs("a", Fru::SlotId(1), nullptr, nullptr, nullptr, false); },
           [](auto& r) { r.onSlotConfig(Vyr::Name("a")); }),
       hookCase<Slot::Config>("PowerSupplySlot::Config::onSlotConfig()", "258", slotRoot, nullptr,
                              [](auto& r) { r.onSlotConfig(); }),
       hookCase<Slot::Config>(
           "PowerSupplySlot::Config::onPollInterval()", "260", slotRoot, [](Slot::Config& c) { c.pollIntervalIs(9.0); },
           [](auto& r) { r.onPollInterval(); }),
       hookCase<Slot::Config>(
           "PowerSupplySlot::Config::onUdexDesc(Vyr::Name)", "261 \"bus1\"", slotRoot,
           [](Slot::Config& c) { descriptorIn(c, "bus1"); }, [](auto& r) { r.onUdexDesc(Vyr::Name("bus1")); }),
       hookCase<Slot::Config>("PowerSupplySlot::Config::onUdexDesc()", "261", slotRoot, nullptr,
                              [](auto& r) { r.onUdexDesc(); }),
       hookCase<Slot::Status>(
           "PowerSupplySlot::Status::onSlotStatus(Vyr::Name)", "258 \"b\"", slotStatusRoot,
           [](Slot::Status& s) { s.slotStatusIs("b", nullptr); }, [](auto& r) { r.onSlotStatus(Vyr::Name("b")); }),
       hookCase<Slot::Status>("PowerSupplySlot::Status::onSlotStatus()", "258", slotStatusRoot, nullptr,
                              [](auto& r) { r.onSlotStatus(); }),
       // An extended type hears its base's values too.
       hookCase<Slot::SlotConfig>(
           "SlotConfig::onSeepromOffset()", "258", slotConfig, [](Slot::SlotConfig& s) { s.seepromOffsetIs(0x40); },
           [](auto& r) { r.onSeepromOffset(); }),
       hookCase<Slot::SlotConfig>(
           "SlotConfig::onSlotCoolingIndependent()", "390", slotConfig,
           [](Slot::SlotConfig& s) { s.slotCoolingIndependentIs(true); },
           [](auto& r) { r.onSlotCoolingIndependent(); }),
       hookCase<Slot::SlotStatus>(
           "SlotStatus::onConfirmStr()", "267", slotStatus, [](Slot::SlotStatus& s) { s.confirmStrIs("ok"); },
           [](auto& r) { r.onConfirmStr(); }),
       hookCase<Slot::SlotStatus>(
           "SlotStatus::onState()", "387", slotStatus,
           [](Slot::SlotStatus& s) { s.stateIs(Slot::SlotStatus::SlotState::present); }, [](auto& r) { r.onState(); }),
       hookCase<Slot::SlotStatus>(
           "SlotStatus::onSerialNum()", "388", slotStatus, [](Slot::SlotStatus& s) { s.serialNumIs("SN1"); },
           [](auto& r) { r.onSerialNum(); }),
       hookCase<Fixed::Config>(
           "PowerSupplyFixed::Config::onFixedConfig(Fru::SlotId)", "258 7", fixedRoot,
           [](Fixed::Config& c) { c.fixedConfigIs(Fru::SlotId(7), "psu", nullptr, nullptr); },
           [](auto& r) { r.onFixedConfig(Fru::SlotId(7)); }),
       hookCase<Fixed::Config>("PowerSupplyFixed::Config::onFixedConfig()", "258", fixedRoot, nullptr,
                               [](auto& r) { r.onFixedConfig(); }),
       hookCase<Fixed::Config>(
           "PowerSupplyFixed::Config::onPollInterval()", "260", fixedRoot,
           [](Fixed::Config& c) { c.pollIntervalIs(3.0); }, [](auto& r) { r.onPollInterval(); }),
   };
   return cases;
}

class EachHook : public testing::TestWithParam<HookCase> {};

// A member's and a value's hook ask for the activity before the client
// hears; the collection's hook without a key reports it as a whole at once.
TEST_P(EachHook, ReachesTheClientByEveryRoad) {
   HookCase const& c = GetParam();
   int const asks = c.changes ? 1 : 0;
   for (Road road : {Road::change, Road::interfaceHook, Road::reactorHook}) {
      if (road == Road::change && !c.changes) continue;
      SCOPED_TRACE(road == Road::change ? "changed" : road == Road::interfaceHook ? "interface" : "reactor");
      Heard const heard = c.run(road);
      EXPECT_EQ(heard.lines, Lines{c.heard});
      EXPECT_EQ(heard.asked, asks);
   }
}

INSTANTIATE_TEST_SUITE_P(Hooks, EachHook, testing::ValuesIn(hookCases()),
                         [](testing::TestParamInfo<HookCase> const& testCase) {
                            std::string name;
                            for (char ch : std::string(testCase.param.hook)) {
                               if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                            }
                            return name;
                         });

// ------------------------------------------------------------ held back

class WaitingHooks : public testing::Test {
 protected:
   Vyr::ActivityConfig activity_;
   Ptr<PS::Device> device_ = device();
   Ptr<Counting<PS::Device>> gi_ = counting(device_);
   Ptr<Hearing> client_ = hearing(gi_);

   void SetUp() override {
      gi_->activityIs(&activity_);
      activity_.defersIs(true);
   }
};

// What waited reaches the client through the row's hook, which asks for the
// activity again: one change of a collection with its key, several as the
// collection, each value as itself; "every attribute" each row in turn.
TEST_F(WaitingHooks, AChangeThatWaitedReachesTheClientThroughItsHook) {
   struct Case {
      char const* what;
      std::function<void()> change;
      Lines heard;
      int asked;  // once by the delivery, once by each hook that delivers a change of its own
   };
   auto const sensor = [&](unsigned id) { device_->tempSensorIs(PS::TempSensorId(id), nullptr, nullptr); };
   Case const cases[] = {
       {"one sensor", [&] { sensor(2); }, {"263 2"}, 2},
       {"two sensors", [&] { sensor(3), sensor(4); }, {"263"}, 1},
       {"ready", [&] { device_->readyIs(!device_->ready()); }, {"266"}, 2},
       {"a sensor and ready", [&] { sensor(1), device_->readyIs(!device_->ready()); }, {"263 1", "265", "266"}, 4},
   };
   for (Case const& c : cases) {
      activity_.defersIs(true);
      c.change();
      gi_->asked = 0;
      activity_.defersIs(false);
      activity_.deliver();
      EXPECT_EQ(client_->taken(), c.heard) << c.what;
      EXPECT_EQ(gi_->asked, c.asked) << c.what;
   }
}

// Delivering every attribute pauses the interface's own activity before
// each row, whichever activity hands it over.
TEST_F(WaitingHooks, EveryAttributeRedispatchesTheInterfacesOwnActivity) {
   Vyr::ActivityConfig other;
   gi_->pendingAttributeIdIs(GenericIf::allAttributes);
   gi_->handleNotification(&other);
   EXPECT_EQ(activity_.redispatches(), 4u);
   EXPECT_EQ(other.redispatches(), 0u);
   EXPECT_EQ(client_->taken(), (Lines{"265", "266"}));
   EXPECT_EQ(gi_->pendingAttributeId(), 0);
}

// The framework takes the pending id back before the rows are delivered: a
// change that the client makes meanwhile, to a row delivered already and
// while the activity defers again, waits for the next delivery.
TEST_F(WaitingHooks, AChangeMadeWhileEveryAttributeIsDeliveredWaitsForTheNext) {
   struct Changing : Hearing {
      std::function<void()> change;
      void onAttribute(GenericIf const& gi, Vyr::AttributeId id, Ptr<GenericIf const> const& key) override {
         Hearing::onAttribute(gi, id, key);
         if (id == 266 && change) std::exchange(change, nullptr)();
      }
   };
   auto const client = Vyr::make<Changing>();
   gi_->clientIs(client);
   device_->readyIs(true);
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   client->change = [&] { device_->tempSensorIs(PS::TempSensorId(3), nullptr, nullptr); };
   gi_->handleNotification(&activity_);
   EXPECT_EQ(client->taken(), (Lines{"263 2", "265", "266"}));
   EXPECT_EQ(gi_->pendingAttributeId(), 263);
   activity_.defersIs(false);
   activity_.deliver();
   EXPECT_EQ(client->taken(), Lines{"263 3"});
}

// A delivery while the activity still defers delivers what waited, once: the
// hooks do not hand it back to the activity, whose delivery would then
// never end.
TEST_F(WaitingHooks, ADeliveryWhileTheActivityStillDefersEnds) {
   device_->tempSensorIs(PS::TempSensorId(2), nullptr, nullptr);
   device_->readyIs(true);
   activity_.deliver();
   EXPECT_EQ(client_->taken(), (Lines{"263 2", "265", "266"}));
   EXPECT_EQ(activity_.waiting(), 0u);
   device_->readyIs(false);
   activity_.deliver();
   EXPECT_EQ(client_->taken(), Lines{"266"});
}

// ------------------------------------------------------------ an interface's own reactor

template <class E>
unsigned listed(E const& e) {
   return E::vyrReactorList(e).count();
}

// An interface is listed with its entity through its reactor alone: a switch
// takes both off and puts both back, a zombie stays off while its reactor
// is revived, a rebind moves the reactor, and an entity's last reference
// silences both.
TEST(InterfaceReactor, FollowsItsInterfacesSwitchesBindingAndEnd) {
   auto const fan = Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr);
   auto const gi = Vyr::make<PS::Fan::GenericIf_>(fan, false);
   gi->hasNotificationActiveIs(true);
   auto* const reactor = gi->adapter();
   auto const client = hearing(gi);
   // The interface's and its reactor's switches, and how many reactors `e` lists.
   auto const state = [&](PS::Fan const& e) {
      auto const bits = [](Vyr::PtrInterface::NotifieeConst const& r) {
         return std::string(r.notificationActive() ? "on" : "off") + (r.vyrMarkedForDeletion() ? " zombie" : "");
      };
      return bits(*gi) + ", reactor " + bits(*reactor) + ", listed " + std::to_string(listed(e));
   };
   EXPECT_EQ(state(*fan), "on, reactor on, listed 1");
   EXPECT_TRUE(reactor->isWeakReference());
   EXPECT_FALSE(gi->isRegisteredNotifiee());

   gi->hasNotificationActiveIs(false);
   EXPECT_EQ(state(*fan), "off, reactor off, listed 0");
   fan->maxRpmIs(1);
   gi->hasNotificationActiveIs(true);
   EXPECT_EQ(state(*fan), "on, reactor on, listed 1");
   fan->maxRpmIs(2);
   EXPECT_EQ(client->taken(), Lines{"261"});

   gi->vyrDoZombieReactors(true);
   EXPECT_EQ(state(*fan), "off zombie, reactor off zombie, listed 0");
   gi->vyrDoZombieReactors(false);
   EXPECT_EQ(state(*fan), "off, reactor on, listed 1");
   gi->hasNotificationActiveIs(true);

   // Unbound, a zombie has nothing to leave: both keep hearing.
   auto const unbound = Vyr::make<PS::Fan::GenericIf_>(Ptr<PS::Fan>(), false);
   unbound->hasNotificationActiveIs(true);
   unbound->vyrDoZombieReactors(true);
   EXPECT_TRUE(unbound->notificationActive() && unbound->adapter()->notificationActive());
   EXPECT_TRUE(unbound->vyrMarkedForDeletion() && unbound->adapter()->vyrMarkedForDeletion());

   // A clone has a reactor of its own; a read-only one's clone is read-only.
   auto const readOnly = Vyr::make<PS::Fan::GenericIf_>(fan, true);
   readOnly->hasNotificationActiveIs(true);
   auto clone = readOnly->clone();
   EXPECT_TRUE(clone->isConst());
   EXPECT_EQ(listed(*fan), 3u);
   clone = nullptr;
   EXPECT_EQ(listed(*fan), 2u);

   auto const other = Vyr::make<PS::Fan>(PS::FanId(2), nullptr, nullptr);
   gi->notifierIs(other);
   EXPECT_EQ(listed(*fan), 1u);
   EXPECT_EQ(listed(*other), 1u);
   fan->maxRpmIs(3);
   other->maxRpmIs(3);
   EXPECT_EQ(client->taken(), Lines{"261"});
   // An entity of another type binds it to none.
   gi->notifierIs(Vyr::make<PS::TempSensor>(PS::TempSensorId(1), nullptr, nullptr));
   EXPECT_EQ(gi->obj(), nullptr);
   EXPECT_EQ(listed(*other), 0u);

   gi->notifierIs(other);
   other->zeroReferencesIs(true);
   EXPECT_EQ(state(*other), "off, reactor off, listed 0");
   other->maxRpmIs(4);
   EXPECT_EQ(client->taken(), Lines{});
}

// The reactor hands out its interface counted: what a caller keeps of it
// stays, and hears, after the caller's own hold is gone; once the interface
// is gone the reactor has none to hand out.
TEST(InterfaceReactor, HandsOutItsInterfaceCounted) {
   auto const root = slotRoot();
   auto gi = Vyr::dynamicPtrCast<Slot::Config::GenericIf_>(reflect(root));
   ASSERT_TRUE(gi);
   Ptr<Slot::Config::GenericIf_::GenericIf_Adapter_> const reactor(gi->adapter());
   auto kept = reactor->vyrReactorAdapter();
   EXPECT_EQ(kept.get(), gi.get());
   gi = nullptr;
   auto const client = hearing(kept);
   root->slotConfigIs("a", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   EXPECT_EQ(client->taken(), Lines{"258 \"a\""});
   EXPECT_EQ(kept->obj(), root.get());
   kept = nullptr;
   EXPECT_FALSE(reactor->vyrReactorAdapter());
}

// ------------------------------------------------------------ a stream adapter's reactor

// The reactor through which a stream adapter hears its entity hands each
// hook, called by the entity or by hand, to the adapter's hook of that row.
TEST(StreamAdapterReactor, HandsEachHookToItsAdapter) {
   Mirrored<PS::Config> end{[] {
      auto config = PS::configFactory("psu");
      config->powerSupplyIs(1, 0, 0, nullptr, Fru::GenerationId(1));
      return config;
   }()};
   Ptr<PS::Device> const device(end.root->powerSupply().find(1));
   Ptr<PS::Device> const copy(end.copy->powerSupply().find(1));
   ASSERT_TRUE(copy);
   Vyr::Ptr<Vyr::NboAttrLog::Out const> const out(&end.links.owner->out());
   auto const adapter = device->vyrNboAttrLogSa(out);
   using Reactor = PS::Device::VyrNboAttrLogSa::VyrNboAttrLogSaAdapter_;
   Reactor* reactor = nullptr;
   for (Vyr::PtrInterface::NotifieeConst* r = PS::Device::vyrReactorList(*device).head(); r; r = r->vyrListNext()) {
      auto* const candidate = dynamic_cast<Reactor*>(r);
      if (candidate && candidate->vyrReactorAdapter().get() == adapter.get()) reactor = candidate;
   }
   ASSERT_TRUE(reactor);

   // A sensor added without a word reaches the peer once its hook is called.
   device->newTempSensor(PS::TempSensorId(2), nullptr, nullptr);
   end.links.pump();
   EXPECT_FALSE(copy->tempSensor(PS::TempSensorId(2)));
   reactor->onTempSensor(PS::TempSensorId(2));
   end.links.pump();
   EXPECT_TRUE(copy->tempSensor(PS::TempSensorId(2)));

   // The collection's hook without a key has nothing to write; a value's writes the value.
   reactor->onTempSensor();
   EXPECT_TRUE(end.links.owner->idle());
   reactor->onReady();
   EXPECT_FALSE(end.links.owner->idle());
   end.links.pump();
   EXPECT_FALSE(copy->ready());
}

}  // namespace
