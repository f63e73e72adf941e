#include <Vyr/log/Link.h>
#include <Vyr/log/StreamAdapter.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/ValidPtr.h>

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace Vyr {

namespace {
constexpr std::size_t minimumOutput = std::size_t{64} * 1024;
// The reader's ring holds the largest frame twice, so a whole one always fits
// behind the rest of the one before.
constexpr std::uint32_t inputRing = 2 * (NboAttrLog::Out::maxMessageSize() + 64);
constexpr std::size_t socketChunk = std::size_t{64} * 1024;
}  // namespace

// One outermost call of the link: refuses re-entry from a hook the link is
// running, keeps the link alive until the call returns, turns an error into
// the link's closing error, and drops a record that the error left unfinished.
class Link::Call {
 public:
   explicit Call(Link& link) : link_(link), hold_(&link) {
      if (link_.depth_ > 0) {
         throwInternalException("a link's take, give or transfer was called from a hook that the link runs");
      }
      link_.rethrow();
      ++link_.depth_;
      link_.demuxer_->handoversTake();
   }
   ~Call() {
      --link_.depth_;
      link_.out_->recordDel();
   }
   Call(Call const&) = delete;
   Call& operator=(Call const&) = delete;

   template <class F>
   auto run(F&& f) {
      try {
         auto result = f();
         link_.rethrow();
         return result;
      } catch (...) {
         link_.demuxer_->failed(std::current_exception());
         throw;
      }
   }

 private:
   Link& link_;
   Ptr<Link> hold_;
};

Link::Link(Name peerName, std::size_t outputBytes, Limits const& limits) {
   if (outputBytes < minimumOutput) throwRangeException("a link's output takes at least 64 KiB");
   demuxer_ = make<NboAttrLog::Demuxer>(peerName);
   demuxer_->limitsIs(limits);
   out_ = make<NboAttrLog::Out>(std::move(peerName), outputBytes);
   in_ = make<NboAttrLog::In>(inputRing, demuxer_.get());
   out_->connectionIs(in_.get(), demuxer_.get());
   demuxer_->connectionIs(out_, in_);
   NboAttrLog::globalNboAttrLogDemuxerManager().demuxerIs(demuxer_);
}

Link::~Link() {
   // The end is this thread's use of the link, as a call is.
   claimed();
   // No message for every log reaches one that is closing.
   NboAttrLog::globalNboAttrLogDemuxerManager().demuxerDel(demuxer_.get());
   demuxer_->shutdown();
   mounts_.clear();
   out_->connectionIs(nullptr, nullptr);
   in_->demuxerIs(nullptr);
   demuxer_->connectionIs(nullptr, nullptr);
}

void Link::rethrow() const {
   if (std::exception_ptr const error = demuxer_->error()) std::rethrow_exception(error);
}

// A caller's null is refused before the call begins: it does not close the link.
void Link::mountIs(Ptr<Entity> const& root, Access access) {
   (void)nonNull(root, "null ValidPtr");
   // A member travels with its root; sent alone, its id would clash with
   // the one its parent's record gives it.
   if (root->parent()) throwRangeException(String8("a link mounts roots: ") + root->fullName() + " is a member");
   // The peer keeps its copies by type and name: a second root of both would
   // take the first one's place there.
   if (!root->name().empty()) {
      for (Ptr<Entity> const& mounted : mounts_) {
         if (mounted != root && mounted->fwkType() == root->fwkType() && mounted->name() == root->name()) {
            throwNameInUseException(String8("a link mounts one root of a type and name: ") +
                                    String8(root->fwkType()->qualifiedName()) + " " + root->fullName() +
                                    " is mounted on it already");
         }
      }
   }
   Call call(*this);
   // Refused before anything changes, like a null: the link stays open.
   demuxer_->mountCheck(access == Access::readOnly);
   call.run([&] {
      PtrInterface::NotifieeConst::Vyr_BitSet bits(StreamFlag::writing | StreamFlag::weak);
      bits.bitsIs(StreamFlag::readOnlyProxy, access == Access::readOnly);
      Ptr<StreamAdapter> const adapter = root->vyrNboAttrLogSaIs(bits, 0, out_, nullptr);
      adapter->flagIs(StreamFlag::readOnlyProxy, access == Access::readOnly);
      if (std::find(mounts_.begin(), mounts_.end(), root) == mounts_.end()) mounts_.push_back(root);
      demuxer_->mountedIs(access == Access::readOnly);
      adapter->doSerializeOrphan();
      demuxer_->waitersWake();
      return 0;
   });
}

void Link::mirrorIs(Ptr<Entity> const& copy) {
   (void)nonNull(copy, "null ValidPtr");
   Call call(*this);
   call.run([&] {
      demuxer_->mirrorIs(copy);
      return 0;
   });
}

std::size_t Link::take(std::span<std::byte> into) {
   Call call(*this);
   return call.run([&] {
      while (out_->queued() < into.size() && demuxer_->flowOutPasses()) {
      }
      return out_->take(into);
   });
}

void Link::give(std::span<std::byte const> bytes) {
   Call call(*this);
   call.run([&] {
      accept(bytes);
      return 0;
   });
}

void Link::accept(std::span<std::byte const> bytes) {
   while (!bytes.empty()) {
      std::uint32_t const n = in_->given(bytes);
      bytes = bytes.subspan(n);
      demuxer_->deliver(*in_);
      if (n == 0 && in_->room() == 0) throwRangeException("attribute log: a record larger than the reader");
   }
}

bool Link::idle() const {
   claimed();
   return out_->queued() == 0 && !demuxer_->owesOutput() && !demuxer_->handover()->pending();
}

bool Link::transfer(int socket) {
   Call call(*this);
   return call.run([&] {
      // Sent from the output in place: what the socket does not accept stays queued.
      bool peerClosed = false;
      for (;;) {
         while (out_->queued() < socketChunk && demuxer_->flowOutPasses()) {
         }
         std::span<std::byte const> const queued = out_->queuedBytes();
         if (queued.empty()) break;
         ssize_t const sent = ::send(socket, queued.data(), queued.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
         if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            if (errno != EPIPE && errno != ECONNRESET) {
               throwInternalException(String8("link: send failed: ") + std::strerror(errno));
            }
            // What the peer sent before it went may still wait to be read.
            peerClosed = true;
            break;
         }
         out_->taken(static_cast<std::size_t>(sent));
         if (static_cast<std::size_t>(sent) < queued.size()) break;  // the socket is full
      }
      // Read into the reader's ring in place, once a readiness: a read that
      // leaves room unfilled has taken all the socket held.
      for (;;) {
         auto const space = in_->space();
         std::size_t const offered = space[0].size() + space[1].size();
         if (offered == 0) throwRangeException("attribute log: a record larger than the reader");
         std::array<iovec, 2> pieces{iovec{space[0].data(), space[0].size()}, iovec{space[1].data(), space[1].size()}};
         msghdr message{};
         message.msg_iov = pieces.data();
         message.msg_iovlen = space[1].empty() ? 1 : 2;
         ssize_t const got = ::recvmsg(socket, &message, MSG_DONTWAIT);
         if (got == 0) return false;
         if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            if (errno == ECONNRESET) return false;
            throwInternalException(String8("link: receive failed: ") + std::strerror(errno));
         }
         in_->wrote(static_cast<std::uint32_t>(got));
         demuxer_->deliver(*in_);
         if (static_cast<std::size_t>(got) < offered) break;
      }
      return !peerClosed;
   });
}

}  // namespace Vyr
