#include <Vyr/log/Demuxer.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/log/TransferClock.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/reflection/Type.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace Vyr {

using NboAttrLog::TransactToken;
using NboAttrLog::FrameworkId::transaction;

namespace {
std::atomic<std::uint64_t> transferClock{0};
}  // namespace

std::uint64_t transferClockNow() noexcept { return transferClock.load(std::memory_order_relaxed); }
std::uint64_t transferClockTick() noexcept { return transferClock.fetch_add(1, std::memory_order_relaxed) + 1; }

[[gnu::tls_model("initial-exec")]] constinit thread_local StreamAdapter::Applying* StreamAdapter::innermost_ = nullptr;

StreamAdapter::Applying* StreamAdapter::outerApplying(Applying* state) const noexcept {
   while (state && state->adapter != this) state = state->outer;
   return state;
}

StreamAdapter::StreamAdapter(Vyr_BitSet bits, unsigned /*flags*/, Ptr<NboAttrLog::Out> const& out,
                             PtrInterface* /*context*/)
    : handover_(out && out->demuxer() ? out->demuxer()->handover() : nullptr) {
   // Writing is the framework's bit, outside the part an owner passes on.
   bits.bitsIs(StreamFlag::writing, true);
   vyr_bitSetIs(bits);
   outIs(out);
}

StreamAdapter::~StreamAdapter() {
   // On the link's thread: an entity that goes elsewhere drops it there first.
   heldStatesDel();
   outIs(nullptr);
}

void StreamAdapter::outIs(Ptr<NboAttrLog::Out> const& out) noexcept {
   if (out == out_) return;
   if (out_) out_->adaptersBoundDec();
   out_ = out;
   if (out_) out_->adaptersBoundInc();
}

void StreamAdapter::heldStateIs(unsigned layer, std::unique_ptr<NboAttrLog::HeldState> state) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   if (state) {
      if (!demuxer) throwInternalException("stream adapter: its log has no demultiplexer to keep its state");
      demuxer->heldStateIs(this, layer, std::move(state));
      held_ = true;
   } else if (held_ && demuxer) {
      // The parts made, and the one that may be making its state now.
      unsigned const parts = std::min(maxModelParts, std::max(constructedParts() + 1u, layer + 1));
      held_ = demuxer->heldStateDel(this, layer, parts);
   }
}

void StreamAdapter::heldStatesDel() noexcept {
   if (!held_) return;
   if (NboAttrLog::Demuxer* const demuxer = streamDemuxer()) demuxer->heldStatesDel(this);
   held_ = false;
}

void StreamAdapter::flowOutSet(Ptr<NboAttrLog::FlowOut> fo) {
   flowOut_ = std::move(fo);
   vyr_bitSetIs(vyr_bitSet());
}

void StreamAdapter::doAssignEntityId(EntityId id, NboAttrLog::Demuxer* demuxer, bool fromPeer) {
   if (demuxer && entityId_ != 0 && entityId_ != id && demuxer->reactor(entityId_).get() == this) {
      demuxer->reactorDel(entityId_);
   }
   entityIdIs(id);
   if (fromPeer) entityIdInitializedIs(true);
   if (demuxer) demuxer->reactorIs(id, Ptr<StreamAdapter>(this));
}

void StreamAdapter::doThrowReadOnly(Ptr<VyrAttr const> const& attr) const {
   Entity const* const e = vyrNotifierEntity();
   String8 what = e ? e->fullName() : String8();
   if (attr) what = what + " " + String8(attr->name());
   throwInternalException(String8("write to a read-only log: ") + what +
                          " peerName: " + (out_ ? String8(out_->peerName()) : String8()));
}

void StreamAdapter::refuseReadOnlyWrite() const {
   Ptr<Entity> const e = entityHeld();
   throwReadOnlyWrite(e ? e->fullName() : String8(), out_.get());
}

void throwReadOnlyWrite(String8 const& what, NboAttrLog::Out const* out) {
   throwInternalException(String8("write-update from readonly proxy: ") + what +
                          " peerName: " + (out ? String8(out->peerName()) : String8()));
}

bool StreamAdapter::prepareImmediateTransmission(AttributeId, bool noRoom) const noexcept {
   return flag(StreamFlag::scheduledFlowOut) && !noRoom;
}

void StreamAdapter::sendTransactionMarker(AttributeId id, AttrTransactionType type, std::uint32_t n) {
   if (!out_) return;
   out_->nextHeaderIs({entityId_, transaction, 0, 9, 0, 0});
   *out_ << TransactToken::begin << id << static_cast<std::uint8_t>(type) << n << TransactToken::end;
}

void StreamAdapter::doThis() {
   if (done_ || !out_) return;
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   if (!demuxer) return;
   done_ = true;
   // What a flow-out of later changes owed is part of the whole state now.
   if (Ptr<NboAttrLog::FlowOut> const old = flowOut_) {
      freeResyncState(old);
      flowOutSet(nullptr);
   }
   demuxer->createFlowOut(Ptr<StreamAdapter>(this), ConnectDesc(), false, 0);
}

void StreamAdapter::doBaseVyrNboAttrLogSaMsg(AttributeId id, DeserializationOptions, unsigned,
                                             Ptr<NboAttrLog::In> const&) {
   Entity const* const e = vyrNotifierEntity();
   throwRangeException(format("attribute log: attribute id %d is not one of %s", id,
                              e ? e->fullName().charPtr() : "an unbound adapter"));
}

AttributeId StreamAdapter::handleAttrFlowOut(AttributeId) { return 0; }

void StreamAdapter::freeResyncState(Ptr<NboAttrLog::FlowOut> const&) {}

void StreamAdapter::streamDemuxerIs(NboAttrLog::Demuxer*) {}
void StreamAdapter::filterDel() {}
void StreamAdapter::filterIs(Ptr<PtrInterface> const&) {}
void StreamAdapter::setFilter(Ptr<PtrInterface> const&) {}

void StreamAdapter::handleAttrTransaction(AttributeId id, AttrTransactionType type, std::uint32_t) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   if (!demuxer) return;
   Ptr<NboAttrLog::FlowIn> const in = demuxer->flowIn(entityId_);
   if (!in && !flag(StreamFlag::syncGuard) && type == transactionBegin) demuxer->flowInIs(entityId_)->aidIs(id);
   // An abort ends the transfer as an end does, without its sweep.
   if (in && type != transactionBegin && in->aid() == id) in->handlingTransactionIs(true);
}

Ptr<NboAttrLog::FlowOut> StreamAdapter::flowOutIs(Ptr<NboAttrLog::Out> const& out, ConnectDesc const& desc, bool b,
                                                  AttributeId start) {
   return make<NboAttrLog::FlowOut>(out, this, desc, b, start);
}

void StreamAdapter::handleSyncMode(SyncMode mode) {
   EntityId const id = entityId_;
   if (!NboAttrLog::Demuxer::isOwnId(id)) return;
   // A reactor may do anything from syncModeIs, this adapter's end included.
   Ptr<StreamAdapter> const self(this);
   Ptr<Entity> const entity = entityHeld();
   if (!entity) return;
   // The entity's own adapters, one on each link that knows it: as many as
   // it has links, however many links the process has.
   for (Ptr<StreamAdapter> const& found : entity->vyrWeakStreamAdapters()) {
      NboAttrLog::Demuxer* const demuxer = found->streamDemuxer();
      if (!demuxer || demuxer->handover()->elsewhere()) continue;
      if (demuxer->reactor(id) != found || found->entityHeld() != entity) continue;
      struct SyncGuard {
         StreamAdapter& adapter;
         explicit SyncGuard(StreamAdapter& a) : adapter(a) { adapter.flagIs(StreamFlag::syncGuard, true); }
         ~SyncGuard() { adapter.flagIs(StreamFlag::syncGuard, false); }
         SyncGuard(SyncGuard const&) = delete;
         SyncGuard& operator=(SyncGuard const&) = delete;
      } const guard(*found);
      found->syncModeIs(mode);
   }
}

void StreamAdapter::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
   // What the held states know of the peer is of this log's peer, and a
   // remount, even to the same log, begins afresh.
   heldStatesDel();
   if (out == out_) return;
   Ptr<StreamAdapter> const hold(this);
   if (NboAttrLog::Demuxer* const old = streamDemuxer(); old && old->reactor(entityId_).get() == this) {
      if (Ptr<Entity> const e = entityHeld()) old->historyIs(*e, entityId_);
      old->reactorDel(entityId_);
   }
   if (flowOut_) {
      freeResyncState(flowOut_);
      flowOutSet(nullptr);
   }
   outIs(out);
   entityIdIs(0);
   entityIdInitializedIs(false);
   done_ = false;
}

void StreamAdapter::onNotificationException(AttributeId) {
   if (NboAttrLog::Demuxer* const demuxer = streamDemuxer()) demuxer->failed(std::current_exception());
}

void StreamAdapter::onZeroReferences() {
   Entity const* const e = vyrNotifierEntity();
   std::uint64_t const serial = e ? e->vyrSerialGiven() : 0;
   // Let go of after the claim: what the adapter's end releases may reach
   // other links.
   Ptr<StreamAdapter> const keep(this);
   auto const claimed = handover_ ? handover_->claim() : std::unique_lock<std::recursive_mutex>();
   if (handover_ && handover_->elsewhere() && isWeakReference()) {
      // The entity's teardown here still reaches the adapter; its link has it
      // once the entity has let go of it (handOverIfDue).
      auto const guard = entityGuard();
      keptForHandOver();
      return;
   }
   if (NboAttrLog::Demuxer* const demuxer = streamDemuxer()) demuxer->entityGone(this, serial);
}

void StreamAdapter::keptForHandOver() noexcept {
   if (handingOver_) return;
   referencesInc();
   handingOver_ = true;
}

void StreamAdapter::handOverIfDue(std::uint64_t serial) noexcept {
   Ptr<StreamAdapter> self;
   {
      auto const guard = entityGuard();
      if (!std::exchange(handingOver_, false)) return;
      self = Ptr<StreamAdapter>::adopt(this);
   }
   try {
      handover_->goneIs(self.get(), serial);
   } catch (...) {
      // Without room to keep it, the peer learns of the entity's end when the
      // link next sends the whole state.
   }
}

bool StreamAdapter::handingOver() const {
   auto const guard = entityGuard();
   return handingOver_;
}

std::unique_lock<std::mutex> StreamAdapter::entityGuard() const {
   if (!handover_ || !enableThreadSafePointers.load(std::memory_order_relaxed)) return {};
   return handover_->adapterGuard();
}

Ptr<Entity> StreamAdapter::entityHeldUnder(std::unique_lock<std::mutex> const&) const noexcept {
   // Read as the base: an entity in teardown elsewhere is no longer of its
   // own type.
   auto* const e = const_cast<Entity*>(static_cast<Entity const*>(rawNotifier()));
   if (!e || !isWeakReference()) return Ptr<Entity>(e);
   // The entity's memory lasts until its teardown has unbound the adapter,
   // which it does under the same guard.
   return e->referencesIncIfLive() ? Ptr<Entity>::adopt(e) : nullptr;
}

Ptr<Entity> StreamAdapter::entityHeldElseKept() noexcept {
   auto const guard = entityGuard();
   Ptr<Entity> held = entityHeldUnder(guard);
   if (!held && guard.owns_lock() && rawNotifier()) keptForHandOver();
   return held;
}

StreamAdapter::HandlingScheduledFlowOutAnchor::HandlingScheduledFlowOutAnchor(StreamAdapter* adapter)
    : adapter_(adapter), saved_(adapter->flag(StreamFlag::scheduledFlowOut)) {
   adapter_->flagIs(StreamFlag::scheduledFlowOut, static_cast<bool>(adapter_->flowOut()));
}

StreamAdapter::HandlingScheduledFlowOutAnchor::~HandlingScheduledFlowOutAnchor() {
   adapter_->flagIs(StreamFlag::scheduledFlowOut, saved_);
}

void throwWrongNotifier(char const* typeName) {
   throwRangeException(String8("a stream adapter of ") + typeName + " bound to an entity of another class not allowed");
}

}  // namespace Vyr
