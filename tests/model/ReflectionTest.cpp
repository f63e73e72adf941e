// A generic client that knows no model class: it finds each type's one type
// object, reads and writes attributes by id through reflective interfaces,
// makes roots, identifiers and enumeration values from argument lists and
// text, and is refused in a fixed order when it asks for the wrong thing.
#include "Fixtures.h"
#include "Reflective.h"

#include <Ostrel/Companions.h>
#include <Ostrel/Ostrel.h>
#include <OstrelFixed/OstrelFixed.h>
#include <OstrelSlot/Companions.h>
#include <OstrelSlot/OstrelSlot.h>
#include <Vyr/pattern/Reflection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace EntityFixtures;
using namespace Reflective;
using Vyr::VyrType;
namespace Slot = Hardware::PowerSupplySlot;
namespace Fixed = Hardware::PowerSupplyFixed;

// Makes a descriptor on its own, outside any configuration root: the second argument is null and
// the access settings come from a default-constructed AccessValues. The type table needs this
// because its rows must make an entity from nothing but a name.
Ptr<SmbusUdex::UdexDesc> bareDesc(char const* name) {
   AccessValues const v;
   return Vyr::make<SmbusUdex::UdexDesc>(name, nullptr, v.kytalAccelId, v.busId, v.deviceId, v.addrSize,
                                         v.writeNoStopReadCurrent, v.writeDelay, v.readDelay, v.bug30005ExtraDelays,
                                         v.busTimeout, v.smbusAgentId);
}

// ------------------------------------------------------------ type objects

struct TypeCase {
   // Compared with the type's own name, which carries no namespace, so it is not unique in the
   // table: Config stands in three rows and Status in three. Rows are told apart by their type
   // function.
   char const* shortName;
   // Type objects are held as functions, so they are fetched when a test runs and not while the
   // static table is being built. It also lets the test call twice and compare the two pointers.
   VyrType const* (*type)();
   VyrType const* (*base)();
   // Runs in the test body, so each run gets a fresh entity. The result is held as the common
   // entity base, which is why the test can treat devices, roots and descriptors alike.
   std::function<Ptr<Vyr::Entity>()> make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(TypeCase const& c, std::ostream* os) { *os << c.shortName; }

class EveryEntityType : public testing::TestWithParam<TypeCase> {};

// Walks the links in both directions: from the type up to its base and back down through the
// base's derived types, then from a live entity to its type and from the type to an interface on
// that entity.
TEST_P(EveryEntityType, HasOneTypeObjectUnderItsBaseThatReflectsItsEntities) {
   TypeCase const& c = GetParam();
   VyrType const* const type = c.type();
   // Pointer identity is the point here. The later checks compare types by address, which works
   // only if repeated calls hand out the same object.
   EXPECT_EQ(c.type(), type);
   EXPECT_EQ(std::string(type->name().view()), c.shortName);
   EXPECT_EQ(type->base(), c.base());
   auto const& derived = c.base()->derivedTypeQ();
   // Expecting exactly one catches both a type its base does not list and a type listed twice.
   EXPECT_EQ(std::count_if(derived.begin(), derived.end(), [&](auto const& t) { return t.get() == type; }), 1);

   auto const entity = c.make();
   EXPECT_EQ(entity->fwkType(), type);
   auto const gi = reflect(entity);
   EXPECT_EQ(gi->type(), type);
   EXPECT_EQ(gi->obj(), entity.get());
   // The result is an untyped pointer, so it must be compared with the address of the part asked
   // for. Here that is the entity base, which is just what the variable points to, whatever class
   // the row made.
   EXPECT_EQ(gi->voidPtrIs(Ptr<VyrType const>(Vyr::Entity::_fwkType())), entity.get());
   // Asks the type object directly with a bare entity pointer and the const flag set. The
   // interface must still be bound to the same entity.
   EXPECT_EQ(type->genericIf_(entity.get(), true)->obj(), entity.get());
}

// Base for the rows whose type extends nothing but the framework's entity.
VyrType const* entityType() { return Vyr::Entity::_fwkType(); }

// A new entity type is covered by adding a row. The slot configuration and slot status rows name a
// model type as their base, and those two bases have rows of their own. With no name generator
// given, GoogleTest numbers the instances, so repeated short names do not clash.
INSTANTIATE_TEST_SUITE_P(
    Model, EveryEntityType,
    testing::Values(
        TypeCase{"Device", &PS::Device::_fwkType, &entityType,
                 [] { return Vyr::make<PS::Device>(1, 0, 0, nullptr, Fru::GenerationId(1)); }},
        TypeCase{"TempSensor", &PS::TempSensor::_fwkType, &entityType,
                 [] { return Vyr::make<PS::TempSensor>(PS::TempSensorId(1), nullptr, nullptr); }},
        TypeCase{"Fan", &PS::Fan::_fwkType, &entityType,
                 [] { return Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr); }},
        TypeCase{"VoltageSensor", &PS::VoltageSensor::_fwkType, &entityType,
                 [] { return Vyr::make<PS::VoltageSensor>(PS::VoltageSensorId(1)); }},
        TypeCase{"CurrentSensor", &PS::CurrentSensor::_fwkType, &entityType,
                 [] { return Vyr::make<PS::CurrentSensor>(PS::CurrentSensorId(1)); }},
        TypeCase{"Config", &PS::Config::_fwkType, &entityType, [] { return PS::configFactory("psu"); }},
        TypeCase{"CellConfig", &PS::CellConfig::_fwkType, &entityType,
                 [] { return Vyr::make<PS::CellConfig>("cells"); }},
        TypeCase{"CliConfig", &PS::CliConfig::_fwkType, &entityType, [] { return PS::cliConfigFactory("cli"); }},
        TypeCase{"Status", &PS::Status::_fwkType, &entityType, [] { return Vyr::make<PS::Status>("psu3"); }},
        TypeCase{"PowerStatusPtrDir", &PS::PowerStatusPtrDir::_fwkType, &entityType,
                 [] { return PS::powerStatusPtrDirFactory("dir"); }},
        TypeCase{"SlotConfig", &Slot::SlotConfig::_fwkType, &Hardware::HxmConfig::_fwkType,
                 [] { return Vyr::make<Slot::SlotConfig>("s", Fru::SlotId(1), nullptr, nullptr, nullptr, false); }},
        TypeCase{"SlotStatus", &Slot::SlotStatus::_fwkType, &Hardware::HxmStatus::_fwkType,
                 [] { return Vyr::make<Slot::SlotStatus>("s", nullptr); }},
        TypeCase{"Config", &Slot::Config::_fwkType, &entityType, [] { return Slot::configFactory("slots"); }},
        TypeCase{"Status", &Slot::Status::_fwkType, &entityType, [] { return Slot::statusFactory("slots"); }},
        TypeCase{"PowerSupplyFixedConfig", &Fixed::PowerSupplyFixedConfig::_fwkType, &entityType,
                 [] { return Fixed::powerSupplyFixedConfigFactory("f", Fru::SlotId(1), "main", nullptr, nullptr); }},
        TypeCase{"Config", &Fixed::Config::_fwkType, &entityType, [] { return Fixed::configFactory("fixed"); }},
        TypeCase{"Status", &Fixed::Status::_fwkType, &entityType, [] { return Fixed::statusFactory("fixed"); }},
        TypeCase{"UdexDesc", &SmbusUdex::UdexDesc::_fwkType, &entityType, [] { return bareDesc("bus"); }},
        TypeCase{"HxmConfig", &Hardware::HxmConfig::_fwkType, &entityType,
                 [] { return Vyr::make<Hardware::HxmConfig>("h", 1ull, 2ull); }},
        TypeCase{"HxmStatus", &Hardware::HxmStatus::_fwkType, &entityType,
                 [] { return Vyr::make<Hardware::HxmStatus>("h"); }},
        TypeCase{"SmbusDevice", &Hardware::SmbusDevice::_fwkType, &entityType, [] { return smbusDevice(); }},
        TypeCase{"Gpo", &Fru::Gpo::_fwkType, &entityType, [] { return Vyr::make<Fru::Gpo>("g"); }},
        TypeCase{"IntCtrl", &Fru::IntCtrl::_fwkType, &entityType, [] { return Vyr::make<Fru::IntCtrl>("i"); }},
        TypeCase{"SupplyStatus", &Environment::Power::SupplyStatus::_fwkType, &entityType,
                 [] { return Vyr::make<Environment::Power::SupplyStatus>("p"); }},
        TypeCase{"TempSensorConfig", &Environment::Temperature::TempSensorConfig::_fwkType, &entityType,
                 [] { return tempConfig(); }},
        TypeCase{"TempSensorStatus", &Environment::Temperature::TempSensorStatus::_fwkType, &entityType,
                 [] { return tempStatusAt(20.0); }},
        TypeCase{"FanConfig", &Environment::Cooling::FanConfig::_fwkType, &entityType, [] { return fanConfig(); }},
        TypeCase{"FanStatus", &Environment::Cooling::FanStatus::_fwkType, &entityType, [] { return fanStatus(); }}));

// A type object asked to reflect an object of another class still returns an interface, but one
// bound to no entity. Operations on it must then throw instead of reaching through a null pointer.
TEST(TypeObject, InterfaceOfAnObjectOfAnotherClassIsBoundToNoneAndRefusesItsAttributes) {
   auto const sensor = Vyr::make<PS::TempSensor>(PS::TempSensorId(1), nullptr, nullptr);
   auto const fan = PS::Fan::_fwkType()->genericIf_(sensor.get(), false);
   ASSERT_TRUE(fan);
   EXPECT_EQ(fan->obj(), nullptr);
   // Attribute 261 is one a fan does have, maxRpm, so the refusal comes from the missing entity
   // and not from an unknown id. Reading and writing are tried separately.
   EXPECT_THROW(op(fan, 261, get), Vyr::GenericIfException);
   EXPECT_THROW(op(fan, 261, set, nullptr, u32(1)), Vyr::GenericIfException);

   auto const device = PS::Device::_fwkType()->genericIf_(sensor.get(), false);
   // Attribute 263 is the device's collection of temperature sensors. Counting and iterating enter
   // the interface through different calls, so both need their own check for a missing entity.
   EXPECT_THROW(op(device, 263, count), Vyr::GenericIfException);
   EXPECT_THROW(device->attributeIteratorConst(263), Vyr::GenericIfException);
   // Here no type is named, so the object itself would have to tell its type. With a null object
   // there is nothing to ask, and the answer is no interface at all, unlike the unbound one above.
   // The cast gives the null a static type for overload resolution.
   EXPECT_EQ(VyrType::genericIf(static_cast<Vyr::PtrInterface*>(nullptr), false), nullptr);
}

// ------------------------------------------------------------ values

TEST(EntityValues, AClientReadsAndWritesADeviceByName) {
   auto const config = PS::configFactory("psu");
   auto const desc = udexDescIs(*config, "bus0", smbusDevice());
   auto const device = config->powerSupplyIs(3, 0x100, 0x200, desc, Fru::GenerationId(7));
   // The two readings differ so that the hottest sensor is unambiguous: sensor 2 is at 40.0 and
   // sensor 4 at 45.0, and the computed attribute read below must therefore give 4.
   device->tempSensorIs(PS::TempSensorId(2), tempConfig(), tempStatusAt(40.0));
   device->tempSensorIs(PS::TempSensorId(4), tempConfig(), tempStatusAt(45.0));
   auto const gi = reflect(device);
   // The recorder is attached after the set-up, so the lines it reports come from the reflective
   // writes alone.
   auto const heard = watching<DeviceRecorder>(device);

   EXPECT_EQ(gi->attributeId("ready"), 266);
   // A reflective read must cost the device exactly one counted access, the same as one accessor
   // call. Finding the attribute by its name may not add to the count.
   auto const reads = device->accessCount();
   EXPECT_EQ(as<unsigned>(op(gi, "slot", get)), 3u);
   EXPECT_EQ(device->accessCount(), reads + 1);
   EXPECT_EQ(as<unsigned long long>(op(gi, "idPromOffset", get)), 0x100u);
   EXPECT_EQ(as<unsigned long long>(op(gi, "psmiDeviceOffset", get)), 0x200u);
   EXPECT_EQ(op(gi, "udexDesc", get)->obj(), desc.get());
   // A value of an outside type comes with its own interface and attributes.
   auto const generation = op(gi, "generationId", get);
   EXPECT_EQ(generation->type(), Fru::GenerationId::_fwkType());
   EXPECT_EQ(as<unsigned>(op(generation, 2, get)), 7u);
   // This attribute is computed by a call, so it takes an argument list even when there are no
   // arguments. Passing no list at all is refused, as the refusal table further down shows.
   EXPECT_EQ(strRep(op(gi, "hottestTempSensorId", get, list({}))), "4");

   op(gi, "ready", set, nullptr, boolean(true));
   EXPECT_TRUE(device->ready());
   EXPECT_TRUE(as<bool>(op(gi, "ready", get)));
   auto const supply = Vyr::make<Environment::Power::SupplyStatus>("psu3");
   op(gi, "powerSupplyEnvStatus", set, nullptr, reflect(supply));
   EXPECT_EQ(device->powerSupplyEnvStatus(), supply);
   EXPECT_EQ(op(gi, "powerSupplyEnvStatus", get)->obj(), supply.get());
   // No interface stands for no entity.
   op(gi, "powerSupplyEnvStatus", set, nullptr, nullptr);
   EXPECT_FALSE(device->powerSupplyEnvStatus());
   EXPECT_EQ(op(gi, "powerSupplyEnvStatus", get), nullptr);
   // Three writes give three lines in the order made. The supply status appears twice because
   // clearing it is a change like setting it, while the reads in between leave no line.
   EXPECT_EQ(heard->taken(), (Lines{"ready", "powerSupplyEnvStatus", "powerSupplyEnvStatus"}));

   // Id 154 lies below the device's own ids and is found under the same name on a configuration
   // root in a later test, so it is inherited and not declared by the device.
   EXPECT_EQ(gi->attributeId("vyrHasAttrLogInterface"), 154);
   EXPECT_TRUE(as<bool>(op(gi, "vyrHasAttrLogInterface", get)));
   EXPECT_EQ(refusal([&] { gi->attributeId("noSuchAttribute"); }), "unknown attribute: noSuchAttribute");
}

// An element's described key reads as its key, under its own id or its
// name, for a plain and an extended element type; nothing writes it.
TEST(EntityValues, AnElementsKeyReadsAsTheKeyItIsHeldUnder) {
   auto const device = Vyr::make<PS::Device>(3, 0, 0, nullptr, Fru::GenerationId(1));
   auto const fan = device->fanIs(PS::FanId(4), nullptr, nullptr);
   auto const config = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const status = Vyr::make<Slot::SlotStatus>("slot1", config);
   // Expected keys are in their text form: numeric identifiers print bare, as 4 and 3, while a
   // name prints inside double quotes. The slot status covers the extended type.
   for (auto const& [reflected, key] :
        {std::pair{reflect(fan), "4"}, std::pair{reflect(device), "3"}, std::pair{reflect(status), "\"slot1\""}}) {
      SCOPED_TRACE(key);
      // Before C++20 a lambda cannot capture a structured binding, so the interface gets an
      // ordinary reference first.
      auto const& gi = reflected;  // a lambda below takes it
      EXPECT_EQ(gi->attributeId("fwkKey"), 0);
      EXPECT_EQ(strRep(op(gi, "fwkKey", get)), key);
      // For the slot status the text offered is of the same kind as its key, so the refusal is
      // about the operation and not about the value's type.
      EXPECT_EQ(refusal([&] { op(gi, 0, set, nullptr, text("x")); }),
                "not supported: operation 128 not supported on fwkKey");
   }
}

// Each interface reads what it is given through that value's own type, and
// hands its const flag to what it returns.
TEST(EntityValues, ConstFlagTravelsToEveryInterfaceHandedOut) {
   // Both settings of the flag are tried on plain values, an element fetched by key, a
   // collection's count, a clone and an attribute of the element. A result that dropped the flag
   // would let a caller change the entity through an interface meant for reading.
   auto const config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(3, 0, 0, udexDescIs(*config, "bus0", smbusDevice()), {});
   auto const sensor = device->tempSensorIs(PS::TempSensorId(1), tempConfig(), nullptr);
   for (bool const isConst : {false, true}) {
      SCOPED_TRACE(isConst);
      auto const gi = reflect(device, isConst);
      EXPECT_EQ(op(gi, 258, get)->isConst(), isConst);
      EXPECT_EQ(op(gi, 261, get)->isConst(), isConst);
      // The sensor is picked by an index of the identifier type itself, made from the text 1. The
      // element's interface must carry the flag of the device's interface it was reached through.
      EXPECT_EQ(op(gi, 263, get, parsed(PS::TempSensorId::_fwkType(), "1"))->isConst(), isConst);
      EXPECT_EQ(op(gi, 263, count)->isConst(), isConst);
      EXPECT_EQ(gi->clone()->isConst(), isConst);
      EXPECT_EQ(gi->clone()->obj(), device.get());
      auto const s = reflect(sensor, isConst);
      EXPECT_EQ(op(s, 259, get)->isConst(), isConst);
      // Reading must work under either flag, since const bars changes and nothing else.
      EXPECT_EQ(strRep(op(s, 258, get)), "1");
   }
}

TEST(EntityValues, PollIntervalIsWrittenWhileItsDefaultStaysFive) {
   struct Case {
      char const* root;
      Ptr<Vyr::Entity> entity;
      // Ids are part of each row because they are not shared: the command-line root has the
      // default at 258 and the interval at 259, the two hardware roots have them at 259 and 260.
      Vyr::AttributeId defaultId;
      Vyr::AttributeId intervalId;
   };
   for (Case const& c :
        {Case{"cli", PS::cliConfigFactory("cli"), 258, 259}, Case{"slots", Slot::configFactory("slots"), 259, 260},
         Case{"fixed", Fixed::configFactory("fixed"), 259, 260}}) {
      SCOPED_TRACE(c.root);
      auto const gi = reflect(c.entity);
      auto const client = hearing(gi);
      EXPECT_EQ(gi->attributeId("defaultPollInterval"), c.defaultId);
      EXPECT_EQ(gi->attributeId("pollInterval"), c.intervalId);
      EXPECT_EQ(as<double>(op(gi, c.intervalId, get)), 5.0);
      // After writing 2.5 the interval must read 2.5 while the default still reads 5.0, which
      // shows that the two are separate and the default is not just the current value. Both
      // numbers are exact in binary, so plain equality is enough.
      op(gi, c.intervalId, set, nullptr, real(2.5));
      EXPECT_EQ(as<double>(op(gi, c.intervalId, get)), 2.5);
      EXPECT_EQ(as<double>(op(gi, c.defaultId, get)), 5.0);
      EXPECT_EQ(client->taken(), Lines{std::to_string(c.intervalId)});
      EXPECT_EQ(refusal([&] { op(gi, c.defaultId, set, nullptr, real(1.0)); }),
                "not supported: operation 128 not supported on defaultPollInterval");
      // With no value given there is no type to name, so the refusal names the attribute instead.
      EXPECT_EQ(refusal([&] { op(gi, c.intervalId, set); }), "type: pollInterval");
   }
}

// A refusal comes before any change, and in this order: a change on a const
// interface, an index where none is taken, an operation the attribute does
// not serve, then a missing or wrong value.
TEST(EntityValues, RefusalsNameWhatWasWrong) {
   auto const config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(3, 0, 0, nullptr, {});
   auto const fan = device->fanIs(PS::FanId(1), nullptr, nullptr);
   auto const cli = PS::cliConfigFactory("cli");
   auto const fixed = Fixed::powerSupplyFixedConfigFactory("f", Fru::SlotId(1), "main", nullptr, nullptr);
   auto const status = Vyr::make<PS::Status>("psu3");
   // Two interfaces on one device, differing only in the const flag. A change let through by
   // either of them would show in the same change count checked at the end.
   auto const gi = reflect(device);
   auto const readOnly = reflect(device, true);
   auto const gpo = reflect(Vyr::make<Fru::Gpo>("g"));
   std::string const constText = "const: attempting to modify a const instance";

   // Calls are stored and not made here, so that each one runs inside the refusal helper, which
   // turns the exception into text to compare.
   struct Case {
      char const* what;
      std::function<void()> call;
      std::string refused;
   };
   // Several rows break two rules at once to pin the order. Setting slot with an index reports the
   // index, though slot cannot be written either. The same call on the const interface reports
   // const, and so does a deletion on id 999, so constness is checked even before the id is looked
   // up. A wrong value is named by its own type, such as U32, a missing one by the attribute.
   Case const cases[] = {
       {"write on const", [&] { op(readOnly, 266, set, nullptr, boolean(true)); }, constText},
       {"const before bad index", [&] { op(readOnly, 258, set, u32(1), u32(1)); }, constText},
       {"const for an unknown id", [&] { op(readOnly, 999, del); }, constText},
       {"const on a plain root", [&] { op(reflect(status, true), 1, set); }, constText},
       {"index on a value", [&] { op(gi, 258, get, u32(1)); }, "bad index: slot"},
       {"index before code", [&] { op(gi, 258, set, u32(1), u32(1)); }, "bad index: slot"},
       {"write a constructor value", [&] { op(gi, 258, set, nullptr, u32(4)); },
        "not supported: operation 128 not supported on slot"},
       {"count a value", [&] { op(gi, 266, count); }, "not supported: operation 1 not supported on ready"},
       {"negative code", [&] { op(gi, 266, -1); }, "not supported: operation -1 not supported on ready"},
       {"no value", [&] { op(gi, 266, set); }, "type: ready"},
       {"value of another type", [&] { op(gi, 266, set, nullptr, u32(1)); }, "type: U32"},
       {"entity of another type", [&] { op(gi, 265, set, nullptr, gpo); }, "type: Gpo"},
       {"computed without list", [&] { op(gi, 267, get); }, "type: Vyr::GenericIf::List_"},
       {"computed with argument", [&] { op(gi, 267, get, list({u32(1)})); }, "unknown argument: hottestTempSensorId"},
       {"computed written", [&] { op(gi, 267, set, list({})); },
        "not supported: operation 128 not supported on hottestTempSensorId"},
       {"unknown id", [&] { op(gi, 268, get); }, "unknown attribute: Device.attribute 268"},
       {"fan speed without value", [&] { op(reflect(fan), 261, set); }, "type: maxRpm"},
       {"fan key written", [&] { op(reflect(fan), 258, set, nullptr, parsed(PS::FanId::_fwkType(), "2")); },
        "not supported: operation 128 not supported on id"},
       {"constant written", [&] { op(reflect(cli), 258, set, nullptr, real(1.0)); },
        "not supported: operation 128 not supported on defaultPollInterval"},
       {"index on a constant", [&] { op(reflect(cli), 258, get, real(1.0)); }, "bad index: defaultPollInterval"},
       {"fixed name written", [&] { op(reflect(fixed), 259, set, nullptr, text("x")); },
        "not supported: operation 128 not supported on psName"},
       {"plain root has none of its own", [&] { op(reflect(status), 258, get); },
        "unknown attribute: Status.attribute 258"},
   };
   // Taken after the fan was added, since building the set-up may itself count as changes. An
   // equal count after the loop shows that no refused call altered the device before failing.
   auto const changes = device->changeCount();
   for (Case const& c : cases) EXPECT_EQ(refusal(c.call), c.refused) << c.what;
   EXPECT_EQ(device->changeCount(), changes);
   EXPECT_FALSE(device->ready());
}

TEST(EntityValues, InterfaceGivesItsEntityAsItsOwnTypeOrAnyTypeItExtends) {
   auto const slot = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const fan = Vyr::make<PS::Fan>(PS::FanId(1), nullptr, nullptr);
   // Hands back an untyped address, so the caller must know which type it asked for; the checks
   // below therefore cast the slot to that same type before comparing.
   auto const asType = [](Ptr<GenericIf> const& gi, VyrType const* t) { return gi->voidPtrIs(Ptr<VyrType const>(t)); };

   EXPECT_EQ(asType(reflect(slot), Slot::SlotConfig::_fwkType()), slot.get());
   // The static cast matters: a base part need not start at the same address as the whole object.
   // An interface that returned the full object's address for a base type would hand out a wrong
   // pointer without any compiler error.
   EXPECT_EQ(asType(reflect(slot), Hardware::HxmConfig::_fwkType()), static_cast<Hardware::HxmConfig*>(slot.get()));
   EXPECT_EQ(asType(reflect(slot), Vyr::Entity::_fwkType()), static_cast<Vyr::Entity*>(slot.get()));
   EXPECT_EQ(asType(reflect(slot), Vyr::PtrInterface::_fwkType()), static_cast<Vyr::PtrInterface*>(slot.get()));
   EXPECT_EQ(asType(reflect(fan), PS::Fan::_fwkType()), fan.get());
   // The refusal names the type of the entity held, not the type asked for. Sibling types and
   // types the entity does not extend are refused instead of being reinterpreted.
   EXPECT_EQ(refusal([&] { asType(reflect(slot), Slot::SlotStatus::_fwkType()); }), "type: SlotConfig");
   EXPECT_EQ(refusal([&] { asType(reflect(fan), PS::TempSensor::_fwkType()); }), "type: Fan");
   EXPECT_EQ(refusal([&] { asType(reflect(fan), Hardware::HxmConfig::_fwkType()); }), "type: Fan");
}

// An interface that says it is of a type describing more than its entity's:
// names are the records of the type it says it is.
class DescribedFurther : public PS::Config::GenericIf_ {
 public:
   // Behaves as a writable interface of the configuration except for the type it reports. The type
   // is kept as a plain pointer, so it must outlive this object; the test declares the type first
   // and so destroys it last.
   DescribedFurther(Ptr<PS::Config> const& config, VyrType const* type) : GenericIf_(config, false), type_(type) {}
   // Name lookup goes through this virtual call, so overriding it alone is enough to make names of
   // the further type resolve.
   VyrType const* type() const override { return type_; }

 private:
   VyrType const* type_;
};

TEST(EntityValues, NamesAreTheRecordsOfTheTypeTheInterfaceSaysItIs) {
   // A type built by hand with the configuration type as its base. It is not backed by a class, so
   // the name spareSlots can come from nowhere but the attribute record added next.
   auto const further = Vyr::make<VyrType>("ConfigFurther", nullptr, PS::Config::_fwkType(), VyrType::VyrTypeFlags{});
   further->attributeQEnq(Vyr::make<Vyr::VyrAttr>("spareSlots", further.get(), Vyr::Builtin<unsigned>::_fwkType(),
                                                  Vyr::VyrAttr::AttrFlags{}, 0, 270));
   auto const gi = Vyr::make<DescribedFurther>(PS::configFactory("psu"), further.get());

   // The rise in the type's access count shows that the name was found by reading its records and
   // not from a table fixed in the interface. How many reads that takes is left open, hence
   // greater-than.
   auto const reads = further->accessCount();
   EXPECT_EQ(gi->attributeId("spareSlots"), 270);
   EXPECT_GT(further->accessCount(), reads);
   // Inherited names must still resolve through the chain of bases: 154 from far up and 259 from
   // the configuration type itself.
   EXPECT_EQ(gi->attributeId("vyrHasAttrLogInterface"), 154);
   EXPECT_EQ(gi->attributeId("udexDesc"), 259);
}

// ------------------------------------------------------------ extended types

// A slot configuration answers the FRU-data attributes it inherits as its
// own: the base's rows read and write them, and both kinds of reactor hear.
TEST(ExtendedTypes, SlotConfigurationServesItsInheritedAttributes) {
   auto const powerOk = Vyr::make<Fru::Gpo>("power-ok");
   auto const slot = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(6), powerOk, nullptr, nullptr, false);
   auto const gi = reflect(slot);
   auto const client = hearing(gi);
   auto const slotReactor = watching<SlotConfigRecorder>(slot);
   // Watches the same slot, but as its base type. It can hear the base's attributes only, which is
   // what separates its expected lines from those of the slot reactor.
   auto const fruReactor = watching<HxmConfigRecorder>(Ptr<Hardware::HxmConfig>(slot));

   // Ids 258 and 261 belong to the base type, while the slot type's own attributes read here start
   // at 386. One interface has to serve both ranges without the caller knowing where an attribute
   // was declared.
   op(gi, 258, set, nullptr, u64(0x40));
   op(gi, 261, set, nullptr, boolean(true));
   op(gi, "slotCoolingIndependent", set, nullptr, boolean(true));
   EXPECT_EQ(slot->seepromOffset(), 0x40u);
   EXPECT_TRUE(slot->diagsMode());
   EXPECT_TRUE(slot->slotCoolingIndependent());
   EXPECT_EQ(as<unsigned long long>(op(gi, 258, get)), 0x40u);
   // The neighbouring attribute was not written and must still be zero, so a write that landed in
   // the wrong inherited row would be noticed.
   EXPECT_EQ(as<unsigned long long>(op(gi, 259, get)), 0u);
   EXPECT_EQ(strRep(op(gi, 386, get)), "6");
   EXPECT_EQ(op(gi, 387, get)->obj(), powerOk.get());
   // The client hears all three writes by id, and 390 is the id behind the name
   // slotCoolingIndependent. The base reactor below misses that one because the base type does not
   // have it.
   EXPECT_EQ(client->taken(), (Lines{"258", "261", "390"}));
   EXPECT_EQ(slotReactor->taken(), (Lines{"seepromOffset", "diagsMode", "slotCoolingIndependent"}));
   EXPECT_EQ(fruReactor->taken(), (Lines{"seepromOffset", "diagsMode"}));

   EXPECT_EQ(refusal([&] { op(gi, 258, set, u32(1), u64(1)); }), "bad index: seepromOffset");
   EXPECT_EQ(refusal([&] { op(gi, 387, set, nullptr, reflect(powerOk)); }),
             "not supported: operation 128 not supported on powerOk");
   // The inherited attribute obeys the flag of the slot's interface, so going through the base's
   // rows does not lose constness.
   EXPECT_EQ(refusal([&] { op(reflect(slot, true), 259, set, nullptr, u64(1)); }),
             "const: attempting to modify a const instance");
}

// What an extended type's interface does not answer, the interface of the
// same entity as its base type does; a type on the framework's entity alone
// has no such interface.
TEST(ExtendedTypes, ReachTheInterfaceOfTheirBaseOnTheSameEntity) {
   auto const slot = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   // Access to the base interface is offered by a narrower interface class than the one reflect
   // returns, hence the checked cast and the assertion before use.
   auto const gi = Vyr::dynamicPtrCast<Vyr::GenericIfPtrInterface>(reflect(slot, true));
   ASSERT_TRUE(gi);
   auto const base = gi->baseGenericIf();
   ASSERT_TRUE(base);
   EXPECT_EQ(base->type(), Hardware::HxmConfig::_fwkType());
   // The base interface is a second view of the same entity, not a copy, and it keeps the const
   // flag. Otherwise a read-only slot could be changed by stepping to its base.
   EXPECT_EQ(base->obj(), gi->obj());
   EXPECT_TRUE(base->isConst());
   // An inherited attribute has one id whichever interface is asked, but the base does not know
   // attributes added by the extended type.
   EXPECT_EQ(gi->attributeId("diagsMode"), base->attributeId("diagsMode"));
   EXPECT_EQ(refusal([&] { base->attributeId("slotCoolingIndependent"); }),
             "unknown attribute: slotCoolingIndependent");

   auto const root = Vyr::dynamicPtrCast<Vyr::GenericIfPtrInterface>(reflect(Slot::configFactory("slots")));
   ASSERT_TRUE(root);
   EXPECT_FALSE(root->baseGenericIf());
}

TEST(ExtendedTypes, SlotStatusWritesItsStateAndReadsItsConfigurationReadOnly) {
   auto const config = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const status = Vyr::make<Slot::SlotStatus>("slot1", config);
   auto const gi = reflect(status);
   auto const client = hearing(gi);
   auto const reactor = watching<SlotStatusRecorder>(status);
   VyrType const* const stateType = Slot::SlotStatus::_fwkType_SlotState();

   // Enumeration values in text form stand in single quotes. The value is made through the type
   // object, so the client needs no knowledge of the C++ enumeration.
   op(gi, "state", set, nullptr, parsed(stateType, "'present'"));
   op(gi, "serialNum", set, nullptr, text("SN-1"));
   op(gi, 263, set, nullptr, parsed(Hardware::hxmErrorType(), "'readFailed'"));
   // The decoded FRU data is kept without a word to anyone.
   op(gi, 268, set, nullptr, text("decoded"));
   EXPECT_EQ(status->state(), Slot::SlotStatus::SlotState::present);
   EXPECT_EQ(status->serialNum(), "SN-1");
   EXPECT_EQ(status->hxmError(), Hardware::HxmStatus::HxmError::readFailed);
   EXPECT_EQ(status->hxm(), "decoded");
   EXPECT_EQ(strRep(op(gi, 387, get)), "'present'");
   // Four writes, three lines: 268 is stored silently. The two state attributes belong to the slot
   // status, while 263 is inherited, and they are reported in the order written.
   EXPECT_EQ(client->taken(), (Lines{"387", "388", "263"}));
   EXPECT_EQ(reactor->taken(), (Lines{"state", "serialNum", "hxmError"}));

   // The status sees its configuration but may not change it through itself.
   auto const seen = op(gi, 386, get);
   EXPECT_EQ(seen->obj(), config.get());
   // The status interface itself is writable, yet what it hands out here is const. This attribute
   // sets the flag by its own declaration, unlike those in the earlier test that pass on the flag
   // of the interface they are read from.
   EXPECT_TRUE(seen->isConst());
   EXPECT_EQ(refusal([&] { op(seen, 390, set, nullptr, boolean(true)); }),
             "const: attempting to modify a const instance");
   EXPECT_FALSE(config->slotCoolingIndependent());

   EXPECT_EQ(refusal([&] { op(gi, 387, set); }), "type: state");
   // Another enumeration's value is refused although both are enumerations with text forms;
   // matching is by type object.
   EXPECT_EQ(refusal([&] { op(gi, 387, set, nullptr, parsed(Hardware::hxmErrorType(), "'none'")); }), "type: HxmError");
   EXPECT_EQ(refusal([&] { op(gi, 386, set, nullptr, reflect(config)); }),
             "not supported: operation 128 not supported on config");
}

// ------------------------------------------------------------ identifiers

TEST(IdentifierInterface, ReadsItsValueLimitsAndHashAndNothingElse) {
   struct Case {
      VyrType const* type;
      char const* value;
      // Expected texts in the order the attributes are read in the loop. For a temperature sensor
      // 3 that is value 3, limits 1 and 4, and a hash equal to the value.
      Lines attributes;  // value, min, max, hash
   };
   for (Case const& c : {Case{PS::TempSensorId::_fwkType(), "3", {"3", "1", "4", "3"}},
                         Case{PS::VoltageSensorId::_fwkType(), "7", {"7", "1", "10", "7"}},
                         Case{Fru::SlotId::_fwkType(), "9", {"9", "0", "4294967295", "9"}},
                         Case{Hardware::KytalAccelId::_fwkType(), "5", {"5", "0", "127", "5"}}}) {
      SCOPED_TRACE(c.type->name().view());
      auto const id = parsed(c.type, c.value);
      Lines read;
      for (char const* attribute : {"value", "min", "max", "hash"}) {
         read.push_back(strRep(op(id, id->attributeId(attribute), get)));
      }
      EXPECT_EQ(read, c.attributes);
      EXPECT_EQ(id->attributeId("max"), 4);
   }
   auto const id = parsed(PS::TempSensorId::_fwkType(), "3");
   // Builds a read-only view from the address of the parsed identifier's value. It is needed
   // because parsing gives a writable interface, and the two must refuse the same write for
   // different reasons.
   auto const readOnly = PS::TempSensorId::_fwkType()->genericIf(id->voidPtrIs(Ptr<VyrType const>(id->type())), true);
   // Even on a writable interface an identifier's value cannot be set. The const refusal on the
   // next line comes first there, the same order as for entities.
   EXPECT_EQ(refusal([&] { op(id, 2, set, nullptr, u8(2)); }), "not supported: operation 128 not supported on value");
   EXPECT_EQ(refusal([&] { op(readOnly, 2, set, nullptr, u8(2)); }), "const: attempting to modify a const instance");
   EXPECT_EQ(refusal([&] { op(id, 4, get, u8(1)); }), "bad index: max");
   // Identifiers word this differently from entities: type name, a dot and the bare number,
   // without the word attribute that appears for a device.
   EXPECT_EQ(refusal([&] { op(id, 6, get); }), "unknown attribute: TempSensorId.6");
   EXPECT_EQ(refusal([&] { id->attributeId("rpm"); }), "unknown attribute: rpm");
   EXPECT_EQ(refusal([&] { id->voidPtrIs(Ptr<VyrType const>(PS::FanId::_fwkType())); }), "type: TempSensorId");
}

// A wrapper is made registered, however it is made, and comes back so when
// switched off and on.
TEST(IdentifierInterface, StartsRegisteredAndStaysSoAcrossASwitch) {
   auto const made = PS::FanId::GenericIf_::GenericIf_Is(PS::FanId(2), false);
   auto const parsedId = parsed(PS::TempSensorId::_fwkType(), "3");
   // Three ways to get an interface: the maker function, a clone and parsing from text. Each must
   // start registered, report the switch to off, and report being registered again after the
   // switch to on.
   for (auto const& gi : {made, made->clone(), parsedId}) {
      EXPECT_TRUE(gi->isRegisteredNotifiee());
      gi->hasNotificationActiveIs(false);
      EXPECT_FALSE(gi->isRegisteredNotifiee());
      gi->hasNotificationActiveIs(true);
      EXPECT_TRUE(gi->isRegisteredNotifiee());
   }
}

TEST(IdentifierInterface, IsMadeFromOneInRangeValueOrItsText) {
   VyrType const* const type = PS::TempSensorId::_fwkType();
   std::string const range = "range: TempSensorId::value < TempSensorId::min or > TempSensorId::max not allowed";
   struct Case {
      char const* what;
      std::function<Ptr<GenericIf>()> make;
      // Holds either the text of the identifier made or the text of the refusal, whichever the row
      // expects.
      std::string made;
   };
   // The value is checked before the length of the list: 0 with a surplus 1 reports the range,
   // while a good 2 with a surplus 3 reports an unknown argument. Columns count from zero, so the
   // x in 2x is junk at column 1. A null untyped pointer is not an error and gives the default
   // identifier, 1.
   Case const cases[] = {
       {"one value", [&] { return type->genericIf(list({u8(2)}).get(), false); }, "2"},
       {"const asked", [&] { return type->genericIf(list({u8(4)}).get(), true); }, "4"},
       {"no value", [&] { return type->genericIf(list({}).get(), false); }, "type: value"},
       {"null value", [&] { return type->genericIf(list({nullptr}).get(), false); }, "type: value"},
       {"out of range", [&] { return type->genericIf(list({u8(5)}).get(), false); }, range},
       {"range before surplus",
        [&] {
           return type->genericIf(list({u8(0), u8(1)}).get(), false);
        },
        range},
       {"second value",
        [&] {
           return type->genericIf(list({u8(2), u8(3)}).get(), false);
        },
        "unknown argument: TempSensorId"},
       {"value of another type", [&] { return type->genericIf(list({u32(2)}).get(), false); }, "type: U32"},
       {"not a list", [&] { return type->genericIf(u8(2).get(), false); }, "type: Vyr::GenericIf::List_"},
       {"text", [&] { return parsed(type, "4"); }, "4"},
       {"text out of range", [&] { return parsed(type, "5"); }, range},
       {"text with junk", [&] { return parsed(type, "2x"); }, "range: junk at column 1 deserializing 2x"},
       {"no value at all", [&] { return type->genericIf(static_cast<void const*>(nullptr), false); }, "1"},
   };
   for (Case const& c : cases) {
      Ptr<GenericIf> made;
      std::string const refused = refusal([&] { made = c.make(); });
      // A call that throws leaves the pointer null, and then the refusal text is compared. That
      // way one expected column serves both outcomes.
      EXPECT_EQ(made ? strRep(made) : refused, c.made) << c.what;
      if (made) {
         // Holds for the row that asked for const as well: making an identifier from a list
         // ignores the flag and gives a writable interface.
         EXPECT_FALSE(made->isConst()) << c.what;
      }
   }
   // The makers callers name: the maker, and the constructor, which takes
   // the value as it is.
   auto const readOnlyFan = PS::FanId::GenericIf_::GenericIf_Is(PS::FanId(3), true);
   EXPECT_EQ(strRep(readOnlyFan), "3");
   EXPECT_TRUE(readOnlyFan->isConst());
   EXPECT_TRUE(dynamic_cast<PS::FanId::GenericIf_*>(readOnlyFan.get()));
   auto const constructed = Vyr::make<PS::FanId::GenericIf_>(PS::FanId(7), true);
   EXPECT_EQ(strRep(constructed), "7");
   EXPECT_TRUE(constructed->isConst() && constructed->isRegisteredNotifiee());
   EXPECT_EQ(constructed->type(), PS::FanId::_fwkType());
   auto const slot = Vyr::make<Fru::SlotId::GenericIf_>(Fru::SlotId(9), false);
   EXPECT_EQ(strRep(slot), "9");
   EXPECT_EQ(slot->type(), Fru::SlotId::_fwkType());
   EXPECT_EQ(PS::valueToStrep(PS::CurrentSensorId(10)), "10");
   EXPECT_EQ(PS::FanId(3).fwkType(), PS::FanId::_fwkType());
   EXPECT_TRUE(dynamic_cast<PS::FanId::_Type const*>(PS::FanId::_fwkType()));
   // The other identifiers alike, each with its own range.
   EXPECT_EQ(strRep(parsed(PS::VoltageSensorId::_fwkType(), "5")), "5");
   // The text 5 was accepted for a voltage sensor, whose limit is 10, and is refused here, so the
   // limits belong to each identifier type and are not shared.
   EXPECT_EQ(refusal([&] { parsed(PS::FanId::_fwkType(), "5"); }),
             "range: FanId::value < FanId::min or > FanId::max not allowed");
}

// ------------------------------------------------------------ enumerations

TEST(EnumerationInterface, AnswersItsValueAsAWritableCopy) {
   VyrType const* const type = PS::_fwkType_FanType();
   auto const clock = parsed(type, "'clock'");
   // Read-only view of the value held by the first interface, used to show how attribute 1 behaves
   // when the wrapper itself is const.
   auto const readOnly = type->genericIf(clock->voidPtrIs(Ptr<VyrType const>(type)), true);
   EXPECT_EQ(readOnly->attributeId("value"), 1);
   auto const copy = op(readOnly, 1, get);
   EXPECT_EQ(strRep(copy), "'clock'");
   // Reading the value gives a fresh copy, so the const flag is not passed on. This differs from
   // entity attributes, where the flag travels because the result can lead back to the entity.
   EXPECT_FALSE(copy->isConst());
   // With no value to copy, the interface holds the enumeration's default, which prints as rpm.
   EXPECT_EQ(strRep(type->genericIf(static_cast<void const*>(nullptr), false)), "'rpm'");
   auto const made = PS::FanType_GenericIf_::FanType_GenericIf_Is(PS::FanType::clock, true);
   EXPECT_EQ(strRep(made), "'clock'");
   EXPECT_TRUE(made->isConst() && dynamic_cast<PS::FanType_GenericIf_*>(made.get()));
   auto const constructed = Vyr::make<PS::FanType_GenericIf_>(PS::FanType::clock, false);
   EXPECT_EQ(strRep(constructed), "'clock'");
   EXPECT_TRUE(!constructed->isConst() && constructed->type() == type);
   EXPECT_TRUE(dynamic_cast<PS::FanType__Type const*>(type));
   // Copies are of the enumeration's own interface too, and so are the slot state's.
   EXPECT_TRUE(dynamic_cast<PS::FanType_GenericIf_*>(copy.get()));
   using Slot::SlotStatus;
   auto const state = SlotStatus::SlotState_GenericIf_::SlotState_GenericIf_Is(SlotStatus::SlotState::present, false);
   EXPECT_EQ(strRep(state), "'present'");
   EXPECT_TRUE(dynamic_cast<SlotStatus::SlotState_GenericIf_*>(op(state, 1, get).get()));
   EXPECT_TRUE(dynamic_cast<Slot::SlotStatus_SlotState__Type const*>(SlotStatus::_fwkType_SlotState()));

   EXPECT_EQ(refusal([&] { readOnly->attributeId("rpm"); }), "unknown attribute: rpm");
   // Any other attribute is the base's: a const value refuses a change first.
   EXPECT_EQ(refusal([&] { op(clock, 2, get); }), "unknown attribute: FanType.2");
   EXPECT_EQ(refusal([&] { op(clock, 0, set, nullptr, copy); }), "unknown attribute: FanType.0");
   EXPECT_EQ(refusal([&] { op(readOnly, 0, set, nullptr, copy); }), "const: attempting to modify a const instance");
   // Attribute 1 is answered before the const check and whatever the operation, so even a set on
   // the read-only wrapper returns a writable copy. Any other id goes on to the base, where const
   // is refused first, as the two checks above show.
   auto const written = op(readOnly, 1, set, nullptr, copy);
   EXPECT_EQ(strRep(written), "'clock'");
   EXPECT_FALSE(written->isConst());
   EXPECT_EQ(refusal([&] { clock->voidPtrIs(Ptr<VyrType const>(PS::FanId::_fwkType())); }), "type: FanType");
   EXPECT_EQ(refusal([&] { parsed(type, "'fast'"); }), "range: FanType");
   // Parsing stops after the closing quote: the five characters of the quoted word fill columns 0
   // to 4, so the leftover text starts at column 5.
   EXPECT_EQ(refusal([&] { parsed(type, "'rpm' x"); }), "range: junk at column 5 deserializing 'rpm' x");
}

// ------------------------------------------------------------ text

TEST(EntityText, NamesTheSameEntityWhileItLives) {
   auto const config = PS::configFactory("psu");
   auto const device = config->powerSupplyIs(3, 0, 0, nullptr, {});
   auto const slot = Vyr::make<Slot::SlotConfig>("slot1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   auto const gpo = Vyr::make<Fru::Gpo>("g");
   struct Case {
      // A plain pointer, which does not keep the entity alive. The four handles declared above do
      // that for the whole loop, and they must, since the text finds live entities only.
      Vyr::Entity* entity;
      VyrType const* type;
   };
   for (Case const& c : {Case{config.get(), PS::Config::_fwkType()}, Case{device.get(), PS::Device::_fwkType()},
                         Case{slot.get(), Slot::SlotConfig::_fwkType()}, Case{gpo.get(), Fru::Gpo::_fwkType()}}) {
      SCOPED_TRACE(c.type->name().view());
      // A round trip: the entity's text is written by an interface of its own type and read back
      // by the type object. The result must be bound to the very same object, with the const flag
      // taken from the second call.
      Vyr::String8 const text = VyrType::genericIf(c.entity, false)->strRep();
      auto const found = c.type->genericIf(text, true);
      EXPECT_EQ(found->obj(), c.entity);
      EXPECT_TRUE(found->isConst());
   }
   Vyr::String8 const deviceText = reflect(device)->strRep();
   // The text names a live device, but the type asked is another one, so it is a range error and
   // not an interface on the wrong class.
   EXPECT_THROW(Fru::Gpo::_fwkType()->genericIf(deviceText, false), Vyr::RangeException);
   // The word null is valid text for a reference to nothing, and gives an interface bound to no
   // entity.
   EXPECT_EQ(PS::Device::_fwkType()->genericIf(Vyr::String8("null"), false)->obj(), nullptr);
}

TEST(EntityText, NamingADeadEntityIsARangeError) {
   auto gpo = Vyr::make<Fru::Gpo>("g");
   auto gi = reflect(gpo);
   Vyr::String8 const text = gi->strRep();
   // The text is copied out first, then both handles are dropped, so that nothing in this test
   // holds the entity any longer. Leaving either one set could keep it alive and the text valid.
   gi = nullptr;
   gpo = nullptr;
   std::string const refused = refusal([&] { Fru::Gpo::_fwkType()->genericIf(text, false); });
   // Only the kind of refusal at the start and the closing reason are compared, because the text
   // between them can depend on the entity named.
   EXPECT_EQ(refused.rfind("range: ", 0), 0u) << refused;
   EXPECT_NE(refused.find("names no live entity"), std::string::npos) << refused;
}

// ------------------------------------------------------------ list constructors

struct RootCase {
   // Expected in the refusal of a surplus argument, where the type is named without its namespace.
   char const* shortName;
   VyrType const* (*type)();
};

void PrintTo(RootCase const& c, std::ostream* os) { *os << c.shortName; }

class RootFromList : public testing::TestWithParam<RootCase> {};

TEST_P(RootFromList, TakesExactlyItsNameAndIsWritable) {
   VyrType const* const type = GetParam().type();
   // Const is asked for and not given: an entity just made from a list comes back writable, as
   // identifiers made from a list do.
   auto const root = type->genericIf(list({name("r1")}).get(), true);
   ASSERT_TRUE(root);
   EXPECT_FALSE(root->isConst());
   EXPECT_EQ(root->type(), type);
   auto const* entity = dynamic_cast<Vyr::Entity const*>(root->obj());
   ASSERT_TRUE(entity);
   EXPECT_EQ(entity->name(), "r1");
   EXPECT_FALSE(entity->parent());

   // Turns an attempt with a given argument object into its refusal text. It passes the bare
   // pointer on, so a null object can be tried as well as a list.
   auto const from = [&](Ptr<GenericIf> const& args) { return refusal([&] { type->genericIf(args.get(), false); }); };
   EXPECT_EQ(from(list({})), "type: name");
   EXPECT_EQ(from(list({nullptr})), "type: name");
   // The null name is reported although there is also a surplus argument, so arguments are checked
   // in order before the length of the list.
   EXPECT_EQ(from(list({nullptr, name("extra")})), "type: name");
   EXPECT_EQ(from(list({u32(1)})), "type: U32");
   EXPECT_EQ(from(list({name("r2"), name("extra")})), std::string("unknown argument: ") + GetParam().shortName);
   EXPECT_EQ(from(name("r2")), "type: Vyr::GenericIf::List_");
   // A null of the interface type counts as a missing list. In the identifier test a null untyped
   // pointer gave a default value instead, so the static type of the null decides.
   EXPECT_EQ(from(nullptr), "type: Vyr::GenericIf::List_");
}

INSTANTIATE_TEST_SUITE_P(
    Roots, RootFromList,
    testing::Values(RootCase{"Config", &PS::Config::_fwkType}, RootCase{"CliConfig", &PS::CliConfig::_fwkType},
                    RootCase{"PowerStatusPtrDir", &PS::PowerStatusPtrDir::_fwkType},
                    RootCase{"Config", &Slot::Config::_fwkType}, RootCase{"Status", &Slot::Status::_fwkType},
                    RootCase{"Config", &Fixed::Config::_fwkType}, RootCase{"Status", &Fixed::Status::_fwkType}));

// The list would suit a root, so the refusal comes from the type alone. The status type tried here
// has the same short name as two types that do accept a list, which shows that the permission goes
// with the type object and not with the name.
TEST(RootFromList, OnlyRootsThatSaySoAreMadeFromALIst) {
   for (VyrType const* type :
        {PS::Status::_fwkType(), PS::CellConfig::_fwkType(), PS::Device::_fwkType(), Fru::Gpo::_fwkType()}) {
      EXPECT_EQ(refusal([&] { type->genericIf(list({name("r")}).get(), false); }),
                "not supported: operation 128 not supported on " + std::string(type->name().view()));
   }
}

TEST(RootFromList, FixedSupplyTakesItsNameAndFourValuesOfWhichTheReferencesMayBeNull) {
   VyrType const* const type = Fixed::PowerSupplyFixedConfig::_fwkType();
   auto const slot = parsed(Fru::SlotId::_fwkType(), "7");
   auto const gpo = Vyr::make<Fru::Gpo>("power-ok");

   auto const bare = type->genericIf(list({name("f"), slot, text("main"), nullptr, nullptr}).get(), false);
   // The interface exposes its entity without a concrete type, so a checked cast is needed before
   // the constructor values can be read back.
   auto const* made = dynamic_cast<Fixed::PowerSupplyFixedConfig const*>(bare->obj());
   ASSERT_TRUE(made);
   EXPECT_EQ(made->name(), "f");
   EXPECT_EQ(made->slotId(), Fru::SlotId(7));
   EXPECT_EQ(made->psName(), "main");
   EXPECT_FALSE(made->powerOk());
   EXPECT_FALSE(made->powerSupplyEnvStatus());
   auto const full = type->genericIf(list({name("f"), slot, text("main"), reflect(gpo), nullptr}).get(), false);
   EXPECT_EQ(op(full, 260, get)->obj(), gpo.get());
   // Both lists use the name f, yet two separate entities result: making from a list does not look
   // up an existing one by name.
   EXPECT_NE(full->obj(), bare->obj());

   auto const from = [&](std::initializer_list<Ptr<GenericIf>> args) {
      return refusal([&] { type->genericIf(list(args).get(), false); });
   };
   // A trailing reference may be null but not left out: with four entries the fifth is reported as
   // missing, while five entries ending in null were accepted above. Slot and supply name are
   // values and must not be null.
   EXPECT_EQ(from({name("f"), slot, text("main"), nullptr}), "type: powerSupplyEnvStatus");
   EXPECT_EQ(from({name("f"), nullptr, text("main"), nullptr, nullptr}), "type: slotId");
   EXPECT_EQ(from({name("f"), slot, nullptr, nullptr, nullptr}), "type: psName");
   EXPECT_EQ(from({name("f"), slot, text("main"), nullptr, nullptr, nullptr}),
             "unknown argument: PowerSupplyFixedConfig");
   EXPECT_EQ(from({name("f"), slot, text("main"), reflect(Vyr::make<Fru::IntCtrl>("i")), nullptr}), "type: IntCtrl");
}

// Every entity's interface makes its entity from a list, though only the
// roots that say so are made so by their type objects.
TEST(EntityFromList, TakesItsNameWhereItHasOneThenItsConstructorValues) {
   // A fan has no name of its own in the list; it starts with the identifier. The last two entries
   // are references and may be null, while a null identifier is refused below.
   auto const fanIf =
       PS::Fan::GenericIf_::genericIfListConstructor(list({parsed(PS::FanId::_fwkType(), "2"), nullptr, nullptr}));
   auto const* fan = dynamic_cast<PS::Fan const*>(fanIf->obj());
   ASSERT_TRUE(fan);
   EXPECT_EQ(fan->id(), PS::FanId(2));
   EXPECT_FALSE(fanIf->isConst());
   EXPECT_EQ(refusal([] {
                PS::Fan::GenericIf_::genericIfListConstructor(list({nullptr, nullptr, nullptr}));
             }),
             "type: id");
   EXPECT_EQ(refusal([] {
                PS::Fan::GenericIf_::genericIfListConstructor(
                    list({parsed(PS::FanId::_fwkType(), "2"), nullptr, nullptr, nullptr}));
             }),
             "unknown argument: Fan");

   // The root made here is a temporary and its handle ends with this statement. The configuration
   // goes on through the handle that was returned.
   auto const config =
       Slot::configFactory("slots")->slotConfigIs("s1", Fru::SlotId(1), nullptr, nullptr, nullptr, false);
   // Name first, then the constructor value. The reference arrives as an interface, and the status
   // must end up with the same configuration object, as the comparison below checks.
   auto const statusIf = Slot::SlotStatus::GenericIf_::genericIfListConstructor(list({name("st"), reflect(config)}));
   auto const* status = dynamic_cast<Slot::SlotStatus const*>(statusIf->obj());
   ASSERT_TRUE(status);
   EXPECT_EQ(status->name(), "st");
   EXPECT_EQ(status->config(), config);

   // This type's object refuses a list in the test of roots above, but calling the interface's own
   // constructor function works. The permission is thus checked by the type object and not by the
   // function itself.
   auto const plain = PS::Status::GenericIf_::genericIfListConstructor(list({name("plain")}));
   EXPECT_EQ(dynamic_cast<Vyr::Entity const*>(plain->obj())->name(), "plain");
}

}  // namespace
