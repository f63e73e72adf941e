// StreamAdapter: the framework's part of a stream adapter, the object that
// replicates one entity over one attribute log. A model type's adapter
// (T::VyrNboAttrLogSa, made by the pattern) derives from
// Entity::VyrNboAttrLogSa and fills in the virtual operations; this base keeps
// the adapter's log, entity id, flow-out and state flags, and offers the
// services the model's writers and handlers call.
//
// An adapter belongs to the thread of its Link. It is held by its entity's
// callers, by its demultiplexer's table and by its flow-out queue; it holds
// its entity counted, or weakly when its flags carry `weak`. Only when its
// entity goes on another thread does it run there, and then it hands itself
// over to its link; meanwhile the link reaches the entity only through
// entityHeld().
#pragma once

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/TransferClock.h>
#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Notifiee.h>
#include <Vyr/objects/ValidPtr.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace Vyr {

class VyrAttr;
namespace NboAttrLog {
class Handover;
}

// The adapter's state flags, in its notification flag word.
namespace StreamFlag {
inline constexpr std::uint32_t readOnly = 0x4;               // writes need convertedToWritable first
inline constexpr std::uint32_t readOnlyProxy = 0x8;          // the peer may not write
inline constexpr std::uint32_t active = 0x10;                // an inbound update is being applied
inline constexpr std::uint32_t stale = 0x20;                 // writing suppressed; a member the peer left out of
                                                             // its whole transfer is told by the transfer clock
inline constexpr std::uint32_t weak = 0x40;                  // holds its entity weakly
inline constexpr std::uint32_t suppressed = 0x100;           // writing suppressed
inline constexpr std::uint32_t silent = stale | suppressed;  // either: the writers write nothing
inline constexpr std::uint32_t attachKept = 0x400;           // not passed to an attached element adapter
inline constexpr std::uint32_t syncGuard = 0x2000;           // a sync-mode change is being applied
inline constexpr std::uint32_t noFlowOut = 0x100000;         // no flow-out pending
inline constexpr std::uint32_t scheduledFlowOut = 0x400000;  // a flow-out pass is running
inline constexpr std::uint32_t reusedSilent = 0x2000000;     // a reused element adapter is not written
inline constexpr std::uint32_t writing = 0x4000000;          // writing allowed
inline constexpr std::uint32_t alwaysDefer = 0x8000000;      // defer even when the output has room
// What an element adapter takes of its parent adapter's flags.
inline constexpr std::uint32_t elementMask = 0xfa8fc3cf;
}  // namespace StreamFlag

class VYR_EXPORT StreamAdapter : public PtrInterface::NotifieeConst {
 public:
   using SyncMode = std::uint32_t;
   static SyncMode SyncModeInstance(std::uint32_t value) noexcept { return value; }
   enum AttrTransactionType : std::uint8_t { transactionBegin = 0, transactionAbort = 1, transactionEnd = 2 };
   struct DeserializationOptions {};

   StreamAdapter const* vyrStreamAdapter() const noexcept override { return this; }
   // The most parts an adapter has: one for each model type of its entity's
   // that extends another, and one for the type that extends none.
   static constexpr unsigned maxModelParts = 3;

   Ptr<NboAttrLog::Out> nboAttrLogOut() const noexcept { return out_; }
   // The same, not counted again: for a writer whose calls cannot move the
   // adapter to another log.
   Ptr<NboAttrLog::Out> const& nboAttrLogOutKept() const noexcept { return out_; }
   // The reader of the log's other direction: what the peer sends.
   Ptr<NboAttrLog::In> nboAttrLogIn() const noexcept { return out_ ? out_->reverseLog() : nullptr; }
   NboAttrLog::Demuxer* streamDemuxer() const noexcept { return out_ ? out_->demuxer() : nullptr; }
   // The demultiplexer is always the log's, read through it, so that no copy
   // outlives it: there is nothing to set.
   virtual void streamDemuxerIs(NboAttrLog::Demuxer* demuxer);
   EntityId entityId() const noexcept { return entityId_; }
   virtual void entityIdIs(EntityId id) { entityId_ = id; }
   // Gives the adapter `id` and binds it under that id in the demultiplexer;
   // an id from the peer is initialized on the log at once.
   virtual void doAssignEntityId(EntityId id, NboAttrLog::Demuxer* demuxer, bool fromPeer);
   // The same, as an element's adapter is handed the id that ends the peer's
   // element record.
   void doEntityIdIs(EntityId id, NboAttrLog::Demuxer* demuxer, bool fromPeer) {
      doAssignEntityId(id, demuxer, fromPeer);
   }
   // Whether the id is initialized on the log: the peer knows it. Until then
   // nothing the adapter writes may name it.
   bool entityIdInitialized() const noexcept { return entityIdInitialized_; }
   virtual void entityIdInitializedIs(bool known) { entityIdInitialized_ = known; }
   bool hasUnifiedEntityId() const noexcept { return false; }
   // This framework has no message channels.
   PtrInterface* msgChannel() const noexcept { return nullptr; }
   SyncMode syncMode() const noexcept { return syncMode_; }

   bool flag(std::uint32_t bits) const noexcept { return vyr_bitSet().has(bits); }
   // Sets state bits without a virtual call: no adapter class overrides
   // vyr_bitSetIs beyond this one. The flow-out pending flag is already in
   // step with the flow-out, so other bits need not set it again.
   void flagIs(std::uint32_t bits, bool on) noexcept {
      Vyr_BitSet flags = vyr_bitSet();
      flags.bitsIs(bits, on);
      if ((bits & StreamFlag::noFlowOut) != 0) {
         StreamAdapter::vyr_bitSetIs(flags);
      } else {
         NotifieeConst::vyr_bitSetIs(flags);
      }
   }
   // When the peer last sent this element again, or when the adapter was
   // made: an element adapter older than the open transfer of its collection
   // is one the peer left out.
   std::uint64_t heardAt() const noexcept { return heardAt_; }
   void heardNow() noexcept { heardAt_ = transferClockNow(); }
   // The flow-out pending flag always says whether there is a flow-out.
   void vyr_bitSetIs(Vyr_BitSet flags) final {
      flags.bitsIs(StreamFlag::noFlowOut, !flowOut_);
      NotifieeConst::vyr_bitSetIs(flags);
   }

   Ptr<NboAttrLog::FlowOut> flowOut() const noexcept { return flowOut_; }
   void flowOutSet(Ptr<NboAttrLog::FlowOut> fo);

   // The entity the adapter stands for; no reference for the caller.
   virtual Entity* vyrNotifierEntity() = 0;
   virtual Entity const* vyrNotifierEntity() const = 0;
   // That entity, held, or null when it is gone or on its way out. What the
   // link's thread reaches through the adapter on its own (passes, records,
   // look-ups by id) it reaches this way: the last pointer to a weakly held
   // entity may go on another thread meanwhile.
   Ptr<Entity> entityHeld() const noexcept {
      // An entity held counted cannot go elsewhere meanwhile: no guard needed.
      if (!isWeakReference()) return Ptr<Entity>(const_cast<Entity*>(static_cast<Entity const*>(rawNotifier())));
      return entityHeldUnder(entityGuard());
   }
   // The same for a link letting go of the adapter: while the entity is on
   // its way out elsewhere, the adapter keeps itself until the teardown has
   // let go of it too.
   Ptr<Entity> entityHeldElseKept() noexcept;
   // Taken where the link's thread and a releasing thread meet at the
   // entity; empty while no other thread can.
   std::unique_lock<std::mutex> entityGuard() const;

   // Services the model's writers and handlers call.
   bool convertedToWritable(bool) const noexcept { return !flag(StreamFlag::readOnly | StreamFlag::readOnlyProxy); }
   bool readOnlyRemoteOk(AttributeId) const noexcept { return false; }
   // What an adapter knows only while a record of the peer's is applied.
   // A scope that sets any of it opens the adapter's state, unless an outer
   // scope of the same adapter has; the state is on the stack of the frame
   // that opened it, chained from the innermost state of the thread, and
   // read as empty by an adapter that has none open. Adapters are many and
   // records applied at once few: no adapter carries its own.
   class ApplyingOpen;
   // Whether the adapter applies an arriving value of `id` and has not heard it yet.
   bool handlingFlowInFor(AttributeId id) const noexcept {
      Applying const* const state = applying();
      return state && state->flowInFor != 0 && state->flowInFor == id;
   }
   void flowInForIs(AttributeId id) noexcept {
      if (Applying* const state = applying()) state->flowInFor = id;
   }
   AttributeId flowInFor() const noexcept {
      Applying const* const state = applying();
      return state ? state->flowInFor : 0;
   }
   // Whether a record of the peer's for another attribute than `id` is being
   // applied; a removal's record names its collection negated.
   bool appliesOtherRow(AttributeId id) const noexcept {
      AttributeId const applied = flowInFor();
      return applied != 0 && applied != id && applied != -id;
   }
   // While an element record is applied: its collection and key, and
   // whether a reactor took that member over meanwhile (see the writers).
   struct ApplyingElement {
      AttributeId row = 0;
      void const* key = nullptr;
      bool takenOver = false;
   };
   ApplyingElement applyingElement() const noexcept {
      Applying const* const state = applying();
      return state ? state->element : ApplyingElement{};
   }
   void applyingElementIs(ApplyingElement element) noexcept {
      if (Applying* const state = applying()) state->element = element;
   }
   // While a peer's element record sets the values of a member that is
   // already here: whether it sets the value `id`. A hook of such a value is
   // the setter's echo, and what a reactor leaves changed goes when the
   // insert is done; a hook of any other is this end's own change.
   struct RepeatedValues {
      bool (*sets)(void const* record, AttributeId id) noexcept;
      void const* record;
   };
   bool repeatsRecord(AttributeId id) const noexcept {
      RepeatedValues const* const repeated = repeatedValues();
      return repeated && repeated->sets(repeated->record, id);
   }
   void repeatedValuesIs(RepeatedValues const* repeated) noexcept {
      if (Applying* const state = applying()) state->repeated = repeated;
   }
   RepeatedValues const* repeatedValues() const noexcept {
      Applying const* const state = applying();
      return state ? state->repeated : nullptr;
   }
   // Refuses a write to a read-only log of the attribute that `attr`
   // describes; a null record names none.
   [[noreturn]] void doThrowReadOnly(Ptr<VyrAttr const> const& attr) const;
   // A record from a peer that may only read: refused, naming the entity by
   // its full name; nothing applied.
   [[noreturn]] void refuseReadOnlyWrite() const;
   // With a flow-out pending, a change goes out at once only inside a pass.
   bool prepareImmediateTransmission(AttributeId id, bool noRoom) const noexcept;
   void sendTransactionMarker(AttributeId id, AttrTransactionType type, std::uint32_t n);
   bool continueFlowOut() const noexcept { return out_ && out_->continueFlowOut(); }
   // Schedules the entity's whole present state, once.
   void doThis();
   // An attribute id that no handler of the model knows.
   void doBaseVyrNboAttrLogSaMsg(AttributeId id, DeserializationOptions options, unsigned flags,
                                 Ptr<NboAttrLog::In> const& in);
   void doFixChildFlags(Ptr<StreamAdapter> const&) noexcept {}
   // The value that an adapter's collection step compares with 1.
   std::uint32_t demuxerCount() const noexcept { return 0; }

   // Operations the model's adapters fill in; the defaults do the framework's part.
   virtual AttributeId handleAttrFlowOut(AttributeId id);
   virtual void freeResyncState(Ptr<NboAttrLog::FlowOut> const& fo);
   virtual void vyrOnInit() {}
   virtual void vyrInstantiateSerialize() {}
   virtual void doSerializeOrphan() = 0;
   virtual void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned flags,
                                          Ptr<NboAttrLog::In> const& in) = 0;
   virtual void handleAttrTransaction(AttributeId id, AttrTransactionType type, std::uint32_t n);
   virtual Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<NboAttrLog::Out> const& out, ConnectDesc const& desc, bool b,
                                              AttributeId start);
   // Whether the element record of `element`, a member of collection `id`,
   // is owed to the peer: this end made or changed it and has not sent it.
   virtual bool owesElement(AttributeId id, Entity const& element) const {
      (void)id;
      (void)element;
      return false;
   }
   virtual void doNotification(AttributeId id, void* key) {
      (void)id;
      (void)key;
   }
   virtual void syncModeIs(SyncMode mode) { syncMode_ = mode; }
   // The peer sends the entity's whole state next, as it does for one it
   // has just announced.
   virtual void peerSendsWholeState() {}
   // The peer switched this entity to `mode`: every adapter of it that stands
   // under this end's id on a log of this thread takes the mode, with its
   // sync guard set meanwhile. A log of another thread is that thread's.
   virtual void handleSyncMode(SyncMode mode);
   virtual void vyrDoZombieReactors(bool zombie) { vyrMarkedForDeletionIs(zombie); }
   // The framework's record filters. A peer's records reach the adapter by
   // its entity id alone here, so there is no filter to set or take away.
   virtual void filterDel();
   virtual void filterIs(Ptr<PtrInterface> const& filter);
   virtual void setFilter(Ptr<PtrInterface> const& filter);
   // Moves the adapter to another log, or to none.
   virtual void doRemountSelf(Ptr<NboAttrLog::Out> const& out);

   // An error in one of the entity's reactors closes the link.
   using PtrInterface::NotifieeConst::onNotificationException;
   void onNotificationException(AttributeId id) override;
   // The entity is going: the peer forgets it. On a thread other than its
   // link's, the adapter is handed over to the link once the entity is gone.
   void onZeroReferences() override;
   // Called by the entity's destructor, under entityGuard(), when it no
   // longer touches the adapter, with the entity's serial.
   bool handOverDue() const noexcept { return handingOver_; }
   void handOverIfDue(std::uint64_t serial) noexcept;
   // Whether a hand-over waits: the adapter is its link's to change.
   bool handingOver() const;

   // Marks the adapter active for one inbound update.
   class IsActiveAnchor {
    public:
      IsActiveAnchor() noexcept = default;
      ~IsActiveAnchor() { telIs(nullptr); }
      IsActiveAnchor(IsActiveAnchor const&) = delete;
      IsActiveAnchor& operator=(IsActiveAnchor const&) = delete;
      void telIs(StreamAdapter* adapter) noexcept {
         if (adapter_) adapter_->flagIs(StreamFlag::active, false);
         adapter_ = adapter;
         if (adapter_) adapter_->flagIs(StreamFlag::active, true);
      }

    private:
      StreamAdapter* adapter_ = nullptr;
   };
   // Marks a flow-out pass for its length.
   class HandlingScheduledFlowOutAnchor {
    public:
      explicit HandlingScheduledFlowOutAnchor(StreamAdapter* adapter);
      ~HandlingScheduledFlowOutAnchor();
      HandlingScheduledFlowOutAnchor(HandlingScheduledFlowOutAnchor const&) = delete;
      HandlingScheduledFlowOutAnchor& operator=(HandlingScheduledFlowOutAnchor const&) = delete;

    private:
      Ptr<StreamAdapter> adapter_;
      bool saved_;
   };

 protected:
   StreamAdapter(Vyr_BitSet bits, unsigned flags, Ptr<NboAttrLog::Out> const& out, PtrInterface* context);
   ~StreamAdapter() override;

   // How many parts of the model's adapter have run their constructors to
   // the end.
   unsigned constructedParts() const noexcept { return constructedParts_; }
   void constructedPartsIs(unsigned parts) noexcept { constructedParts_ = static_cast<std::uint8_t>(parts); }
   // Whether the demultiplexer of the adapter's log keeps a held state of
   // one of its model parts (0 for the type that extends none, 1 for one
   // that extends it, ...), which the demultiplexer gives by adapter and
   // part. Every part's goes when the adapter leaves the log or its entity
   // goes.
   bool holdsState() const noexcept { return held_; }
   // Replaces part `layer`'s; null drops it. An adapter on a log without a
   // demultiplexer has nowhere to keep one.
   void heldStateIs(unsigned layer, std::unique_ptr<NboAttrLog::HeldState> state);

 private:
   struct Applying {
      StreamAdapter const* adapter = nullptr;
      Applying* outer = nullptr;
      RepeatedValues const* repeated = nullptr;
      ApplyingElement element;
      AttributeId flowInFor = 0;
   };
   // Mostly none is open, or the innermost is the adapter's own.
   Applying* applying() const noexcept {
      Applying* const state = innermost_;
      if (!state || state->adapter == this) return state;
      return outerApplying(state->outer);
   }
   Applying* outerApplying(Applying* state) const noexcept;
   // The innermost applying state open on this thread; null while none is.
   [[gnu::tls_model("initial-exec")]] static constinit thread_local Applying* innermost_;

   // Drops the held states of every part.
   void heldStatesDel() noexcept;
   Ptr<Entity> entityHeldUnder(std::unique_lock<std::mutex> const& guard) const noexcept;
   // Under entityGuard(): the adapter holds itself until its hand-over.
   void keptForHandOver() noexcept;

   // No field leaves a hole: an adapter lives as long as its entity, one
   // per entity and log. The bits and the flag after them fill the end of
   // the reactor base, the rest go widest first. The bits are changed on the
   // link's thread, or under its claim by a thread that releases an entity;
   // handingOver_ is a byte of its own, as it is set under the entity guard.
   bool entityIdInitialized_ : 1 = false;
   bool done_ : 1 = false;
   std::uint8_t constructedParts_ : 2 = 0;
   bool held_ : 1 = false;
   // The demultiplexer's: whether the adapter is in its queue of output
   // owed, whether an entry of it stands there (live while queued, else one
   // to skip), and whether its entity has gone since it was bound.
   friend class NboAttrLog::Demuxer;
   bool queued_ : 1 = false;
   bool entered_ : 1 = false;
   bool gone_ : 1 = false;
   // Set, under entityGuard(), while a hand-over waits for the entity's end:
   // by the releasing thread, or by a link that let go first. Meanwhile the
   // adapter holds a reference to itself, which the hand-over takes.
   bool handingOver_ = false;
   // Binds the adapter to `out`; each log counts the adapters bound to it.
   void outIs(Ptr<NboAttrLog::Out> const& out) noexcept;
   Ptr<NboAttrLog::Out> out_;
   // The hand-over of the log it was made for; never changed, so another
   // thread may read it.
   Ptr<NboAttrLog::Handover> const handover_;
   Ptr<NboAttrLog::FlowOut> flowOut_;
   EntityId entityId_ = 0;
   std::uint64_t heardAt_ = transferClockNow();
   SyncMode syncMode_ = 0;
   // The demultiplexer's: since which wake the adapter waits for an entity
   // id (0: it does not).
   std::uint32_t waitEpoch_ = 0;
};

// Opens the adapter's applying state for a scope, unless an outer scope
// has; with no adapter it opens none. The adapter outlives the scope:
// whoever opens one holds the adapter meanwhile.
class StreamAdapter::ApplyingOpen {
 public:
   explicit ApplyingOpen(StreamAdapter const* adapter) noexcept {
      if (!adapter || adapter->applying()) return;
      state_.adapter = adapter;
      state_.outer = innermost_;
      innermost_ = &state_;
   }
   // The same for a record of attribute `id`: the adapter applies it.
   ApplyingOpen(StreamAdapter& adapter, AttributeId id) noexcept : ApplyingOpen(&adapter) {
      if (state_.adapter) {
         state_.flowInFor = id;
      } else {
         outer_ = &adapter;
         adapter.flowInForIs(id);
      }
   }
   // Scopes end in the reverse order of their making, on the same thread.
   ~ApplyingOpen() {
      if (state_.adapter) innermost_ = state_.outer;
      // Applied inside an outer scope of the same adapter: the record is done.
      if (outer_) outer_->flowInForIs(0);
   }
   ApplyingOpen(ApplyingOpen const&) = delete;
   ApplyingOpen& operator=(ApplyingOpen const&) = delete;

 private:
   Applying state_;
   StreamAdapter* outer_ = nullptr;
};

class Entity::VyrNboAttrLogSa : public StreamAdapter {
 protected:
   using StreamAdapter::StreamAdapter;
};

// Raised when a stream adapter of `typeName` is bound to an entity of another class.
[[noreturn]] VYR_EXPORT void throwWrongNotifier(char const* typeName);
// Refuses what a peer that may only read sent; `what` names the entity or
// the record.
[[noreturn]] void throwReadOnlyWrite(String8 const& what, NboAttrLog::Out const* out);

namespace MsgChannel {
// Which entity is being deserialised, for the process's message-channel
// constrainer; this framework has none, so the guard keeps nothing.
class VYR_EXPORT DeserializingEidAnchor {
 public:
   DeserializingEidAnchor(EntityId const&, Entity*) noexcept {}
   DeserializingEidAnchor(DeserializingEidAnchor const&) = delete;
   DeserializingEidAnchor& operator=(DeserializingEidAnchor const&) = delete;
};
}  // namespace MsgChannel

}  // namespace Vyr
