// The element writer of a model type's stream adapter: a member of a
// collection goes as an element record, which makes or refreshes the
// member's own adapter on the log, or as a deletion record; an entry of a
// reference collection goes as its key and its target's entity id. Also the
// whole-entity record of a root, and the element adapters a log keeps.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/StreamFlowOut.h>
#include <Vyr/pattern/StreamRows.h>

#include <cstdint>
#include <type_traits>

namespace Vyr {

// ------------------------------------------------------------ elements

template <class T>
template <class Row>
Ptr<typename EntityStreamAdapter<T>::template MemberAdapter<Row>> EntityStreamAdapter<T>::elementAdapter(
    Member<Row> const& e) const {
   Ptr<Entity::VyrNboAttrLogSa const> const any = e.vyrNboAttrLogSa(nboAttrLogOut());
   using A = MemberAdapter<Row>;
   return Ptr<A>(const_cast<A*>(downcast<A const>(any.get())));
}

template <class T>
template <AttributeId Id, class P>
void EntityStreamAdapter<T>::elementWriter(KeyOf<RowAt<T, Id>> const& key, P const& e) {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   static_assert(detail::isKeyedRow<Row>, "the row listed as a collection is none: list it by its kind");
   if (hookSkips(row.id)) return;
   bool const own = ownChangeWhileApplying(row.id, &key, !e);
   ActiveConsumed const consumed(*this, !own);
   WriterTurn const turn = writerTurn(own);
   if (turn == WriterTurn::quiet) return;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out) return;
   // The echo of the peer's element record writes nothing, even from a
   // silent adapter, but the member it made gets its adapter.
   if (turn == WriterTurn::echo) {
      if constexpr (detail::isCollectionRow<Row>) attachElement(row, e, out);
      return;
   }
   writableOrRefused(row.name);
   auto const write = [&] {
      if constexpr (detail::isCollectionRow<Row>) {
         return writeElement<Id>(key, e, out);
      } else {
         return writeReference<Id>(key, e, out);
      }
   };
   // A removal may be what a waiting reference waits for.
   if (!e) {
      if (NboAttrLog::Demuxer* const demuxer = streamDemuxer()) demuxer->waitersWake();
   }
   bool const sufficient = out->hasSufficientBuffer() && entityIdInitialized();
   // A member whose adapter here was not announced was never sent, nor was a
   // reference made since the peer last learnt one: the peer holds nothing
   // under its key unless an earlier one is still owed.
   bool peerMayHold = true;
   if constexpr (detail::isCollectionRow<Row>) {
      peerMayHold = !e || announcedHere<Row>(*e);
   } else if (e) {
      auto const* const entry = (typedEntity()->*row.map).find(key);
      peerMayHold = !entry || entry->made() < referencesToldAt_;
   }
   if (!flag(StreamFlag::noFlowOut)) {
      auto const fo = ownFlowOut();
      if (!e) {
         // Made and removed before any record of it went out, and held by
         // the peer under no record of its own: no removal is owed. One owed
         // for each such key would grow what a stalled reader's flow-out
         // holds with every key made and removed.
         DirtyEntry<KeyOf<Row>> const* const present = fo->template dirtyMap<Id>().find(key);
         if (present && !present->flag()) return (void)fo->dirtyKeyDel(RowTag<Id>(), key);
      }
      ownKeyChanged(row, key);
      if (prepareImmediateTransmission(row.id, false) && sufficient) {
         (void)fo->dirtyKeyDel(RowTag<Id>(), key);
         (void)write();
         return;
      }
      owe<Id>(*fo, key, peerMayHold);
      streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
      return;
   }
   ownKeyChanged(row, key);
   if (flag(StreamFlag::scheduledFlowOut) || (sufficient && !flag(StreamFlag::alwaysDefer))) {
      // The record carries the member as it is now: the key is owed no more.
      if (auto const fo = ownFlowOut()) (void)fo->dirtyKeyDel(RowTag<Id>(), key);
      (void)write();
      return;
   }
   deferTo(row.id);
   if (auto const fo = ownFlowOut()) owe<Id>(*fo, key, peerMayHold);
}

template <class T>
template <AttributeId Id>
bool EntityStreamAdapter<T>::writeElement(KeyOf<RowAt<T, Id>> const& key, Ptr<MemberOf<RowAt<T, Id>>> const& e,
                                          Ptr<NboAttrLog::Out> const& out) {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   if (!e) {
      writeRemoval(row, key, out);
      return true;
   }
   // A member first told in a pass has its whole state sent after it, which
   // its peer expects only of a member announced in a transfer: told after
   // the collection's transfer, the peer would take that whole state for
   // changes, undoing what its reactors did on hearing the member and
   // sweeping away what they added. The record goes inside a transfer of its
   // own, aborted at once, so that nothing is swept.
   bool const alone =
       flag(StreamFlag::scheduledFlowOut) && syncMode() != 2 && !sendsWhole(row.id) && !e->vyrNboAttrLogSa(out);
   if (alone) sendTransactionMarker(row.id, transactionBegin, 0);
   Ptr<Entity::VyrNboAttrLogSa> adapter;
   bool const written = writeOrWait(
       row.id,
       [&] {
          adapter = complete().memberAdapterIs(RowTag<Id>(), announcedChildBits(childBits(), *e, out), e, 1u, out,
                                               msgChannel());
       },
       [&](auto& fo) { owe<Id>(fo, key, announcedHere<Row>(*e)); });
   if (alone) sendTransactionMarker(row.id, transactionAbort, 0);
   if (!written) return false;
   doFixChildFlags(adapter);
   if (syncMode() == 2 || flag(StreamFlag::scheduledFlowOut)) adapter->doThis();
   return true;
}

// A reference collection's record: the key (unless the target's name is the
// key) and the target's entity id, or, for a removal, the key alone.
template <class T>
template <AttributeId Id>
bool EntityStreamAdapter<T>::writeReference(KeyOf<RowAt<T, Id>> const& key, TargetOf<RowAt<T, Id>> const& target,
                                            Ptr<NboAttrLog::Out> const& out) {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   using NboAttrLog::TransactToken;
   if (!target) {
      writeRemoval(row, key, out);
      return true;
   }
   return writeOrWait(
       row.id,
       [&] {
          EntityId const id = target->entityId(out, EntityIdFor::valueRecord);
          out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
          *out << TransactToken::begin;
          if constexpr (!keyedByTargetName<Row>) logWrite(*out, key, out);
          *out << id << TransactToken::end;
          referencesToldAt_ = refEntriesMade();
       },
       [&](auto& fo) { fo.dirtyKeyIs(RowTag<Id>(), key, true); });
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

// The log given is the adapter's own: the look-up and the record always use it.
template <class T>
template <AttributeId Id>
Ptr<typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa> EntityStreamAdapter<T>::elementAdapterIs(
    Bits bits, Ptr<MemberOf<RowAt<T, Id>>> const& e, unsigned flags, Ptr<NboAttrLog::Out> const&,
    PtrInterface* context) {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   using A = MemberAdapter<Row>;
   static_assert(detail::isCollectionRow<Row>, "only an instantiating collection's members have adapters");
   using NboAttrLog::TransactToken;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out) throwInternalException("attribute log: an element adapter asked for without a log");
   if (!e) throwNullNotAllowed("element", T::Attributes::qualifiedName, row.name);
   Ptr<A> adapter = elementAdapter<Row>(*e);
   if (adapter) {
      Bits merged = adapter->vyr_bitSet();
      merged.notificationFlagsIs(bits);
      adapter->vyr_bitSetIs(merged);
      if (adapter->flag(StreamFlag::reusedSilent)) return adapter;
   } else {
      adapter = dynamicPtrCast<A>(e->vyrNboAttrLogSaIs(bits, flags, out, context));
      adapter->vyrOnInit();
   }
   detail::writeWhole([&] {
      out->nextHeaderIs({entityId(), row.id, 1, 0, NboAttrLog::elementRecordWord, 0});
      *out << TransactToken::begin;
      writeConstructorArgs(*out, *e, out, elementNamed<Row>);
      out->announcesIs(adapter.get());
      *out << adapter->entityId() << TransactToken::end;
   });
   // Announced, through its own record or a reference's: the peer holds it
   // now, and its removal is owed even while its key waits.
   if (auto const fo = ownFlowOut()) fo->template heldByPeerIs<Id>(vyrMapKey(*e));
   return adapter;
}

template <class T>
template <AttributeId Id>
Ptr<typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa> EntityStreamAdapter<T>::elementAdapterDel(
    Ptr<MemberOf<RowAt<T, Id>>> const& e) {
   using A = typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!e || !out) return nullptr;
   Ptr<A> adapter = dynamicPtrCast<A>(e->vyrNboAttrLogSa(out));
   if (adapter) adapter->doRemountSelf(nullptr);
   return adapter;
}

template <class T>
bool EntityStreamAdapter<T>::owesElement(AttributeId id, Entity const& element) const {
   if (inheritedRow(id)) return Layer::owesElement(id, element);
   auto const fo = ownFlowOut();
   T const* const owner = typedEntity();
   bool owed = false;
   if (!fo || !owner) return false;
   detail::eachOwnRow<T>([&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isCollectionRow<Row>) {
         auto const* const e = dynamic_cast<Member<Row> const*>(&element);
         if (row.id != id || !e) return;
         auto const key = vyrMapKey(*e);
         owed = (owner->*row.map).find(key) == e &&
                fo->template dirtyMap<detail::rowIdAt<T, decltype(index)::value>>().find(key);
      }
   });
   return owed;
}

// An element the peer's data just made or refreshed gets its adapter under
// the id the peer gave it, which ends the record being applied.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::attachElement(Row const& row, Ptr<Member<Row>> const& e, Ptr<NboAttrLog::Out> const& out) {
   if (!e) return;
   Ptr<NboAttrLog::In> const in = out->reverseLog();
   if (!in) return;
   bool const fresh = !e->vyrNboAttrLogSa(out);
   std::uint64_t const mark = in->position();
   EntityId const id = in->nextEntityId();
   Ptr<Entity::VyrNboAttrLogSa> const adapter = e->vyrNboAttrLogSaIsUnder(childBits(), 1, out, msgChannel(), id);
   adapter->doEntityIdIs(id, NboAttrLog::demuxFor(in.get()), true);
   peerHoldsKey(row, vyrMapKey(*e));
   // Announced in a whole transfer, a member's own whole state follows.
   if (fresh && peerSendsWhole(row.id)) adapter->peerSendsWholeState();
   if (!NboAttrLog::Demuxer::isOwnId(entityId())) {
      std::byte own[8];
      for (int i = 0; i < 8; ++i) own[i] = static_cast<std::byte>(entityId() >> (8 * (7 - i)));
      in->overwrite(mark, own);
   }
   adapter->heardNow();
}

// ------------------------------------------------------------ whole entity

// A type's id, then its model bases', most derived first.
template <class T>
void writeTypeIds(Ptr<NboAttrLog::Out> const& out) {
   out << TypeId(T::Attributes::qualifiedName);
   if constexpr (requires { typename T::VyrModelBase; }) writeTypeIds<typename T::VyrModelBase>(out);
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
      writeTypeIds<T>(out);
      out->currentPayloadSectionIs(PayloadSection::constructorValues);
      writeConstructorArgs(*out, *e, out);
      out->currentPayloadSectionIs(PayloadSection::ownId);
      out->announcesIs(this);
      *out << entityId() << TransactToken::end;
   });
   doThis();
}

// Each member, counted as looked up by its key unless its row says it is
// walked, has its adapter on the log being left detached from it, whatever
// log this one moves to. Before this adapter's own remount, while that log
// is still its own: found after it, on the log it moves to, the members'
// adapters on the log left would stay bound there and go on writing to it.
// Where no other adapter is bound to the log nor kept by its demultiplexer
// (where a look-up also finds one, under a member's id), as when a link's
// end has unbound every member before their root, the walk would find none:
// the look-ups are counted without reading each member, which in a large
// collection would cost a cache miss apiece.
template <class T>
void EntityStreamAdapter<T>::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
   Ptr<Entity> const held = entityHeld();
   if (auto* const owner = static_cast<T*>(held.get())) {
      // A demultiplexer is its log's, so the log is there too.
      NboAttrLog::Demuxer const* const demuxer = streamDemuxer();
      bool const noneBound = demuxer && nboAttrLogOutKept()->adaptersBound() == 1 && demuxer->reactors() <= 1;
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         using Row = std::remove_cvref_t<decltype(row)>;
         if constexpr (detail::isCollectionRow<Row>) {
            if (noneBound) {
               if ((row.options & walkedAtRemount) == 0) owner->accessCountAdd((owner->*row.map).size());
               return;
            }
            for (typename Row::MapType::IteratorConst it(&(owner->*row.map)); it; it.advance()) {
               // Counted as a look-up of the member by its key, which finds
               // the member walked; looking it up again would only cost.
               if ((row.options & walkedAtRemount) == 0) owner->accessCountInc();
               (void)complete().memberAdapterDel(RowTag<detail::rowIdAt<T, decltype(index)::value>>(),
                                                 Ptr<Member<Row>>(it.get()));
            }
         }
      });
   }
   Layer::doRemountSelf(out);
}

}  // namespace Vyr
