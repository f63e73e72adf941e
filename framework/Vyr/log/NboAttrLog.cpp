#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/StreamAdapter.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vyr::NboAttrLog {

namespace {
// Writes value's low `bytes` bytes, most significant first; returns what follows them.
std::byte* bigEndianAt(std::byte* at, std::uint64_t value, unsigned bytes) noexcept {
   for (unsigned i = 0; i < bytes; ++i) at[i] = static_cast<std::byte>(value >> (8 * (bytes - 1 - i)));
   return at + bytes;
}
}  // namespace

Out::Out(Name peerName, std::size_t outputBytes) : peerName_(std::move(peerName)), outputBytes_(outputBytes) {}

Out::~Out() = default;

void Out::nextHeaderIs(MsgHeader const& header) {
   recordDel();
   open_ = true;
   recordEntityId_ = header.entityId;
   // The frame length is filled in when the record ends.
   record_.resize(frameLengthBytes + msgHeaderBytes);
   std::byte* at = record_.data();
   at = bigEndianAt(at, 0, frameLengthBytes);
   at = bigEndianAt(at, header.entityId, 8);
   at = bigEndianAt(at, static_cast<std::uint32_t>(header.attributeId), 4);
   at = bigEndianAt(at, header.flag, 1);
   at = bigEndianAt(at, header.length, 4);
   at = bigEndianAt(at, header.word, 4);
   bigEndianAt(at, header.final, 1);
}

void Out::recordDel() noexcept {
   record_.clear();
   announces_.clear();
   open_ = false;
}

void Out::announcesIs(StreamAdapter* adapter) {
   requireOpen();
   announces_.push_back(adapter);
}

void Out::currentPayloadSectionIs(PayloadSection section) { put(static_cast<std::uint8_t>(section), 1); }

void Out::requireOpen() const {
   if (!open_) throwInternalException("attribute log: a value written outside a record");
}

void Out::put(std::uint64_t value, unsigned bytes) {
   requireOpen();
   std::size_t const at = record_.size();
   record_.resize(at + bytes);
   bigEndianAt(record_.data() + at, value, bytes);
}

Out& Out::operator<<(TransactToken token) {
   put(static_cast<std::uint8_t>(token), 1);
   if (token == TransactToken::end) commit();
   return *this;
}

void Out::commit() {
   std::size_t const body = record_.size() - frameLengthBytes;
   if (body > maxMessageSize() + msgHeaderBytes) {
      recordDel();
      throwRangeException(format("attribute log: a record of %zu bytes is larger than the largest message of %u", body,
                                 maxMessageSize()));
   }
   for (unsigned i = 0; i < frameLengthBytes; ++i) {
      record_[i] = static_cast<std::byte>(body >> (8 * (frameLengthBytes - 1 - i)));
   }
   if (taken_ == queued_.size()) {
      queued_.clear();
      taken_ = 0;
   }
   queued_.insert(queued_.end(), record_.begin(), record_.end());
   committed_ += record_.size();
   std::vector<StreamAdapter*> const announced = std::move(announces_);
   recordDel();
   for (StreamAdapter* adapter : announced) adapter->entityIdInitializedIs(true);
}

Out& Out::operator<<(bool v) {
   put(v ? 1 : 0, 1);
   return *this;
}
Out& Out::operator<<(std::uint8_t v) {
   put(v, 1);
   return *this;
}
Out& Out::operator<<(std::uint16_t v) {
   put(v, 2);
   return *this;
}
Out& Out::operator<<(std::uint32_t v) {
   put(v, 4);
   return *this;
}
Out& Out::operator<<(std::uint64_t v) {
   put(v, 8);
   return *this;
}
Out& Out::operator<<(std::int32_t v) {
   put(static_cast<std::uint32_t>(v), 4);
   return *this;
}
Out& Out::operator<<(double v) {
   put(std::bit_cast<std::uint64_t>(v), 8);
   return *this;
}
Out& Out::operator<<(String8 const& v) {
   if (v.size() > maxMessageSize()) {
      throwRangeException(format("attribute log: a string of %u bytes is larger than the largest message of %u",
                                 v.size(), maxMessageSize()));
   }
   put(v.size(), 4);
   auto const* bytes = reinterpret_cast<std::byte const*>(v.charPtr());
   requireOpen();
   record_.insert(record_.end(), bytes, bytes + v.size());
   return *this;
}

Ptr<In> Out::reverseLog() const noexcept { return Ptr<In>(reverse_); }

void Out::connectionIs(In* reverse, Demuxer* demuxer) noexcept {
   reverse_ = reverse;
   demuxer_ = demuxer;
}

std::size_t Out::take(std::span<std::byte> into) noexcept {
   std::size_t const n = std::min(into.size(), queued());
   if (n == 0) return 0;
   std::memcpy(into.data(), queued_.data() + taken_, n);
   taken_ += n;
   if (taken_ == queued_.size()) {
      queued_.clear();
      taken_ = 0;
   }
   return n;
}

bool Out::continueFlowOut() noexcept {
   if (!passStopped_ && (!hasSufficientBuffer() || committed_ - passStart_ >= passShare)) passStopped_ = true;
   return !passStopped_;
}

EntityId In::nextEntityId() { return localId(nextU64()); }

Ptr<Entity> In::nextEntity() {
   EntityId const id = nextEntityId();
   if (id == 0) return nullptr;
   if (!demuxer_) throwInternalException("attribute log: a reference read without a demultiplexer");
   return demuxer_->entity(id);
}

void In::throwWrongType() { throw AttrLogEntityException("Entity is the wrong type"); }

Demuxer* demuxFor(In const* in) noexcept { return in ? in->demuxer() : nullptr; }

}  // namespace Vyr::NboAttrLog
