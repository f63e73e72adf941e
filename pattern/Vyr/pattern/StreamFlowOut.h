// The flow-out of a model type's stream adapter: what the output could not
// take waits here and goes out in later passes. The flow-out holds a dirty
// bit per mutable value, a has-synced bit per collection (in two sets: see
// detail::dirtySetOf) and the keys of each collection whose records are
// owed; one driver, handleAttrFlowOut,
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
#include <Vyr/pattern/StreamKeys.h>
#include <Vyr/pattern/StreamRows.h>
#include <Vyr/support/Export.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

// ------------------------------------------------------------ dirty bits

// One dirty bit set of a T's flow-out: a has-synced bit per collection and a
// dirty bit per mutable value of set S (see detail::dirtySetOf). The type's
// companion derives VyrDirtyBitSet0 and VyrDirtyBitSet1 from it, with a named
// setter per row that forwards to rowIs.
template <class T, std::size_t S>
class DirtyBitSet {
 public:
   using VyrRows = RowsOf<T>;

   std::uint32_t word() const noexcept { return word_; }

   template <AttributeId Id>
   bool row() const noexcept {
      return (word_ & mask<Id>()) != 0;
   }
   template <AttributeId Id>
   void rowIs(bool on) noexcept {
      constexpr std::uint32_t m = mask<Id>();
      word_ = on ? word_ | m : word_ & ~m;
   }

 private:
   template <AttributeId Id>
   static constexpr std::uint32_t mask() noexcept {
      constexpr std::size_t index = detail::rowIndexOf<T>(Id);
      static_assert(index < fullTable<T>.size, "the row named is none of the type's");
      static_assert(detail::isReplicatedRow<RowAt<T, Id>>, "only a collection or a mutable value has a dirty bit");
      static_assert(detail::dirtySetOf<T, index> == S,
                    "the row's bit is in the other set: a type that extends another lists its base's rows first");
      return detail::dirtyBitAt<T, index>();
   }

   std::uint32_t word_ = 0;
};

// ------------------------------------------------------------ the flow-out

namespace detail {

// What T's flow-out derives from: the flow-out of the model type that T
// extends, which keeps what that type's rows owe, or the framework's.
template <class T>
class FlowOutBaseOf : public NboAttrLog::FlowOut {
 protected:
   FlowOutBaseOf(Ptr<NboAttrLog::Out> const& out, Ptr<Entity::VyrNboAttrLogSa> const& adapter, ConnectDesc const& desc,
                 bool b, AttributeId start)
       : NboAttrLog::FlowOut(out, adapter.get(), desc, b, start) {}
};
template <class T>
requires extendsModel<T>
class FlowOutBaseOf<T> : public T::VyrModelBase::VyrNboAttrLogSa::FlowOut {
   using Base = typename T::VyrModelBase::VyrNboAttrLogSa::FlowOut;

 protected:
   using Base::Base;
};

}  // namespace detail

// What one adapter of a T still owes: its dirty bit sets, and the keys of
// each collection whose records are owed. T::VyrNboAttrLogSa::FlowOut, which
// VYR_STREAM_ADAPTER completes, derives from it and holds the bit sets; the
// code here reaches each row's bit and keys through that class's named
// members. What the rows of a type that T extends owe, that type's part
// keeps.
template <class T>
class VYR_EXPORT EntityFlowOut : public detail::FlowOutBaseOf<T> {
   using Table = std::remove_cvref_t<decltype(fullTable<T>)>;
   using Layer = detail::FlowOutBaseOf<T>;

 public:
   using VyrRows = RowsOf<T>;

   EntityFlowOut(Ptr<NboAttrLog::Out> const& out, Ptr<Entity::VyrNboAttrLogSa> const& adapter, ConnectDesc const& desc,
                 bool b, AttributeId start)
       : Layer(out, adapter, desc, b, start) {}

   // Whether row Id's bit is set: a collection has synced, a value is dirty.
   template <AttributeId Id>
   bool bit() const noexcept {
      return dirtyBitSetOf<Id>().template row<Id>();
   }
   // The set that holds row Id's bit.
   template <AttributeId Id>
   auto& dirtyBitSetOf() noexcept {
      if constexpr (detail::dirtySetOf<T, detail::rowIndexOf<T>(Id)> == 0) {
         return complete().vyrDirtyBitSet0();
      } else {
         return complete().vyrDirtyBitSet1();
      }
   }
   template <AttributeId Id>
   auto const& dirtyBitSetOf() const noexcept {
      return const_cast<EntityFlowOut*>(this)->template dirtyBitSetOf<Id>();
   }

   // The owed keys of collection Id.
   template <AttributeId Id>
   auto& dirtyMap() noexcept {
      return std::get<detail::rowIndexOf<T>(Id)>(maps_);
   }
   template <AttributeId Id>
   auto const& dirtyMap() const noexcept {
      return std::get<detail::rowIndexOf<T>(Id)>(maps_);
   }

   bool hasDirtyAttributes() const override {
      if (Layer::hasDirtyAttributes()) return true;
      bool dirty = false;
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         using Row = std::remove_cvref_t<decltype(row)>;
         constexpr AttributeId id = detail::rowIdAt<T, decltype(index)::value>;
         if constexpr (detail::isKeyedRow<Row>) {
            dirty = dirty || !dirtyMap<id>().empty() || !bit<id>();
         } else if constexpr (detail::isScalarRow<Row>) {
            dirty = dirty || bit<id>();
         }
      });
      return dirty;
   }
   std::size_t keysOwed() const noexcept override {
      std::size_t n = Layer::keysOwed();
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) {
            n += dirtyMap<detail::rowIdAt<T, decltype(index)::value>>().size();
         }
      });
      return n;
   }

   // Row Id's bit, set through the row's named setter.
   template <AttributeId Id>
   void bitIs(bool on) noexcept {
      complete().rowBitIs(RowTag<Id>(), on);
   }

   // What the named members of the complete class forward to.
   template <AttributeId Id>
   Ptr<DirtyEntry<KeyOf<RowAt<T, Id>>>> newDirty(KeyOf<RowAt<T, Id>> const& key, bool flag) {
      auto entry = make<DirtyEntry<KeyOf<RowAt<T, Id>>>>(key, flag);
      dirtyMap<Id>().newMember(entry.get());
      return entry;
   }
   // Sets the key's flag in place, or adds the key through the named maker.
   template <AttributeId Id>
   void dirtyIs(KeyOf<RowAt<T, Id>> const& key, bool flag) {
      if (auto* const present = dirtyMap<Id>().find(key)) return present->flagIs(flag);
      (void)complete().newDirtyKey(RowTag<Id>(), key, flag);
   }
   template <AttributeId Id>
   bool dirtyDel(KeyOf<RowAt<T, Id>> const& key) noexcept {
      return dirtyMap<Id>().dirtyDel(key);
   }
   // The peer has been told of a member under the key, by whatever record:
   // it may hold one until the key's record is sent.
   template <AttributeId Id>
   void heldByPeerIs(KeyOf<RowAt<T, Id>> const& key) noexcept {
      if (auto* const present = dirtyMap<Id>().find(key)) present->flagIs(true);
   }
   template <AttributeId Id>
   bool dirtyDelAt(typename DirtyMap<KeyOf<RowAt<T, Id>>>::Iterator const& it) noexcept {
      return it ? dirtyMap<Id>().dirtyDel(it->key()) : false;
   }

   // A row missing from the type's list of rows in its Companions.h.
   template <AttributeId Id, class... A>
   void rowBitIs(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a replicated row of this type is missing from its list of rows");
   }
   template <AttributeId Id, class... A>
   Ptr<PtrInterface> newDirtyKey(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
      return nullptr;
   }
   template <AttributeId Id, class... A>
   void dirtyKeyIs(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
   }
   template <AttributeId Id, class... A>
   bool dirtyKeyDel(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
      return false;
   }

 protected:
   // The bits of a new flow-out from the attribute it starts at: collections
   // at or after it owe a whole transfer, and mutable values at or after it
   // are dirty. A mutable constructor value travels in the record that
   // announces the entity; only the others are owed. Run by the complete
   // class's constructor, once its bit sets exist.
   void startAt(AttributeId start) noexcept {
      auto const s = static_cast<std::uint32_t>(start);
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         using Row = std::remove_cvref_t<decltype(row)>;
         constexpr AttributeId id = detail::rowIdAt<T, decltype(index)::value>;
         auto const at = static_cast<std::uint32_t>(id);
         if constexpr (detail::isKeyedRow<Row>) bitIs<id>(s > at);
         if constexpr (detail::isScalarRow<Row> && !ConstructorParamRow<Row> &&
                       detail::travels<T, decltype(index)::value>) {
            bitIs<id>(s <= at);
         }
      });
   }

 private:
   using Complete = typename T::VyrNboAttrLogSa::FlowOut;
   Complete& complete() noexcept { return static_cast<Complete&>(*this); }

   typename detail::DirtyMapsOf<Table>::type maps_;
};

template <class T>
void EntityStreamAdapter<T>::deferTo(AttributeId id) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   if (!demuxer) return;
   demuxer->createFlowOut(Ptr<StreamAdapter>(this), ConnectDesc(), false, NboAttrLog::FrameworkId::neverStarted);
   if (Ptr<NboAttrLog::FlowOut> const fo = StreamAdapter::flowOut()) {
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
      if (auto const fo = ownFlowOut()) {
         owe(*fo);
         fo->vyrDataBitsIs(fo->vyrDataBits() | FlowOutBit::interrupted);
      }
      return false;
   }
}

// ------------------------------------------------------------ flow-out

namespace detail {

// The ids of T's own replicated rows, in table order, which is the order of
// their ids: a pass walks them from where the last one stopped.
template <class T>
inline constexpr auto ownReplicatedIds = [] {
   constexpr std::size_t count = [] {
      std::size_t n = 0;
      eachOwnRow<T>([&](auto const& row, auto) {
         if constexpr (isReplicatedRow<std::remove_cvref_t<decltype(row)>>) ++n;
      });
      return n;
   }();
   std::array<AttributeId, count> ids{};
   std::size_t next = 0;
   eachOwnRow<T>([&](auto const& row, auto) {
      if constexpr (isReplicatedRow<std::remove_cvref_t<decltype(row)>>) ids[next++] = row.id;
   });
   return ids;
}();

// The own replicated row after `id`; 0 after the last.
template <class T>
constexpr AttributeId ownReplicatedAfter(AttributeId id) noexcept {
   for (AttributeId const next : ownReplicatedIds<T>) {
      if (next > id) return next;
   }
   return 0;
}

}  // namespace detail

template <class T>
AttributeId EntityStreamAdapter<T>::handleAttrFlowOut(AttributeId id) {
   auto const fo = ownFlowOut();
   HandlingScheduledFlowOutAnchor const scheduled(this);
   if (fo) passBegun(*fo);
   constexpr auto const& own = detail::ownReplicatedIds<T>;
   static_assert(std::adjacent_find(own.begin(), own.end(), std::greater_equal<>()) == own.end(),
                 "a type lists its replicated rows in the order of their ids");
   // The rows before T's own are those of the part it extends, or the framework's.
   if (own.empty() || id < own.front()) {
      if (AttributeId const resume = Layer::handleAttrFlowOut(id); resume != 0) return resume;
      if (own.empty()) return 0;
      if (!continueFlowOut()) return own.front();
      return fo ? ownRowsFlowOut(*fo, own.front()) : 0;
   }
   if (std::find(own.begin(), own.end(), id) == own.end()) return 0;
   return fo ? ownRowsFlowOut(*fo, id) : 0;
}

// A pass first tells the peer of the transfers that changes since the last
// one cut short.
template <class T>
template <class F>
void EntityStreamAdapter<T>::passBegun(F& fo) {
   fo.vyrDataBitsIs(fo.vyrDataBits() & ~FlowOutBit::interrupted);
   for (std::vector<AttributeId> const aborts = fo.pendingAbort(); AttributeId const a : aborts) {
      sendTransactionMarker(a, transactionAbort, 0);
      fo.pendingAbortDel(a);
   }
}

// Each own replicated row from `from` on while the output takes more; the
// result is where the next pass begins, 0 for none.
template <class T>
template <class F>
AttributeId EntityStreamAdapter<T>::ownRowsFlowOut(F& fo, AttributeId from) {
   AttributeId resume = 0;
   bool stopped = false;
   detail::eachOwnRow<T>([&](auto const& row, auto index) {
      if constexpr (detail::isReplicatedRow<std::remove_cvref_t<decltype(row)>>) {
         if (stopped || row.id < from) return;
         switch (rowTurn<decltype(index)::value>(fo)) {
            case PassTurn::goOn:
               return;
            case PassTurn::resumeHere:
               resume = row.id;
               break;
            case PassTurn::resumeAtNext:
               resume = detail::ownReplicatedAfter<T>(row.id);
               break;
            case PassTurn::finished:
               break;
         }
         stopped = true;
      }
   });
   return resume;
}

// Row I's turn in a pass: what it owes goes while the output takes it. The
// pass goes on while the output takes more. Where it stops, the next pass
// begins at the row when it is unfinished, else at the next one, which a
// finished collection or string, or a value whose row says so, names only
// while something is still dirty.
template <class T>
template <std::size_t I, class F>
auto EntityStreamAdapter<T>::rowTurn(F& fo) -> PassTurn {
   static constexpr auto const& row = std::get<I>(fullTable<T>.rows);
   using Row = std::remove_cvref_t<decltype(row)>;
   fo.attrIdIs(row.id);
   bool const done = rowWritten<I>(fo);
   if (fo.interrupted()) return PassTurn::resumeHere;
   if (row.id == detail::ownReplicatedIds<T>.back()) return done ? PassTurn::finished : PassTurn::resumeHere;
   if (continueFlowOut()) return PassTurn::goOn;
   if (!done) return PassTurn::resumeHere;
   constexpr bool hasPass = detail::isKeyedRow<Row> || detail::isStringRow<Row>;
   constexpr bool namesNext = !hasPass && (row.options & nextWhileOwed) == 0;
   return namesNext || fo.hasDirtyAttributes() ? PassTurn::resumeAtNext : PassTurn::finished;
}

// Writes what row I owes; whether it went whole.
template <class T>
template <std::size_t I, class F>
bool EntityStreamAdapter<T>::rowWritten(F& fo) {
   using Row = std::remove_cvref_t<decltype(std::get<I>(fullTable<T>.rows))>;
   constexpr AttributeId id = detail::rowIdAt<T, I>;
   if constexpr (!detail::travels<T, I>) {
      // A value nobody hears is never dirty.
      return true;
   } else if constexpr (detail::isKeyedRow<Row>) {
      return complete().writeCollection(RowTag<id>());
   } else if constexpr (detail::isStringRow<Row>) {
      if (!fo.template bit<id>() && fo.valueIterAttr() != id) return true;
      bool const done = complete().writeString(RowTag<id>());
      fo.template bitIs<id>(!done);
      return done;
   } else {
      if (fo.template bit<id>()) complete().callHook(RowTag<id>());
      return true;
   }
}

// What a flow-out holds parked for the attribute it stands at goes with it:
// a string's position, or the key at which a whole transfer would resume.
// At no attribute, or at another, nothing does; the flow-out frees what it
// still holds when it goes. Nothing is queued: the flow-out that would
// carry it is being dropped.
template <class T>
void EntityStreamAdapter<T>::freeResyncState(Ptr<NboAttrLog::FlowOut> const& fo) {
   if (!fo || fo->attrId() == 0) return;
   if (inheritedRow(fo->attrId())) return Layer::freeResyncState(fo);
   fullTable<T>.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if (row.id != fo->attrId()) return;
      if constexpr (detail::isKeyedRow<Row>) {
         if (fo->bookmark()) (void)NboAttrLog::vyrFlowOutBookmarkDeq<typename Row::Key>(fo);
      } else if constexpr (detail::isStringRow<Row>) {
         if (fo->valueIter()) (void)NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
      }
   });
}

// The whole state at instantiation: the framework's, then each collection
// of members whole. Reference collections add nothing here.
template <class T>
void EntityStreamAdapter<T>::vyrInstantiateSerialize() {
   Layer::vyrInstantiateSerialize();
   detail::eachOwnRow<T>([&](auto const& row, auto index) {
      if constexpr (detail::isCollectionRow<std::remove_cvref_t<decltype(row)>>) {
         (void)complete().writeCollection(RowTag<detail::rowIdAt<T, decltype(index)::value>>());
      }
   });
}

}  // namespace Vyr
