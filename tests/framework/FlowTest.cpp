// Flows: what is parked comes back once, an empty slot gives the empty value,
// a flow that dies with something parked frees it, and the demultiplexer
// finds each flow by its whole id.
#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLogFlow.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Vyr::Name;
using Vyr::String8;
namespace Log = Vyr::NboAttrLog;

TEST(FlowOut, ABookmarkComesBackOnceAndAnEmptySlotGivesTheEmptyKey) {
   auto flow = Vyr::make<Log::FlowOut>();
   EXPECT_EQ(Log::vyrFlowOutBookmarkDeq<Name>(flow), Name());

   Log::vyrFlowOutBookmarkEnq(flow, Name("fan3"));
   // A parked bookmark shows as a non-null pointer. Taking it out clears the slot, which is what
   // lets the next Enq on this flow go through.
   ASSERT_NE(flow->bookmark(), nullptr);
   EXPECT_EQ(Log::vyrFlowOutBookmarkDeq<Name>(flow), Name("fan3"));
   EXPECT_EQ(flow->bookmark(), nullptr);

   // The same slot now carries a number: the Enq and Deq calls alone settle the type. A second Deq
   // finds nothing and gives 0, the number's empty value.
   Log::vyrFlowOutBookmarkEnq(flow, std::uint32_t{7});
   EXPECT_EQ(Log::vyrFlowOutBookmarkDeq<std::uint32_t>(flow), 7u);
   EXPECT_EQ(Log::vyrFlowOutBookmarkDeq<std::uint32_t>(flow), 0u);
}

TEST(FlowOut, AValuePositionComesBackWithItsString) {
   auto flow = Vyr::make<Log::FlowOut>();
   auto const none = Log::vyrFlowOutValueDeq<String8::IteratorConst>(flow);
   EXPECT_EQ(none.index(), 0);
   EXPECT_EQ(none, String8().begin());

   String8 const text("a long value");
   Log::vyrFlowOutValueEnq(flow, String8::IteratorConst(text, 2));
   auto const back = Log::vyrFlowOutValueDeq<String8::IteratorConst>(flow);
   EXPECT_EQ(back, String8::IteratorConst(text, 2));
   EXPECT_EQ(flow->valueIter(), nullptr);
}

TEST(FlowOut, ParkingIntoAFullSlotEndsTheProcess) {
   auto flow = Vyr::make<Log::FlowOut>();
   Log::vyrFlowOutBookmarkEnq(flow, Name("a"));
   // The pattern is a regular expression, hence the escaped parentheses. The death happens in a
   // child process, so this process goes on to try the value slot.
   EXPECT_DEATH(Log::vyrFlowOutBookmarkEnq(flow, Name("b")), "!rsc->bookmark\\(\\)");
   Log::vyrFlowOutValueEnq(flow, String8("x").begin());
   EXPECT_DEATH(Log::vyrFlowOutValueEnq(flow, String8("y").begin()), "!rsc->valueIter\\(\\)");
}

TEST(FlowOut, DiesFreeingWhatIsParked) {
   // The leak checker of the sanitizer build fails this test otherwise.
   auto flow = Vyr::make<Log::FlowOut>();
   // Nothing takes these out again, so both slots are still full when the flow goes out of scope.
   Log::vyrFlowOutBookmarkEnq(flow, Name("left behind"));
   Log::vyrFlowOutValueEnq(flow, String8("also left").begin());
   auto in = Vyr::make<Log::FlowIn>(2);
   Log::vyrFlowInIteratorIs(in.get(), 4, String8("partly").end());
}

TEST(FlowIn, AParkedIteratorIsHandedBackWhateverAsksAndDiscardResetsItsId) {
   auto in = Vyr::make<Log::FlowIn>(2);
   // With the last argument true, an empty flow gives null and parks nothing. With false, as
   // below, it makes an iterator at index 0, parks it and records id 4.
   EXPECT_EQ(Log::vyrFlowInIterator<String8::Iterator>(in.get(), 4, true), nullptr);
   EXPECT_EQ(in->iter(), nullptr);

   // Discarding nothing leaves the id as it was.
   in->aidIs(9);
   Log::vyrFlowInIteratorDel<String8::Iterator>(in.get(), 4);
   EXPECT_EQ(in->aid(), 9);

   auto* const fresh = Log::vyrFlowInIterator<String8::Iterator>(in.get(), 4, false);
   ASSERT_NE(fresh, nullptr);
   EXPECT_EQ(fresh->index(), 0);
   EXPECT_EQ(in->aid(), 4);
   // Neither argument matters once something is parked: the recorded id is 4, not 5, and true
   // gives null only on an empty flow.
   EXPECT_EQ(Log::vyrFlowInIterator<String8::Iterator>(in.get(), 5, true), fresh);

   // The id passed need not match here either: 5 discards what was parked under 4, and the
   // recorded id falls to 0.
   Log::vyrFlowInIteratorDel<String8::Iterator>(in.get(), 5);
   EXPECT_EQ(in->iter(), nullptr);
   EXPECT_EQ(in->aid(), 0);

   Log::vyrFlowInIteratorIs(in.get(), 6, String8::Iterator(String8("abc"), 1));
   EXPECT_EQ(in->aid(), 6);
   EXPECT_DEATH(Log::vyrFlowInIteratorIs(in.get(), 6, String8("d").begin()), "!rrc->iter\\(\\)");
}

TEST(Demuxer, FindsEachFlowByItsWholeId) {
   auto demuxer = Vyr::make<Log::Demuxer>();
   EXPECT_EQ(demuxer->flowIn(2), nullptr);
   // 2 and 3 differ only in the bit that stays out of the hash.
   using Table = Vyr::HashMap<Log::FlowIn, Log::StreamKey>;
   // Dropping the lowest bit turns both 2 and 3 into 1, so the two collide and only a comparison
   // of the whole key tells them apart.
   EXPECT_EQ(Table::hashOf({2}), Vyr::bitReverse(1));
   EXPECT_EQ(Table::hashOf({3}), Vyr::bitReverse(1));
   auto const two = demuxer->flowInIs(2);
   auto const three = demuxer->flowInIs(3);
   EXPECT_NE(two, three);
   EXPECT_EQ(demuxer->flowIn(2), two);
   EXPECT_EQ(demuxer->flowIn(3), three);
   EXPECT_EQ(demuxer->flowInIs(3), three);
   // The high half counts too.
   EXPECT_EQ(demuxer->flowIn(3 | std::uint64_t{1} << 40), nullptr);

   // The shift binds before the or: id 4 gives 4194304 + 4 = 4194308. Ids below 2000 fit in the
   // low 20 bits, so the keys are all different and none is 2 or 3.
   for (std::uint64_t id = 4; id < 2000; ++id) demuxer->flowInIs(id << 20 | id);
   for (std::uint64_t id = 4; id < 2000; ++id) ASSERT_EQ(demuxer->flowIn(id << 20 | id)->entityId(), id << 20 | id);
   demuxer->flowInDel(2);
   EXPECT_EQ(demuxer->flowIn(2), nullptr);
   EXPECT_EQ(demuxer->flowIn(3), three);
   // Ids 4 to 1999 make 1996 flows. With 2 and 3 that is 1998, less the one deleted.
   EXPECT_EQ(demuxer->flowIns(), 1997u);
}

}  // namespace
