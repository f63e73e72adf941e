#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NetworkOrder.h>
#include <Vyr/log/StreamAdapter.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vyr::NboAttrLog {

Out::Out(Name peerName, std::size_t outputBytes) : peerName_(std::move(peerName)), outputBytes_(outputBytes) {}

Out::~Out() = default;

void Out::grow(std::size_t n) {
   std::size_t const wanted = std::max({size_ + n, 2 * capacity_, std::size_t{4096}});
   auto grown = std::make_unique_for_overwrite<std::byte[]>(wanted);
   if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
   bytes_ = std::move(grown);
   capacity_ = wanted;
}

void Out::announcesIs(StreamAdapter* adapter) {
   if (!open_) throwOutsideRecord();
   announces_.push_back(adapter);
}

void Out::throwOutsideRecord() { throwInternalException("attribute log: a value written outside a record"); }

void Out::refuseTooLarge(std::size_t body) {
   recordDel();
   throwRangeException(
       format("attribute log: a record of %zu bytes is larger than the largest message of %u", body, maxMessageSize()));
}

void Out::tellAnnounced() {
   std::vector<StreamAdapter*> const announced = std::move(announces_);
   announces_.clear();
   for (StreamAdapter* adapter : announced) adapter->entityIdInitializedIs(true);
}

Out& Out::operator<<(String8 const& v) {
   if (v.size() > maxMessageSize()) {
      throwRangeException(format("attribute log: a string of %u bytes is larger than the largest message of %u",
                                 v.size(), maxMessageSize()));
   }
   numberIs<4>(v.size());
   std::memcpy(room(v.size()), v.charPtr(), v.size());
   size_ += v.size();
   return *this;
}

void Out::connectionIs(In* reverse, Demuxer* demuxer) noexcept {
   reverse_ = reverse;
   demuxer_ = demuxer;
}

std::size_t Out::take(std::span<std::byte> into) noexcept {
   std::size_t const n = std::min(into.size(), queued());
   if (n == 0) return 0;
   std::memcpy(into.data(), bytes_.get() + taken_, n);
   taken(n);
   return n;
}

void Out::taken(std::size_t n) noexcept {
   taken_ += std::min(n, queued());
   if (taken_ == committedEnd_ && !open_) size_ = committedEnd_ = taken_ = 0;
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
