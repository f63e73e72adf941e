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

// The classes share one template, but a handler for one catches no other.
TEST(Exception, EachClassIsCaughtUnderItsOwnNameAlone) {
   auto const caughtAsRange = [](auto thrown) {
      try {
         throw thrown;
      } catch (Vyr::RangeException const&) {
         return true;
      } catch (Vyr::Exception const&) {
         return false;
      }
   };
   EXPECT_TRUE(caughtAsRange(Vyr::RangeException("r")));
   EXPECT_FALSE(caughtAsRange(Vyr::InternalException("i")));
   EXPECT_FALSE(caughtAsRange(Vyr::NameInUseException("n")));
   EXPECT_FALSE(caughtAsRange(Vyr::AttrLogEntityException("a")));
   EXPECT_FALSE(caughtAsRange(Vyr::AttrLogRecordException("c")));
   EXPECT_FALSE(caughtAsRange(Vyr::EntityIdUnavailableException("u")));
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
