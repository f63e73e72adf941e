#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NetworkOrder.h>
#include <Vyr/log/StreamAdapter.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/reflection/Type.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace Vyr {

BaseDemuxer::~BaseDemuxer() = default;

namespace NboAttrLog {

namespace {
// The most a frame may hold: the largest message and its header and tokens.
constexpr std::uint32_t maxFrameBytes = Out::maxMessageSize() + msgHeaderBytes + 2;
constexpr std::uint32_t smallestFrame = msgHeaderBytes + 2;
// What every frame begins with: its length, the record's header and its begin token.
constexpr std::uint32_t frameHeadBytes = frameLengthBytes + msgHeaderBytes + 1;

Name typeNameOf(Entity const& e) {
   VyrType const* const type = e.fwkType();
   return type ? type->qualifiedName() : Name();
}
}  // namespace

Handover::Handover() noexcept = default;
Handover::~Handover() = default;

void Handover::threadIs(std::thread::id thread) noexcept {
   // Only this thread stores its own id: seen, it is still the link's.
   if (thread_.load(std::memory_order_relaxed) == thread) return;
   auto const claimed = claim();
   thread_.store(thread, std::memory_order_relaxed);
}

std::unique_lock<std::recursive_mutex> Handover::claim() {
   if (!VFPtrInterface::enableThreadSafePointers.load(std::memory_order_relaxed)) return {};
   return std::unique_lock(claim_);
}

void Handover::goneIs(StreamAdapter* adapter, std::uint64_t serial) {
   std::lock_guard lock(mutex_);
   if (closed_) return;
   gone_.push_back({Ptr<StreamAdapter>(adapter), serial});
   pending_.store(true, std::memory_order_release);
}

std::vector<Handover::Gone> Handover::taken() {
   std::vector<Gone> taken;
   std::lock_guard lock(mutex_);
   pending_.store(false, std::memory_order_relaxed);
   taken.swap(gone_);
   return taken;
}

void Handover::close() noexcept {
   std::vector<Gone> dropped;
   std::lock_guard lock(mutex_);
   closed_ = true;
   pending_.store(false, std::memory_order_relaxed);
   dropped.swap(gone_);
}

namespace {
Name numberedName(Name const& peerName) {
   static std::atomic<unsigned long long> made{0};
   unsigned long long const number = made.fetch_add(1, std::memory_order_relaxed) + 1;
   return peerName + format("#%llu", number);
}
}  // namespace

Demuxer::Demuxer(Name const& peerName) : BaseDemuxer(numberedName(peerName)) {}

Demuxer::~Demuxer() { shutdown(); }

Ptr<FlowIn> Demuxer::flowInIs(EntityId const& id) {
   if (auto present = flowIn(id)) return present;
   auto fresh = make<FlowIn>(id);
   flowIns_.newMember(fresh.get());
   return fresh;
}

void Demuxer::flowInDel(EntityId const& id) noexcept {
   if (FlowIn* const present = flowIns_.find({id})) {
      partialBytes_ -= std::min(partialBytes_, present->received().size());
      flowIns_.deleteMember(present);
   }
}

void Demuxer::partialBytesInc(std::size_t n) {
   if (n > limits_.partialStringBytes - std::min<std::size_t>(partialBytes_, limits_.partialStringBytes)) {
      throwRangeException(
          format("attribute log: partly received strings would hold %zu bytes, more than the %u a link takes",
                 partialBytes_ + n, limits_.partialStringBytes));
   }
   partialBytes_ += n;
}

std::uint64_t IdOfAdapter::operator()(Ptr<StreamAdapter> const& adapter) const noexcept { return adapter->entityId(); }

inline Ptr<StreamAdapter> Demuxer::reactorOf(EntityId id) const noexcept {
   if (id == 0 || id != lastFoundId_) {
      Ptr<StreamAdapter> const* const found = adapters_.find(id);
      if (!found) return nullptr;
      lastFoundId_ = id;
      lastFound_ = found->get();
   }
   return Ptr<StreamAdapter>(lastFound_);
}

Ptr<StreamAdapter> Demuxer::reactor(EntityId id) const noexcept { return reactorOf(id); }

void Demuxer::reactorIs(EntityId id, Ptr<StreamAdapter> const& adapter) {
   auto const [present, fresh] = adapters_.tryEmplace(id, adapter);
   if (!fresh && *present != adapter) {
      throwRangeException(
          format("attribute log: entity id %llu is in use for another entity", static_cast<unsigned long long>(id)));
   }
   if (fresh && !isOwnId(id)) ++peerEntities_;
   adapter->gone_ = false;
   // Bound, the adapter tells the entity's id here.
   if (Entity const* const e = adapter->vyrNotifierEntity(); e && !history_.empty() && e->vyrSerialGiven() != 0) {
      history_.erase(e->vyrSerialGiven());
   }
}

void Demuxer::historyIs(Entity const& e, EntityId id) {
   history_[e.vyrSerial()] = id;
   // What the ids of entities gone meanwhile were is of no use: forgotten
   // once the entries have doubled since the last sweep and are as many as
   // the adapters, so churn leaves nothing behind and a sweep costs in
   // proportion to what it may drop.
   if (history_.size() >= std::max(2 * historyKept_ + 64, adapters_.size())) {
      history_.eraseIf([](auto const& entry) { return !Entity::isLive(entry.key); });
      historyKept_ = history_.size();
   }
}

Ptr<StreamAdapter> Demuxer::reactorDel(EntityId id) noexcept {
   lastFoundId_ = 0;
   Ptr<StreamAdapter> gone = adapters_.take(id);
   if (gone && !isOwnId(id)) --peerEntities_;
   return gone;
}

Ptr<Entity> Demuxer::entity(EntityId id) const {
   Ptr<StreamAdapter> const adapter = reactor(id);
   Ptr<Entity> e = adapter ? adapter->entityHeld() : nullptr;
   if (!e) {
      throwRangeException(format("attribute log: %s refers to entity id %llu, which this end does not know",
                                 out_ ? out_->peerName().charPtr() : "the peer", static_cast<unsigned long long>(id)));
   }
   return e;
}

void Demuxer::announcementCheck(EntityId id, Entity const* present) const {
   auto const number = static_cast<unsigned long long>(id);
   if (id == 0) throwRangeException("attribute log: the peer announced entity id 0, which names nothing");
   if (Ptr<StreamAdapter> const holder = reactor(id)) {
      if (!present || holder->vyrNotifierEntity() != present) {
         throwRangeException(format("attribute log: entity id %llu is in use for another entity", number));
      }
      return;
   }
   if (isOwnId(id)) {
      throwRangeException(format("attribute log: the peer announced entity id %llu, which is this end's", number));
   }
   if (peerEntities_ >= limits_.peerEntities) {
      throwRangeException(
          format("attribute log: the peer announced more than the %u entities a link takes", limits_.peerEntities));
   }
}

void Demuxer::mountCheck(bool readOnly) const {
   if (!readOnly || readWriteMounted_ || peerEntities_ == 0) return;
   throwRangeException(
       format("a read-only mount on a link that holds %u entities of the peer's: the peer would be "
              "refused what it sends of them",
              peerEntities_));
}

bool Demuxer::peerMayWrite(StreamAdapter const* adapter) const noexcept {
   return !peerReadOnly() && !(adapter && adapter->flag(StreamFlag::readOnlyProxy));
}

bool Demuxer::checkEphemeralEntityDeletion(Entity* element, EntityId const& id, bool) const noexcept {
   if (!element) return false;
   if (Ptr<StreamAdapter> const adapter = element->vyrNboAttrLogSa(Ptr<Out const>(out_));
       adapter && reactorOf(adapter->entityId()) == adapter) {
      return adapter->entityId() != id;
   }
   if (element->vyrSerialGiven() == 0) return false;
   EntityId const* const had = history_.find(element->vyrSerialGiven());
   return had && *had != id;
}

void Demuxer::createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool b, AttributeId start) {
   if (adapter->flowOut()) return;
   adapter->flowOutSet(adapter->flowOutIs(out_, desc, b, start));
   scheduledIs(adapter);
}

void Demuxer::scheduledIs(Ptr<StreamAdapter> const& adapter) {
   adapter->waitEpoch_ = 0;
   if (adapter->queued_ || adapter->gone_) return;
   adapter->queued_ = true;
   // An entry left to skip, of an adapter bound again, is live once more.
   if (adapter->entered_) {
      --unqueued_;
      return;
   }
   adapter->entered_ = true;
   scheduled_.push_back(adapter);
}

void Demuxer::epochsWrapped() noexcept {
   wakeEpoch_ = 1;
   for (Ptr<StreamAdapter> const& adapter : scheduled_) adapter->waitEpoch_ = 0;
}

bool Demuxer::owesOutput() const noexcept {
   return std::any_of(scheduled_.begin(), scheduled_.end(), [&](Ptr<StreamAdapter> const& a) {
      return a->queued_ && a->flowOut() && a->entityIdInitialized() && a->waitEpoch_ != wakeEpoch_;
   });
}

bool Demuxer::flowOutPasses() {
   std::uint64_t const before = out_->bytesWritten();
   // Each adapter owing output gets one pass a round, so a busy one starves nobody.
   for (std::size_t turns = scheduled_.size(); turns > 0 && !scheduled_.empty() && out_->hasSufficientBuffer();
        --turns) {
      Ptr<StreamAdapter> const adapter = std::move(scheduled_.front());
      scheduled_.pop_front();
      adapter->entered_ = false;
      if (!adapter->queued_) {
         --unqueued_;  // its entity has gone
         continue;
      }
      adapter->queued_ = false;
      if (runPass(*adapter) && !adapter->queued_ && !adapter->gone_) {
         adapter->queued_ = adapter->entered_ = true;
         scheduled_.push_back(adapter);
      }
   }
   return out_->bytesWritten() != before;
}

bool Demuxer::runPass(StreamAdapter& adapter) {
   Ptr<FlowOut> const fo = adapter.flowOut();
   if (!fo || adapter.nboAttrLogOut() != out_) return false;
   // An entity on its way out owes nothing more; its end comes to this link.
   Ptr<Entity> const held = adapter.entityHeld();
   if (!held) return false;
   if (!adapter.entityIdInitialized() || adapter.waitEpoch_ == wakeEpoch_) return true;
   adapter.waitEpoch_ = 0;
   AttributeId at = fo->attrId() != 0 ? fo->attrId() : fo->start();
   // Only a round from the top that wrote nothing waits for an entity id; one
   // resumed part-way has not yet seen the attributes before it.
   bool wholeRound = at == 0;
   std::uint64_t roundBegan = out_->bytesWritten();
   out_->passIs(true);
   struct PassEnd {
      Out& out;
      ~PassEnd() { out.passIs(false); }
   } const end{*out_};
   for (;;) {
      std::uint64_t const before = out_->bytesWritten();
      AttributeId const next = adapter.handleAttrFlowOut(at);
      bool const wroteSome = out_->bytesWritten() != before;
      if (fo->interrupted()) {
         // Waits for an entity id: tried again after a mount, an inbound record
         // or a change on this link.
         fo->attrIdIs(next != 0 ? next : at);
         adapter.waitEpoch_ = wakeEpoch_;
         return true;
      }
      if (next != 0) {
         fo->attrIdIs(next);
         if (!out_->continueFlowOut()) return true;
         if (!wroteSome) {
            adapter.waitEpoch_ = wakeEpoch_;
            return true;
         }
         at = next;
         continue;
      }
      if (!fo->hasDirtyAttributes()) {
         if (adapter.flowOut() == fo) adapter.flowOutSet(nullptr);
         return false;
      }
      // An earlier attribute changed meanwhile: round again, but a whole
      // round that wrote nothing waits for the next change.
      fo->attrIdIs(0);
      if (wholeRound && out_->bytesWritten() == roundBegan) {
         adapter.waitEpoch_ = wakeEpoch_;
         return true;
      }
      if (!out_->continueFlowOut()) return true;
      at = 0;
      wholeRound = true;
      roundBegan = out_->bytesWritten();
   }
}

Demuxer::Sizes Demuxer::sizes() const noexcept {
   Sizes s;
   s.adapters = adapters_.size();
   s.peerEntities = peerEntities_;
   s.scheduled = scheduled_.size();
   s.flowIns = flowIns_.size();
   for (auto const& entry : adapters_) {
      if (Ptr<FlowOut> const fo = entry.value->flowOut()) s.keysOwed += fo->keysOwed();
   }
   s.history = history_.size();
   s.named = named_.size();
   s.heldStates = held_.size();
   return s;
}

void Demuxer::handoversTake() noexcept {
   handover_->threadIs(std::this_thread::get_id());
   if (!handover_->pending()) return;
   for (Handover::Gone const& gone : handover_->taken()) {
      if (gone.adapter->streamDemuxer() == this) entityGone(gone.adapter.get(), gone.serial);
   }
}

void Demuxer::entityGone(StreamAdapter* adapter, std::uint64_t serial) noexcept {
   Ptr<StreamAdapter> const hold(adapter);
   EntityId const id = adapter->entityId();
   try {
      if (out_ && adapter->entityIdInitialized() && isOwnId(id)) {
         out_->nextHeaderIs({id, FrameworkId::destroyed, 0, 0, 0, 0});
         *out_ << TransactToken::begin << TransactToken::end;
      }
   } catch (...) {
      failed(std::current_exception());
   }
   unqueue(*adapter);
   if (reactor(id).get() == adapter) reactorDel(id);
   flowInDel(id);
   history_.erase(serial);
   // Here, under the claim: the adapter itself may go on the releasing thread.
   adapter->heldStatesDel();
}

static_assert(alignof(StreamAdapter) > Demuxer::heldPartMask &&
                  StreamAdapter::maxModelParts <= Demuxer::heldPartMask + 1,
              "an adapter's held states are keyed by its address and its part in the free low bits");

void Demuxer::heldStateIs(StreamAdapter const* adapter, unsigned layer, std::unique_ptr<HeldState> state) {
   std::uint64_t const key = heldKey(adapter, layer);
   auto const [kept, fresh] = held_.tryEmplace(key, state.get());
   if (!fresh) std::unique_ptr<HeldState> const old(std::exchange(*kept, state.get()));
   lastHeldKey_ = key;
   lastHeld_ = state.release();
}

bool Demuxer::heldStateDel(StreamAdapter const* adapter, unsigned layer, unsigned parts) noexcept {
   lastHeldKey_ = 0;
   std::unique_ptr<HeldState> const gone(held_.take(heldKey(adapter, layer)));
   for (unsigned part = 0; part < parts; ++part) {
      if (part != layer && held_.find(heldKey(adapter, part))) return true;
   }
   return false;
}

void Demuxer::heldStatesDel(StreamAdapter const* adapter) noexcept {
   lastHeldKey_ = 0;
   for (unsigned part = 0; part < StreamAdapter::maxModelParts; ++part) {
      std::unique_ptr<HeldState> const gone(held_.take(heldKey(adapter, part)));
   }
}

// Marked at once and swept once half the queue is marked, so a long queue
// costs no walk per entity gone.
void Demuxer::unqueue(StreamAdapter& adapter) noexcept {
   adapter.gone_ = true;
   if (!adapter.queued_) return;
   adapter.queued_ = false;
   if (++unqueued_ * 2 < scheduled_.size()) return;
   unqueued_ -= std::erase_if(scheduled_, [](Ptr<StreamAdapter> const& a) {
      if (a->queued_) return false;
      a->entered_ = false;
      return true;
   });
}

void Demuxer::deliver(In& in) {
   // Held for the loop: the window below takes the reader uncounted.
   Ptr<In> const reader(&in);
   while (in.unread() >= frameLengthBytes) {
      // A frame's length, header and begin token are read in one piece: in
      // place where the ring holds them so, else from a copy.
      std::array<std::byte, frameHeadBytes> copied;
      std::byte const* head = in.contiguous(frameHeadBytes);
      if (!head) {
         in.peek(std::span(copied).first(std::min<std::uint32_t>(in.unread(), frameHeadBytes)));
         head = copied.data();
      }
      auto const length = static_cast<std::uint32_t>(loadBig<frameLengthBytes>(head));
      if (length < smallestFrame || length > maxFrameBytes) {
         throwRangeException(
             format("attribute log: a record of %u bytes, outside %u to %u", length, smallestFrame, maxFrameBytes));
      }
      if (in.unread() < frameLengthBytes + length) return;
      if (in.peek(frameLengthBytes + length - 1) != static_cast<std::byte>(TransactToken::end)) {
         throwRangeException("attribute log: a record that does not end with its end token");
      }
      in.nextBytes(frameHeadBytes);
      // The handlers read the record up to its end token; what they leave is skipped.
      std::uint32_t const payload = length - 1 - (frameHeadBytes - frameLengthBytes);
      std::uint64_t const end = in.position() + payload;
      {
         ConnectionInSizeAnchor const window(in, payload);
         record(in, head + frameLengthBytes);
      }
      in.nextBytes(static_cast<std::uint32_t>(end - in.position()) + 1);
      waitersWake();
   }
}

void Demuxer::record(In& in, std::byte const* header) {
   if (header[msgHeaderBytes] != static_cast<std::byte>(TransactToken::begin)) {
      throwRangeException("attribute log: a record without its begin token");
   }
   // Of the header only the entity and attribute ids tell the reader anything.
   EntityId const wireId = loadBig<8>(header + 0);
   auto const attributeId = static_cast<AttributeId>(static_cast<std::int32_t>(loadBig<4>(header + 8)));
   if (attributeId == FrameworkId::wholeEntity && wireId == wholeEntityRecordId) {
      wholeEntity(in);
      return;
   }
   EntityId const id = In::localId(wireId);
   Ptr<StreamAdapter> const adapter = reactorOf(id);
   // Addressed to an entity this end has forgotten, or that is on its way out.
   Ptr<Entity> const held = adapter ? adapter->entityHeld() : nullptr;
   if (!held) return;
   // Values, elements, markers that would empty a collection, destructions:
   // none is taken from a peer that may not write.
   if (!peerMayWrite(adapter.get()) && !adapter->readOnlyRemoteOk(attributeId)) {
      adapter->refuseReadOnlyWrite();
   }
   switch (attributeId) {
      case FrameworkId::transaction: {
         AttributeId const attr = in.nextint();
         std::uint8_t const type = in.nextU8();
         std::uint32_t const n = in.nextU32();
         if (type > StreamAdapter::transactionEnd) {
            throwRangeException(format("attribute log: transaction marker of type %u", unsigned{type}));
         }
         adapter->handleAttrTransaction(attr, static_cast<StreamAdapter::AttrTransactionType>(type), n);
         // Looked up again: the handler may have dropped or replaced it.
         if (Ptr<FlowIn> const state = flowIn(id); state && state->handlingTransaction()) flowInDel(id);
         return;
      }
      case FrameworkId::destroyed: {
         // Only the end that gave an id may say its entity is gone.
         if (isOwnId(id)) {
            throwRangeException(
                format("attribute log: the peer says entity id %llu, which this end gave out, was destroyed",
                       static_cast<unsigned long long>(id)));
         }
         historyIs(*held, id);
         Ptr<StreamAdapter> const gone = reactorDel(id);
         flowInDel(id);
         // Found under the key it was announced with: a look-up, not a walk.
         if (!held->name().empty()) {
            auto const named = named_.find({typeNameOf(*held), held->name()});
            if (named != named_.end() && named->second == held) named_.erase(named);
         }
         gone->doRemountSelf(nullptr);
         return;
      }
      default: {
         StreamAdapter::ApplyingOpen const applying(*adapter, attributeId);
         adapter->handleAttrDeserialization(attributeId, {}, 0, nullptr);
      }
   }
}

void Demuxer::wholeEntity(In& in) {
   auto const section = [&](PayloadSection expected) {
      if (in.nextU8() != static_cast<std::uint8_t>(expected)) {
         throwRangeException("attribute log: a whole-entity record with its sections out of order");
      }
   };
   section(PayloadSection::typeId);
   TypeId const typeId = in.nextTypeId();
   String8 const typeName = typeId.name();
   // The ids of the type's bases may follow; the first is the type's.
   while (in.peek(0) != static_cast<std::byte>(PayloadSection::constructorValues)) (void)in.nextTypeId();
   VyrType const* const type = VyrType::typeNode(typeId.name());
   // By its base, which a type object has whether or not it was described.
   if (!type || !type->isA(Entity::_fwkType())) {
      throwRangeException(String8("attribute log: unknown entity type ") + typeName);
   }
   // What a peer that may only read announces is nothing this end needs.
   if (!peerMayWrite(nullptr)) throwReadOnlyWrite(typeName, out_.get());
   section(PayloadSection::constructorValues);
   PtrInterface::NotifieeConst::Vyr_BitSet const bits(StreamFlag::writing);
   Ptr<Entity> made = type->newEntity(Ptr<In>(&in), bits, 0, nullptr);
   section(PayloadSection::ownId);
   EntityId const id = in.nextEntityId();
   if (Ptr<StreamAdapter> const present = reactor(id)) {
      Ptr<Entity> const e = present->entityHeld();
      if (!e || e->fwkType() != type) {
         throwRangeException(
             format("attribute log: entity id %llu is in use for another entity", static_cast<unsigned long long>(id)));
      }
      return;  // announced again
   }
   announcementCheck(id, nullptr);
   NamedKey const key{typeName, made->name()};
   if (auto const given = mirrors_.find(key); given != mirrors_.end()) made = given->second;
   bool const fresh = !made->vyrNboAttrLogSa(Ptr<Out const>(out_));
   Ptr<StreamAdapter> const adapter = made->vyrNboAttrLogSaIs(bits, 0, out_, nullptr);
   adapter->doAssignEntityId(id, this, true);
   // The entity's whole state follows its announcement.
   if (fresh) adapter->peerSendsWholeState();
   if (!made->name().empty()) named_[key] = made;
}

void Demuxer::mirrorIs(Ptr<Entity> const& copy) {
   if (!copy) throwRangeException("null ValidPtr");
   mirrors_[{typeNameOf(*copy), copy->name()}] = copy;
}

Ptr<Entity> Demuxer::mirror(Name const& typeName, Name const& name) const noexcept {
   auto const it = named_.find({typeName, name});
   return it == named_.end() ? nullptr : it->second;
}

void Demuxer::failed(std::exception_ptr error) noexcept {
   if (!error_) error_ = std::move(error);
}

void Demuxer::connectionIs(Ptr<Out> const& out, Ptr<In> const& in) noexcept {
   out_ = out;
   in_ = in;
}

void Demuxer::shutdown() noexcept {
   handover_->close();
   for (Ptr<StreamAdapter> const& adapter : scheduled_) adapter->queued_ = adapter->entered_ = false;
   scheduled_.clear();
   unqueued_ = 0;
   // Taken out whole first: each adapter's end may reach the table.
   lastFoundId_ = 0;
   auto adapters = adapters_.release();
   // Members were bound after their parents: from the last, a parent's
   // adapter finds none of its members' adapters left to detach. Adapters
   // and entities lie wherever they were made: each adapter is fetched two
   // strides ahead and its entity, read from the adapter fetched then, one
   // stride ahead, so that neither read waits for memory. The entity only
   // while no other thread can release one, which would unbind its adapter
   // as the entity pointer is read here.
   constexpr std::size_t ahead = 8;
   bool const fetchAhead = !CountWord::threadSafePointers();
   for (std::size_t i = adapters.size(); i-- > 0;) {
      if (i >= 2 * ahead) __builtin_prefetch(adapters[i - 2 * ahead].value.get());
      if (fetchAhead && i >= ahead) __builtin_prefetch(adapters[i - ahead].value->rawNotifier());
      Ptr<StreamAdapter>& given = adapters[i].value;
      // The entity is held while its adapter goes, or, going elsewhere, keeps
      // the adapter until its teardown has let go of it.
      Ptr<Entity> const held = given->entityHeldElseKept();
      Ptr<StreamAdapter> const adapter = std::move(given);
      try {
         adapter->doRemountSelf(nullptr);
      } catch (...) {
         failed(std::current_exception());
      }
   }
   peerEntities_ = 0;
   // Those the remounts did not reach: no adapter names a state of a gone log.
   for (auto const& [key, state] : held_) {
      reinterpret_cast<StreamAdapter*>(static_cast<std::uintptr_t>(key & ~heldPartMask))->held_ = false;
      delete state;
   }
   held_.clear();
   lastHeldKey_ = 0;
   named_.clear();
   mirrors_.clear();
   history_.clear();
}

void DemuxerManager::demuxerIs(Ptr<BaseDemuxer> const& demuxer) {
   std::lock_guard const lock(mutex_);
   table_.newMember(demuxer.get());
}

void DemuxerManager::demuxerDel(BaseDemuxer* demuxer) noexcept {
   // Held past the lock: a demultiplexer's end may close other links.
   Ptr<BaseDemuxer> const hold(demuxer);
   std::lock_guard const lock(mutex_);
   if (demuxer && table_.find(demuxer->name()) == demuxer) table_.deleteMember(demuxer);
}

std::uint32_t DemuxerManager::demuxers() const {
   std::lock_guard const lock(mutex_);
   return table_.size();
}

DemuxerManager::NboDemuxerIterator DemuxerManager::nboDemuxerIterator() {
   return NboDemuxerIterator(Ptr<DemuxerManager>(this));
}

DemuxerManager::NboDemuxerIterator::NboDemuxerIterator(Ptr<DemuxerManager> manager)
    : map_(&manager->table_), manager_(std::move(manager)) {
   stepFrom(nullptr);
}

DemuxerManager::NboDemuxerIterator::~NboDemuxerIterator() { current_ = nullptr; }

void DemuxerManager::NboDemuxerIterator::advance() {
   if (current_) stepFrom(current_.get());
}

void DemuxerManager::NboDemuxerIterator::stepFrom(BaseDemuxer* from) {
   auto const& engine = map_->engine();
   auto const cast = [](PtrInterface* m) { return static_cast<BaseDemuxer*>(m); };
   // The rule of every keyed walk: along the chain while the table is as it
   // was, else from the member's place in the table's order.
   auto const after = [&](BaseDemuxer* m) {
      if (stamp_ == engine.stamp()) {
         BaseDemuxer* next = vyrMapNext(*m);
         return next ? next : cast(engine.findNextBucket(&bucket_));
      }
      stamp_ = engine.stamp();
      return cast(engine.findNextG(m, &bucket_));
   };
   Ptr<BaseDemuxer> next;
   {
      std::lock_guard const lock(manager_->mutex_);
      BaseDemuxer* m = nullptr;
      if (from) {
         m = after(from);
      } else {
         stamp_ = engine.stamp();
         m = cast(engine.findNextG(nullptr, &bucket_));
      }
      while (m && !dynamic_cast<Demuxer*>(m)) m = after(m);
      if (!m) {
         stamp_ = 0;
         bucket_ = -1;
      }
      next = Ptr<BaseDemuxer>(m);
   }
   // The one left goes outside the lock.
   current_ = std::move(next);
}

DemuxerManager& globalNboAttrLogDemuxerManager() noexcept {
   // Made once and never freed: links may outlive every static.
   static DemuxerManager* const manager = [] {
      Ptr<DemuxerManager> const made = make<DemuxerManager>();  // NOLINT(bugprone-unhandled-exception-at-new)
      made->referencesLeak();
      return made.get();
   }();
   return *manager;
}

}  // namespace NboAttrLog
}  // namespace Vyr
