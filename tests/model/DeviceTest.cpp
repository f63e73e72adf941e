// A power supply's device: its sensor and fan collections, its scalar
// values, the hottest-sensor rule, and what its reactors hear of each.
#include "Fixtures.h"

#include <Ostrel/Device.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::Device;
using Hardware::PowerSupply::Fan;
using Hardware::PowerSupply::FanId;
using Hardware::PowerSupply::TempSensor;
using Hardware::PowerSupply::TempSensorId;

// Compares false against any number, itself included, so a reading of this value can never be
// greater than another.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each test gets its own device, watched from before its first change. The members are initialised
// in the order they are declared, so device_ has to stay above heard_, which is bound to it.
class DeviceEntity : public testing::Test {
 protected:
   // Slot 3, the offsets 0x100 and 0x200, a null udexDesc and generation 7 are read back by the
   // accessor test further down, so a change here must be made there too.
   Vyr::Ptr<Device> device_ = Vyr::make<Device>(3, 0x100, 0x200, nullptr, Fru::GenerationId(7));
   Vyr::Ptr<DeviceRecorder> heard_ = watching<DeviceRecorder>(device_);
   // Configuration and status are compared by reference. Handing these same two pointers in again
   // therefore counts as the same value, while another object does not.
   Vyr::Ptr<Environment::Temperature::TempSensorConfig> config_ = tempConfig();
   Vyr::Ptr<Environment::Temperature::TempSensorStatus> status_ = tempStatusAt(30.0);
};

TEST_F(DeviceEntity, AddingASensorTwiceWithTheSameValuesMakesItOnceAndCountsBothCalls) {
   auto const sensor = device_->tempSensorIs(TempSensorId(2), config_, status_);
   // A fatal check, because the lines below dereference the sensor.
   ASSERT_TRUE(sensor);
   EXPECT_EQ(device_->changeCount(), 1u);
   // taken() hands over the lines heard so far and empties the list, so each later check sees only
   // what came after this one.
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 2"});
   EXPECT_EQ(sensor->parent().get(), device_.get());
   // 263 is the device's attribute id for tempSensor, the sixth of its own ids, which begin at
   // 258. The failure reports further down carry the same number.
   EXPECT_EQ(sensor->parentAttrId(), 263);
   EXPECT_EQ(sensor->tempSensorEnvConfig(), config_);

   auto const again = device_->tempSensorIs(TempSensorId(2), config_, status_);
   EXPECT_EQ(again, sensor);
   // The count follows accepted calls, not insertions: the second call made nothing and announced
   // nothing, yet the count goes from 1 to 2.
   EXPECT_EQ(device_->changeCount(), 2u);
   EXPECT_EQ(heard_->taken(), Lines{});
   EXPECT_EQ(device_->tempSensor().size(), 1u);
   EXPECT_EQ(device_->tempSensor(TempSensorId(2)), sensor);

   // Null references are equal values too.
   auto const bare = device_->tempSensorIs(TempSensorId(4), nullptr, nullptr);
   // The key is already there and null equals null, so the call returns the element it finds
   // instead of refusing. One notice for the two calls confirms that only the first made
   // something.
   EXPECT_EQ(device_->tempSensorIs(TempSensorId(4), nullptr, nullptr), bare);
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 4"});
}

TEST_F(DeviceEntity, SensorMadeQuietlyIsNeverAnnounced) {
   auto const sensor = device_->newTempSensor(TempSensorId(1), config_, status_);
   // newTempSensor links the sensor to its device as tempSensorIs does, but neither counts a
   // change nor tells the reactors.
   EXPECT_EQ(device_->changeCount(), 0u);
   EXPECT_EQ(sensor->parent().get(), device_.get());
   EXPECT_EQ(sensor->parentAttrId(), 263);

   // The sensor already exists with equal values, so this call finds it: the count moves to 1, but
   // as nothing is created the earlier silence is not made up for.
   EXPECT_EQ(device_->tempSensorIs(TempSensorId(1), config_, status_), sensor);
   EXPECT_EQ(device_->changeCount(), 1u);
   EXPECT_EQ(heard_->heard, Lines{});
}

TEST_F(DeviceEntity, FansAreAddedAndFoundLikeSensors) {
   auto const config = fanConfig();
   auto const status = fanStatus();
   auto const fan = device_->fanIs(FanId(3), config, status);
   EXPECT_EQ(device_->fanIs(FanId(3), config, status), fan);
   // Two accepted calls, one of which made the fan, give two changes and a single notice.
   EXPECT_EQ(device_->changeCount(), 2u);
   EXPECT_EQ(heard_->taken(), Lines{"fan 3"});
   EXPECT_EQ(fan->parent().get(), device_.get());
   // Fans hang under their own attribute, 264, next to the sensors' 263.
   EXPECT_EQ(fan->parentAttrId(), 264);
   EXPECT_EQ(fan->maxRpm(), 0u);
   EXPECT_EQ(device_->fan(FanId(3)), fan);
   // A look-up of an absent key yields a null pointer and does not create the fan.
   EXPECT_FALSE(device_->fan(FanId(1)));

   device_->fanIs(FanId(1), nullptr, nullptr);
   std::vector<unsigned> seen;
   for (Fan* f : device_->fan()) seen.push_back(f->id().value());
   EXPECT_EQ(device_->fan().size(), 2u);
   // The walk's order is not promised to be key order, so the identifiers are sorted before they
   // are compared.
   std::sort(seen.begin(), seen.end());
   EXPECT_EQ(seen, (std::vector<unsigned>{1, 3}));
}

// Re-creating an element under its key with another value is refused,
// naming the first value that differs, the new one before the current one.
TEST_F(DeviceEntity, ReinstantiatingAnElementWithAnotherValueIsRefusedAndChangesNothing) {
   auto const otherConfig = tempConfig("other");
   auto const otherStatus = tempStatusAt(50.0);
   auto const fConfig = fanConfig();
   auto const fStatus = fanStatus();
   // Made by the same call as fStatus but a separate object, which is enough for the last case to
   // be refused.
   auto const otherFanStatus = fanStatus();
   device_->tempSensorIs(TempSensorId(1), config_, status_);
   // Sensor 2 is given no status on purpose: the case that offers one where there was none needs
   // it.
   device_->tempSensorIs(TempSensorId(2), config_, nullptr);
   auto const fan = device_->fanIs(FanId(2), fConfig, fStatus);
   // Drops the three creation notices, so that an empty list in the loop means the refused call
   // announced nothing.
   heard_->taken();

   std::string const tc = "Environment::Temperature::TempSensorConfig";
   std::string const ts = "Environment::Temperature::TempSensorStatus";
   std::string const fs = "Environment::Cooling::FanStatus";
   // insert is the call that must be refused. The three strings are the parts of the expected
   // refusal text: the attribute, the value offered and the value in place.
   struct Case {
      char const* what;
      std::function<void()> insert;
      std::string attribute, newValue, currentValue;
   };
   // The lambdas capture by reference and run inside this test, while the locals they use are
   // alive. In the first case both values differ and the configuration is named, which fixes the
   // order of comparison: configuration first, then status.
   Case const cases[] = {
       {"both differ: the configuration is named",
        [&] { device_->tempSensorIs(TempSensorId(1), otherConfig, otherStatus); }, "tempSensorEnvConfig",
        refText(tc, otherConfig), refText(tc, config_)},
       {"only the status differs", [&] { device_->tempSensorIs(TempSensorId(1), config_, otherStatus); },
        "tempSensorEnvStatus", refText(ts, otherStatus), refText(ts, status_)},
       {"a status where there was none", [&] { device_->tempSensorIs(TempSensorId(2), config_, status_); },
        "tempSensorEnvStatus", refText(ts, status_), "null"},
       {"no configuration where there was one", [&] { device_->tempSensorIs(TempSensorId(1), nullptr, status_); },
        "tempSensorEnvConfig", "null", refText(tc, config_)},
       {"a fan with another status", [&] { device_->fanIs(FanId(2), fConfig, otherFanStatus); }, "fanEnvStatus",
        refText(fs, otherFanStatus), refText(fs, fStatus)},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      std::uint32_t const changes = device_->changeCount();
      EXPECT_EQ(refusalOf(c.insert), refusal("", c.attribute, c.newValue, c.currentValue));
      // A refused call is not counted, unlike a repeated call with equal values, which is.
      EXPECT_EQ(device_->changeCount(), changes);
      EXPECT_EQ(heard_->taken(), Lines{});
   }
   // Checked after all five refusals, so a partial write by any of them would show here.
   EXPECT_EQ(device_->tempSensor(TempSensorId(1))->tempSensorEnvConfig(), config_);
   EXPECT_EQ(device_->tempSensor(TempSensorId(1))->tempSensorEnvStatus(), status_);
   EXPECT_FALSE(device_->tempSensor(TempSensorId(2))->tempSensorEnvStatus());
   EXPECT_EQ(device_->fan(FanId(2)), fan);
   EXPECT_EQ(fan->fanEnvStatus(), fStatus);
}

TEST_F(DeviceEntity, RemovedSensorIsAnnouncedAfterItLeftAndStaysUsable) {
   auto const sensor = device_->tempSensorIs(TempSensorId(2), config_, status_);
   heard_->taken();
   // Empty until the hook runs. Comparing an empty optional with false gives unequal, so the check
   // below fails both when the hook never ran and when it still found the sensor.
   std::optional<bool> presentWhenHeard;
   heard_->during = [&](std::string const&) {
      // Looks into the map from inside the notice: the element must already be unlinked when the
      // reactors hear of its removal.
      presentWhenHeard = device_->tempSensor().find(TempSensorId(2)) != nullptr;
   };

   std::uint32_t const changes = device_->changeCount();
   // Deleting an absent key returns null, counts no change and tells nobody.
   EXPECT_FALSE(device_->tempSensorDel(TempSensorId(3)));
   EXPECT_EQ(device_->changeCount(), changes);
   EXPECT_EQ(heard_->heard, Lines{});

   EXPECT_EQ(device_->tempSensorDel(TempSensorId(2)), sensor);
   EXPECT_EQ(device_->changeCount(), changes + 1);
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor 2"});
   EXPECT_EQ(presentWhenHeard, false);
   EXPECT_TRUE(device_->tempSensor().empty());
   // Removal clears the link to the parent but leaves the attribute id, the key and the values, so
   // a holder can still read them.
   EXPECT_FALSE(sensor->parent());
   EXPECT_EQ(sensor->parentAttrId(), 263);
   EXPECT_EQ(sensor->id(), TempSensorId(2));
   EXPECT_EQ(sensor->tempSensorEnvStatus(), status_);
   // The one reference left is the local variable's: the map has given up its own, and the pointer
   // returned by the deletion was a temporary.
   EXPECT_EQ(sensor->references(), 1u);

   // The key is free again.
   EXPECT_NE(device_->tempSensorIs(TempSensorId(2), config_, status_), sensor);
}

TEST_F(DeviceEntity, RemovalThroughAnIteratorLeavesTheIteratorWhereItStood) {
   device_->tempSensorIs(TempSensorId(1), config_, status_);
   device_->tempSensorIs(TempSensorId(3), config_, status_);
   heard_->taken();

   Device::TempSensorMap::Iterator it(&device_->tempSensor());
   // A raw pointer holds no reference. The element stays alive after the deletion because
   // `removed` keeps it.
   TempSensor* const first = it.get();
   // Either 1 or 3 may come first, so the expected texts are built from what the iterator actually
   // met.
   unsigned const firstId = first->id().value();
   auto const removed = device_->tempSensorDel(it);
   EXPECT_EQ(removed.get(), first);
   // The iterator is not moved on by the deletion. A loop that deletes must still advance it
   // itself, and by doing so it skips no element.
   EXPECT_EQ(it.get(), first);
   EXPECT_FALSE(removed->parent());
   EXPECT_EQ(heard_->taken(), Lines{"tempSensor " + std::to_string(firstId)});

   // From the removed element one step leads to the other sensor, and the next step to the end, as
   // there were only two.
   it.advance();
   ASSERT_TRUE(it);
   EXPECT_NE(it->id().value(), firstId);
   it.advance();
   EXPECT_FALSE(it);

   std::uint32_t const changes = device_->changeCount();
   // An iterator at its end names no element, so the deletion returns null and leaves count and
   // reactors alone.
   EXPECT_FALSE(device_->tempSensorDel(it));
   EXPECT_EQ(device_->changeCount(), changes);
   EXPECT_EQ(heard_->heard, Lines{});
}

TEST_F(DeviceEntity, RemovingAllAnnouncesEachElementInMapOrder) {
   // Inserted out of key order. The expected sequence is taken from a walk of the map below, not
   // from the order of insertion or of the keys.
   for (unsigned id : {4u, 1u, 2u})
      device_->tempSensorIs(TempSensorId(static_cast<std::uint8_t>(id)), config_, status_);
   for (unsigned id : {2u, 3u}) device_->fanIs(FanId(static_cast<std::uint8_t>(id)), nullptr, nullptr);
   Lines sensorOrder, fanOrder;
   std::vector<Vyr::Ptr<TempSensor>> held;
   for (TempSensor* s : device_->tempSensor()) {
      sensorOrder.push_back("tempSensor " + std::to_string(s->id().value()));
      // Keeps a reference to each sensor, so that its parent link can still be examined after the
      // map has let go of it.
      held.emplace_back(s);
   }
   for (Fan* f : device_->fan()) fanOrder.push_back("fan " + std::to_string(f->id().value()));
   heard_->taken();

   std::uint32_t const changes = device_->changeCount();
   device_->tempSensorDelAll();
   EXPECT_EQ(heard_->taken(), sensorOrder);
   // One change for each of the three sensors, not one for the whole call.
   EXPECT_EQ(device_->changeCount(), changes + 3);
   EXPECT_TRUE(device_->tempSensor().empty());
   for (auto const& s : held) EXPECT_FALSE(s->parent());

   // On an empty collection the call does nothing, not even count.
   device_->tempSensorDelAll();
   EXPECT_EQ(device_->changeCount(), changes + 3);
   EXPECT_EQ(heard_->heard, Lines{});

   device_->fanDelAll();
   EXPECT_EQ(heard_->taken(), fanOrder);
   // Three sensors and two fans removed since the count was noted: 3 + 2 = 5.
   EXPECT_EQ(device_->changeCount(), changes + 5);
}

TEST_F(DeviceEntity, DestroyedDeviceAnnouncesEverySensorBeforeAnyFanAndUnbindsItsWeakReactors) {
   // Bound with the flag set, so this reactor does not keep the device alive and is still
   // listening when the last reference goes.
   auto const listener = watching<DeviceRecorder>(device_, true);
   device_->tempSensorIs(TempSensorId(1), config_, status_);
   device_->tempSensorIs(TempSensorId(2), config_, status_);
   device_->fanIs(FanId(1), nullptr, nullptr);
   // Held past the end of the device, to show that an element outlives its parent and loses only
   // its link to it.
   auto const keptFan = device_->fanIs(FanId(4), nullptr, nullptr);
   // The notice of zero references comes first, while the collections are still full. The sensors
   // follow in map order, then the fans in theirs.
   Lines expected{"zero references"};
   for (TempSensor* s : device_->tempSensor()) expected.push_back("tempSensor " + std::to_string(s->id().value()));
   for (Fan* f : device_->fan()) expected.push_back("fan " + std::to_string(f->id().value()));
   // Clears the creation notices, so that what is heard from here on is the teardown alone.
   listener->taken();
   // The fixture's own reactor has to go before the device is released, which leaves the listener
   // as the only one bound.
   heard_ = nullptr;

   device_ = nullptr;
   EXPECT_EQ(listener->heard, expected);
   // After the teardown the reactor no longer points at the device, so nothing dangles when it is
   // destroyed later.
   EXPECT_FALSE(listener->rawNotifier());
   EXPECT_FALSE(keptFan->parent());
   EXPECT_EQ(keptFan->references(), 1u);
}

TEST_F(DeviceEntity, DestroyedReactorLeavesTheDevicesList) {
   // One reactor of each kind of binding, since both must take themselves off the list when
   // destroyed. A stale entry would be called by the change below.
   auto gone = watching<DeviceRecorder>(device_);
   auto weakGone = watching<DeviceRecorder>(device_, true);
   gone = nullptr;
   weakGone = nullptr;
   device_->readyIs(true);
   EXPECT_EQ(heard_->taken(), Lines{"ready"});
}

TEST_F(DeviceEntity, ScalarsChangeOnlyForADifferentValue) {
   // A new device is not ready, so this sets the value it already has and counts nothing.
   device_->readyIs(false);
   EXPECT_EQ(device_->changeCount(), 0u);
   device_->readyIs(true);
   // Setting a scalar to its present value is not counted, whereas repeating tempSensorIs with
   // equal values is.
   device_->readyIs(true);
   EXPECT_TRUE(device_->ready());
   EXPECT_EQ(device_->changeCount(), 1u);
   EXPECT_EQ(heard_->taken(), Lines{"ready"});

   // Statuses compare by identity, not by content.
   auto const status = Vyr::make<Environment::Power::SupplyStatus>("supply");
   // Same text as status but another object, so setting it is a change.
   auto const twin = Vyr::make<Environment::Power::SupplyStatus>("supply");
   device_->powerSupplyEnvStatusIs(status);
   device_->powerSupplyEnvStatusIs(status);
   EXPECT_EQ(device_->changeCount(), 2u);
   device_->powerSupplyEnvStatusIs(twin);
   EXPECT_EQ(device_->powerSupplyEnvStatus(), twin);
   // Only the local variable still refers to the old status: the device dropped its reference when
   // the twin replaced it. The twin has two, the local's and the device's.
   EXPECT_EQ(status->references(), 1u);
   EXPECT_EQ(twin->references(), 2u);
   device_->powerSupplyEnvStatusIs(nullptr);
   device_->powerSupplyEnvStatusIs(nullptr);
   EXPECT_FALSE(device_->powerSupplyEnvStatus());
   // One for ready, then one each for the status, its twin and null. The two repeated calls add
   // nothing.
   EXPECT_EQ(device_->changeCount(), 4u);
   EXPECT_EQ(heard_->taken(), (Lines{"powerSupplyEnvStatus", "powerSupplyEnvStatus", "powerSupplyEnvStatus"}));
}

TEST_F(DeviceEntity, ReactorSeesTheNewValueWhenItHearsOfIt) {
   std::optional<bool> seen;
   // The value is stored before the reactors are told, so a hook may read it back from its
   // notifier. The optional stays empty if the hook is never called.
   heard_->during = [&](std::string const&) { seen = heard_->notifier()->ready(); };
   device_->readyIs(true);
   EXPECT_EQ(seen, true);
}

TEST(FanEntity, MaxRpmIsStoredCountedAndHeardOnlyWhenItChanges) {
   auto const fan = Vyr::make<Fan>(FanId(1), nullptr, nullptr);
   // A new fan's maxRpm is 0, so this is no change.
   fan->maxRpmIs(0);
   EXPECT_EQ(fan->changeCount(), 0u);
   fan->maxRpmIs(12000);
   EXPECT_EQ(fan->maxRpm(), 12000u);
   EXPECT_EQ(fan->changeCount(), 1u);

   // Bound after the first change, so it has not heard of 12000. Of the two calls below only the
   // one to 9000 differs from the stored value, hence a count of 2 but one line heard.
   auto const heard = watching<FanRecorder>(fan);
   fan->maxRpmIs(12000);
   fan->maxRpmIs(9000);
   EXPECT_EQ(fan->changeCount(), 2u);
   EXPECT_EQ(heard->heard, Lines{"maxRpm"});
}

// A hook that throws is told of it with the attribute's id; the change
// stands and the reactors after it hear too.
TEST_F(DeviceEntity, ThrowingHookIsToldWithTheAttributeIdAndTheOthersStillHear) {
   auto const failing = watching<DeviceRecorder>(device_);
   auto const after = watching<DeviceRecorder>(device_);
   // Leaves just the two reactors made above, the failing one and its witness.
   heard_ = nullptr;

   // `line` serves both as the notice expected and as the text on which the failing recorder
   // throws. `id` is the attribute its failure must be reported with, `changes` how far the count
   // should move.
   struct Case {
      std::string line;
      std::function<void()> change;
      Vyr::AttributeId id;
      unsigned changes;
   };
   // The cases run in this order and build on each other: sensor 2 and fan 3 must be added before
   // their removal can be heard. The last two call the notifying members directly, for keys that
   // have no element, so they are heard but count no change.
   Case const cases[] = {
       {"tempSensor 2", [&] { device_->tempSensorIs(TempSensorId(2), config_, status_); }, 263, 1},
       {"tempSensor 2", [&] { device_->tempSensorDel(TempSensorId(2)); }, 263, 1},
       {"fan 3", [&] { device_->fanIs(FanId(3), nullptr, nullptr); }, 264, 1},
       {"fan 3", [&] { device_->fanDel(FanId(3)); }, 264, 1},
       {"powerSupplyEnvStatus",
        [&] { device_->powerSupplyEnvStatusIs(Vyr::make<Environment::Power::SupplyStatus>("s")); }, 265, 1},
       {"ready", [&] { device_->readyIs(true); }, 266, 1},
       {"tempSensor 1", [&] { device_->tempSensorNotify(TempSensorId(1)); }, 263, 0},
       {"fan 4", [&] { device_->fanNotify(FanId(4)); }, 264, 0},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.line);
      failing->throwOn = c.line;
      std::uint32_t const changes = device_->changeCount();
      c.change();
      // The recorder notes the line before it throws, so the notice comes first and the report of
      // the failure second, for example "tempSensor 2" and then "failed 263".
      EXPECT_EQ(failing->taken(), (Lines{c.line, "failed " + std::to_string(c.id)}));
      EXPECT_EQ(after->taken(), Lines{c.line});
      EXPECT_EQ(device_->changeCount(), changes + c.changes);
   }
   // The failing hooks did not roll back the values they were told of.
   EXPECT_TRUE(device_->ready());
   EXPECT_TRUE(device_->powerSupplyEnvStatus());

   auto const fan = Vyr::make<Fan>(FanId(1), nullptr, nullptr);
   auto const fanFailing = watching<FanRecorder>(fan);
   auto const fanAfter = watching<FanRecorder>(fan);
   fanFailing->throwOn = "maxRpm";
   fan->maxRpmIs(5000);
   // 261 is maxRpm among the fan's own ids. On the device the same number stands for udexDesc, as
   // each type counts on from 258 for itself.
   EXPECT_EQ(fanFailing->heard, (Lines{"maxRpm", "failed 261"}));
   EXPECT_EQ(fanAfter->heard, Lines{"maxRpm"});
   EXPECT_EQ(fan->maxRpm(), 5000u);
}

// A hook runs under the notification guard; the report of its failure does not.
TEST_F(DeviceEntity, HooksRunUnderTheNotificationGuardAndTheReportOutsideIt) {
   // Adds to each failure report a line saying whether a guard was active while it ran.
   struct Guarded : FanRecorder {
      void onNotificationException(Vyr::AttributeId id) override {
         // The base goes first, so "failed 261" comes before the line about the guard.
         FanRecorder::onNotificationException(id);
         heard.push_back(Vyr::Expect::active() ? "guarded report" : "open report");
      }
   };
   auto const fan = Vyr::make<Fan>(FanId(1), nullptr, nullptr);
   auto const first = watching<Guarded>(fan);
   auto const second = watching<Guarded>(fan);
   for (auto* r : {first.get(), second.get()}) {
      // The pointer is captured by value, because the loop variable is gone by the time the hooks
      // run.
      r->during = [r](std::string const&) {
         r->heard.push_back(Vyr::Expect::innermost() == Vyr::ExceptionIds::notification ? "guarded" : "open");
      };
   }
   first->throwOn = "maxRpm";
   fan->maxRpmIs(5000);
   // The recorder notes the notice, runs its hook under the guard, then throws. The report arrives
   // once the guard is off, which is why its line says open.
   EXPECT_EQ(first->heard, (Lines{"maxRpm", "guarded", "failed 261", "open report"}));
   EXPECT_EQ(second->heard, (Lines{"maxRpm", "guarded"}));
   // The guard must not outlast the walk either, not even after a hook has thrown.
   EXPECT_FALSE(Vyr::Expect::active());
}

TEST_F(DeviceEntity, ReactorReleasedDuringAWalkIsNotCalledAfterwards) {
   auto next = watching<DeviceRecorder>(device_);
   // Kept outside the recorder, which is destroyed during the walk, so that the list can still be
   // read afterwards. The hook shares ownership of it.
   auto nextHeard = std::make_shared<Lines>();
   next->during = [nextHeard](std::string const& line) { nextHeard->push_back(line); };
   // The first reactor's hook releases the second while the walk is under way, so the walk must
   // not go on to a reactor it had yet to reach.
   heard_->during = [&](std::string const&) { next = nullptr; };
   device_->readyIs(true);
   EXPECT_EQ(heard_->taken(), Lines{"ready"});
   EXPECT_EQ(*nextHeard, Lines{});

   // A second change shows that the list is still intact after the removal. The hook merely
   // assigns null again.
   device_->readyIs(false);
   EXPECT_EQ(heard_->taken(), Lines{"ready"});
}

TEST_F(DeviceEntity, ZeroReferenceNoticeFailureIsReportedWithItsOwnId) {
   auto const failing = watching<DeviceRecorder>(device_, true);
   failing->throwOn = "zero references";
   heard_ = nullptr;
   device_ = nullptr;
   // The notice of zero references fails under id 5, which is not among the device's own
   // attributes from 258 up.
   EXPECT_EQ(failing->heard, (Lines{"zero references", "failed 5"}));
   // The throwing hook does not stop the teardown: the reactor is unbound all the same.
   EXPECT_FALSE(failing->rawNotifier());
}

// One row of the table below. `what` is both the text printed for the row and the source of its
// test name. 0 can serve as a marker in `expected` because no sensor can have that identifier.
struct HottestCase {
   char const* what;
   std::vector<std::pair<unsigned, std::optional<double>>> sensors;  // id, temperature (none: no status)
   unsigned expected;                                                // 0: the first in map order at 41
};

// googletest finds this by argument-dependent lookup and prints the row's description with it,
// instead of the bytes of the struct.
void PrintTo(HottestCase const& c, std::ostream* os) { *os << c.what; }

class HottestSensor : public testing::TestWithParam<HottestCase> {};

TEST_P(HottestSensor, IsTheHighestReadingFirstMetWithNanAndMissingStatusesNeverWinning) {
   auto const& c = GetParam();
   auto const device = Vyr::make<Device>(1, 0, 0, nullptr, Fru::GenerationId(0));
   for (auto const& [id, t] : c.sensors) {
      // Added quietly, with no configuration. A row without a temperature yields a sensor with a
      // null status.
      device->newTempSensor(TempSensorId(static_cast<std::uint8_t>(id)), nullptr, t ? tempStatusAt(*t) : nullptr);
   }
   unsigned expected = c.expected;
   if (expected == 0) {
      // A tie at 41: the first of them in map order, whatever the insertion order.
      for (TempSensor* s : device->tempSensor()) {
         // The status is dereferenced unchecked, so a row marked 0 must give every sensor a
         // status. Comparing with == is exact here, as 41.0 has an exact binary form.
         if (s->tempSensorEnvStatus()->temperature() == 41.0) {
            expected = s->id().value();
            break;
         }
      }
   }
   auto const heard = watching<DeviceRecorder>(device);
   std::uint32_t const changes = device->changeCount();
   // Noted after the sensors are in and the tie is resolved, so the checks measure the one call to
   // hottestTempSensorId. It counts neither as a read nor as a change of the device.
   std::uint32_t const accesses = device->accessCount();
   EXPECT_EQ(device->hottestTempSensorId(), TempSensorId(static_cast<std::uint8_t>(expected)));
   EXPECT_EQ(device->changeCount(), changes);
   EXPECT_EQ(device->accessCount(), accesses);
   EXPECT_EQ(heard->heard, Lines{});
}

// Where nothing wins, the answer is 1, and none of those rows contains a sensor 1, so it cannot be
// mistaken for a winner. Minus infinity loses even to no reading at all, while -40.0 wins: a
// reading has to be strictly greater than minus infinity. With {1, nan} and {4, 20.0} the answer
// is 4.
INSTANTIATE_TEST_SUITE_P(
    Readings, HottestSensor,
    testing::Values(HottestCase{"no sensors", {}, 1}, HottestCase{"highest wins", {{2, 30.5}, {3, 41.0}}, 3},
                    HottestCase{"highest wins in any order", {{3, 41.0}, {2, 30.5}, {4, -3.0}}, 3},
                    HottestCase{"tie, inserted one way", {{2, 41.0}, {3, 41.0}}, 0},
                    HottestCase{"tie, inserted the other way", {{3, 41.0}, {2, 41.0}, {1, 20.0}}, 0},
                    HottestCase{"nan never wins", {{1, notANumber}, {4, 20.0}}, 4},
                    HottestCase{"nan after a reading changes nothing", {{4, 20.0}, {2, notANumber}, {3, 10.0}}, 4},
                    HottestCase{"all nan", {{2, notANumber}, {3, notANumber}}, 1},
                    HottestCase{"minus infinity never wins", {{2, -infinity}, {3, -infinity}}, 1},
                    HottestCase{"below zero still wins", {{2, -infinity}, {3, -40.0}}, 3},
                    HottestCase{"sensor without status skipped", {{2, std::nullopt}, {3, 10.0}}, 3},
                    HottestCase{"only sensors without status", {{2, std::nullopt}, {4, std::nullopt}}, 1}),
    [](testing::TestParamInfo<HottestCase> const& param) {
       // googletest accepts only letters, digits and underscores in a test name: "tie, inserted
       // one way" becomes "tie__inserted_one_way". Two descriptions that differ only in
       // punctuation would collide.
       std::string name = param.param.what;
       for (char& ch : name) {
          // The cast matters because isalnum is undefined for a negative char.
          if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
       }
       return name;
    });

TEST_F(DeviceEntity, HottestSensorReadsThroughAccessors) {
   auto const sensor = device_->newTempSensor(TempSensorId(2), nullptr, status_);
   std::uint32_t const sensorReads = sensor->accessCount();
   std::uint32_t const statusReads = status_->accessCount();
   EXPECT_EQ(device_->hottestTempSensorId(), TempSensorId(2));
   EXPECT_EQ(sensor->accessCount(), sensorReads + 2);  // its status, then its id as the new best
   // The temperature is read once and kept. Reading it a second time to store it as the new best
   // would make this 2.
   EXPECT_EQ(status_->accessCount(), statusReads + 1);
}

TEST_F(DeviceEntity, AccessorsAndLookUpsCountReadsNotChanges) {
   auto const sensor = device_->tempSensorIs(TempSensorId(1), config_, status_);
   std::uint32_t const changes = device_->changeCount();
   std::uint32_t const reads = device_->accessCount();
   EXPECT_FALSE(device_->tempSensor(TempSensorId(5)));
   EXPECT_EQ(device_->tempSensor(TempSensorId(1)), sensor);
   EXPECT_FALSE(device_->fan(FanId(2)));
   // Each look-up by key counts one read, whether it finds an element or not: two for sensors and
   // one for a fan.
   EXPECT_EQ(device_->accessCount(), reads + 3);
   // Walking a collection is no look-up.
   EXPECT_EQ(device_->tempSensor().size(), 1u);
   EXPECT_EQ(device_->accessCount(), reads + 3);

   EXPECT_EQ(device_->slot(), 3u);
   EXPECT_EQ(device_->idPromOffset(), 0x100u);
   EXPECT_EQ(device_->psmiDeviceOffset(), 0x200u);
   EXPECT_FALSE(device_->udexDesc());
   EXPECT_EQ(device_->generationId(), Fru::GenerationId(7));
   EXPECT_FALSE(device_->ready());
   // The three look-ups plus six scalar reads: slot, both offsets, udexDesc, generationId and
   // ready.
   EXPECT_EQ(device_->accessCount(), reads + 9);
   EXPECT_EQ(device_->changeCount(), changes);

   std::uint32_t const sensorReads = sensor->accessCount();
   // The results are dropped on purpose, as only the count of the reads matters.
   sensor->tempSensorEnvStatus();
   sensor->tempSensorEnvStatus();
   EXPECT_EQ(sensor->accessCount(), sensorReads + 2);
   EXPECT_EQ(sensor->changeCount(), 1u);  // set once, when the map linked it
}

// Made without its collection, a sensor takes any identifier its log
// takes, and refuses one no link could carry as its collection would.
TEST_F(DeviceEntity, SensorMadeWithoutItsCollectionTakesTheIdentifiersItsLogTakes) {
   auto const sensor = Vyr::make<TempSensor>(TempSensorId(4), nullptr, nullptr);
   EXPECT_EQ(sensor->id().value(), 4u);
   EXPECT_FALSE(sensor->parent());
   // No map has linked this sensor, so its count is 0, where one added through a device starts at
   // 1.
   EXPECT_EQ(sensor->changeCount(), 0u);
   EXPECT_EQ(sensor->name(), "");
   // Identifier 0 is refused by the constructor itself, so no collection is needed for the check.
   EXPECT_THROW(Vyr::make<TempSensor>(TempSensorId(0), nullptr, nullptr), Vyr::RangeException);
}

TEST(DeviceAttributeNames, OwnIdsHaveTheirNamesAndOthersTheFrameworksText) {
   auto const device = Vyr::make<Device>(0, 0, 0, nullptr, Fru::GenerationId(0));
   char const* const names[] = {
       "slot",       "idPromOffset", "psmiDeviceOffset",     "udexDesc", "generationId",
       "tempSensor", "fan",          "powerSupplyEnvStatus", "ready",    "hottestTempSensorId"};
   // The ten names cover ids 258 to 267 without a gap, so the position in the array is the id less
   // 258.
   for (int i = 0; i < 10; ++i) EXPECT_EQ(device->attributeString(258 + i), names[i]) << 258 + i;
   // 257 and 268 lie just outside the device's own range on either side.
   for (Vyr::AttributeId id : {0, 154, 257, 268, 9999}) {
      // The qualified call skips the virtual override and gives the framework's text directly.
      EXPECT_EQ(device->attributeString(id), device->Vyr::Entity::attributeString(id)) << id;
   }

   auto const sensor = Vyr::make<TempSensor>(TempSensorId(1), nullptr, nullptr);
   auto const fan = Vyr::make<Fan>(FanId(1), nullptr, nullptr);
   EXPECT_EQ(sensor->attributeString(258), "id");
   EXPECT_EQ(sensor->attributeString(259), "tempSensorEnvConfig");
   EXPECT_EQ(sensor->attributeString(260), "tempSensorEnvStatus");
   // The sensor's ids end at 260, one before the fan's, which has maxRpm at 261. Past its last id
   // each type falls back to the framework.
   EXPECT_EQ(sensor->attributeString(261), sensor->Vyr::Entity::attributeString(261));
   EXPECT_EQ(fan->attributeString(259), "fanEnvConfig");
   EXPECT_EQ(fan->attributeString(260), "fanEnvStatus");
   EXPECT_EQ(fan->attributeString(261), "maxRpm");
   EXPECT_EQ(fan->attributeString(262), fan->Vyr::Entity::attributeString(262));
}

// A type that extends the device sees the collection changes through the
// device's virtual members.
class AuditedDevice : public Device {
 public:
   using Device::Device;
   Lines calls;

   // Records the call and passes it on. Without the call to the base, the device's reactors would
   // hear nothing.
   void tempSensorNotify(TempSensorId id) override {
      calls.push_back("notify " + str(valueToStrep(id)));
      Device::tempSensorNotify(id);
   }
   // Declaring this overload hides the base's others of the same name, and the using declaration
   // after it brings back the one that takes a key.
   Vyr::Ptr<TempSensor> tempSensorDel(TempSensorMap::Iterator& it) override {
      calls.push_back("delete at iterator");
      return Device::tempSensorDel(it);
   }
   using Device::tempSensorDel;
   void fanNotify(FanId id) override {
      calls.push_back("notify fan " + str(valueToStrep(id)));
      Device::fanNotify(id);
   }
};

TEST(DeviceExtension, InsertsAndRemovalsGoThroughTheVirtualMembers) {
   auto const device = Vyr::make<AuditedDevice>(1, 0, 0, nullptr, Fru::GenerationId(0));
   auto const heard = watching<DeviceRecorder>(Vyr::Ptr<Device>(device));
   device->tempSensorIs(TempSensorId(1), nullptr, nullptr);
   device->tempSensorIs(TempSensorId(1), nullptr, nullptr);
   device->tempSensorDel(TempSensorId(1));
   device->fanIs(FanId(2), nullptr, nullptr);
   // The repeated insert leaves no entry, since nothing was created. The second "notify 1" is the
   // removal by key, which does not pass through the iterator overload.
   EXPECT_EQ(device->calls, (Lines{"notify 1", "notify 1", "notify fan 2"}));

   device->calls.clear();
   device->tempSensorIs(TempSensorId(3), nullptr, nullptr);
   // Drops the insert's own "notify 3", so that only what tempSensorDelAll calls is left to
   // compare.
   device->calls.clear();
   device->tempSensorDelAll();
   // Removing all goes through the iterator overload for each sensor, so an extending type can
   // step in at every removal. The notice follows from within it.
   EXPECT_EQ(device->calls, (Lines{"delete at iterator", "notify 3"}));
   // The recorder was never emptied, so this is the whole history: sensor 1 in and out, fan 2 in,
   // sensor 3 in and out.
   EXPECT_EQ(heard->heard, (Lines{"tempSensor 1", "tempSensor 1", "fan 2", "tempSensor 3", "tempSensor 3"}));
}

}  // namespace
