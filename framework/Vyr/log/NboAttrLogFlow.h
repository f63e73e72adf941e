// What a stream adapter parks between passes. A write that runs out of room
// parks, in its FlowOut, the key of the collection element it will write
// next (the bookmark) or its place in a string (the value iterator); a string
// that arrives in parts waits in the entity's FlowIn until its last part.
//
//    vyrFlowOutBookmarkEnq(flowOut, Name("fan3"));    // out of room
//    ...
//    Name resume = vyrFlowOutBookmarkDeq<Name>(flowOut);   // next pass
//
// Each slot holds at most one heap object; parking into a full slot breaks
// the adapters' own calling order and ends the process.
#pragma once

#include <Vyr/objects/Notifiee.h>
#include <Vyr/objects/PtrInterface.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Check.h>
#include <Vyr/support/Export.h>

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace Vyr {

using EntityId = std::uint64_t;
class StreamAdapter;

// A flow-out's data bits.
namespace FlowOutBit {
inline constexpr std::uint8_t keyedOnly = 0x4;     // collections go only by their dirty keys
inline constexpr std::uint8_t interrupted = 0x10;  // the last element write waits for an entity id
}  // namespace FlowOutBit

struct VYR_EXPORT EntityUriPath {
   explicit EntityUriPath(String8 text = {}) : path(std::move(text)) {}
   String8 path;
};
struct VYR_EXPORT ConnectDesc {
   explicit ConnectDesc(EntityUriPath from = EntityUriPath(), EntityUriPath to = EntityUriPath())
       : first(std::move(from)), second(std::move(to)) {}
   EntityUriPath first;
   EntityUriPath second;
};

namespace NboAttrLog {

// An entity id as the key of a demultiplexer's tables. Bit 0 of an id does
// not enter its hash: ids 2n and 2n+1 share a bucket and are told apart by
// the whole 64-bit comparison.
struct VYR_EXPORT StreamKey {
   EntityId id;
   // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads a defaulted comparison.
   friend constexpr auto operator<=>(StreamKey, StreamKey) noexcept = default;
};
constexpr std::uint32_t vyrKeyHash(StreamKey key) noexcept { return static_cast<std::uint32_t>(key.id >> 1); }

class Out;

// What an adapter still owes the peer, kept between flow-out passes: where
// to resume, what waits, and what is parked.
class VYR_EXPORT FlowOut : public PtrInterface {
 public:
   using Destroy = void (*)(void*) noexcept;

   FlowOut() noexcept = default;
   FlowOut(Ptr<Out> const& out, StreamAdapter* adapter, ConnectDesc const& desc, bool b, AttributeId start) noexcept;
   ~FlowOut() override;

   StreamAdapter* adapter() const noexcept { return adapter_; }
   AttributeId attrId() const noexcept { return attrId_; }
   void attrIdIs(AttributeId id) noexcept { attrId_ = id; }
   AttributeId start() const noexcept { return start_; }
   std::uint8_t vyrDataBits() const noexcept { return dataBits_; }
   void vyrDataBitsIs(std::uint8_t bits) noexcept { dataBits_ = bits; }
   bool interrupted() const noexcept { return (dataBits_ & FlowOutBit::interrupted) != 0; }

   // Whole transfers begun that will not be finished: each goes out as an
   // abort marker when the flow-out resumes.
   std::vector<AttributeId> const& pendingAbort() const noexcept { return pendingAborts_; }
   void pendingAbortIs(AttributeId id);
   void pendingAbortDel(AttributeId id) noexcept;

   // The framework's part of what is owed: the pending aborts.
   virtual bool hasDirtyAttributes() const { return !pendingAborts_.empty(); }
   // The keys of collections whose records are owed.
   virtual std::size_t keysOwed() const noexcept { return 0; }
   // How many values a writer left owing when it made this flow-out: a
   // string deferred part-way counts one.
   std::uint32_t outstandingKeys() const noexcept { return outstandingKeys_; }
   void outstandingKeysIs(std::uint32_t n) noexcept { outstandingKeys_ = n; }

   void* bookmark() const noexcept { return bookmark_; }
   // Takes the parked key and how to destroy it; null empties the slot
   // without destroying what was there, which the caller took back.
   virtual void bookmarkIs(void* key, Destroy destroy = nullptr);
   // The collection whose transfer the parked key resumes; 0 when none is
   // parked. Only that collection's pass may take it.
   AttributeId bookmarkAttr() const noexcept { return bookmark_ ? bookmarkAttr_ : 0; }
   void bookmarkAttrIs(AttributeId id) noexcept { bookmarkAttr_ = id; }

   String8::IteratorConst* valueIter() const noexcept { return valueIter_; }
   virtual void valueIterIs(String8::IteratorConst* position);
   // The attribute whose string the parked position is in; 0 when none is parked.
   AttributeId valueIterAttr() const noexcept { return valueIter_ ? valueIterAttr_ : 0; }
   void valueIterAttrIs(AttributeId id) noexcept { valueIterAttr_ = id; }

 private:
   StreamAdapter* adapter_ = nullptr;
   AttributeId attrId_ = 0;
   AttributeId start_ = 0;
   std::uint8_t dataBits_ = 0;
   std::uint32_t outstandingKeys_ = 0;
   std::vector<AttributeId> pendingAborts_;
   void* bookmark_ = nullptr;
   Destroy destroyBookmark_ = nullptr;
   AttributeId bookmarkAttr_ = 0;
   String8::IteratorConst* valueIter_ = nullptr;
   AttributeId valueIterAttr_ = 0;
};

class VYR_EXPORT FlowIn : public PtrInterface {
 public:
   explicit FlowIn(EntityId entityId) noexcept : entityId_(entityId) {}
   ~FlowIn() override;

   EntityId entityId() const noexcept { return entityId_; }

   friend StreamKey vyrMapKey(FlowIn const& f) noexcept { return {f.entityId_}; }
   friend FlowIn* vyrMapNext(FlowIn const& f) noexcept { return f.next_.get(); }
   friend void vyrMapNextIs(FlowIn& f, FlowIn* next) noexcept { f.next_.ptrAssign(next); }

   String8::Iterator* iter() const noexcept { return iter_; }
   AttributeId aid() const noexcept { return aid_; }

   // A string arriving in parts: the bytes so far, and how many it will have.
   std::string& received() noexcept { return received_; }
   std::uint32_t expected() const noexcept { return expected_; }
   void expectedIs(std::uint32_t total) noexcept { expected_ = total; }
   virtual void iterIs(String8::Iterator* received) noexcept { iter_ = received; }
   virtual void aidIs(AttributeId aid) noexcept { aid_ = aid; }

   // The transfer's closing marker has been taken: the demultiplexer drops
   // this flow-in once the record that carried the marker is applied.
   bool handlingTransaction() const noexcept { return handlingTransaction_; }
   void handlingTransactionIs(bool handling) noexcept { handlingTransaction_ = handling; }

 private:
   EntityId entityId_;
   String8::Iterator* iter_ = nullptr;
   AttributeId aid_ = 0;
   bool handlingTransaction_ = false;
   std::string received_;
   std::uint32_t expected_ = 0;
   Ptr<FlowIn> next_;
};

template <class K>
void vyrFlowOutBookmarkEnq(Ptr<FlowOut> const& rsc, K const& key) {
   VYR_CHECK_AS(!rsc->bookmark(), "!rsc->bookmark()");
   auto* const parked = new K(key);
   rsc->bookmarkIs(parked, [](void* p) noexcept { delete static_cast<K*>(p); });
}

// The parked key, or K's empty value when none is parked.
template <class K>
K vyrFlowOutBookmarkDeq(Ptr<FlowOut> const& rsc) {
   if (!rsc->bookmark()) return K();
   auto* const parked = static_cast<K*>(rsc->bookmark());
   K key = *parked;
   delete parked;
   rsc->bookmarkIs(nullptr);
   return key;
}

template <class I>
void vyrFlowOutValueEnq(Ptr<FlowOut> const& rsc, I const& position) {
   VYR_CHECK_AS(!rsc->valueIter(), "!rsc->valueIter()");
   rsc->valueIterIs(new I(position));
}

// The parked position, or index 0 of the empty string when none is parked.
template <class I>
I vyrFlowOutValueDeq(Ptr<FlowOut> const& rsc) {
   if (!rsc->valueIter()) return I();
   I* const parked = rsc->valueIter();
   I position = *parked;
   delete parked;
   rsc->valueIterIs(nullptr);
   return position;
}

// The parked iterator, whatever attribute it belongs to; else, unless
// existingOnly, a new one over the empty string parked for aid.
template <class I>
I* vyrFlowInIterator(FlowIn* rrc, AttributeId aid, bool existingOnly) {
   if (I* const parked = rrc->iter()) return parked;
   if (existingOnly) return nullptr;
   auto* const fresh = new I();
   rrc->aidIs(aid);
   rrc->iterIs(fresh);
   return fresh;
}

template <class I>
void vyrFlowInIteratorIs(FlowIn* rrc, AttributeId aid, I const& received) {
   auto* const copy = new I(received);
   if (rrc->iter()) {
      delete copy;
      checkFailed("!rrc->iter()", __FILE__, __LINE__);
   }
   rrc->aidIs(aid);
   rrc->iterIs(copy);
}

template <class I>
void vyrFlowInIteratorDel(FlowIn* rrc, AttributeId /*aid*/) {
   I* const parked = rrc->iter();
   if (!parked) return;
   delete parked;
   rrc->iterIs(nullptr);
   rrc->aidIs(0);
}

}  // namespace NboAttrLog
}  // namespace Vyr
