// The attribute log: records that carry entity state to a peer, in network
// byte order. Out writes them, In reads them back.
//
//    out->nextHeaderIs({adapterId, 261, 0, 4, 0, 0});
//    *out << NboAttrLog::TransactToken::begin << rpm << NboAttrLog::TransactToken::end;
//
// A record is written in place behind what is queued, and only its end token
// makes it part of what the peer is handed, framed with its length, so a
// record cut short by an exception never leaves the writer. Ids that the peer gave reach this end with bit 0 clear, ids
// that this end gave with bit 0 set: a reader flips bit 0 of every entity id, so the two ends can hand out ids without
// asking each other.
//
// An Out, its In and their Demuxer belong to one Link and one thread.
#pragma once

#include <Vyr/log/Connection.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/NetworkOrder.h>
#include <Vyr/objects/Entity.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Vyr {

class StreamAdapter;

namespace NboAttrLog {

class Demuxer;
class In;

// Framework attribute ids; the model's own start at 258.
namespace FrameworkId {
inline constexpr AttributeId syncMode = 135;
inline constexpr AttributeId wholeEntity = 136;
inline constexpr AttributeId transaction = 137;
inline constexpr AttributeId destroyed = 138;
inline constexpr AttributeId wrapper = 144;
inline constexpr AttributeId lastFramework = 257;
}  // namespace FrameworkId

// The entity id of a whole-entity record's header: the record names its own.
inline constexpr EntityId wholeEntityRecordId = 1;
// The longest string an entity may hold for it to travel: it goes in parts,
// and a receiver keeps no more than this of one.
inline constexpr std::uint32_t maxStringBytes = 16u << 20;
// The bytes of a string that one part carries at the most.
inline constexpr std::uint32_t stringPartBytes = 32768 - 64;
// The room a string needs, outside a flow-out pass, for its first part to go
// at once: a part, and half as much again for the records around it.
inline constexpr std::uint32_t immediateStringRoom = 49152;
// Header word of an instantiating collection's element record.
inline constexpr std::uint32_t elementRecordWord = 151;

enum class TransactToken : std::uint8_t { begin = 1, end = 3 };

// What an adapter needs only for a while, such as what its peer still owes
// of a whole state. Its demultiplexer keeps it, so that the many adapters
// that have none carry nothing for it.
class HeldState {
 public:
   HeldState() noexcept = default;
   HeldState(HeldState const&) = delete;
   HeldState& operator=(HeldState const&) = delete;
   virtual ~HeldState() = default;
};

}  // namespace NboAttrLog

// The type of an entity as a whole-entity record names it: its qualified
// name, such as "Hardware::PowerSupply::Fan".
class VYR_EXPORT TypeId {
 public:
   explicit TypeId(Name qualifiedName) noexcept : name_(std::move(qualifiedName)) {}
   Name const& name() const noexcept { return name_; }
   friend bool operator==(TypeId const& a, TypeId const& b) noexcept { return a.name_ == b.name_; }

 private:
   Name name_;
};

namespace NboAttrLog {

// Payload sections of a whole-entity record.
enum class PayloadSection : std::uint8_t { typeId = 1, constructorValues = 3, ownId = 4 };

struct VYR_EXPORT MsgHeader {
   EntityId entityId;
   AttributeId attributeId;
   std::uint8_t flag;
   std::uint32_t length;
   std::uint32_t word;
   std::uint8_t final;
};
inline constexpr std::uint32_t msgHeaderBytes = 8 + 4 + 1 + 4 + 4 + 1;
// Each record travels behind a 32-bit count of the bytes that follow it.
inline constexpr std::uint32_t frameLengthBytes = 4;

class VYR_EXPORT Out : public PtrInterface {
 public:
   Out(Name peerName, std::size_t outputBytes);
   ~Out() override;

   Name const& peerName() const noexcept { return peerName_; }
   // The largest record, in bytes; a larger one is refused when it ends.
   static constexpr std::uint32_t maxMessageSize() noexcept { return 32768; }
   // Whether the output can take one more record of the largest size. The
   // size is a threshold, not a wall: a record begun always completes.
   bool hasSufficientBuffer() const noexcept { return committedEnd_ + maxMessageSize() <= outputBytes_; }
   // The bytes the output can take before it is full.
   std::size_t available() const noexcept { return committedEnd_ < outputBytes_ ? outputBytes_ - committedEnd_ : 0; }

   // Begins a record; one left unfinished by an exception is dropped.
   void nextHeaderIs(MsgHeader const& header) { (void)headerWritten(header, 0, 0); }
   // A whole record of one number of N bytes, written in one piece: the
   // header, the begin token, the number and the end token.
   template <unsigned N>
   void valueRecordIs(MsgHeader const& header, std::uint64_t value) {
      constexpr std::uint32_t payload = 1 + N + 1;
      std::byte* at = headerWritten(header, payload, msgHeaderBytes + payload);
      at = storeBig<1>(at, static_cast<std::uint8_t>(TransactToken::begin));
      at = storeBig<N>(at, value);
      storeBig<1>(at, static_cast<std::uint8_t>(TransactToken::end));
      size_ += payload;
      queue();
   }
   void currentPayloadSectionIs(PayloadSection section) { numberIs<1>(static_cast<std::uint8_t>(section)); }
   bool recordOpen() const noexcept { return open_; }
   // The entity id in the header of the record being written.
   EntityId recordEntityId() const noexcept { return recordEntityId_; }
   // Drops the record being written, if any.
   void recordDel() noexcept {
      size_ = committedEnd_;
      announces_.clear();
      open_ = false;
   }
   // The adapter whose id the record being written announces: the peer knows
   // it once the record has ended.
   void announcesIs(StreamAdapter* adapter);

   Out& operator<<(TransactToken token) {
      numberIs<1>(static_cast<std::uint8_t>(token));
      if (token == TransactToken::end) commit();
      return *this;
   }
   Out& operator<<(bool v) { return numberIs<1>(v ? 1 : 0); }
   Out& operator<<(std::uint8_t v) { return numberIs<1>(v); }
   Out& operator<<(std::uint16_t v) { return numberIs<2>(v); }
   Out& operator<<(std::uint32_t v) { return numberIs<4>(v); }
   Out& operator<<(std::uint64_t v) { return numberIs<8>(v); }
   Out& operator<<(std::int32_t v) { return numberIs<4>(static_cast<std::uint32_t>(v)); }
   Out& operator<<(double v) { return numberIs<8>(std::bit_cast<std::uint64_t>(v)); }
   Out& operator<<(String8 const& v);
   Out& operator<<(Name const& v) { return *this << String8(v); }
   Out& operator<<(TypeId const& v) { return *this << v.name(); }
   // Appends value's low N bytes, most significant first.
   template <unsigned N>
   Out& numberIs(std::uint64_t value) {
      if (!open_) throwOutsideRecord();
      storeBig<N>(room(N), value);
      size_ += N;
      return *this;
   }

   // The reader of the same connection's other direction, or null.
   Ptr<In> reverseLog() const noexcept;
   Demuxer* demuxer() const noexcept { return demuxer_; }
   // The stream adapters whose log this is, in its demultiplexer's table or
   // not; each counts itself while it is bound here. An adapter whose entity
   // goes on another thread may be dropped there.
   std::size_t adaptersBound() const noexcept { return adaptersBound_.load(std::memory_order_relaxed); }
   void adaptersBoundInc() noexcept { adaptersBound_.fetch_add(1, std::memory_order_relaxed); }
   void adaptersBoundDec() noexcept { adaptersBound_.fetch_sub(1, std::memory_order_relaxed); }
   void connectionIs(In* reverse, Demuxer* demuxer) noexcept;

   // What is queued for the peer.
   std::size_t queued() const noexcept { return committedEnd_ - taken_; }
   std::size_t take(std::span<std::byte> into) noexcept;
   // What is queued, in place, for a transport that hands it on itself and
   // then says how much it took.
   std::span<std::byte const> queuedBytes() const noexcept { return {bytes_.get() + taken_, queued()}; }
   void taken(std::size_t n) noexcept;
   std::uint64_t bytesWritten() const noexcept { return committed_; }

   // A flow-out pass: continueFlowOut() stays false once it has been false,
   // and turns false when the pass has written its share, so that adapters
   // take turns.
   void passIs(bool running) noexcept {
      passStopped_ = !running;
      passStart_ = committed_;
   }
   bool continueFlowOut() noexcept;
   static constexpr std::uint64_t passShare = std::uint64_t{4} * 32768;

 private:
   // Where the next n bytes go; the buffer grows when they do not fit.
   std::byte* room(std::size_t n) {
      if (capacity_ - size_ < n) grow(n);
      return bytes_.get() + size_;
   }
   void grow(std::size_t n);
   // Opens a record and writes its frame length, when known, and header,
   // with room for `more` bytes after it; returns where they go.
   std::byte* headerWritten(MsgHeader const& header, std::size_t more, std::uint32_t frameLength) {
      recordDel();
      // All that was queued has been taken: the record starts the buffer again.
      if (taken_ == committedEnd_) size_ = committedEnd_ = taken_ = 0;
      open_ = true;
      recordEntityId_ = header.entityId;
      recordStart_ = size_;
      // An unknown frame length is filled in when the record ends.
      std::byte* at = room(frameLengthBytes + msgHeaderBytes + more);
      at = storeBig<frameLengthBytes>(at, frameLength);
      at = storeBig<8>(at, header.entityId);
      at = storeBig<4>(at, static_cast<std::uint32_t>(header.attributeId));
      at = storeBig<1>(at, header.flag);
      at = storeBig<4>(at, header.length);
      at = storeBig<4>(at, header.word);
      at = storeBig<1>(at, header.final);
      size_ += frameLengthBytes + msgHeaderBytes;
      return at;
   }
   [[noreturn]] static void throwOutsideRecord();
   // Ends the record: it joins what is queued.
   void commit() {
      std::size_t const body = size_ - recordStart_ - frameLengthBytes;
      if (body > maxMessageSize() + msgHeaderBytes) refuseTooLarge(body);
      storeBig<frameLengthBytes>(bytes_.get() + recordStart_, body);
      queue();
   }
   // The record written, its frame length in place, joins what is queued.
   void queue() {
      committed_ += size_ - recordStart_;
      committedEnd_ = size_;
      open_ = false;
      if (!announces_.empty()) tellAnnounced();
   }
   [[noreturn]] void refuseTooLarge(std::size_t body);
   void tellAnnounced();

   Name peerName_;
   std::size_t outputBytes_;
   std::vector<StreamAdapter*> announces_;
   bool open_ = false;
   EntityId recordEntityId_ = 0;
   bool passStopped_ = true;
   std::uint64_t passStart_ = 0;
   // The bytes for the peer: [taken_, committedEnd_) is queued, and an open
   // record runs from recordStart_ to size_.
   std::unique_ptr<std::byte[]> bytes_;
   std::size_t capacity_ = 0;
   std::size_t size_ = 0;
   std::size_t committedEnd_ = 0;
   std::size_t recordStart_ = 0;
   std::size_t taken_ = 0;
   std::uint64_t committed_ = 0;
   In* reverse_ = nullptr;
   Demuxer* demuxer_ = nullptr;
   std::atomic<std::size_t> adaptersBound_{0};
};

class VYR_EXPORT In : public ByteConnection::In {
 public:
   In(std::uint32_t ringBytes, Demuxer* demuxer) : ByteConnection::In(ringBytes), demuxer_(demuxer) {}

   Demuxer* demuxer() const noexcept { return demuxer_; }
   void demuxerIs(Demuxer* demuxer) noexcept { demuxer_ = demuxer; }

   // An entity id in this end's terms (bit 0 flipped); 0 stays 0.
   EntityId nextEntityId();
   static constexpr EntityId localId(EntityId wire) noexcept { return wire == 0 ? 0 : wire ^ 1u; }

   // The entity a reference names: null for 0; an id that this end does not
   // know, or knows no more, is an error.
   Ptr<Entity> nextEntity();
   template <class T>
   Ptr<T> nextEntity() {
      Ptr<Entity> const any = nextEntity();
      if (!any) return nullptr;
      if (auto* typed = dynamic_cast<T*>(any.get())) return Ptr<T>(typed);
      throwWrongType();
   }

   // A type id, as a whole-entity record names its type.
   TypeId nextTypeId() { return TypeId(nextString()); }
   // A span of time in seconds: the log's only floating-point values.
   double nextSeconds() { return std::bit_cast<double>(nextU64()); }

   [[noreturn]] static void throwWrongType();

 private:
   Demuxer* demuxer_;
};

inline Ptr<In> Out::reverseLog() const noexcept { return Ptr<In>(reverse_); }

// Writes a type id to the log that `out` holds, for chaining.
inline Ptr<Out> const& operator<<(Ptr<Out> const& out, TypeId const& id) {
   *out << id;
   return out;
}

// The demultiplexer that reads from this reader, or null.
VYR_EXPORT Demuxer* demuxFor(In const* in) noexcept;

}  // namespace NboAttrLog
}  // namespace Vyr
