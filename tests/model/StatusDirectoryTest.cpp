// The directory of status roots: finding a supply's status by name, putting
// a new status in place of an old one of the same name, refusing a null
// one, removing, and the status root itself, whose reactors hear only that
// it goes.
#include "RootWatch.h"

#include <Ostrel/PowerStatusPtrDir.h>
#include <Ostrel/Status.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Hardware::PowerSupply::PowerStatusPtrDir;
using Hardware::PowerSupply::powerStatusPtrDirFactory;
using Hardware::PowerSupply::Status;
using RootWatch::DirectoryWatch;
using RootWatch::Log;
using RootWatch::StatusWatch;
using RootWatch::watch;
using Lines = std::vector<std::string>;

// Each test gets a fresh empty directory and three statuses held by the fixture's pointers alone.
// The reference counts below build on that: 1 for a status outside the directory, 2 for one inside
// it.
class StatusDirectoryTest : public testing::Test {
 protected:
   Vyr::Ptr<PowerStatusPtrDir> dir_ = powerStatusPtrDirFactory("statuses");
   Vyr::Ptr<Status> psu1_ = Vyr::make<Status>("psu1");
   Vyr::Ptr<Status> psu2_ = Vyr::make<Status>("psu2");
   Vyr::Ptr<Status> psu3_ = Vyr::make<Status>("psu3");
   Log heard_;
};

TEST_F(StatusDirectoryTest, AStatusIsKeptUnderItsNameAndReplacedByAnotherOfThatName) {
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");

   dir_->statusIs(psu1_);
   EXPECT_EQ(dir_->status("psu1"), psu1_);
   EXPECT_EQ(heard_.taken(), Lines{"w status psu1 held"});
   EXPECT_EQ(dir_->changeCount(), 1u);
   // One reference is the fixture's and one the directory's; the pointer that the lookup above
   // returned is gone by the end of its statement.
   EXPECT_EQ(psu1_->references(), 2u);

   // Setting the very pointer already held is no change: nothing is heard and the count stays at
   // 1.
   dir_->statusIs(psu1_);
   EXPECT_TRUE(heard_.lines.empty());
   EXPECT_EQ(dir_->changeCount(), 1u);

   // This is another object under the same name. The entry is replaced, not added: the size stays
   // 1, the watcher hears one "held" and no "gone" for the old status, and the old status is back
   // to the fixture's single reference.
   auto successor = Vyr::make<Status>("psu1");
   dir_->statusIs(successor);
   EXPECT_EQ(dir_->status("psu1"), successor);
   EXPECT_EQ(dir_->status().size(), 1u);
   EXPECT_EQ(heard_.taken(), Lines{"w status psu1 held"});
   EXPECT_EQ(dir_->changeCount(), 2u);
   EXPECT_EQ(psu1_->references(), 1u);
   EXPECT_EQ(successor->references(), 2u);

   EXPECT_EQ(dir_->status("psu9"), nullptr);
   // The three accesses are the lookups by name, "psu1" twice and "psu9" once. A lookup that finds
   // nothing counts too, while reading the whole map with status() does not.
   EXPECT_EQ(dir_->accessCount(), 3u);
}

TEST_F(StatusDirectoryTest, ANullStatusIsRefusedAndChangesNothing) {
   dir_->statusIs(psu1_);
   // Attached after the first insert, so that the log must still be empty at the end.
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");

   try {
      dir_->statusIs(nullptr);
      // Reached when the call returns normally; without it, a null that was ignored in silence
      // would pass the test.
      ADD_FAILURE() << "a null status was taken";
   } catch (Vyr::RangeException const& e) {
      EXPECT_STREQ(e.what(),
                   "null _status parameter to mutator for Hardware::PowerSupply::PowerStatusPtrDir::status"
                   " not allowed\"");
   }
   EXPECT_EQ(dir_->changeCount(), 1u);
   EXPECT_EQ(dir_->status().size(), 1u);
   EXPECT_EQ(dir_->status("psu1"), psu1_);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(StatusDirectoryTest, RemovingByNameOrIteratorHandsBackTheStatus) {
   dir_->statusIs(psu1_);
   dir_->statusIs(psu2_);
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");

   // An absent name gives null and leaves the count at the 2 that the inserts made.
   EXPECT_EQ(dir_->statusDel("psu9"), nullptr);
   EXPECT_EQ(dir_->changeCount(), 2u);
   EXPECT_TRUE(heard_.lines.empty());

   EXPECT_EQ(dir_->statusDel("psu1"), psu1_);
   EXPECT_EQ(heard_.taken(), Lines{"w status psu1 gone"});
   EXPECT_EQ(psu1_->references(), 1u);

   // With psu1 gone, the iterator starts on psu2, the one entry left. It must outlive the removal
   // of the entry it stands on: advancing it afterwards brings it to the end.
   PowerStatusPtrDir::StatusMap::Iterator it(&dir_->status());
   ASSERT_TRUE(it);
   EXPECT_EQ(dir_->statusDel(it), psu2_);
   EXPECT_EQ(heard_.taken(), Lines{"w status psu2 gone"});
   it.advance();
   EXPECT_FALSE(it);
   // An iterator at its end removes nothing, so the count stays at 4: two inserts and two
   // removals.
   EXPECT_EQ(dir_->statusDel(it), nullptr);
   EXPECT_EQ(dir_->changeCount(), 4u);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(StatusDirectoryTest, RemovingEverythingTellsOfEachNameOnceInMapOrder) {
   dir_->statusIs(psu1_);
   dir_->statusIs(psu2_);
   dir_->statusIs(psu3_);
   // The expected lines are collected from the map before it is emptied, so the test does not
   // assume that map order is the order of insertion.
   Lines expected;
   for (auto* entry : dir_->status()) expected.push_back("w status " + std::string(entry->key().view()) + " gone");
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");

   dir_->statusDelAll();

   EXPECT_EQ(heard_.taken(), expected);
   EXPECT_EQ(dir_->changeCount(), 6u);
   EXPECT_TRUE(dir_->status().empty());
   EXPECT_EQ(psu2_->references(), 1u);
}

TEST_F(StatusDirectoryTest, AReactorMayRemoveOtherStatusesWhileEverythingIsRemoved) {
   dir_->statusIs(psu1_);
   dir_->statusIs(psu2_);
   dir_->statusIs(psu3_);
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");
   // On the first removal heard, the reactor removes whatever else it can.
   bool done = false;
   // The flag is set before the nested removals, because these notify the same watcher and would
   // otherwise enter the loop again. The loop also asks for the name whose removal is being heard;
   // as that one is already out, it must not be counted twice: three inserts and three removals
   // make 6.
   w->during = [&] {
      if (std::exchange(done, true)) return;
      for (char const* name : {"psu1", "psu2", "psu3"}) dir_->statusDel(name);
   };

   dir_->statusDelAll();

   // Each name is removed, counted and heard exactly once, whoever removed it.
   auto lines = heard_.taken();
   // Sorted, since the nested removals may change the order in which the names are heard.
   std::sort(lines.begin(), lines.end());
   EXPECT_EQ(lines, (Lines{"w status psu1 gone", "w status psu2 gone", "w status psu3 gone"}));
   EXPECT_EQ(dir_->changeCount(), 6u);
   EXPECT_TRUE(dir_->status().empty());
}

TEST_F(StatusDirectoryTest, AFailingReactorIsToldWithId258AndTheOthersStillHear) {
   auto first = watch<DirectoryWatch>(dir_, heard_, "first");
   auto second = watch<DirectoryWatch>(dir_, heard_, "second");
   // The first watcher throws on what it hears. The exception must not reach the caller of the
   // mutator nor keep the second watcher from its turn; the thrower is told of it with 258, the id
   // of the status attribute.
   first->during = RootWatch::throwing();

   dir_->statusIs(psu1_);
   // Nothing is stored under this name, so the watchers hear it as gone. Notifying alone is no
   // change, and the count stays at the 1 of the insert.
   dir_->statusNotify("psu7");

   EXPECT_EQ(heard_.lines, (Lines{"first status psu1 held", "first failed 258", "second status psu1 held",
                                  "first status psu7 gone", "first failed 258", "second status psu7 gone"}));
   EXPECT_EQ(dir_->changeCount(), 1u);
}

TEST_F(StatusDirectoryTest, InsertingWithoutNotifyingTellsNobody) {
   auto w = watch<DirectoryWatch>(dir_, heard_, "w");
   // The entry is in the map and can be found by name, but neither the watcher nor the change
   // count learns of it.
   auto entry = dir_->newStatus(psu2_);
   EXPECT_EQ(entry->key(), "psu2");
   EXPECT_EQ(dir_->status("psu2"), psu2_);
   EXPECT_EQ(dir_->changeCount(), 0u);
   EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(StatusDirectoryTest, GoingAwayTellsNoRemovalAndFreesStatusesHeldOnlyHere) {
   Log statusHeard;
   // Watched weakly, so that the watch does not keep the status alive. Once the fixture's pointer
   // is dropped below, the directory is its last holder.
   auto onStatus = watch<StatusWatch>(psu1_, statusHeard, "s", /*weak=*/true);
   dir_->statusIs(psu1_);
   dir_->statusIs(psu2_);
   psu1_ = nullptr;
   auto w = watch<DirectoryWatch>(dir_, heard_, "w", /*weak=*/true);

   // Dropping the directory frees psu1 with it, while psu2 survives on the fixture's pointer. The
   // watcher hears that the directory goes, not a "gone" line for each entry.
   dir_ = nullptr;

   EXPECT_EQ(heard_.lines, Lines{"w zero references"});
   EXPECT_EQ(statusHeard.lines, Lines{"s zero references"});
   EXPECT_EQ(onStatus->rawNotifier(), nullptr);
   EXPECT_EQ(psu2_->references(), 1u);
}

TEST_F(StatusDirectoryTest, AttributesAreNamedByTheirIds) {
   EXPECT_EQ(dir_->name(), "statuses");
   EXPECT_EQ(dir_->attributeString(258), "status");
   // The qualified call bypasses the override: an id that the directory does not know gets the
   // base's answer.
   EXPECT_EQ(dir_->attributeString(259), dir_->Vyr::Entity::attributeString(259));
   // A status adds no attribute names of its own, so even 258, which the directory names, gets the
   // base's answer here.
   for (Vyr::AttributeId id : {0, 5, 258, 259}) {
      EXPECT_EQ(psu1_->attributeString(id), psu1_->Vyr::Entity::attributeString(id)) << id;
   }
}

TEST(PowerSupplyStatusTest, ReactorsHearThatTheStatusGoesInTurnAndAFailingOneIsToldWithId5) {
   Log heard;
   auto status = Vyr::make<Status>("psu1");
   auto first = watch<StatusWatch>(status, heard, "first", /*weak=*/true);
   auto second = watch<StatusWatch>(status, heard, "second", /*weak=*/true);
   first->during = RootWatch::throwing();

   // This drops the last strong pointer. The watchers hear it in the order they were attached, and
   // the failure of the first is reported to it before the second has its turn.
   status = nullptr;

   EXPECT_EQ(heard.lines, (Lines{"first zero references", "first failed 5", "second zero references"}));
   EXPECT_EQ(second->rawNotifier(), nullptr);
}

}  // namespace
