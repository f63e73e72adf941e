// The inbound side of one attribute log, and the bookkeeping of both
// directions: which adapter stands under which entity id, the flow state of
// entities whose strings arrive in parts, the adapters that owe output, and
// the copies a Link waits to mirror.
//
// Owned by one Link and used on its thread. Its tables hold adapters
// counted; an adapter leaves them when its entity is destroyed or forgotten.
// An entity whose last pointer goes on another thread reaches it through its
// hand-over, which the link's next call drains.
#pragma once

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/objects/HashMap.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/IdTable.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Vyr {

class StreamAdapter;

// A member of the process's table of demultiplexers: any demultiplexer, under
// a name no other one has while it is listed.
class VYR_EXPORT BaseDemuxer : public PtrInterface {
 public:
   explicit BaseDemuxer(Name name) noexcept : name_(std::move(name)) {}

   Name const& name() const noexcept { return name_; }

   friend Name vyrMapKey(BaseDemuxer const& d) noexcept { return d.name_; }
   friend BaseDemuxer* vyrMapNext(BaseDemuxer const& d) noexcept { return d.next_.get(); }
   friend void vyrMapNextIs(BaseDemuxer& d, BaseDemuxer* next) noexcept { d.next_.ptrAssign(next); }

 protected:
   ~BaseDemuxer() override;

 private:
   Name name_;
   Ptr<BaseDemuxer> next_;
};

namespace NboAttrLog {

// What other threads leave for a link: the adapters whose entities went
// there. Each adapter holds its link's hand-over, so a thread that hands one
// over never touches the link, and a link that goes first closes it.
class VYR_EXPORT Handover : public PtrInterface {
 public:
   struct Gone {
      Ptr<StreamAdapter> adapter;
      std::uint64_t serial;
   };
   Handover() noexcept;
   ~Handover() override;

   // The link's thread: the one that made it or that called it last. It
   // changes under the claim, and a release decides under the claim whether
   // to write to the link itself or to hand over: a link handed to another
   // thread is that thread's from its first call there, and a release on
   // the old thread meanwhile is either done before that call or handed over.
   void threadIs(std::thread::id thread) noexcept;
   bool elsewhere() const noexcept { return thread_.load(std::memory_order_relaxed) != std::this_thread::get_id(); }
   // Held by a release that may write to the link, and taken by the link's
   // calls; empty while no other thread can be.
   std::unique_lock<std::recursive_mutex> claim();

   // Keeps the adapter of an entity gone for the link; nothing once closed.
   void goneIs(StreamAdapter* adapter, std::uint64_t serial);
   bool pending() const noexcept { return pending_.load(std::memory_order_acquire); }
   std::vector<Gone> taken();
   // The link is going: what waits is dropped, and nothing more is kept.
   void close() noexcept;
   // Where the link's thread and a releasing thread meet at one of the
   // link's adapters: its entity pointer and its hand-over. Not held while
   // calling the others.
   std::unique_lock<std::mutex> adapterGuard() { return std::unique_lock(mutex_); }

 private:
   std::atomic<std::thread::id> thread_{std::this_thread::get_id()};
   std::atomic<bool> pending_{false};
   std::recursive_mutex claim_;  // taken before mutex_, never after
   std::mutex mutex_;
   bool closed_ = false;
   std::vector<Gone> gone_;
};

// What a peer may make this end hold. A record that would go past a limit
// closes the link with a range error, and nothing of it is applied.
struct Limits {
   std::uint32_t peerEntities = 1u << 20;         // entities the peer announced and has not destroyed
   std::uint32_t partialStringBytes = 64u << 20;  // bytes held of strings that arrive in parts
};

// A bound adapter's id, as the demultiplexer's table reads it: each adapter
// stands there under its own id, so an entry holds the adapter alone.
struct IdOfAdapter {
   std::uint64_t operator()(Ptr<StreamAdapter> const& adapter) const noexcept;
};

class VYR_EXPORT Demuxer : public BaseDemuxer {
 public:
   // Named after the peer, and numbered, so that each has its own name.
   explicit Demuxer(Name const& peerName = Name());
   ~Demuxer() override;

   // The flow state of the entity with this id, or null.
   Ptr<FlowIn> flowIn(EntityId const& id) const noexcept {
      // Asked for every record, and mostly empty.
      return flowIns_.size() == 0 ? nullptr : Ptr<FlowIn>(flowIns_.find({id}));
   }
   // The flow state of this id, made when there is none.
   Ptr<FlowIn> flowInIs(EntityId const& id);
   void flowInDel(EntityId const& id) noexcept;
   std::uint32_t flowIns() const noexcept { return flowIns_.size(); }
   // Bytes of a string in parts are about to be held: past the limit, an error.
   void partialBytesInc(std::size_t n);

   Limits const& limits() const noexcept { return limits_; }
   void limitsIs(Limits const& limits) noexcept { limits_ = limits; }
   // A root this end mounted, and what the peer may do with it. A peer given
   // read-only mounts alone may send nothing that this end would keep.
   void mountedIs(bool readOnly) noexcept { (readOnly ? readOnlyMounted_ : readWriteMounted_) = true; }
   bool peerReadOnly() const noexcept { return readOnlyMounted_ && !readWriteMounted_; }
   // Refuses, before anything changes, a mount that would leave the peer
   // read-only while this end holds entities of its: it could no longer
   // change nor destroy them.
   void mountCheck(bool readOnly) const;
   // Whether the peer may change the entity of `adapter`, or with none make
   // one here. Every inbound record asks this alone.
   bool peerMayWrite(StreamAdapter const* adapter) const noexcept;

   // Adapters by entity id.
   Ptr<StreamAdapter> reactor(EntityId id) const noexcept;
   void reactorIs(EntityId id, Ptr<StreamAdapter> const& adapter);
   Ptr<StreamAdapter> reactorDel(EntityId id) noexcept;
   std::size_t reactors() const noexcept { return adapters_.size(); }
   // The entity an id names; an id this end does not know is an error.
   Ptr<Entity> entity(EntityId id) const;
   // A fresh id of this end: bit 0 set.
   EntityId newEntityId() noexcept { return (nextId_++ << 1) | 1u; }
   static constexpr bool isOwnId(EntityId id) noexcept { return (id & 1u) != 0; }

   // Refuses, before anything changes, the peer's announcement of `id` for
   // `present` (null for an entity new here): an id that names nothing, one
   // in use for another entity, one of this end's that it did not give
   // `present`, or one past the link's limit of the peer's entities.
   void announcementCheck(EntityId id, Entity const* present) const;

   // Whether an element present under its key is another entity than the
   // one the peer announces with `id`: it has, or had, another id here.
   bool checkEphemeralEntityDeletion(Entity* element, EntityId const& id, bool) const noexcept;
   // The entity of an adapter that left the table under `id` lives on: its
   // id is kept for checkEphemeralEntityDeletion.
   void historyIs(Entity const& e, EntityId id);

   // Output owed: an adapter with a flow-out waits in this queue for a pass.
   void createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& desc, bool b, AttributeId start);
   void scheduledIs(Ptr<StreamAdapter> const& adapter);
   // Adapters in the queue of output owed.
   std::size_t scheduled() const noexcept { return scheduled_.size() - unqueued_; }
   // Runs flow-out passes while the output has room; whether one wrote.
   bool flowOutPasses();
   // Whether an adapter owes output that it could write now.
   bool owesOutput() const noexcept;
   // Tells the adapters that wait for an entity id to try again.
   void waitersWake() noexcept {
      if (++wakeEpoch_ == 0) epochsWrapped();
   }

   // The entity of an adapter is going: the peer forgets it.
   void entityGone(StreamAdapter* adapter, std::uint64_t serial) noexcept;
   Ptr<Handover> const& handover() const noexcept { return handover_; }
   // What adapters of this log need only for a while, by adapter and part
   // (StreamAdapter::holdsState, heldStateIs).
   HeldState* heldState(StreamAdapter const* adapter, unsigned layer) const noexcept {
      std::uint64_t const key = heldKey(adapter, layer);
      if (key == lastHeldKey_) return lastHeld_;
      HeldState* const* const found = held_.find(key);
      if (!found) return nullptr;
      lastHeldKey_ = key;
      lastHeld_ = *found;
      return lastHeld_;
   }
   void heldStateIs(StreamAdapter const* adapter, unsigned layer, std::unique_ptr<HeldState> state);
   static constexpr std::uint64_t heldPartMask = 3;
   // Drops one part's; whether the adapter still has one of its first `parts`.
   bool heldStateDel(StreamAdapter const* adapter, unsigned layer, unsigned parts) noexcept;
   void heldStatesDel(StreamAdapter const* adapter) noexcept;
   // Forgets the entities that went on other threads; the link's thread
   // calls it, and is the link's thread from then on.
   void handoversTake() noexcept;
   // Applies the records that are whole in the reader.
   void deliver(In& in);

   // Entities made from a name that an announcement of that type and name
   // updates, in place of making a new one.
   void mirrorIs(Ptr<Entity> const& copy);
   Ptr<Entity> mirror(Name const& typeName, Name const& name) const noexcept;

   // What the tables hold now; each is bounded by the entities that need it,
   // so a test can tell a leak from a busy link.
   struct Sizes {
      std::size_t adapters = 0;      // adapters by entity id
      std::size_t peerEntities = 0;  // of them, those under the peer's ids
      std::size_t scheduled = 0;     // entries of the output queue, those of entities gone included
      std::size_t flowIns = 0;       // flow states of transfers and strings in parts
      std::size_t keysOwed = 0;      // keys whose change or removal a flow-out owes the peer
      std::size_t history = 0;       // ids kept to tell an entity that comes back
      std::size_t named = 0;         // named entities the peer announced
      std::size_t heldStates = 0;    // adapters' held states
   };
   Sizes sizes() const noexcept;

   void unknownEnumsInc(std::uint32_t n) noexcept { unknownEnums_ += n; }
   std::uint32_t unknownEnums() const noexcept { return unknownEnums_; }

   // The first error of the link; it stays until the link is gone.
   void failed(std::exception_ptr error) noexcept;
   std::exception_ptr error() const noexcept { return error_; }

   Ptr<Out> out() const noexcept { return out_; }
   Ptr<In> in() const noexcept { return in_; }
   void connectionIs(Ptr<Out> const& out, Ptr<In> const& in) noexcept;
   // Drops every adapter of this log from it, unbinding them.
   void shutdown() noexcept;

 private:
   // One record, read past its header and begin token, which `header` holds.
   void record(In& in, std::byte const* header);
   void wholeEntity(In& in);
   bool runPass(StreamAdapter& adapter);
   // reactor(id), inline where it is called for every record.
   [[gnu::always_inline]] Ptr<StreamAdapter> reactorOf(EntityId id) const noexcept;
   // Takes an adapter whose entity has gone out of the queue.
   void unqueue(StreamAdapter& adapter) noexcept;
   // The wakes counted round: every adapter that waited tries again, as it
   // would at any wake, before an epoch it waited since comes back.
   void epochsWrapped() noexcept;

   HashMap<FlowIn, StreamKey> flowIns_;
   // Few at once: those of the entities that the peer sends whole just now.
   // Keyed by the adapter's address, whose low bits are free, and the part;
   // the table owns each state.
   static std::uint64_t heldKey(StreamAdapter const* adapter, unsigned layer) noexcept {
      return reinterpret_cast<std::uintptr_t>(adapter) | layer;
   }
   IdTable<HeldState*> held_;
   // The state last found there: an entity's records come in runs, each of
   // which asks for it. Forgotten whenever a state leaves the table; 0 is
   // no key.
   mutable std::uint64_t lastHeldKey_ = 0;
   mutable HeldState* lastHeld_ = nullptr;
   // Asked on every record, and bounded by the live entities that need it.
   IdTable<Ptr<StreamAdapter>, IdOfAdapter> adapters_;
   // The adapter last found there and its id: records mostly come in runs
   // for one entity. Forgotten whenever an adapter leaves the table; 0 is
   // no id.
   mutable EntityId lastFoundId_ = 0;
   mutable StreamAdapter* lastFound_ = nullptr;
   // The id that a live entity had here once its adapter left the table, by
   // the entity's serial: a record that makes its member again tells a new
   // entity from one that came back. A bound adapter holds its own id, so a
   // mount keeps nothing here, and asks no entity for its serial.
   IdTable<EntityId> history_;
   // The entries that the last sweep of the history kept.
   std::size_t historyKept_ = 0;
   Limits limits_;
   std::uint32_t peerEntities_ = 0;
   std::size_t partialBytes_ = 0;
   // Whether a root was ever mounted so: remounts leave them as they are.
   bool readOnlyMounted_ = false;
   bool readWriteMounted_ = false;
   std::deque<Ptr<StreamAdapter>> scheduled_;
   // Entries of adapters whose entity has gone, skipped when their turn comes.
   std::size_t unqueued_ = 0;
   // Copies given to mirrorIs, and the named entities the peer announced, by
   // type and name: each its whole bytes, a NUL among them.
   using NamedKey = std::pair<Name, Name>;
   std::map<NamedKey, Ptr<Entity>> mirrors_;
   std::map<NamedKey, Ptr<Entity>> named_;
   // Counted in 32 bits, as an adapter keeps it; 0 is no wake.
   std::uint32_t wakeEpoch_ = 1;
   EntityId nextId_ = 1;
   std::uint32_t unknownEnums_ = 0;
   std::exception_ptr error_;
   Ptr<Out> out_;
   Ptr<In> in_;
   Ptr<Handover> handover_ = make<Handover>();
};

// The process's table of demultiplexers, for messages that reach an entity
// on every log at once. A link lists its demultiplexer while it lives.
// Threads make and drop links at once, so the table is locked; a walk holds
// it only while it steps, so whatever a step's caller does, closing links
// included, the walk goes on with the member that follows.
//
//    for (auto it = globalNboAttrLogDemuxerManager().nboDemuxerIterator(); it; ++it) it->...
class VYR_EXPORT DemuxerManager : public PtrInterface {
 public:
   class NboDemuxerIterator;

   // Lists a demultiplexer; one of the same name raises NameInUseException.
   void demuxerIs(Ptr<BaseDemuxer> const& demuxer);
   // Takes it out, when it is listed.
   void demuxerDel(BaseDemuxer* demuxer) noexcept;
   std::uint32_t demuxers() const;

   // Stands on the first attribute-log demultiplexer of the table, in its order.
   NboDemuxerIterator nboDemuxerIterator();

 private:
   mutable std::mutex mutex_;
   HashMap<BaseDemuxer, Name> table_;
};

// Walks the attribute-log demultiplexers of a table, passing over the other
// kinds. It holds the one it stands on and the table.
class VYR_EXPORT DemuxerManager::NboDemuxerIterator {
 public:
   explicit NboDemuxerIterator(Ptr<DemuxerManager> manager);
   NboDemuxerIterator(NboDemuxerIterator&&) noexcept = default;
   NboDemuxerIterator& operator=(NboDemuxerIterator&&) noexcept = default;
   ~NboDemuxerIterator();

   explicit operator bool() const noexcept { return static_cast<bool>(current_); }
   Demuxer* get() const noexcept { return static_cast<Demuxer*>(current_.get()); }
   Demuxer* operator->() const noexcept { return get(); }
   void advance();
   NboDemuxerIterator& operator++() {
      advance();
      return *this;
   }

 private:
   // From the member after `from` (the first with null) to the next
   // attribute-log one, under the table's lock.
   void stepFrom(BaseDemuxer* from);

   std::uint32_t stamp_ = 0;
   std::int32_t bucket_ = -1;
   HashMap<BaseDemuxer, Name> const* map_;
   Ptr<BaseDemuxer> current_;
   Ptr<DemuxerManager> manager_;
};

VYR_EXPORT DemuxerManager& globalNboAttrLogDemuxerManager() noexcept;

}  // namespace NboAttrLog
}  // namespace Vyr
