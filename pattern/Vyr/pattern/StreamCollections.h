// The collection pass of a model type's stream adapter: a whole collection
// goes between a begin and an end marker, element by element while the
// output takes more, resuming at a bookmark; then the keys still owed. On the
// receiving side the markers mark the members and sweep away those the peer
// did not send again.
#pragma once

#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/StreamFlowOut.h>
#include <Vyr/pattern/StreamRows.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Vyr {

// Made, or switched to another sync mode, while the peer's data is applied
// through it, an adapter begins a resync of its collections (sync mode 2) or
// ends one; made so, it sweeps away the members without an adapter on this
// log (see sweep).
template <class T>
void EntityStreamAdapter<T>::collectionStep() {
   if (!streamDemuxer() || demuxerCount() > 1 || !flag(StreamFlag::active)) return;
   AttrTransactionType const type = syncMode() == 2 ? transactionBegin : transactionEnd;
   detail::eachOwnRow<T>([&](auto const& row, auto) {
      if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) handleAttrTransaction(row.id, type, 0);
   });
}

template <class T>
void EntityStreamAdapter<T>::syncModeIs(SyncMode mode) {
   Layer::syncModeIs(mode);
   collectionStep();
}

// ------------------------------------------------------------ collections

template <class T>
template <AttributeId Id>
bool EntityStreamAdapter<T>::collectionPass() {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   static_assert(detail::isKeyedRow<Row>, "the row listed as a collection is none: list it by its kind");
   using K = typename Row::Key;
   if (passSkips(row.id)) return false;
   // A pass is no change of this end's: while a record of the peer's is
   // applied, it waits, as it does while nothing is written.
   bool const ownChange = false;
   if (writerTurn(ownChange) != WriterTurn::writes) return true;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   T* const owner = typedEntity();
   if (!out || !owner) return true;
   writableOrRefused(row.name);
   auto const fo = ownFlowOut();
   if (fo && ((fo->vyrDataBits() & FlowOutBit::keyedOnly) != 0 || fo->template bit<Id>())) return keyedPass<Id>(fo);
   // The parked key is another collection's, whose transfer is under way:
   // read as this one's key it would resume nowhere, or past members never
   // sent. This transfer waits for its turn in the flow-out.
   if (fo && fo->bookmark() && fo->bookmarkAttr() != row.id) return false;
   // Walked, not looked up: the whole transfer counts no access.
   auto const& map = owner->*row.map;
   typename Row::MapType::IteratorConst it(&map);
   if (fo && !fo->bookmark()) {
      sendTransactionMarker(row.id, transactionBegin, 0);
   } else if (fo) {
      // Resumes at the bookmarked element, or the next one when it has gone.
      it = typename Row::MapType::IteratorConst(&map, NboAttrLog::vyrFlowOutBookmarkDeq<K>(fo));
   }
   auto const park = [&](K const& key) {
      NboAttrLog::vyrFlowOutBookmarkEnq(StreamAdapter::flowOut(), key);
      fo->bookmarkAttrIs(row.id);
   };
   // Room is asked for after each element, and before the first too: written
   // without room, the first would only be owed, and the transfer would go
   // past it, so that the peer's end of the transfer swept it away and a
   // later record made it again as another entity.
   if (fo && it && !continueFlowOut()) {
      park(vyrMapKey(*it));
      return false;
   }
   // The element writer keeps the key's dirty entry: it drops it when the
   // record goes out.
   while (it) {
      K const key = vyrMapKey(*it);
      // Changed by the peer meanwhile: it has the member as it is, and what
      // this end made of its change goes after the transfer (see PeerState).
      if (PeerState<T> const* const state = peerState(); !state || !state->leftOut(row, key)) {
         complete().writeMember(RowTag<Id>(), key, currentAt(row, it));
         if (fo && fo->interrupted()) {
            // Waits for an entity id; written again on resume.
            park(key);
            return false;
         }
      }
      it.advance();
      if (fo && !continueFlowOut()) {
         if (it) {
            park(vyrMapKey(*it));
            return false;
         }
         transferEnded<Id>(*fo);
         return fo->template dirtyMap<Id>().empty();
      }
   }
   if (!fo) return true;
   // Whatever attribute the flow-out stands at, the transfer begun is closed.
   if (!fo->template bit<Id>()) transferEnded<Id>(*fo);
   return keyedPass<Id>(fo);
}

template <class T>
template <AttributeId Id, class F>
bool EntityStreamAdapter<T>::owesBefore(F const& fo) const noexcept {
   bool owes = false;
   detail::eachRowIndexed(fullTable<T>, [&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      constexpr AttributeId id = detail::rowIdAt<T, decltype(index)::value>;
      if constexpr (id < Id && detail::isKeyedRow<Row>) {
         owes = owes || !fo.template dirtyMap<id>().empty() || !fo.template bit<id>();
      } else if constexpr (id < Id && detail::isScalarRow<Row> && detail::travels<T, decltype(index)::value>) {
         owes = owes || fo.template bit<id>();
      }
   });
   return owes;
}

template <class T>
template <AttributeId Id, class F>
void EntityStreamAdapter<T>::transferEnded(F& fo) {
   static constexpr auto const& row = rowAt<T, Id>;
   fo.template bitIs<Id>(true);
   sendTransactionMarker(row.id, transactionEnd, 0);
   if (PeerState<T>* const state = peerState()) {
      state->leftOutDel(row);
      peerStateTidy();
   }
}

template <class T>
template <AttributeId Id, class F>
bool EntityStreamAdapter<T>::keyedPass(F const& fo) {
   static constexpr auto const& row = rowAt<T, Id>;
   if (fo->attrId() != row.id) return true;
   if (!fo->template bit<Id>()) transferEnded<Id>(*fo);
   auto& dirty = fo->template dirtyMap<Id>();
   for (typename std::remove_reference_t<decltype(dirty)>::Iterator it(&dirty); it;) {
      if (!continueFlowOut()) return false;
      auto const key = it->key();
      auto const current = currentOf(row, *typedEntity(), key);
      // A removal waits for what the rows before it owe, which may name the
      // member: gone at the peer first, it would die there while a record
      // that names it is still on its way.
      if (!current && owesBefore<Id>(*fo)) {
         it.advance();
         continue;
      }
      complete().writeMember(RowTag<Id>(), key, current);
      if (fo->interrupted()) return false;
      (void)fo->dirtyKeyDel(RowTag<Id>(), it);
      it.advance();
   }
   return true;
}

// A begin marks every member heard before it, a second begin all of them
// again, and an abort leaves the marks as they are; the end removes each
// member still marked, and each without an adapter here. The marks are times
// on the transfer clock, the begin's and each member's last record, so that
// no marker walks more than the members it removes. A walk's accesses are
// counted whether or not it runs.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::sweep(Row const& row, AttrTransactionType type) {
   // Held for the walk: a reactor that hears a removal may take the owner away.
   Ptr<T> const keep(typedEntity());
   T* const owner = keep.get();
   if (!owner) return;
   auto const walked = [&] {
      owner->accessCountInc();
      if ((row.options & accessAtWalkEnd) != 0) owner->accessCountInc();
   };
   std::size_t const index = detail::keyedIndexOf(fullTable<T>, row.id);
   // The transfer under way has ended, whole or not: what this end changed
   // meanwhile is no longer crossed.
   struct Ended {
      EntityStreamAdapter& adapter;
      Row const& row;
      bool whole;
      ~Ended() {
         PeerState<T>* const state = adapter.peerState();
         if (!state) return;
         state->keysDel(row);
         if (whole) state->passed(row.id);
         adapter.peerStateTidy();
      }
   };
   if (type != transactionEnd) {
      walked();
      // Marks no member's flag: a member marked writes nothing until the end,
      // and a peer that never ends its transfer would silence this end's
      // changes of every member it had.
      if (type == transactionBegin) {
         PeerState<T>& state = peerStateMade();
         state.transferBegun(index, transferClockTick());
         state.reached(row.id);
      } else if (PeerState<T>* const state = peerState(); state && state->transferOpen(index)) {
         state->transferAborted(index);
         Ended const ended{*this, row, false};
      }
      return;
   }
   PeerState<T>* state = peerState();
   std::uint64_t const since = state ? state->transferEnded(index) : 0;
   // An end with no begin since the last removes nothing but at this
   // adapter's making: a member without an adapter here is one this end
   // has not sent yet, which a peer's end marker or sync mode would take.
   if (since == 0 && made()) return walked();
   Ended const ended{*this, row, true};
   auto& map = owner->*row.map;
   std::uint32_t stamp = 0;
   do {
      owner->accessCountInc();
      stamp = map.stamp();
      for (typename Row::MapType::Iterator it(&map); it; it.advance()) {
         // Changed here while the peer sent the collection: the peer has it.
         if (state && state->keyChangedHere(row, vyrMapKey(*it))) continue;
         if constexpr (detail::isCollectionRow<Row>) {
            // A member without an adapter here was never sent here.
            Ptr<MemberAdapter<Row>> const adapter = elementAdapter<Row>(*it);
            if (adapter && (since == 0 || adapter->heardAt() >= since)) continue;
            // Not sent again by the peer: gone there. Not sent back.
            FlagScope const applying(this, StreamFlag::active);
            typename Row::Key const key = vyrMapKey(*it);
            memberDelForPeer(row, *owner, key);
            // Its reactors may have changed what the peer state holds.
            state = peerState();
         } else if (since != 0 && it->heardAt() < since) {
            FlagScope const applying(this, StreamFlag::active);
            referenceDel(row, *owner, it);
            state = peerState();
         }
      }
      if ((row.options & accessAtWalkEnd) != 0) owner->accessCountInc();
   } while (map.stamp() != stamp);
}

template <class T>
void EntityStreamAdapter<T>::handleAttrTransaction(AttributeId id, AttrTransactionType type, std::uint32_t n) {
   detail::eachOwnRow<T>([&](auto const& row, auto) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isKeyedRow<Row>) {
         if (row.id == id) sweep(row, type);
      } else if constexpr (detail::isStringRow<Row>) {
         // A string that will not be finished: what arrived of it is dropped.
         if (row.id == id && type != transactionBegin) dropPartial(id);
      }
   });
   Layer::handleAttrTransaction(id, type, n);
}

}  // namespace Vyr
