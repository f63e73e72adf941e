// Link: one end of a replication connection. It owns the attribute log's
// writer, reader and demultiplexer and does no I/O of its own outside
// transfer(), so it fits any event loop and can be tested without one.
//
//    auto link = Vyr::make<Vyr::Link>("reader");
//    link->mountIs(config);                   // send it, and every later change
//    std::size_t n = link->take(buffer);      // bytes for the peer
//    peerLink->give({buffer.data(), n});      // the peer applies whole records
//    auto copy = peerLink->mirror<Hardware::PowerSupply::Config>("psu");   // null until the mount arrived
//
// An error closes the link: the current or the next take, give or transfer
// throws it. Entities stay valid, and a new link with mirrorIs brings the
// copy back in step. A link belongs to one thread; it may move to another,
// whose it is from its first call there, of any public member, which comes
// before that thread changes what the link carries.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/objects/Entity.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <cstddef>
#include <exception>
#include <span>
#include <thread>
#include <vector>

namespace Vyr {

class VYR_EXPORT Link : public PtrInterface {
 public:
   enum class Access { readWrite, readOnly };  // what the peer may do
   using Limits = NboAttrLog::Limits;          // what the peer may make this end hold
   using Sizes = NboAttrLog::Demuxer::Sizes;   // what its tables hold now
   // The output takes at least 64 KiB.
   explicit Link(Name peerName, std::size_t outputBytes = std::size_t{256} * 1024, Limits const& limits = Limits());
   ~Link() override;

   // Send it, and every later change. The link holds the root, once, until
   // it ends; mounting it again announces it again. Another root of the
   // same type and name is refused (NameInUseException): the peer could keep
   // only one. The peer may write nothing on a link whose mounts are all
   // read-only, so such a mount is refused while the link holds entities that
   // the peer announced. A refused mount leaves the link open.
   void mountIs(Ptr<Entity> const& root, Access access = Access::readWrite);
   // An entity made from a name: when the peer mounts or refers to one of this
   // type and name, update this copy.
   void mirrorIs(Ptr<Entity> const& copy);
   // The copy of the root of type T and that name that the peer mounted, or
   // null. It is there once this end has been given the bytes of the peer's
   // mount: after the give() or transfer() that applies what the peer's
   // take() handed out after its mountIs(), not before; a copy given to
   // mirrorIs() is the one returned then. Null is no error: ask again later.
   template <class T>
   Ptr<T> mirror(Name const& name) const {
      claimed();
      return dynamicPtrCast<T>(demuxer_->mirror(T::_fwkType()->qualifiedName(), name));
   }

   std::size_t take(std::span<std::byte> into);  // bytes for the peer; resumes deferred output; 0 when none
   void give(std::span<std::byte const> bytes);  // bytes from the peer, cut anywhere; applies whole records
   bool idle() const;                            // take() has nothing to hand out
   bool transfer(int socket);                    // take and give, never blocking; false once the peer has closed

   Sizes sizes() const noexcept {
      claimed();
      return demuxer_->sizes();
   }
   Name const& peerName() const noexcept {
      claimed();
      return out_->peerName();
   }
   NboAttrLog::Demuxer& demuxer() const noexcept {
      claimed();
      return *demuxer_;
   }
   NboAttrLog::Out& out() const noexcept {
      claimed();
      return *out_;
   }

 private:
   class Call;
   // Makes the link this thread's, as each public member does first: what
   // the old thread releases meanwhile is done before it or handed over.
   // Without thread-safe pointers, one load and compare.
   void claimed() const noexcept { demuxer_->handover()->threadIs(std::this_thread::get_id()); }
   void rethrow() const;
   void accept(std::span<std::byte const> bytes);

   Ptr<NboAttrLog::Demuxer> demuxer_;
   Ptr<NboAttrLog::Out> out_;
   Ptr<NboAttrLog::In> in_;
   std::vector<Ptr<Entity>> mounts_;
   int depth_ = 0;
};

}  // namespace Vyr
