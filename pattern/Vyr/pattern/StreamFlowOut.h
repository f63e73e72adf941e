// The flow-out of a model type's stream adapter: what the output could not
// take waits here and goes out in later passes. The flow-out holds a dirty
// bit per mutable value, a has-synced bit per collection and the keys of
// each collection whose records are owed; one driver, handleAttrFlowOut,
// walks the rows from where the last pass stopped and names where the next
// one resumes.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/pattern/StreamRows.h>
#include <Vyr/support/Export.h>

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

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

// ------------------------------------------------------------ flow-out

template <class T>
AttributeId EntityStreamAdapter<T>::handleAttrFlowOut(AttributeId id) {
   Ptr<FlowOut> const fo = flowOut();
   HandlingScheduledFlowOutAnchor const scheduled(this);
   if (fo) {
      fo->vyrDataBitsIs(fo->vyrDataBits() & ~FlowOutBit::interrupted);
      for (std::vector<AttributeId> const aborts = fo->pendingAbort(); AttributeId const a : aborts) {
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

// What a flow-out holds parked goes with it: a string's position, or the
// key at which a whole transfer would resume. Nothing is queued: the
// flow-out that would carry it is being dropped.
template <class T>
void EntityStreamAdapter<T>::freeResyncState(Ptr<NboAttrLog::FlowOut> const& fo) {
   if (!fo) return;
   if (fo->valueIter()) (void)NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
   if (!fo->bookmark()) return;
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isKeyedRow<Row>) {
         if (row.id == fo->attrId()) (void)NboAttrLog::vyrFlowOutBookmarkDeq<typename Row::Key>(fo);
      }
   });
}

// The whole state at instantiation: the framework's, then each collection
// of members whole. Reference collections add nothing here.
template <class T>
void EntityStreamAdapter<T>::vyrInstantiateSerialize() {
   StreamAdapter::vyrInstantiateSerialize();
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      if constexpr (detail::isCollectionRow<std::remove_cvref_t<decltype(row)>>) collectionPass(row, index);
   });
}

}  // namespace Vyr
