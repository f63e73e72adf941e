// Two links over a Unix socket pair, moved by transfer alone: more state
// than the socket buffers or the reader's ring hold at once, so records are
// cut by the socket and wrap round the ring, and a change in each direction.
#include "Compare.h"
#include "Fixtures.h"

#include <Ostrel/Config.h>
#include <Vyr/log/Link.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace EntityFixtures;
using Hardware::PowerSupply::FanId;

class SocketPair {
 public:
   SocketPair() {
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) throw std::runtime_error("socketpair");
   }
   ~SocketPair() {
      closeEnd(0);
      closeEnd(1);
   }
   SocketPair(SocketPair const&) = delete;
   SocketPair& operator=(SocketPair const&) = delete;

   int end(int i) const { return fds_[i]; }
   void closeEnd(int i) {
      if (fds_[i] >= 0) ::close(fds_[i]);
      fds_[i] = -1;
   }

 private:
   int fds_[2] = {-1, -1};
};

struct OverASocket {
   Vyr::Ptr<PS::Config> root = PS::configFactory("psu");
   Vyr::Ptr<Vyr::Link> owner = Vyr::make<Vyr::Link>("mirror");
   Vyr::Ptr<Vyr::Link> mirror = Vyr::make<Vyr::Link>("owner");
   SocketPair socket;

   // Transfers on both ends until both have been idle for two rounds: what
   // one end sent in the first, the other has read in the second.
   void drain() {
      int quiet = 0;
      for (int round = 0; round < 100000 && quiet < 2; ++round) {
         ASSERT_TRUE(owner->transfer(socket.end(0)));
         ASSERT_TRUE(mirror->transfer(socket.end(1)));
         quiet = owner->idle() && mirror->idle() ? quiet + 1 : 0;
      }
      ASSERT_EQ(quiet, 2) << "the links did not go idle";
   }
};

TEST(SocketTransfer, AWholeRootAndItsChangesCrossBothWays) {
   OverASocket s;
   for (unsigned slot = 1; slot <= 3000; ++slot) {
      s.root->powerSupplyIs(slot, slot, slot, nullptr, Fru::GenerationId(1))->fanIs(FanId(1), nullptr, nullptr);
   }
   s.owner->mountIs(s.root);
   s.drain();
   auto const copy = s.mirror->mirror<PS::Config>("psu");
   ASSERT_TRUE(copy);
   EXPECT_EQ(differenceOf(*s.root, *copy), "");

   for (unsigned slot = 1; slot <= 3000; slot += 7) s.root->powerSupply(slot)->fan(FanId(1))->maxRpmIs(slot);
   copy->powerSupply(2)->fan(FanId(1))->maxRpmIs(77);
   s.drain();
   EXPECT_EQ(differenceOf(*s.root, *copy), "");
   EXPECT_EQ(s.root->powerSupply(2)->fan(FanId(1))->maxRpm(), 77u);
}

// What arrived before the peer closed is applied, whether or not this end
// has bytes of its own that can no longer go; the end says so on the call
// after.
TEST(SocketTransfer, APeerThatClosesEndsTheTransfersAfterItsLastBytes) {
   for (bool const ownOutput : {false, true}) {
      SCOPED_TRACE(ownOutput ? "with output of its own" : "with nothing to send");
      OverASocket s;
      s.root->powerSupplyIs(1, 1, 1, nullptr, Fru::GenerationId(1))->fanIs(FanId(1), nullptr, nullptr);
      s.owner->mountIs(s.root);
      s.drain();
      s.root->powerSupply(1)->fan(FanId(1))->maxRpmIs(1234);
      ASSERT_TRUE(s.owner->transfer(s.socket.end(0)));
      s.socket.closeEnd(0);
      auto const copy = s.mirror->mirror<PS::Config>("psu");
      if (ownOutput) copy->powerSupply(1)->readyIs(true);
      bool open = true;
      for (int i = 0; i < 3 && open; ++i) open = s.mirror->transfer(s.socket.end(1));
      EXPECT_FALSE(open);
      EXPECT_EQ(copy->powerSupply(1)->fan(FanId(1))->maxRpm(), 1234u);
   }
}

}  // namespace
