// The stream adapter of every model type, written once over its attribute
// table: T::VyrNboAttrLogSa replicates one T over one attribute log.
//
//    link->mountIs(config);      // the root's adapter, and through its
//                                // collections the adapters of its elements
//
// Per table row it writes: a mutable value as an update record (one scalar
// writer), an instantiating collection's member as an element or deletion
// record (one element writer), a whole collection between transaction
// markers (one collection pass); what the output cannot take waits in the
// adapter's flow-out (one driver, handleAttrFlowOut). Inbound records go
// through one prologue and are applied through the entity's own mutators and
// inserts; a whole collection's end marker sweeps away what the peer did not
// send (one mark-and-sweep).
//
// The adapter hears its entity through its companion reactor, which sits at
// the head of the entity's reactor list, holds the entity weakly and the
// adapter by a plain pointer. The adapter holds its entity counted unless its
// flags say weak. It belongs to the thread of its link.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

namespace NboAttrLog::FrameworkId {
inline constexpr AttributeId neverStarted = 0x7fffffff;  // a flow-out made by a deferring hook
}

// ------------------------------------------------------------ dirty keys

// One key of a collection whose record is owed, and whether the peer may
// hold a member under it: one made and deleted before it was sent owes nothing.
template <class K>
class DirtyEntry : public PtrInterface {
 public:
   DirtyEntry(K key, bool flag) : key_(std::move(key)), flag_(flag) {}
   K const& key() const noexcept { return key_; }
   bool flag() const noexcept { return flag_; }
   void flagIs(bool flag) noexcept { flag_ = flag; }

   friend K vyrMapKey(DirtyEntry const& e) noexcept { return e.key_; }
   friend DirtyEntry* vyrMapNext(DirtyEntry const& e) noexcept { return e.next_.get(); }
   friend void vyrMapNextIs(DirtyEntry& e, DirtyEntry* next) noexcept { e.next_.ptrAssign(next); }

 private:
   K key_;
   bool flag_;
   Ptr<DirtyEntry> next_;
};

template <class K>
class DirtyMap : public HashMap<DirtyEntry<K>, K> {
 public:
   ~DirtyMap() {
      for (typename DirtyMap::Iterator it(this); it; it.advance()) this->deleteMember(it.get());
   }
   // Once the peer may hold the key, it may until the key's record is sent.
   void dirtyIs(K const& key, bool peerMayHold) {
      if (DirtyEntry<K>* const present = this->find(key)) return present->flagIs(present->flag() || peerMayHold);
      this->newMember(make<DirtyEntry<K>>(key, peerMayHold).get());
   }
   bool dirtyDel(K const& key) noexcept {
      DirtyEntry<K>* const present = this->find(key);
      if (!present) return false;
      Ptr<DirtyEntry<K>> const hold(present);
      this->deleteMember(present);
      return hold->flag();
   }
   // Forgets a key the peer cannot hold; whether it was one.
   bool unheardDel(K const& key) noexcept {
      DirtyEntry<K> const* const present = this->find(key);
      return present && !present->flag() && (dirtyDel(key), true);
   }
};

namespace detail {

// An instantiating collection: its members have stream adapters of their own.
template <class Row>
inline constexpr bool isCollectionRow = Row::kind == RowKind::collection;
template <class Row>
inline constexpr bool isReferenceRow = Row::kind == RowKind::referenceCollection;
// A collection of either kind: its members travel by key.
template <class Row>
inline constexpr bool isKeyedRow = isCollectionRow<Row> || isReferenceRow<Row>;
template <class Row>
inline constexpr bool isScalarRow = Row::kind == RowKind::mutableValue;
// A string travels in parts.
template <class Row>
constexpr bool stringRow() {
   if constexpr (isScalarRow<Row>) {
      return std::is_same_v<typename Row::Value, String8>;
   } else {
      return false;
   }
}
template <class Row>
inline constexpr bool isStringRow = stringRow<Row>();
// The rows a stream adapter writes after the entity exists.
template <class Row>
inline constexpr bool isReplicatedRow = isKeyedRow<Row> || isScalarRow<Row>;
// Whether a table has an instantiating collection; only such a type reads
// the wrapper that names one of them.
template <class Table>
constexpr bool hasCollectionRow(Table const& table) {
   return table.any([](auto const& row) { return isCollectionRow<std::remove_cvref_t<decltype(row)>>; });
}
// A value without a hook is nobody's to hear, and does not travel.
template <class Row>
constexpr bool replicates(Row const& row) noexcept {
   if constexpr (isScalarRow<Row>) {
      return row.hook != nullptr;
   } else {
      return isReplicatedRow<Row>;
   }
}

struct NoDirtyMap {};
template <class Row>
auto dirtyMapOf() {
   if constexpr (isKeyedRow<Row>) {
      return DirtyMap<typename Row::Key>();
   } else {
      return NoDirtyMap();
   }
}
template <class Table>
struct DirtyMapsOf;
template <class... Rows>
struct DirtyMapsOf<Table<Rows...>> {
   using type = std::tuple<decltype(dirtyMapOf<Rows>())...>;
};

// Calls f(row, index) for each row of a table.
template <class Table, class F>
void eachRowIndexed(Table const& table, F&& f) {
   [&]<std::size_t... I>(std::index_sequence<I...>) {
      (f(std::get<I>(table.rows), std::integral_constant<std::size_t, I>()), ...);
   }
   (std::make_index_sequence<Table::size>());
}

// The dirty bit of a replicated row: bit 1 for the first, on in row order.
template <class Table>
std::uint32_t bitOf(Table const& table, AttributeId id) noexcept {
   std::uint32_t bit = 0;
   std::uint32_t next = 0x2;
   table.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (isReplicatedRow<Row>) {
         if (row.id == id) bit = next;
         next <<= 1;
      }
   });
   return bit;
}

// Runs `write` until its record goes out whole: one cut short because an
// entity had to be announced first is written again.
template <class Write>
void writeWhole(Write&& write) {
   for (;;) {
      try {
         Expect const guard(ExceptionIds::attrLogRecord);
         write();
         return;
      } catch (AttrLogRecordException const&) {
         // The announcement went out; the record goes again.
      }
   }
}

[[noreturn]] inline void throwStringTooLong(char const* name, std::uint32_t bytes) {
   throwRangeException(format("attribute log: %s of %u bytes is longer than the longest string, %u bytes", name, bytes,
                              NboAttrLog::maxStringBytes));
}

}  // namespace detail

// ------------------------------------------------------------ the flow-out

// What one adapter of a T still owes: a has-synced bit per collection, a
// dirty bit per mutable value (bits from 0x2 on, in row order), and the keys
// of each collection whose records are owed.
template <class T>
class VYR_EXPORT EntityFlowOut : public NboAttrLog::FlowOut {
   using Table = std::remove_cvref_t<decltype(fullTable<T>)>;

 public:
   EntityFlowOut(Ptr<NboAttrLog::Out> const& out, StreamAdapter* adapter, ConnectDesc const& desc, bool b,
                 AttributeId start)
       : NboAttrLog::FlowOut(out, adapter, desc, b, start) {
      auto const s = static_cast<std::uint32_t>(start);
      fullTable<T>.each([&](auto const& row) {
         using Row = std::remove_cvref_t<decltype(row)>;
         auto const id = static_cast<std::uint32_t>(row.id);
         if constexpr (detail::isKeyedRow<Row>) bitIs(row.id, s > id);
         // A mutable constructor value travels in the record that announces
         // the entity; only the others are owed.
         if constexpr (detail::isScalarRow<Row> && !ConstructorParamRow<Row>) {
            if (detail::replicates(row)) bitIs(row.id, s <= id);
         }
      });
   }

   std::uint32_t vyrDirtyBitSet0() const noexcept { return dirty_; }
   bool bit(AttributeId id) const noexcept { return (dirty_ & detail::bitOf(fullTable<T>, id)) != 0; }
   void bitIs(AttributeId id, bool on) noexcept {
      std::uint32_t const b = detail::bitOf(fullTable<T>, id);
      dirty_ = on ? dirty_ | b : dirty_ & ~b;
   }

   template <std::size_t I>
   auto& dirtyMap() noexcept {
      return std::get<I>(maps_);
   }

   bool hasDirtyAttributes() const override {
      if (NboAttrLog::FlowOut::hasDirtyAttributes()) return true;
      bool dirty = false;
      detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
         using Row = std::remove_cvref_t<decltype(row)>;
         if constexpr (detail::isKeyedRow<Row>) {
            dirty = dirty || !std::get<decltype(index)::value>(maps_).empty() || !bit(row.id);
         }
         if constexpr (detail::isScalarRow<Row>) dirty = dirty || bit(row.id);
      });
      return dirty;
   }
   std::size_t keysOwed() const noexcept override {
      std::size_t n = 0;
      detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
         if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) {
            n += std::get<decltype(index)::value>(maps_).size();
         }
      });
      return n;
   }

 private:
   std::uint32_t dirty_ = 0;
   typename detail::DirtyMapsOf<Table>::type maps_;
};

// ------------------------------------------------------------ the adapter

// Whether a reference collection keys its entries by their targets' names:
// its records then carry no key.
template <class Row>
inline constexpr bool keyedByTargetName = !requires(typename Row::Key k, TargetPtr<Row> t) {
   new typename Row::Member(k, t);
};

// Whether an element record of a collection starts with the member's name.
template <class Row>
inline constexpr bool elementNamed = takesNameFirst<typename Row::Member>&& std::is_same_v<typename Row::Key, Name>;

template <class T>
class VYR_EXPORT EntityStreamAdapter : public Entity::VyrNboAttrLogSa {
 public:
   using Bits = PtrInterface::NotifieeConst::Vyr_BitSet;
   using FlowOut = EntityFlowOut<T>;
   class VyrNboAttrLogSaAdapter_;

   EntityStreamAdapter(Bits bits, Ptr<T> const& entity, unsigned flags, Ptr<NboAttrLog::Out> const& out,
                       PtrInterface* context);
   ~EntityStreamAdapter() override;

   Ptr<T> notifier() const noexcept { return Ptr<T>(typedEntity()); }
   Entity* vyrNotifierEntity() const override { return typedEntity(); }
   Ptr<FlowOut> flowOut() const noexcept { return Ptr<FlowOut>(static_cast<FlowOut*>(StreamAdapter::flowOut().get())); }

   void notifierIs(Ptr<PtrInterface const> const& n) override;
   void hasNotificationActiveIs(bool on) override;
   void vyrDoZombieReactors(bool zombie) override;

   Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<NboAttrLog::Out> const& out, ConnectDesc const& desc, bool b,
                                      AttributeId start) override;
   void doSerializeOrphan() override;
   void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned flags,
                                  Ptr<NboAttrLog::In> const& in) override;
   void handleAttrTransaction(AttributeId id, AttrTransactionType type, std::uint32_t n) override;
   AttributeId handleAttrFlowOut(AttributeId id) override;
   void freeResyncState(Ptr<NboAttrLog::FlowOut> const& fo) override;
   void vyrInstantiateSerialize() override;
   bool owesElement(AttributeId id, Entity const& element) const override;
   void doNotification(AttributeId id, void const* key) override;
   void syncModeIs(SyncMode mode) override;
   void doRemountSelf(Ptr<NboAttrLog::Out> const& out) override;

   // A change of attribute `id` (and, for a collection, of the member under
   // `key`), heard through the companion.
   void heard(AttributeId id, void const* key);
   // Announces a member of collection `id`: its adapter and element record.
   void childAttrLogIs(AttributeId id, Ptr<Entity> const& element);
   void reactorException(AttributeId id) { StreamAdapter::onNotificationException(id); }
   void reactorZeroReferences() { StreamAdapter::onZeroReferences(); }

 private:
   template <class Row>
   using Member = typename Row::Member;
   template <class Row>
   using MemberAdapter = EntityStreamAdapter<typename Row::Member>;

   T* typedEntity() const noexcept { return const_cast<T*>(static_cast<T const*>(rawNotifier())); }
   Bits childBits() const noexcept { return Bits(vyr_bitSet().word() & StreamFlag::elementMask); }
   void deferTo(AttributeId id);
   // Writes a record whole. When it names an entity that the peer cannot
   // take yet, what `owe` marks waits, the flow-out stops at `id` until it
   // can be written, and the result is false.
   template <class Write, class Owe>
   bool writeOrWait(AttributeId id, Write&& write, Owe&& owe);
   // The record of a collection's removal: the key alone.
   template <class Row>
   void writeRemoval(Row const& row, typename Row::Key const& key, Ptr<NboAttrLog::Out> const& out);
   void collectionStep();
   void syncModeMessage(NboAttrLog::In& in);
   template <class F>
   void eachReplicated(AttributeId id, F&& f);

   template <class Row>
   void scalarWriter(Row const& row);
   template <class Row>
   void writeScalar(Row const& row, Ptr<NboAttrLog::Out> const& out);
   template <class Row>
   void scalarIn(Row const& row, NboAttrLog::In& in, bool own);
   // Whether the string went out whole; false while parts are owed.
   template <class Row>
   bool stringWriter(Row const& row);
   template <class Row>
   void stringIn(Row const& row, NboAttrLog::In& in, bool own);
   // Parks a position in a string being sent; a slot that another string's
   // position holds is left alone, and the string starts again next time.
   void parkAt(Ptr<FlowOut> const& fo, AttributeId id, String8 const& value, std::uint32_t at);
   // Forgets what arrived of a string that will not be finished.
   void dropPartial(AttributeId id);

   // What a collection holds under a key now: the member of an instantiating
   // collection, the target of a reference collection; null when absent.
   template <class Row>
   static auto currentOf(Row const& row, T const& owner, typename Row::Key const& key) {
      if constexpr (detail::isCollectionRow<Row>) {
         return member(row, owner, key);
      } else {
         return reference(row, owner, key);
      }
   }
   template <class Row, class It>
   static auto currentAt(Row const&, It const& it) {
      if constexpr (detail::isCollectionRow<Row>) {
         return Ptr<Member<Row>>(it.get());
      } else {
         return it->value();
      }
   }

   // Whether the record went out, or nothing is owed for the key.
   template <class Row, class Index, class P>
   bool elementWriter(Row const& row, Index, typename Row::Key const& key, P const& e);
   template <class Row, class Index>
   bool writeElement(Row const& row, Index, typename Row::Key const& key, Ptr<Member<Row>> const& e,
                     Ptr<NboAttrLog::Out> const& out);
   template <class Row, class Index>
   bool writeReference(Row const& row, Index, typename Row::Key const& key, TargetPtr<Row> const& target,
                       Ptr<NboAttrLog::Out> const& out);
   template <class Row>
   void attachElement(Row const& row, Ptr<Member<Row>> const& e, Ptr<NboAttrLog::Out> const& out);
   template <class Row>
   Ptr<MemberAdapter<Row>> elementAdapterIs(Row const& row, Bits bits, Ptr<Member<Row>> const& e);
   template <class Row>
   Ptr<MemberAdapter<Row>> elementAdapter(Member<Row> const& e) const;
   template <class Row, class Index>
   bool collectionPass(Row const& row, Index index);
   template <class Row, class Index>
   bool keyedPass(Row const& row, Index index, Ptr<FlowOut> const& fo);
   template <class Row>
   void elementIn(Row const& row, NboAttrLog::In& in, bool own, std::uint32_t elementLength,
                  std::uint32_t consumedBefore);
   template <class Row>
   void removalIn(Row const& row, NboAttrLog::In& in, bool own);
   template <class Row>
   void referenceIn(Row const& row, NboAttrLog::In& in, bool own);
   template <class Row>
   void sweep(Row const& row, AttrTransactionType type);

   Ptr<VyrNboAttrLogSaAdapter_> companion_;
   // The collections whose whole transfer from the peer has begun and not
   // ended, by their dirty bits.
   std::uint32_t openTransfers_ = 0;
   // How many reference entries had been made when the peer last learnt one
   // of this entity's: an entry made later was never sent.
   std::uint64_t referencesToldAt_ = 0;
};

template <class T>
class VYR_EXPORT EntityStreamAdapter<T>::VyrNboAttrLogSaAdapter_ : public OwnerReactor<T, EntityStreamAdapter> {
 public:
   using OwnerReactor<T, EntityStreamAdapter>::OwnerReactor;
   static Ptr<VyrNboAttrLogSaAdapter_> VyrNboAttrLogSaAdapter_Is(Ptr<T> const& entity, EntityStreamAdapter* owner) {
      auto companion = make<VyrNboAttrLogSaAdapter_>(entity, owner);
      companion->hasNotificationActiveIs(true);
      return companion;
   }
};

// Clears the active flag on every way out of a writer that consumed it.
class ActiveConsumed {
 public:
   explicit ActiveConsumed(StreamAdapter& adapter) noexcept : adapter_(adapter) {}
   ~ActiveConsumed() {
      adapter_.flagIs(StreamFlag::active, false);
      adapter_.flowInForIs(0);
   }
   ActiveConsumed(ActiveConsumed const&) = delete;
   ActiveConsumed& operator=(ActiveConsumed const&) = delete;

 private:
   StreamAdapter& adapter_;
};

// Sets a flag of an adapter for a scope and clears it after.
class FlagScope {
 public:
   FlagScope(StreamAdapter* adapter, std::uint32_t bits) : adapter_(adapter), bits_(bits) {
      if (adapter_) adapter_->flagIs(bits_, true);
   }
   ~FlagScope() {
      if (adapter_) adapter_->flagIs(bits_, false);
   }
   FlagScope(FlagScope const&) = delete;
   FlagScope& operator=(FlagScope const&) = delete;

 private:
   Ptr<StreamAdapter> adapter_;
   std::uint32_t bits_;
};

// ------------------------------------------------------------ construction

template <class T>
EntityStreamAdapter<T>::EntityStreamAdapter(Bits bits, Ptr<T> const& entity, unsigned flags,
                                            Ptr<NboAttrLog::Out> const& out, PtrInterface* context)
    : Entity::VyrNboAttrLogSa(bits, flags, out, context) {
   companion_ = VyrNboAttrLogSaAdapter_::VyrNboAttrLogSaAdapter_Is(entity, this);
   if (flag(StreamFlag::weak)) isWeakReferenceIs(true);
   registeredFlagIs(false);
   notifierIs(entity);
   collectionStep();
}

template <class T>
EntityStreamAdapter<T>::~EntityStreamAdapter() {
   isWeakReferenceIs(false);
   if (companion_) {
      companion_->isRegisteredNotifieeIs(false);
      companion_->notifierIs(nullptr);
      companion_->vyrReactorAdapterIs(nullptr);
      companion_ = nullptr;
   }
}

// The class is tested here once, so that the entity can be read as a T.
template <class T>
void EntityStreamAdapter<T>::notifierIs(Ptr<PtrInterface const> const& n) {
   if (n && !dynamic_cast<T const*>(n.get())) throwWrongNotifier(T::Attributes::qualifiedName);
   if (companion_) companion_->notifierIs(n);
   PtrInterface::NotifieeConst::notifierIs(n);
   isRegisteredNotifieeIs(false);
}

template <class T>
void EntityStreamAdapter<T>::hasNotificationActiveIs(bool on) {
   // Told by a teardown on another thread: what its link uses stays as it is.
   if (on == notificationActive() || handingOver()) return;
   StreamAdapter::hasNotificationActiveIs(on);
   if (companion_) companion_->hasNotificationActiveIs(on);
}

template <class T>
void EntityStreamAdapter<T>::vyrDoZombieReactors(bool zombie) {
   if (zombie == vyrMarkedForDeletion()) return;
   if (companion_) companion_->vyrDoZombieReactors(zombie);
   vyrMarkedForDeletionIs(zombie);
}

template <class T>
Ptr<NboAttrLog::FlowOut> EntityStreamAdapter<T>::flowOutIs(Ptr<NboAttrLog::Out> const& out, ConnectDesc const& desc,
                                                           bool b, AttributeId start) {
   return make<FlowOut>(out, this, desc, b, start);
}

// Made, or switched to another sync mode, while the peer's data is applied
// through it, an adapter marks its elements for a coming resync or sweeps
// away those without an adapter on this log.
template <class T>
void EntityStreamAdapter<T>::collectionStep() {
   if (!streamDemuxer() || demuxerCount() > 1 || !flag(StreamFlag::active)) return;
   AttrTransactionType const type = syncMode() == 2 ? transactionBegin : transactionEnd;
   fullTable<T>.each([&](auto const& row) {
      if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) handleAttrTransaction(row.id, type, 0);
   });
}

template <class T>
void EntityStreamAdapter<T>::syncModeIs(SyncMode mode) {
   StreamAdapter::syncModeIs(mode);
   collectionStep();
}

template <class T>
void EntityStreamAdapter<T>::deferTo(AttributeId id) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   if (!demuxer) return;
   demuxer->createFlowOut(Ptr<StreamAdapter>(this), ConnectDesc(), false, NboAttrLog::FrameworkId::neverStarted);
   if (Ptr<FlowOut> const fo = flowOut()) {
      if (fo->attrId() == 0) fo->attrIdIs(id);
   }
   demuxer->scheduledIs(Ptr<StreamAdapter>(this));
}

template <class T>
template <class Write, class Owe>
bool EntityStreamAdapter<T>::writeOrWait(AttributeId id, Write&& write, Owe&& owe) {
   try {
      detail::writeWhole(write);
      return true;
   } catch (EntityIdUnavailableException const&) {
      deferTo(id);
      if (Ptr<FlowOut> const fo = flowOut()) {
         owe(*fo);
         fo->vyrDataBitsIs(fo->vyrDataBits() | FlowOutBit::interrupted);
      }
      return false;
   }
}

// ------------------------------------------------------------ dispatch

template <class T>
template <class F>
void EntityStreamAdapter<T>::eachReplicated(AttributeId id, F&& f) {
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isReplicatedRow<Row>) {
         if (row.id == id && detail::replicates(row)) f(row, index);
      }
   });
}

template <class T>
void EntityStreamAdapter<T>::heard(AttributeId id, void const* key) {
   eachReplicated(id, [&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isStringRow<Row>) {
         stringWriter(row);
      } else if constexpr (detail::isScalarRow<Row>) {
         scalarWriter(row);
      } else if (key) {
         auto const& k = *static_cast<typename Row::Key const*>(key);
         if (T* const e = typedEntity()) elementWriter(row, index, k, currentOf(row, *e, k));
      }
   });
}

template <class T>
void EntityStreamAdapter<T>::doNotification(AttributeId id, void const* key) {
   // A collection's hook takes its removal id too; a scalar's only its own.
   eachReplicated(id < 0 ? -id : id, [&](auto const& row, auto) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isScalarRow<Row>) {
         if (id > 0 && (row.options & notReplayed) == 0) heard(id, key);
      } else {
         heard(row.id, key);
      }
   });
}

// ------------------------------------------------------------ scalars

template <class T>
template <class Row>
void EntityStreamAdapter<T>::scalarWriter(Row const& row) {
   if (flag(StreamFlag::syncGuard)) return;
   if (!flag(StreamFlag::active) && handlingFlowInFor(row.id)) return;
   ActiveConsumed const consumed(*this);
   if (flag(StreamFlag::active | StreamFlag::suppressed) || !flag(StreamFlag::writing)) return;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out || !typedEntity()) return;
   if (flag(StreamFlag::readOnly) && !convertedToWritable(false)) {
      doThrowReadOnly(cachedDescriptor(T::_fwkType(), row.name), row.name);
   }
   bool const sufficient = out->hasSufficientBuffer() && announced();
   if (flag(StreamFlag::noFlowOut)) {
      if (flag(StreamFlag::scheduledFlowOut) || (sufficient && !flag(StreamFlag::alwaysDefer))) {
         writeScalar(row, out);
      } else {
         deferTo(row.id);
         if (Ptr<FlowOut> const fo = flowOut()) fo->bitIs(row.id, true);
      }
   } else if (Ptr<FlowOut> const fo = flowOut()) {
      if (prepareImmediateTransmission(row.id, !sufficient)) {
         fo->bitIs(row.id, false);
         writeScalar(row, out);
      } else {
         fo->bitIs(row.id, true);
         streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
      }
   }
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::writeScalar(Row const& row, Ptr<NboAttrLog::Out> const& out) {
   using V = typename Row::Value;
   T const& e = *typedEntity();
   using NboAttrLog::TransactToken;
   if constexpr (isReference<V>) {
      (void)writeOrWait(
          row.id,
          [&] {
             V const target = readAccessed(row, e);
             EntityId const id = target ? target->entityId(out, false, true, true) : 0;
             out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
             *out << TransactToken::begin << id << TransactToken::end;
          },
          [&](FlowOut& fo) { fo.bitIs(row.id, true); });
   } else {
      if (row.options & flaggedHeader) {
         out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
      } else {
         out->nextHeaderIs({entityId(), row.id, 0, logWidth<V>(), 0, 0});
      }
      *out << TransactToken::begin;
      logWrite(*out, readAccessed(row, e), out);
      *out << TransactToken::end;
   }
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::scalarIn(Row const& row, NboAttrLog::In& in, bool own) {
   auto const value = logRead<typename Row::Value>(in, streamDemuxer(), (row.options & unknownKept) != 0);
   if (own) {
      write(row, static_cast<typename Row::Entity&>(*typedEntity()), value);
   } else if ((row.options & notReplayed) == 0) {
      scalarWriter(row);
   }
}

// ------------------------------------------------------------ strings

// A string goes in parts: each carries the whole length, its offset and its
// bytes. Outside a flow-out pass the first part goes at once when there is
// room and the rest waits; inside a pass parts go while the output takes
// more, and a stop parks the position for the next pass. A change while a
// position of the old value is parked aborts that transfer at the peer.
template <class T>
template <class Row>
bool EntityStreamAdapter<T>::stringWriter(Row const& row) {
   using NboAttrLog::TransactToken;
   if (flag(StreamFlag::syncGuard)) return false;
   if (!flag(StreamFlag::active) && handlingFlowInFor(row.id)) return false;
   ActiveConsumed const consumed(*this);
   if (flag(StreamFlag::active | StreamFlag::suppressed) || !flag(StreamFlag::writing)) {
      return true;
   }
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out || !typedEntity()) return true;
   if (flag(StreamFlag::readOnly) && !convertedToWritable(false)) {
      doThrowReadOnly(cachedDescriptor(T::_fwkType(), row.name), row.name);
   }
   // Looked at without counting: a transfer reads it when its first part goes.
   typename Row::Entity const& e = *typedEntity();
   String8 const value = e.*row.field;
   if (value.size() > NboAttrLog::maxStringBytes) detail::throwStringTooLong(row.name, value.size());
   Ptr<FlowOut> fo = flag(StreamFlag::noFlowOut) ? nullptr : flowOut();
   bool const parkedHere = fo && fo->valueIterAttr() == row.id;
   if (fo && !flag(StreamFlag::scheduledFlowOut)) {
      if (parkedHere && fo->valueIter()->body() != &value.data()) {
         (void)NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
         fo->pendingAbortIs(row.id);
      }
      fo->bitIs(row.id, true);
      streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
      return false;
   }
   std::uint32_t at = 0;
   bool resumed = false;
   if (parkedHere) {
      auto const parked = NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
      if (parked.body() == &value.data()) {
         at = static_cast<std::uint32_t>(parked.index());
         resumed = true;
      } else {
         sendTransactionMarker(row.id, transactionAbort, 0);
      }
   }
   for (;;) {
      if (fo ? !continueFlowOut() : !(out->hasSufficientBuffer() && announced() && !flag(StreamFlag::alwaysDefer))) {
         break;
      }
      if (!resumed) {
         (void)readAccessed(row, e);
         resumed = true;
      }
      std::uint32_t const n = std::min(NboAttrLog::stringPartBytes, value.size() - at);
      out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
      *out << TransactToken::begin << value.size() << at;
      *out << String8(std::string_view(value.charPtr() + at, n)) << TransactToken::end;
      at += n;
      if (at >= value.size()) return true;
      if (!fo) break;
   }
   if (!fo) {
      deferTo(row.id);
      fo = flowOut();
      if (!fo) return false;
      fo->bitIs(row.id, true);
   }
   // A transfer that has not begun starts afresh; one under way keeps its place.
   if (at > 0) parkAt(fo, row.id, value, at);
   return false;
}

template <class T>
void EntityStreamAdapter<T>::parkAt(Ptr<FlowOut> const& fo, AttributeId id, String8 const& value, std::uint32_t at) {
   if (fo->valueIter()) return;
   NboAttrLog::vyrFlowOutValueEnq(StreamAdapter::flowOut(),
                                  String8::IteratorConst(value, static_cast<std::int32_t>(at)));
   fo->valueIterAttrIs(id);
}

// A part is applied when its string is whole. Parts come in order; one for
// another string than the one being received, or beyond the longest string,
// is an error and applies nothing.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::stringIn(Row const& row, NboAttrLog::In& in, bool own) {
   if (!own) {
      stringWriter(row);
      return;
   }
   std::uint32_t const total = in.nextU32();
   std::uint32_t const offset = in.nextU32();
   std::uint32_t const n = in.nextU32();
   if (total > NboAttrLog::maxStringBytes) detail::throwStringTooLong(row.name, total);
   if (n > total - std::min(offset, total) || n > in.windowBytes()) {
      throwRangeException(format("attribute log: a part of %s runs past its string", row.name));
   }
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   Ptr<NboAttrLog::FlowIn> const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
   bool const receiving = flowIn && flowIn->aid() != 0 && flowIn->expected() != 0;
   if (receiving && flowIn->aid() != row.id) {
      throwRangeException(format("attribute log: a part of %s while another string of %s arrives", row.name,
                                 vyrNotifierEntity()->fullName().charPtr()));
   }
   std::size_t const have = receiving ? flowIn->received().size() : 0;
   if (offset != have) {
      throwRangeException(
          format("attribute log: a part of %s at %u, where %zu bytes have arrived", row.name, offset, have));
   }
   if (receiving && flowIn->expected() != total) {
      throwRangeException(format("attribute log: a part of %s of another length", row.name));
   }
   if (offset + n != total && demuxer) demuxer->partialBytesInc(n);
   std::string bytes(n, '\0');
   in.nextBytes(std::span<std::byte>(reinterpret_cast<std::byte*>(bytes.data()), n));
   if (offset + n == total) {
      String8 const whole = receiving ? String8(flowIn->received() + bytes) : String8(bytes);
      dropPartial(row.id);
      write(row, static_cast<typename Row::Entity&>(*typedEntity()), whole);
      return;
   }
   if (!demuxer) return;
   Ptr<NboAttrLog::FlowIn> const keep = demuxer->flowInIs(entityId());
   keep->aidIs(row.id);
   keep->expectedIs(total);
   keep->received() += bytes;
}

template <class T>
void EntityStreamAdapter<T>::dropPartial(AttributeId id) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   Ptr<NboAttrLog::FlowIn> const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
   if (!flowIn || flowIn->aid() != id) return;
   NboAttrLog::vyrFlowInIteratorDel<String8::Iterator>(flowIn.get(), id);
   demuxer->flowInDel(entityId());
}

// ------------------------------------------------------------ elements

template <class T>
template <class Row>
Ptr<typename EntityStreamAdapter<T>::template MemberAdapter<Row>> EntityStreamAdapter<T>::elementAdapter(
    Member<Row> const& e) const {
   Ptr<Entity::VyrNboAttrLogSa const> const any = e.vyrNboAttrLogSa(nboAttrLogOut());
   using A = MemberAdapter<Row>;
   return Ptr<A>(const_cast<A*>(dynamic_cast<A const*>(any.get())));
}

template <class T>
template <class Row, class Index, class P>
bool EntityStreamAdapter<T>::elementWriter(Row const& row, Index index, typename Row::Key const& key, P const& e) {
   if (flag(StreamFlag::syncGuard)) return true;
   bool const active = flag(StreamFlag::active);
   if (!active && handlingFlowInFor(row.id)) return true;
   ActiveConsumed const consumed(*this);
   if (!active && (flag(StreamFlag::suppressed) || !flag(StreamFlag::writing))) return true;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out) return true;
   if (!active && flag(StreamFlag::readOnly) && !convertedToWritable(false)) {
      doThrowReadOnly(cachedDescriptor(T::_fwkType(), row.name), row.name);
   }
   if (active) {
      if constexpr (detail::isCollectionRow<Row>) attachElement(row, e, out);
      return true;
   }
   auto const write = [&] {
      if constexpr (detail::isCollectionRow<Row>) {
         return writeElement(row, index, key, e, out);
      } else {
         return writeReference(row, index, key, e, out);
      }
   };
   // A removal may be what a waiting reference waits for.
   if (!e) {
      if (NboAttrLog::Demuxer* const demuxer = streamDemuxer()) demuxer->waitersWake();
   }
   bool const sufficient = out->hasSufficientBuffer() && announced();
   // A member that has no adapter here was never sent, nor was a reference
   // made since the peer last learnt one: the peer holds nothing under its
   // key unless an earlier one is still owed.
   bool peerMayHold = true;
   if constexpr (detail::isCollectionRow<Row>) {
      peerMayHold = !e || elementAdapter<Row>(*e);
   } else if (e) {
      auto const* const entry = (typedEntity()->*row.map).find(key);
      peerMayHold = !entry || entry->made() < referencesToldAt_;
   }
   if (!flag(StreamFlag::noFlowOut)) {
      Ptr<FlowOut> const fo = flowOut();
      auto& dirty = fo->template dirtyMap<Index::value>();
      if (!e && dirty.unheardDel(key)) return true;
      if (prepareImmediateTransmission(row.id, false) && sufficient) {
         dirty.dirtyDel(key);
         return write();
      }
      dirty.dirtyIs(key, peerMayHold);
      streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
      return false;
   }
   if (flag(StreamFlag::scheduledFlowOut) || (sufficient && !flag(StreamFlag::alwaysDefer))) return write();
   deferTo(row.id);
   if (Ptr<FlowOut> const fo = flowOut()) fo->template dirtyMap<Index::value>().dirtyIs(key, peerMayHold);
   return false;
}

template <class T>
template <class Row, class Index>
bool EntityStreamAdapter<T>::writeElement(Row const& row, Index, typename Row::Key const& key,
                                          Ptr<Member<Row>> const& e, Ptr<NboAttrLog::Out> const& out) {
   if (!e) {
      writeRemoval(row, key, out);
      return true;
   }
   Ptr<MemberAdapter<Row>> adapter;
   if (!writeOrWait(
           row.id, [&] { adapter = elementAdapterIs(row, childBits(), e); },
           [&](FlowOut& fo) { fo.template dirtyMap<Index::value>().dirtyIs(key, true); })) {
      return false;
   }
   doFixChildFlags(adapter);
   if (syncMode() == 2 || flag(StreamFlag::scheduledFlowOut)) adapter->doThis();
   return true;
}

// A reference collection's record: the key (unless the target's name is the
// key) and the target's entity id, or, for a removal, the key alone.
template <class T>
template <class Row, class Index>
bool EntityStreamAdapter<T>::writeReference(Row const& row, Index, typename Row::Key const& key,
                                            TargetPtr<Row> const& target, Ptr<NboAttrLog::Out> const& out) {
   using NboAttrLog::TransactToken;
   if (!target) {
      writeRemoval(row, key, out);
      return true;
   }
   return writeOrWait(
       row.id,
       [&] {
          EntityId const id = target->entityId(out, false, true, true);
          out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
          *out << TransactToken::begin;
          if constexpr (!keyedByTargetName<Row>) logWrite(*out, key, out);
          *out << id << TransactToken::end;
          referencesToldAt_ = refEntriesMade();
       },
       [&](FlowOut& fo) { fo.template dirtyMap<Index::value>().dirtyIs(key, true); });
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::writeRemoval(Row const& row, typename Row::Key const& key,
                                          Ptr<NboAttrLog::Out> const& out) {
   using NboAttrLog::TransactToken;
   out->nextHeaderIs({entityId(), -row.id, 1, 0, 0, 0});
   *out << TransactToken::begin;
   logWrite(*out, key, out);
   *out << TransactToken::end;
}

// Makes or refreshes the element's adapter on this log, and writes the
// element record that tells the peer its id.
template <class T>
template <class Row>
Ptr<typename EntityStreamAdapter<T>::template MemberAdapter<Row>> EntityStreamAdapter<T>::elementAdapterIs(
    Row const& row, Bits bits, Ptr<Member<Row>> const& e) {
   using NboAttrLog::TransactToken;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out) throwInternalException("attribute log: an element adapter asked for without a log");
   Ptr<MemberAdapter<Row>> adapter = elementAdapter<Row>(*e);
   if (adapter) {
      Bits merged = adapter->vyr_bitSet();
      merged.notificationFlagsIs(bits);
      adapter->vyr_bitSetIs(merged);
      if (adapter->flag(StreamFlag::reusedSilent)) return adapter;
   } else {
      adapter = dynamicPtrCast<MemberAdapter<Row>>(e->vyrNboAttrLogSaIs(bits, 1, out, msgChannel()));
      adapter->vyrOnInit();
   }
   detail::writeWhole([&] {
      out->nextHeaderIs({entityId(), row.id, 1, 0, NboAttrLog::elementRecordWord, 0});
      *out << TransactToken::begin;
      writeConstructorArgs(*out, *e, out, elementNamed<Row>);
      out->announcesIs(adapter.get());
      *out << adapter->entityId() << TransactToken::end;
   });
   return adapter;
}

template <class T>
bool EntityStreamAdapter<T>::owesElement(AttributeId id, Entity const& element) const {
   Ptr<FlowOut> const fo = flowOut();
   T const* const owner = typedEntity();
   bool owed = false;
   if (!fo || !owner) return false;
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isCollectionRow<Row>) {
         auto const* const e = dynamic_cast<Member<Row> const*>(&element);
         if (row.id != id || !e) return;
         auto const key = vyrMapKey(*e);
         owed = (owner->*row.map).find(key) == e && fo->template dirtyMap<decltype(index)::value>().find(key);
      }
   });
   return owed;
}

template <class T>
void EntityStreamAdapter<T>::childAttrLogIs(AttributeId id, Ptr<Entity> const& element) {
   bool found = false;
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isCollectionRow<Row>) {
         if (row.id != id) return;
         if (!element) throwNullNotAllowed("element", T::Attributes::qualifiedName, row.name);
         auto* const e = dynamic_cast<Member<Row>*>(element.get());
         if (!e) throwRangeException(String8("attribute log: ") + element->fullName() + " is no member of " + row.name);
         found = true;
         Bits const bits(vyr_bitSet().word() & Bits::notificationBitMask() & ~StreamFlag::attachKept);
         (void)elementAdapterIs(row, bits, Ptr<Member<Row>>(e));
      }
   });
   if (!found)
      throwRangeException(format("attribute log: %d is no collection of %s", id, T::Attributes::qualifiedName));
}

// An element the peer's data just made or refreshed gets its adapter under
// the id the peer gave it, which ends the record being applied.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::attachElement(Row const&, Ptr<Member<Row>> const& e, Ptr<NboAttrLog::Out> const& out) {
   if (!e) return;
   Ptr<NboAttrLog::In> const in = out->reverseLog();
   if (!in) return;
   Ptr<Entity::VyrNboAttrLogSa> const adapter = e->vyrNboAttrLogSaIs(childBits(), 1, out, msgChannel());
   std::uint64_t const mark = in->position();
   EntityId const id = in->nextEntityId();
   adapter->doEntityIdIs(id, NboAttrLog::demuxFor(in.get()), true);
   if (!NboAttrLog::Demuxer::isOwnId(entityId())) {
      std::byte own[8];
      for (int i = 0; i < 8; ++i) own[i] = static_cast<std::byte>(entityId() >> (8 * (7 - i)));
      in->overwrite(mark, own);
   }
   adapter->flagIs(StreamFlag::stale, false);
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::elementIn(Row const& row, NboAttrLog::In& in, bool own, std::uint32_t elementLength,
                                       std::uint32_t consumedBefore) {
   using M = Member<Row>;
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   auto const args = [&] {
      if constexpr (elementNamed<Row>) {
         return readConstructorArgs<M>(in, demuxer);
      } else if constexpr (takesNameFirst<M>) {
         // Named by the owner from its key.
         auto params = readParams<M>(in, demuxer);
         auto const k =
             std::apply([](auto const&... a) { return keyOfArgs<M, typename Row::Key>(Name(), a...); }, params);
         return std::tuple_cat(std::tuple<Name>(row.nameOf ? row.nameOf(k) : Name()), std::move(params));
      } else {
         return readParams<M>(in, demuxer);
      }
   }();
   auto const key = std::apply([](auto const&... a) { return keyOfArgs<M, typename Row::Key>(a...); }, args);
   if (elementLength != 0) {
      std::uint32_t const consumed = consumedBefore - in.windowBytes();
      if (consumed > elementLength) throwRangeException("attribute log: an element longer than its wrapper says");
      in.nextBytes(elementLength - consumed);
   }
   T& owner = *typedEntity();
   auto const insert = [&] { return std::apply([&](auto const&... a) { return memberIs(row, owner, a...); }, args); };
   Ptr<M> element;
   try {
      Expect const guard(ExceptionIds::nameInUse);
      if (!own) return heard(row.id, &key);
      std::uint64_t const mark = in.position();
      EntityId const id = in.nextEntityId();
      in.positionIs(mark);
      if (demuxer) demuxer->announcementCheck(id, member(row, owner, key).get());
      if (flag(StreamFlag::active) && demuxer) {
         Ptr<M> const present = member(row, owner, key);
         if (demuxer->checkEphemeralEntityDeletion(present.get(), id, true)) {
            // Deleted and made again while it waited: a new entity here too.
            memberDel(row, owner, key);
            flagIs(StreamFlag::active, true);
         }
      }
      {
         MsgChannel::DeserializingEidAnchor const deserializing(id, &owner);
         Ptr<M> const present = member(row, owner, key);
         // The setters a repeated record calls are no change of the peer's to send back.
         FlagScope const quiet(present ? elementAdapter<Row>(*present).get() : nullptr, StreamFlag::syncGuard);
         element = insert();
      }
      if (flag(StreamFlag::active)) heard(row.id, &key);
   } catch (NameInUseException const&) {
      memberDel(row, owner, key);
      flagIs(StreamFlag::active, true);
      element = insert();
   }
   if (element) element->vyrMarkedForDeletionIs(false);
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::removalIn(Row const& row, NboAttrLog::In& in, bool own) {
   auto const key = logRead<typename Row::Key>(in, streamDemuxer());
   if (!own) return heard(row.id, &key);
   if constexpr (detail::isCollectionRow<Row>) {
      memberDel(row, *typedEntity(), key);
   } else {
      referenceDel(row, *typedEntity(), key);
   }
}

// A reference collection's entry, applied through the owner's setter; the
// entry counts as sent again for a resync.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::referenceIn(Row const& row, NboAttrLog::In& in, bool own) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   auto const key = [&] {
      if constexpr (keyedByTargetName<Row>) {
         return typename Row::Key();
      } else {
         return logRead<typename Row::Key>(in, demuxer);
      }
   }();
   auto const target = logRead<TargetPtr<Row>>(in, demuxer);
   T& owner = *typedEntity();
   if constexpr (keyedByTargetName<Row>) {
      if (!target) throwRangeException(row.nullRefusedText);
      if (!own) return heard(row.id, &static_cast<typename Row::Key const&>(target->name()));
      referenceIs(row, owner, target);
   } else {
      if (!own) return heard(row.id, &key);
      referenceIs(row, owner, key, target);
   }
   referencesToldAt_ = refEntriesMade();
   owner.accessCountInc();
   auto const entryKey = [&] {
      if constexpr (keyedByTargetName<Row>) {
         return typename Row::Key(target->name());
      } else {
         return key;
      }
   }();
   if (auto* const entry = (owner.*row.map).find(entryKey)) entry->vyrMarkedForDeletionIs(false);
}

// ------------------------------------------------------------ collections

template <class T>
template <class Row, class Index>
bool EntityStreamAdapter<T>::collectionPass(Row const& row, Index index) {
   using K = typename Row::Key;
   if (flag(StreamFlag::syncGuard)) return false;
   if (!flag(StreamFlag::active) && handlingFlowInFor(row.id)) return false;
   if (flag(StreamFlag::suppressed) || !flag(StreamFlag::writing)) return true;
   if (flag(StreamFlag::active)) return true;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   T* const owner = typedEntity();
   if (!out || !owner) return true;
   if (flag(StreamFlag::readOnly) && !convertedToWritable(false)) {
      doThrowReadOnly(cachedDescriptor(T::_fwkType(), row.name), row.name);
   }
   Ptr<FlowOut> const fo = flowOut();
   if (fo && ((fo->vyrDataBits() & FlowOutBit::keyedOnly) != 0 || fo->bit(row.id))) return keyedPass(row, index, fo);
   auto const& map = owner->*row.map;
   owner->accessCountInc();
   typename Row::MapType::IteratorConst it(&map);
   if (fo && !fo->bookmark()) {
      sendTransactionMarker(row.id, transactionBegin, 0);
   } else if (fo) {
      // Resumes at the bookmarked element, or the next one when it has gone.
      it = typename Row::MapType::IteratorConst(&map, NboAttrLog::vyrFlowOutBookmarkDeq<K>(fo));
   }
   for (; it; it.advance()) {
      K const key = vyrMapKey(*it);
      // Room for the next element is asked for before it, so that no element
      // is left owing while the transfer goes past it.
      if (fo && !continueFlowOut()) {
         NboAttrLog::vyrFlowOutBookmarkEnq(StreamAdapter::flowOut(), key);
         return false;
      }
      bool const sent = elementWriter(row, index, key, currentAt(row, it));
      if (!fo) continue;
      if (fo->interrupted()) {
         // Waits for an entity id; written again on resume.
         NboAttrLog::vyrFlowOutBookmarkEnq(StreamAdapter::flowOut(), key);
         return false;
      }
      if (sent) fo->template dirtyMap<Index::value>().dirtyDel(key);
   }
   if (!fo) return true;
   return keyedPass(row, index, fo);
}

template <class T>
template <class Row, class Index>
bool EntityStreamAdapter<T>::keyedPass(Row const& row, Index index, Ptr<FlowOut> const& fo) {
   if (fo->attrId() != row.id) return true;
   if (!fo->bit(row.id)) {
      fo->bitIs(row.id, true);
      sendTransactionMarker(row.id, transactionEnd, 0);
   }
   auto& dirty = fo->template dirtyMap<Index::value>();
   for (typename std::remove_reference_t<decltype(dirty)>::Iterator it(&dirty); it;) {
      if (!continueFlowOut()) return false;
      auto const key = it->key();
      elementWriter(row, index, key, currentOf(row, *typedEntity(), key));
      if (fo->interrupted()) return false;
      dirty.dirtyDel(key);
      it.advance();
   }
   return true;
}

// A begin marks the collection's members and opens the transfer; the end of
// an open transfer removes what is still marked, and an abort closes it. A
// begin while one is open, or an end or abort without one, does nothing, so
// no marker costs more than the members it marks or removes.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::sweep(Row const& row, AttrTransactionType type) {
   // Held for the walk: a reactor that hears a removal may take the owner away.
   Ptr<T> const keep(typedEntity());
   T* const owner = keep.get();
   if (!owner) return;
   std::uint32_t const bit = detail::bitOf(fullTable<T>, row.id);
   bool const open = (openTransfers_ & bit) != 0;
   if (type == transactionBegin ? open : !open) return;
   openTransfers_ ^= bit;
   if (type == transactionAbort) return;
   auto& map = owner->*row.map;
   owner->accessCountInc();
   std::uint32_t stamp = 0;
   do {
      stamp = map.stamp();
      for (typename Row::MapType::Iterator it(&map); it; it.advance()) {
         if constexpr (detail::isCollectionRow<Row>) {
            // The mark is on the member's adapter: a member without one was never sent here.
            Ptr<MemberAdapter<Row>> const adapter = elementAdapter<Row>(*it);
            if (type == transactionBegin) {
               if (adapter) adapter->flagIs(StreamFlag::stale, true);
            } else if (!adapter || adapter->flag(StreamFlag::stale)) {
               // Not sent again by the peer: gone there. Not sent back.
               FlagScope const applying(this, StreamFlag::active);
               if (row.delAtFn) {
                  (owner->*row.delAtFn)(it);
               } else {
                  memberDel(row, *owner, it);
               }
            }
         } else {
            // The mark is on the entry itself.
            if (type == transactionBegin) {
               it->vyrMarkedForDeletionIs(true);
            } else if (it->vyrMarkedForDeletion()) {
               FlagScope const applying(this, StreamFlag::active);
               referenceDel(row, *owner, it);
            }
         }
      }
   } while (map.stamp() != stamp);
}

template <class T>
void EntityStreamAdapter<T>::handleAttrTransaction(AttributeId id, AttrTransactionType type, std::uint32_t n) {
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isKeyedRow<Row>) {
         if (row.id == id) sweep(row, type);
      } else if constexpr (detail::isStringRow<Row>) {
         // A string that will not be finished: what arrived of it is dropped.
         if (row.id == id && type != transactionBegin) dropPartial(id);
      }
   });
   StreamAdapter::handleAttrTransaction(id, type, n);
}

// ------------------------------------------------------------ flow-out

template <class T>
AttributeId EntityStreamAdapter<T>::handleAttrFlowOut(AttributeId id) {
   Ptr<FlowOut> const fo = flowOut();
   HandlingScheduledFlowOutAnchor const scheduled(this);
   if (fo) {
      fo->vyrDataBitsIs(fo->vyrDataBits() & ~FlowOutBit::interrupted);
      for (std::vector<AttributeId> const aborts = fo->pendingAborts(); AttributeId const a : aborts) {
         sendTransactionMarker(a, transactionAbort, 0);
         fo->pendingAbortDel(a);
      }
   }
   AttributeId first = 0;
   AttributeId last = 0;
   bool replicated = false;
   fullTable<T>.each([&](auto const& row) {
      if constexpr (detail::isReplicatedRow<std::remove_cvref_t<decltype(row)>>) {
         if (first == 0) first = row.id;
         last = row.id;
         replicated = replicated || row.id == id;
      }
   });
   if (first == 0 || id < first) {
      AttributeId const r = StreamAdapter::handleAttrFlowOut(id);
      if (r != 0) return r;
      if (first == 0) return 0;
      if (!continueFlowOut()) return first;
      id = first;
   } else if (!replicated) {
      return 0;
   }
   if (!fo) return 0;
   // Each replicated attribute from `id` on while the output takes more. Where
   // it stops, the result says where the next pass begins: the attribute
   // itself when it is unfinished, else the next one, which a finished pass
   // over a collection or string names only while something is still dirty.
   AttributeId resume = 0;
   enum { going, stopped, atNext } state = going;
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isReplicatedRow<Row>) {
         if (state == stopped || row.id < id) return;
         if (state == atNext) {
            resume = row.id;
            state = stopped;
            return;
         }
         fo->attrIdIs(row.id);
         bool done = true;
         constexpr bool hasPass = detail::isKeyedRow<Row> || detail::isStringRow<Row>;
         if constexpr (detail::isKeyedRow<Row>) {
            done = collectionPass(row, index);
         } else if constexpr (detail::isStringRow<Row>) {
            if (fo->bit(row.id) || fo->valueIterAttr() == row.id) {
               done = stringWriter(row);
               fo->bitIs(row.id, !done);
            }
         } else if (fo->bit(row.id)) {
            scalarWriter(row);
         }
         if (fo->interrupted() || (row.id == last && !done)) {
            resume = row.id;
            state = stopped;
         } else if (row.id == last || continueFlowOut()) {
            return;
         } else if (!done) {
            resume = row.id;
            state = stopped;
         } else if (!hasPass || fo->hasDirtyAttributes()) {
            state = atNext;
         } else {
            state = stopped;
         }
      }
   });
   return resume;
}

template <class T>
void EntityStreamAdapter<T>::freeResyncState(Ptr<NboAttrLog::FlowOut> const& fo) {
   if (!fo) return;
   // A transfer begun and dropped is aborted at the peer.
   if (fo->valueIter()) {
      fo->pendingAbortIs(fo->valueIterAttr());
      (void)NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
   }
   if (!fo->bookmark()) return;
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isKeyedRow<Row>) {
         if (row.id == fo->attrId()) {
            (void)NboAttrLog::vyrFlowOutBookmarkDeq<typename Row::Key>(fo);
            fo->pendingAbortIs(row.id);
         }
      }
   });
}

template <class T>
void EntityStreamAdapter<T>::vyrInstantiateSerialize() {
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) collectionPass(row, index);
   });
}

// ------------------------------------------------------------ whole entity

// A type's qualified name, then its model bases', most derived first.
template <class T>
void writeTypeNames(NboAttrLog::Out& out) {
   out << String8(T::Attributes::qualifiedName);
   if constexpr (requires { typename T::VyrModelBase; }) writeTypeNames<typename T::VyrModelBase>(out);
}

template <class T>
void EntityStreamAdapter<T>::doSerializeOrphan() {
   using NboAttrLog::PayloadSection;
   using NboAttrLog::TransactToken;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   T const* const e = typedEntity();
   if (!out || !e) return;
   detail::writeWhole([&] {
      out->nextHeaderIs({NboAttrLog::wholeEntityRecordId, NboAttrLog::FrameworkId::wholeEntity, 1, 0, 0, 0});
      *out << TransactToken::begin;
      out->currentPayloadSectionIs(PayloadSection::typeId);
      writeTypeNames<T>(*out);
      out->currentPayloadSectionIs(PayloadSection::constructorValues);
      writeConstructorArgs(*out, *e, out);
      out->currentPayloadSectionIs(PayloadSection::ownId);
      out->announcesIs(this);
      *out << entityId() << TransactToken::end;
   });
   doThis();
}

// ------------------------------------------------------------ inbound

template <class T>
void EntityStreamAdapter<T>::handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned flags,
                                                       Ptr<NboAttrLog::In> const& in) {
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   Ptr<NboAttrLog::In> const reader = in ? in : (out ? out->reverseLog() : nullptr);
   // Held for the whole record: a reactor that hears it may take the entity away.
   Ptr<T> const entity(typedEntity());
   if (!reader || !entity) return;
   bool const own = !in;
   IsActiveAnchor active;
   if (own) {
      if (flag(StreamFlag::active)) throwInternalException("entity reactor is already active");
      active.telIs(this);
   }
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   Ptr<NboAttrLog::FlowIn> const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
   std::uint32_t const consumedBefore = reader->windowBytes();
   std::uint32_t elementLength = 0;
   bool const wrapped = id == NboAttrLog::FrameworkId::wrapper || id == -NboAttrLog::FrameworkId::wrapper;
   if (detail::hasCollectionRow(fullTable<T>) && wrapped) {
      std::uint32_t const block = reader->nextU16();
      elementLength = reader->nextU16();
      while (consumedBefore - reader->windowBytes() < block) {
         AttributeId const inner = reader->nextint();
         bool known = false;
         fullTable<T>.each([&](auto const& row) {
            if constexpr (detail::isCollectionRow<std::remove_cvref_t<decltype(row)>>) {
               known = known || inner == row.id || inner == -row.id;
            }
         });
         if (known) {
            std::uint32_t const consumed = consumedBefore - reader->windowBytes();
            if (consumed > block) throwRangeException("attribute log: a wrapper longer than its block");
            reader->nextBytes(block - consumed);
            id = inner;
            break;
         }
      }
      if (id > 0) (void)reader->nextU32();
   }
   if (id == NboAttrLog::FrameworkId::syncMode) return syncModeMessage(*reader);
   bool handled = false;
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isScalarRow<Row>) {
         if (id == row.id && detail::replicates(row)) {
            handled = true;
            if constexpr (detail::isStringRow<Row>) {
               stringIn(row, *reader, own);
            } else {
               scalarIn(row, *reader, own);
            }
         }
      } else if constexpr (detail::isKeyedRow<Row>) {
         if (id == row.id) {
            handled = true;
            if constexpr (detail::isCollectionRow<Row>) {
               elementIn(row, *reader, own, elementLength, consumedBefore);
            } else {
               referenceIn(row, *reader, own);
            }
         } else if (id == -row.id) {
            handled = true;
            removalIn(row, *reader, own);
         }
      }
   });
   if (!handled) doBaseVyrNboAttrLogSaMsg(id, options, flags, in);
}

template <class T>
void EntityStreamAdapter<T>::syncModeMessage(NboAttrLog::In& in) {
   SyncMode const mode = SyncModeInstance(in.nextU32());
   T* const entity = typedEntity();
   if (!entity || !NboAttrLog::Demuxer::isOwnId(entityId())) return;
   // Only the entity's own adapters can stand under its id on a log, so
   // those are the logs to look in: the demultiplexers of other threads are
   // theirs to read.
   auto& reactors = T::vyrReactorList(*entity);
   std::vector<Ptr<StreamAdapter>> same;
   for (typename std::remove_reference_t<decltype(reactors)>::LrIterator it(reactors); it; ++it) {
      auto* const adapter = const_cast<StreamAdapter*>(dynamic_cast<StreamAdapter const*>(it.get()->vyrRawReactor()));
      NboAttrLog::Demuxer* const demuxer = adapter ? adapter->streamDemuxer() : nullptr;
      if (demuxer && demuxer->reactor(entityId()).get() == adapter) same.emplace_back(adapter);
   }
   for (Ptr<StreamAdapter> const& other : same) {
      FlagScope const guard(other.get(), StreamFlag::syncGuard);
      other->syncModeIs(mode);
   }
}

template <class T>
void EntityStreamAdapter<T>::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
   // The element adapters of the log being left are detached from it.
   Ptr<NboAttrLog::Out> const leaving = nboAttrLogOut();
   StreamAdapter::doRemountSelf(out);
   openTransfers_ = 0;
   Ptr<Entity> const held = entityHeld();
   auto* const owner = static_cast<T*>(held.get());
   if (!owner || !leaving) return;
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isCollectionRow<Row>) {
         for (typename Row::MapType::IteratorConst it(&(owner->*row.map)); it; it.advance()) {
            Ptr<Entity::VyrNboAttrLogSa> const adapter = it->vyrNboAttrLogSa(leaving);
            if (dynamic_cast<MemberAdapter<Row>*>(adapter.get())) adapter->doRemountSelf(nullptr);
         }
      }
   });
}

// ------------------------------------------------------------ entity side

template <class T, class Base>
Ptr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) {
   NboAttrLog::Demuxer* const demuxer =
       out ? NboAttrLog::demuxFor(const_cast<NboAttrLog::Out*>(out.get())->reverseLog().get()) : nullptr;
   for (typename ReactorList::LrIterator it(vyrReactors_); it; ++it) {
      auto* const adapter = const_cast<StreamAdapter*>(dynamic_cast<StreamAdapter const*>(it.get()->vyrRawReactor()));
      if (!adapter) continue;
      if (!out) {
         if (!adapter->nboAttrLogOut())
            return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(adapter));
         continue;
      }
      if (adapter->nboAttrLogOut().get() == out.get()) {
         return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(adapter));
      }
      if (!demuxer) return nullptr;
      if (!NboAttrLog::Demuxer::isOwnId(adapter->entityId())) continue;
      Ptr<StreamAdapter> const found = demuxer->reactor(adapter->entityId());
      if (found && found->entityHeld().get() == this) {
         return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(found.get()));
      }
   }
   return nullptr;
}

template <class T, class Base>
ValidPtr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSaIs(PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                                          unsigned flags,
                                                                          Ptr<NboAttrLog::Out> const& out,
                                                                          PtrInterface* context) {
   if (!out) throwNullValidPtr();
   // The entity's own type: a derived type keeps its reactors in its base's list.
   VyrType const* const type = this->fwkType();
   Ptr<Entity::VyrNboAttrLogSa> const present = vyrNboAttrLogSa(out);
   if (present && type->isStreamAdapterOf(present.get())) {
      auto const mask = PtrInterface::NotifieeConst::Vyr_BitSet::notificationBitMask();
      if ((present->vyr_bitSet().word() & mask) != (bits.word() & mask)) {
         auto merged = present->vyr_bitSet();
         merged.notificationFlagsIs(bits);
         present->vyr_bitSetIs(merged);
      }
      return present;
   }
   if (present) vyrNboAttrLogSaDel(out);
   Ptr<Entity::VyrNboAttrLogSa> const adapter = type->newStreamAdapter(*this, bits, flags, out, context);
   adapter->hasNotificationActiveIs(true);
   if (NboAttrLog::Demuxer* const demuxer = out->demuxer()) {
      adapter->doEntityIdIs(demuxer->newEntityId(), demuxer, false);
   }
   return adapter;
}

template <class T, class Base>
Ptr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out) {
   if (!out) return nullptr;
   NboAttrLog::Demuxer* const demuxer =
       NboAttrLog::demuxFor(const_cast<NboAttrLog::Out*>(out.get())->reverseLog().get());
   if (!demuxer) return nullptr;
   Ptr<Entity::VyrNboAttrLogSa> present = vyrNboAttrLogSa(out);
   if (present) demuxer->reactorDel(present->entityId());
   return present;
}

// The first other adapter with an id of this end, on a log, whose channel
// entry is the given adapter's (this framework has no channels, so none).
template <class T, class Base>
Ptr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSaForMsgChannel(
    Ptr<Entity::VyrNboAttrLogSa> const& given) const {
   PtrInterface* const channel = given ? given->msgChannel() : nullptr;
   for (typename ReactorList::LrIterator it(vyrReactors_); it; ++it) {
      auto* const adapter = const_cast<StreamAdapter*>(dynamic_cast<StreamAdapter const*>(it.get()->vyrRawReactor()));
      if (!adapter || !NboAttrLog::Demuxer::isOwnId(adapter->entityId()) || !adapter->nboAttrLogOut()) continue;
      if (adapter == given.get()) continue;
      if (channel ? adapter->msgChannel() == channel : adapter->hasUnifiedEntityId() || !adapter->msgChannel()) {
         return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(adapter));
      }
   }
   return nullptr;
}

template <class T, class Base>
void ModelEntity<T, Base>::childAttrLogIs(AttributeId attr, Ptr<Entity> const& element,
                                          Ptr<NboAttrLog::Out> const& out) {
   Ptr<Entity::VyrNboAttrLogSa> const parent = vyrNboAttrLogSa(out);
   auto* const mine = dynamic_cast<EntityStreamAdapter<T>*>(parent.get());
   if (!mine) return Base::childAttrLogIs(attr, element, out);
   mine->childAttrLogIs(attr, element);
}

// Here rather than with the type objects: this header includes Reflection.h
// and is included at its end, so only here is the stream adapter complete
// whichever of the two comes first.
template <class T>
class VYR_EXPORT PlainEntity<T>::VyrNboAttrLogSa : public EntityStreamAdapter<T> {
 public:
   using EntityStreamAdapter<T>::EntityStreamAdapter;
};

template <class T>
Ptr<Entity::VyrNboAttrLogSa> EntityTypeObject<T>::newStreamAdapter(Entity& entity,
                                                                   PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                                   unsigned flags, Ptr<NboAttrLog::Out> const& out,
                                                                   PtrInterface* context) const {
   return make<typename T::VyrNboAttrLogSa>(bits, Ptr<T>(&dynamic_cast<T&>(entity)), flags, out, context);
}

template <class T>
bool EntityTypeObject<T>::isStreamAdapterOf(Entity::VyrNboAttrLogSa const* adapter) const {
   return dynamic_cast<typename T::VyrNboAttrLogSa const*>(adapter) != nullptr;
}

template <class T>
Ptr<Entity> EntityTypeObject<T>::newEntity(Ptr<NboAttrLog::In> const& in, PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                           unsigned flags, PtrInterface* context) const {
   if constexpr (constructibleFromRecord<T>) {
      return makeFromArgs<T>(readConstructorArgs<T>(*in, in->demuxer()));
   } else {
      return VyrType::newEntity(in, bits, flags, context);
   }
}

}  // namespace Vyr

// T's stream adapter, complete: see VYR_ENTITY_COMPANIONS.
#define VYR_STREAM_ADAPTER(T)                                                   \
   class VYR_EXPORT T::VyrNboAttrLogSa : public ::Vyr::EntityStreamAdapter<T> { \
    public:                                                                     \
      using EntityStreamAdapter::EntityStreamAdapter;                           \
   };
