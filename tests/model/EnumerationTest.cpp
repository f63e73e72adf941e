// The fan type and slot state enumerations: names, text forms, and the
// conversions that refuse anything without a value.
#include "Fixtures.h"

#include <Ostrel/FanType.h>
#include <OstrelSlot/SlotStatus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanType;
using Hardware::PowerSupply::FanTypeInstance;
using Hardware::PowerSupplySlot::SlotStatus;
using SlotState = SlotStatus::SlotState;

// Goes through the enumeration's own output operator and serves both enumerations.
template <class E>
std::string streamed(E v) {
   std::ostringstream os;
   os << v;
   return os.str();
}

// The range error's text, or "" when `f` is accepted.
std::string refusal(std::function<void()> const& f) {
   // Only a range error is turned into text. Any other exception passes through and fails the test
   // that called.
   try {
      f();
   } catch (Vyr::RangeException const& e) {
      return str(e.message());
   }
   return "";
}

TEST(FanTypeEnum, NamesPrintBareAndQuoted) {
   using Hardware::PowerSupply::stringValue;
   using Hardware::PowerSupply::valueToStrep;
   EXPECT_EQ(stringValue(FanType::rpm), "rpm");
   EXPECT_EQ(stringValue(FanType::clock), "clock");
   EXPECT_EQ(stringValue(FanType(2)), "FanType(2)");
   // The number is printed as a signed 32-bit value, so 0xffffffff shows as -1.
   EXPECT_EQ(stringValue(FanType(0xffffffffu)), "FanType(-1)");

   // This form is the name in single quotes, and a number without a name is quoted in the same
   // way.
   EXPECT_EQ(valueToStrep(FanType::rpm), "'rpm'");
   EXPECT_EQ(valueToStrep(FanType::clock), "'clock'");
   EXPECT_EQ(valueToStrep(FanType(2)), "'FanType(2)'");

   EXPECT_EQ(streamed(FanType::clock), "clock");
   EXPECT_EQ(streamed(FanType(7)), "FanType(7)");
}

TEST(FanTypeEnum, ConversionsTakeOnlyTheTwoValues) {
   EXPECT_EQ(FanTypeInstance(0u), FanType::rpm);
   EXPECT_EQ(FanTypeInstance(1u), FanType::clock);
   EXPECT_EQ(FanTypeInstance(Vyr::String8("rpm")), FanType::rpm);
   EXPECT_EQ(FanTypeInstance(Vyr::String8("clock")), FanType::clock);

   // 2 is the first number past the two values. The last two would be negative as signed integers,
   // and would slip past a check made only against an upper limit.
   for (unsigned n : {2u, 3u, 0x80000000u, 0xffffffffu}) {
      EXPECT_EQ(refusal([&] { FanTypeInstance(n); }), "FanType") << n;
   }
   // The match is exact: case, spaces, extra letters and quotes all count. "FanType(0)" is refused
   // too, although 0 is the number of rpm.
   for (char const* name : {"", "RPM", "Clock", " rpm", "rpm ", "rpmx", "xrpm", "'rpm'", "FanType(0)"}) {
      EXPECT_EQ(refusal([&] { FanTypeInstance(Vyr::String8(name)); }), "FanType") << name;
   }
}

TEST(FanTypeEnum, ParsesItsOwnTextForm) {
   for (FanType v : {FanType::rpm, FanType::clock}) {
      EXPECT_EQ(Vyr::strepToValue<FanType>(Hardware::PowerSupply::valueToStrep(v)), v);
   }
   EXPECT_EQ(refusal([] { Vyr::strepToValue<FanType>(Vyr::String8("'fast'")); }), "FanType");
   // The text form of a number without a name can be written but not read back.
   EXPECT_EQ(refusal([] { Vyr::strepToValue<FanType>(Vyr::String8("'FanType(2)'")); }), "FanType");
   // The quoted name fills columns 0 to 4, so the trailing space at column 5 is the first
   // character left over.
   EXPECT_EQ(refusal([] { Vyr::strepToValue<FanType>(Vyr::String8("'rpm' ")); }),
             "junk at column 5 deserializing 'rpm' ");
}

struct StateName {
   SlotState value;
   char const* name;
};
// The test below walks this table, not the enumeration, so a new state is covered only once it has
// a row here.
StateName const stateNames[] = {
    {SlotState::unknown, "unknown"},
    {SlotState::notPresent, "notPresent"},
    {SlotState::present, "present"},
    {SlotState::identified, "identified"},
    {SlotState::unknownPowerSupply, "unknownPowerSupply"},
    {SlotState::identificationFailed, "identificationFailed"},
};

TEST(SlotStateEnum, EveryStateHasItsNameAndReadsBack) {
   using Hardware::PowerSupplySlot::stringValue;
   using Hardware::PowerSupplySlot::valueToStrep;
   for (auto const& [value, name] : stateNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(stringValue(value), name);
      EXPECT_EQ(str(valueToStrep(value)), std::string("'") + name + "'");
      EXPECT_EQ(streamed(value), name);
      // The value is reached again in three ways: from its number, from its bare name and from its
      // quoted form.
      EXPECT_EQ(SlotStatus::SlotStateInstance(static_cast<unsigned>(value)), value);
      EXPECT_EQ(SlotStatus::SlotStateInstance(Vyr::String8(name)), value);
      EXPECT_EQ(Vyr::strepToValue<SlotState>(valueToStrep(value)), value);
   }
}

TEST(SlotStateEnum, NumbersWithoutAStateAreNamedByTheirNumber) {
   using Hardware::PowerSupplySlot::stringValue;
   using Hardware::PowerSupplySlot::valueToStrep;
   // The printed type name includes the enclosing class, unlike the bare FanType above.
   EXPECT_EQ(stringValue(SlotState(6)), "SlotStatus::SlotState(6)");
   EXPECT_EQ(valueToStrep(SlotState(6)), "'SlotStatus::SlotState(6)'");
   EXPECT_EQ(streamed(SlotState(6)), "SlotStatus::SlotState(6)");
   EXPECT_EQ(stringValue(SlotState(0xffffffffu)), "SlotStatus::SlotState(-1)");
}

// A number without a state and a name without one are refused with
// different texts.
TEST(SlotStateEnum, ConversionsRefuseAnythingElse) {
   for (unsigned n : {6u, 7u, 255u, 0xffffffffu}) {
      EXPECT_EQ(refusal([&] { SlotStatus::SlotStateInstance(n); }), "SlotStatus::SlotState") << n;
   }
   // "notpresent" differs from a real name in the case of one letter only.
   for (char const* name : {"", "Present", "PRESENT", "present ", " present", "presentx", "notpresent", "'present'",
                            "SlotStatus::SlotState(2)"}) {
      EXPECT_EQ(refusal([&] { SlotStatus::SlotStateInstance(Vyr::String8(name)); }), "SlotState") << name;
   }
   // The quotes are taken off before the name is looked up, so this fails with the text of the
   // conversion by name.
   EXPECT_EQ(refusal([] { Vyr::strepToValue<SlotState>(Vyr::String8("'absent'")); }), "SlotState");
   // 'present' with its quotes is nine characters long, which puts the first leftover at column 9,
   // counted from 0.
   EXPECT_EQ(refusal([] { Vyr::strepToValue<SlotState>(Vyr::String8("'present' x")); }),
             "junk at column 9 deserializing 'present' x");
}

}  // namespace
