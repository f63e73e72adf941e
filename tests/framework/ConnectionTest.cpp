// The connection ring: bytes come out as they went in, however they are cut
// and wherever the ring wraps, and no read, skip or window reaches past its
// record or past what was given. Typed reads refuse what no writer makes.
#include <Vyr/log/Connection.h>
#include <Vyr/objects/Exception.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <deque>
#include <random>
#include <vector>

namespace {

using Vyr::ByteConnection;
using Vyr::ConnectionInSizeAnchor;

std::vector<std::byte> bytes(std::initializer_list<int> values) {
   std::vector<std::byte> out;
   for (int v : values) out.push_back(static_cast<std::byte>(v));
   return out;
}

TEST(ConnectionIn, ReadsInNetworkByteOrderAcrossTheWrap) {
   auto in = Vyr::make<ByteConnection::In>(16);
   // Move the start near the end of the ring, so every value below wraps.
   in->given(bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
   in->nextBytes(14);
   in->given(bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
   EXPECT_EQ(in->nextU8(), 0x01);
   EXPECT_EQ(in->nextU16(), 0x0203);
   EXPECT_EQ(in->nextU32(), 0x04050607u);

   in->given(bytes({0xff, 0xff, 0xff, 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 1}));
   EXPECT_EQ(in->nextint(), -2);
   EXPECT_EQ(in->nextU64(), 0x8000000000000001u);
   EXPECT_EQ(in->unread(), 0u);
}

TEST(ConnectionIn, TypedReadsRefuseWhatNoWriterMakes) {
   auto in = Vyr::make<ByteConnection::In>(32);
   in->given(bytes({1, 0, 2, 0, 0, 0, 2, 'o', 'k', 0, 0, 0, 9, 'x'}));
   EXPECT_TRUE(in->nextbool());
   EXPECT_FALSE(in->nextbool());
   EXPECT_THROW(in->nextbool(), Vyr::RangeException);
   EXPECT_EQ(in->nextString(), Vyr::String8("ok"));
   // A length past what the record holds is refused before anything is kept.
   EXPECT_THROW(in->nextString(), Vyr::RangeException);
   EXPECT_EQ(in->unread(), 1u);
}

TEST(ConnectionIn, TakesOnlyWhatFits) {
   auto in = Vyr::make<ByteConnection::In>(4);
   EXPECT_EQ(in->given(bytes({1, 2, 3})), 3u);
   EXPECT_EQ(in->given(bytes({4, 5, 6})), 1u);
   EXPECT_EQ(in->room(), 0u);
   EXPECT_EQ(in->nextU32(), 0x01020304u);
   EXPECT_EQ(in->room(), 4u);
   EXPECT_THROW(Vyr::make<ByteConnection::In>(0), Vyr::RangeException);
}

TEST(ConnectionIn, AWindowBoundsEveryReadAndOnlyNarrows) {
   auto in = Vyr::make<ByteConnection::In>(32);
   in->given(bytes({1, 2, 3, 4, 5, 6, 7, 8}));
   {
      ConnectionInSizeAnchor record(in, 5);
      EXPECT_EQ(in->nextU32(), 0x01020304u);
      // A refused read consumes nothing.
      EXPECT_THROW(in->nextU16(), Vyr::RangeException);
      EXPECT_THROW(in->nextBytes(2), Vyr::RangeException);
      EXPECT_EQ(in->windowBytes(), 1u);
      EXPECT_THROW(ConnectionInSizeAnchor(in, 2), Vyr::RangeException);
      {
         ConnectionInSizeAnchor empty(in, 0);
         EXPECT_EQ(in->windowBytes(), 0u);
         EXPECT_THROW(in->peek(0), Vyr::RangeException);
      }
      EXPECT_EQ(in->peek(0), std::byte{5});
      EXPECT_EQ(in->nextBytes(1), 1u);
   }
   // The window ends with its guard, also when an error passes through it.
   EXPECT_THROW(
       {
          ConnectionInSizeAnchor record(in, 1);
          in->nextU16();
       },
       Vyr::RangeException);
   EXPECT_EQ(in->windowBytes(), 3u);
   // Nor can a window reach past what was given.
   EXPECT_THROW(ConnectionInSizeAnchor(in, 4), Vyr::RangeException);
   EXPECT_THROW(ConnectionInSizeAnchor(nullptr, 0), Vyr::InternalException);
}

TEST(ConnectionIn, AnyCuttingOfTheStreamPeeksAndReadsBackTheSameBytesAgainAfterGoingBack) {
   std::mt19937 random(7);
   auto in = Vyr::make<ByteConnection::In>(61);
   std::deque<std::byte> expected;
   std::uint8_t next = 0;
   for (int round = 0; round < 5000; ++round) {
      std::vector<std::byte> piece(random() % 40);
      for (auto& b : piece) b = static_cast<std::byte>(next++);
      auto const taken = in->given(piece);
      ASSERT_EQ(taken, std::min<std::size_t>(piece.size(), 61 - expected.size()));
      expected.insert(expected.end(), piece.begin(), piece.begin() + taken);
      next = static_cast<std::uint8_t>(next - (piece.size() - taken));

      if (!expected.empty()) {
         auto const offset = static_cast<std::uint32_t>(random() % expected.size());
         ASSERT_EQ(in->peek(offset), expected[offset]);
      }
      std::vector<std::byte> out(random() % (expected.size() + 1));
      std::vector<std::byte> peeked(out.size());
      in->peek(peeked);
      in->nextBytes(out);
      // Going back over what was just read, across the wrap or not, reads it again.
      if (round % 3 == 0) {
         in->positionIs(in->position() - out.size());
         std::vector<std::byte> again(out.size());
         in->nextBytes(again);
         ASSERT_EQ(again, out);
      }
      ASSERT_EQ(peeked, out);
      for (auto b : out) {
         ASSERT_EQ(b, expected.front());
         expected.pop_front();
      }
      ASSERT_EQ(in->unread(), expected.size());
   }
}

}  // namespace
