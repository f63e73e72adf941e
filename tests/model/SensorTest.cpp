// The voltage and current sensors, known only by their ids: made directly,
// they keep the id they were given, refuse one that no link could carry,
// and name their one attribute. Everything
// of the model is reached through its one include.
#include <Ostrel/Ostrel.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Hardware::PowerSupply::CurrentSensor;
using Hardware::PowerSupply::CurrentSensorId;
using Hardware::PowerSupply::VoltageSensor;
using Hardware::PowerSupply::VoltageSensorId;

template <class S>
class IdentifiedSensorTest : public testing::Test {};

using Sensors = testing::Types<VoltageSensor, CurrentSensor>;
TYPED_TEST_SUITE(IdentifiedSensorTest, Sensors);

TYPED_TEST(IdentifiedSensorTest, KeepsTheIdItIsGivenAndRefusesOneOutsideTheRange) {
   using Id = decltype(std::declval<TypeParam const&>().id());
   for (unsigned n : {1u, 10u}) {
      auto sensor = Vyr::make<TypeParam>(Id(static_cast<std::uint8_t>(n)));
      EXPECT_EQ(sensor->id().value(), n);
      EXPECT_EQ(sensor->name(), "");
      EXPECT_EQ(sensor->parent(), nullptr);
   }
   std::string const text =
       std::string(Id::shortName) + "::value < " + Id::shortName + "::min or > " + Id::shortName + "::max not allowed";
   for (unsigned n : {0u, 11u, 255u}) {
      try {
         Vyr::make<TypeParam>(Id(static_cast<std::uint8_t>(n)));
         ADD_FAILURE() << n << " taken";
      } catch (Vyr::RangeException const& e) {
         EXPECT_EQ(e.what(), text) << n;
      }
   }
}

TYPED_TEST(IdentifiedSensorTest, ReadingTheIdCountsAsAnAccessAndChangesNothing) {
   using Id = decltype(std::declval<TypeParam const&>().id());
   auto sensor = Vyr::make<TypeParam>(Id(4));
   sensor->id();
   sensor->id();
   EXPECT_EQ(sensor->accessCount(), 2u);
   EXPECT_EQ(sensor->changeCount(), 0u);
}

TYPED_TEST(IdentifiedSensorTest, NamesOnlyItsIdAttribute) {
   using Id = decltype(std::declval<TypeParam const&>().id());
   auto sensor = Vyr::make<TypeParam>(Id(1));
   EXPECT_EQ(sensor->attributeString(258), "id");
   for (Vyr::AttributeId id : {0, 257, 259, 260}) {
      EXPECT_EQ(sensor->attributeString(id), sensor->Vyr::Entity::attributeString(id)) << id;
   }
}

TEST(IdentifiedSensorIdTest, IdsParseFromOneToTen) {
   EXPECT_EQ(Vyr::strepToValue<VoltageSensorId>(Vyr::String8("10")).value(), 10);
   EXPECT_EQ(Vyr::strepToValue<CurrentSensorId>(Vyr::String8("1")).value(), 1);
   EXPECT_THROW(Vyr::strepToValue<VoltageSensorId>(Vyr::String8("11")), Vyr::RangeException);
   EXPECT_THROW(Vyr::strepToValue<CurrentSensorId>(Vyr::String8("0")), Vyr::RangeException);
}

}  // namespace
