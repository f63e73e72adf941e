// Exception ids: each class carries its own, and an error raised inside an
// Expect guard for one of its ids, or inside a guard around reactor hooks,
// counts as part of the protocol being run.
#include <Vyr/objects/Exception.h>

#include <gtest/gtest.h>

namespace {

using Vyr::Expect;
namespace Ids = Vyr::ExceptionIds;

TEST(Exception, EachClassCarriesItsId) {
   EXPECT_TRUE(Vyr::RangeException("r").ids().has(Ids::range));
   EXPECT_TRUE(Vyr::InternalException("i").ids().has(Ids::internal));
   EXPECT_TRUE(Vyr::NameInUseException("n").ids().has(Ids::nameInUse));
   EXPECT_TRUE(Vyr::AttrLogEntityException("a").ids().has(Ids::attrLogEntity));
   EXPECT_TRUE(Vyr::AttrLogRecordException("c").ids().has(Ids::attrLogRecord));
   EXPECT_TRUE(Vyr::EntityIdUnavailableException("u").ids().has(Ids::entityIdUnavailable));
   EXPECT_FALSE(Vyr::RangeException("r").ids().has(Ids::nameInUse));
   EXPECT_STREQ(Vyr::RangeException("out of range").what(), "out of range");
}

TEST(Exception, IsExpectedOnlyUnderAGuardForOneOfItsIds) {
   EXPECT_FALSE(Vyr::NameInUseException("n").expected());
   {
      Expect replacing(16);  // a peer's element replacing a local one
      EXPECT_TRUE(Vyr::NameInUseException("n").expected());
      EXPECT_FALSE(Vyr::RangeException("r").expected());
      {
         Expect retrying(Ids::attrLogRecord);
         EXPECT_FALSE(Vyr::NameInUseException("n").expected()) << "the innermost guard counts";
      }
      EXPECT_TRUE(Vyr::NameInUseException("n").expected());
   }
   {
      Expect hooks(Ids::notification);
      EXPECT_TRUE(Vyr::RangeException("r").expected());
   }
   EXPECT_FALSE(Expect::active());
}

}  // namespace
