// The inbound side of a model type's stream adapter: a record from the peer
// goes through one prologue, which unwraps the record that names a
// collection, and is applied through the entity's own mutators and inserts:
// a value, a part of a string, an element, a removal, a reference. A record
// that this end's own change caused is written back out instead.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/pattern/Algorithms.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/pattern/StreamRows.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vyr {

template <class T>
template <class Row>
void EntityStreamAdapter<T>::scalarIn(Row const& row, NboAttrLog::In& in, bool own) {
   auto const value = logRead<typename Row::Value>(in, streamDemuxer(), (row.options & unknownKept) != 0);
   if (own) {
      if (peerValueArrived(row.id, true)) return sendAgain(row.id);
      write(row, static_cast<typename Row::Entity&>(*typedEntity()), value);
   } else if ((row.options & notReplayed) == 0) {
      // Foreign input: the value is dropped and the row's own hook runs.
      heard(row.id, nullptr);
   }
}

// A part is applied when its string is whole. Parts come in order; one for
// another string than the one being received, or beyond the longest string,
// is an error and applies nothing.
template <class T>
template <class Row>
void EntityStreamAdapter<T>::stringIn(Row const& row, NboAttrLog::In& in, bool own) {
   if (!own) {
      heard(row.id, nullptr);
      return;
   }
   std::uint32_t const total = in.nextU32();
   std::uint32_t const offset = in.nextU32();
   std::uint32_t const n = in.nextU32();
   if (total > NboAttrLog::maxStringBytes) detail::throwStringTooLong(vyrNotifierEntity(), row.name, total);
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
   bool const completes = offset + n == total;
   bool const changedHere = peerValueArrived(row.id, completes);
   if (completes) {
      String8 const whole = receiving ? String8(flowIn->received() + bytes) : String8(bytes);
      dropPartial(row.id);
      if (changedHere) return sendAgain(row.id);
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
void EntityStreamAdapter<T>::sendAgain(AttributeId id) {
   // Outside the record's scope: what goes now is this end's own.
   class Own {
    public:
      explicit Own(StreamAdapter& adapter) noexcept
          : adapter_(adapter), active_(adapter.flag(StreamFlag::active)), applying_(adapter.flowInFor()) {
         adapter_.flagIs(StreamFlag::active, false);
         adapter_.flowInForIs(0);
      }
      ~Own() {
         adapter_.flagIs(StreamFlag::active, active_);
         adapter_.flowInForIs(applying_);
      }
      Own(Own const&) = delete;
      Own& operator=(Own const&) = delete;

    private:
      StreamAdapter& adapter_;
      bool const active_;
      AttributeId const applying_;
   } const own(*this);
   heard(id, nullptr);
}

template <class T>
void EntityStreamAdapter<T>::dropPartial(AttributeId id) {
   NboAttrLog::Demuxer* const demuxer = streamDemuxer();
   Ptr<NboAttrLog::FlowIn> const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
   if (!flowIn || flowIn->aid() != id) return;
   NboAttrLog::vyrFlowInIteratorDel<String8::Iterator>(flowIn.get(), id);
   demuxer->flowInDel(entityId());
}

// Names the element record an adapter applies while its insert runs.
class ApplyingElementScope {
 public:
   template <class Key>
   ApplyingElementScope(StreamAdapter& adapter, AttributeId row, Key const& key) noexcept
       : adapter_(adapter), open_(&adapter), saved_(adapter.applyingElement()) {
      adapter_.applyingElementIs({row, &key, false});
   }
   ~ApplyingElementScope() { adapter_.applyingElementIs(saved_); }
   // Whether a reactor removed the record's member meanwhile.
   bool takenOver() const noexcept { return adapter_.applyingElement().takenOver; }
   ApplyingElementScope(ApplyingElementScope const&) = delete;
   ApplyingElementScope& operator=(ApplyingElementScope const&) = delete;

 private:
   StreamAdapter& adapter_;
   StreamAdapter::ApplyingOpen const open_;
   StreamAdapter::ApplyingElement const saved_;
};

// Whether a member's constructor values are the given ones, as the insert
// that finds it present requires; read without counting an access.
template <class M, class Args>
bool sameConstructorValues(M const& member, Args const& args) noexcept {
   bool same = true;
   detail::eachParam<M>(args, [&](auto const& param, auto const& arg) {
      if constexpr (std::remove_cvref_t<decltype(param)>::kind == RowKind::constructorValue) {
         same = same && member.*param.field == arg;
      }
   });
   return same;
}

// Names, on a member's adapter, the values that a peer's record sets on it
// again while its insert runs: their hooks are the setters' echo, and a
// reactor's change of one of them may still be set over by the record. What
// a reactor leaves different from the record once the insert is done is this
// end's own change, which end() sends.
template <class M, class Args>
class RepeatedValuesScope {
 public:
   // With no member or no adapter of it, nothing is named.
   RepeatedValuesScope(StreamAdapter* adapter, M const* member, Args const& args) noexcept
       : adapter_(member ? adapter : nullptr),
         open_(adapter_.get()),
         member_(member),
         args_(args),
         repeated_{&sets, &args} {
      if (!adapter_) return;
      saved_ = adapter_->repeatedValues();
      adapter_->repeatedValuesIs(&repeated_);
   }
   ~RepeatedValuesScope() { restore(); }
   RepeatedValuesScope(RepeatedValuesScope const&) = delete;
   RepeatedValuesScope& operator=(RepeatedValuesScope const&) = delete;

   void end() {
      if (!restore()) return;
      detail::eachParam<M>(args_, [&](auto const& param, auto const& arg) {
         if constexpr (std::remove_cvref_t<decltype(param)>::kind == RowKind::mutableValue) {
            if (!(member_->*param.field == arg)) adapter_->doNotification(param.id, nullptr);
         }
      });
   }

 private:
   bool restore() noexcept {
      if (!adapter_ || ended_) return false;
      adapter_->repeatedValuesIs(saved_);
      ended_ = true;
      return true;
   }
   static bool sets(void const* record, AttributeId id) noexcept {
      bool sets = false;
      detail::eachParam<M>(*static_cast<Args const*>(record), [&](auto const& param, auto const&) {
         if constexpr (std::remove_cvref_t<decltype(param)>::kind == RowKind::mutableValue) {
            sets = sets || param.id == id;
         }
      });
      return sets;
   }

   Ptr<StreamAdapter> adapter_;
   StreamAdapter::ApplyingOpen const open_;
   M const* member_;
   Args const& args_;
   StreamAdapter::RepeatedValues repeated_;
   StreamAdapter::RepeatedValues const* saved_ = nullptr;
   bool ended_ = false;
};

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
   // Crossed by this end's change of that member: the peer has its own,
   // until ours reaches it.
   if (own && peerKeyCrossed(row, key)) {
      (void)in.nextEntityId();
      peerHoldsKey(row, key);
      return;
   }
   if (own) peerKeyChanged(row, key);
   auto const insert = [&] {
      return std::apply([&](auto const&... a) { return memberIsForPeer(row, owner, key, a...); }, args);
   };
   // The insert, with the record named so that the writers tell its echo
   // from what reactors do meanwhile. When one took the member over, the
   // record's id still names the member it made or found, which has left
   // the collection: the peer hears of the removal and ends it.
   auto const insertApplying = [&] {
      Ptr<M> made;
      bool takenOver = false;
      {
         ApplyingElementScope const applying(*this, row.id, key);
         made = insert();
         takenOver = applying.takenOver();
      }
      if (takenOver && flag(StreamFlag::active)) {
         ActiveConsumed const consumed(*this);
         attachElement(row, made, nboAttrLogOut());
      }
      return made;
   };
   Ptr<M> element;
   EntityId id = 0;
   try {
      Expect const guard(ExceptionIds::nameInUse);
      if (!own) return heard(row.id, &key);
      std::uint64_t const mark = in.position();
      id = in.nextEntityId();
      in.positionIs(mark);
      // Found without counting: the record's application counts one look-up
      // of its own, and the hook that hears the insert one more.
      auto const present = [&] { return Ptr<M>((owner.*row.map).find(key)); };
      if (demuxer) demuxer->announcementCheck(id, present().get());
      if (flag(StreamFlag::active)) {
         Ptr<M> const found = member(row, owner, key);
         // Deleted and made again while it waited: a new entity here too.
         bool const madeAgain = demuxer && demuxer->checkEphemeralEntityDeletion(found.get(), id, true);
         // This end's own member, never told to the peer, which made one of
         // its own under the key: the peer's takes its place, with the
         // peer's values, as the peer's change. Kept instead, it would keep
         // values the peer never hears of.
         bool const unheard = demuxer && found && !elementAdapter<Row>(*found) && !peerSendsWhole(row.id);
         if (madeAgain || unheard) {
            memberDelForPeer(row, owner, key);
            flagIs(StreamFlag::active, true);
         }
      }
      Ptr<M> const here = present();
      // A member that is here already is the record's echo at once: its
      // adapter then hears what a reactor changes while its values are set
      // again.
      if (here && flag(StreamFlag::active) && sameConstructorValues<M>(*here, args)) heard(row.id, &key);
      {
         MsgChannel::DeserializingEidAnchor const deserializing(id, &owner);
         RepeatedValuesScope<M, std::remove_cvref_t<decltype(args)>> quiet(
             here ? elementAdapter<Row>(*here).get() : nullptr, here.get(), args);
         element = insertApplying();
         quiet.end();
      }
      if (flag(StreamFlag::active)) heard(row.id, &key);
   } catch (NameInUseException const&) {
      // The member under the key differs from the one announced. Under the
      // id that already names it, that is no entity the peer has: an
      // entity's constructor values never change, and one made again comes
      // with a new id.
      if (demuxer && demuxer->reactor(id)) {
         throwRangeException(format("attribute log: entity id %llu announced again with other constructor values",
                                    static_cast<unsigned long long>(id)));
      }
      memberDelForPeer(row, owner, key);
      flagIs(StreamFlag::active, true);
      try {
         element = insertApplying();
      } catch (NameInUseException const&) {
         // A reactor that heard the removal put a member of its own back.
         Ptr<M> const there = member(row, owner, key);
         throwRangeException(String8("attribute log: a reactor put ") +
                             (there ? there->fullName() : String8(row.name)) +
                             " back while the peer's record made it again");
      }
   }
   if (element) element->vyrMarkedForDeletionIs(false);
}

template <class T>
template <class Row>
void EntityStreamAdapter<T>::removalIn(Row const& row, NboAttrLog::In& in, bool own) {
   auto const key = logRead<typename Row::Key>(in, streamDemuxer());
   if (!own) return heard(row.id, &key);
   if (peerKeyCrossed(row, key)) return;
   peerKeyChanged(row, key);
   if constexpr (detail::isCollectionRow<Row>) {
      memberDelForPeer(row, *typedEntity(), key);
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
      typename Row::Key const named(target->name());
      peerHoldsKey(row, named);
      if (peerKeyCrossed(row, named)) return;
      peerKeyChanged(row, named);
      referenceIs(row, owner, target);
   } else {
      if (!own) return heard(row.id, &key);
      peerHoldsKey(row, key);
      if (peerKeyCrossed(row, key)) return;
      peerKeyChanged(row, key);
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
   if (auto* const entry = (owner.*row.map).find(entryKey)) entry->heardNow();
}

// ------------------------------------------------------------ inbound

namespace detail {

// Whether `id` names a collection of T, or a removal from one: a removal
// comes as its collection's id negated.
template <class T>
constexpr bool namesCollection(AttributeId id) noexcept {
   return fullTable<T>.any([&](auto const& row) {
      if constexpr (isCollectionRow<std::remove_cvref_t<decltype(row)>>) {
         return id == row.id || id == -row.id;
      } else {
         return false;
      }
   });
}

}  // namespace detail

template <class T>
void EntityStreamAdapter<T>::handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned flags,
                                                       Ptr<NboAttrLog::In> const& in) {
   // A record read from this adapter's own log is the peer's, and applied;
   // one read from a log passed in is only heard.
   bool const ownLog = !in;
   Ptr<NboAttrLog::In> const reader = ownLog ? nboAttrLogIn() : in;
   // Held for the whole record: a reactor that hears it may take the entity away.
   Ptr<T> const entity(typedEntity());
   if (!reader || !entity) return;
   IsActiveAnchor active;
   if (ownLog) {
      if (flag(StreamFlag::active)) throwInternalException("entity reactor is already active");
      active.telIs(this);
      // Refused here too, whoever calls: a peer that may only read writes nothing.
      if (flag(StreamFlag::readOnlyProxy) && !readOnlyRemoteOk(id) && !convertedToWritable(false)) {
         refuseReadOnlyWrite();
      }
   }
   std::uint32_t const consumedBefore = reader->windowBytes();
   InboundRecord const record = unwrapped(id, *reader, consumedBefore);
   if (record.id == NboAttrLog::FrameworkId::syncMode) {
      SyncMode const mode = SyncModeInstance(reader->nextU32());
      if (!ownLog && detail::foreignSyncModeDropped<T>) return;
      return handleSyncMode(mode);
   }
   if (!applyRecord(record.id, *reader, ownLog, record.elementLength, consumedBefore)) {
      doBaseVyrNboAttrLogSaMsg(record.id, options, flags, in);
   }
}

// The record that a wrapper stands for: its block lists ids, and the first
// that names one of T's collections is the record, whose body follows the
// block. Any other record is itself.
template <class T>
auto EntityStreamAdapter<T>::unwrapped(AttributeId id, NboAttrLog::In& reader, std::uint32_t consumedBefore)
    -> InboundRecord {
   bool const wrapped = id == NboAttrLog::FrameworkId::wrapper || id == -NboAttrLog::FrameworkId::wrapper;
   if (!detail::hasCollectionRow(fullTable<T>) || !wrapped) return {id, 0};
   std::uint32_t const block = reader.nextU16();
   InboundRecord record{id, reader.nextU16()};
   while (consumedBefore - reader.windowBytes() < block) {
      AttributeId const inner = reader.nextint();
      if (!detail::namesCollection<T>(inner)) continue;
      std::uint32_t const consumed = consumedBefore - reader.windowBytes();
      if (consumed > block) throwRangeException("attribute log: a wrapper longer than its block");
      reader.nextBytes(block - consumed);
      record.id = inner;
      // The record applied is the one inside.
      if (flowInFor() != 0) flowInForIs(inner);
      break;
   }
   if (record.id > 0) (void)reader.nextU32();
   return record;
}

template <class T>
bool EntityStreamAdapter<T>::applyRecord(AttributeId id, NboAttrLog::In& reader, bool own, std::uint32_t elementLength,
                                         std::uint32_t consumedBefore) {
   // A removal comes as its collection's id negated.
   bool const removal = id < 0;
   bool handled = false;
   detail::eachOwnRow<T>([&](auto const& row, auto) {
      if (handled || id != (removal ? -row.id : row.id)) return;
      handled = rowApplied(row, reader, own, removal, elementLength, consumedBefore);
   });
   if constexpr (detail::extendsModel<T>) {
      if (!handled) return BaseLayer::applyRecord(id, reader, own, elementLength, consumedBefore);
   }
   return handled;
}

// Applies the record to the row it names; false when the row takes no
// records of that kind.
template <class T>
template <class Row>
bool EntityStreamAdapter<T>::rowApplied(Row const& row, NboAttrLog::In& reader, bool own, bool removal,
                                        std::uint32_t elementLength, std::uint32_t consumedBefore) {
   if constexpr (detail::isScalarRow<Row>) {
      if (removal || !detail::replicates(row)) return false;
      if constexpr (detail::isStringRow<Row>) {
         stringIn(row, reader, own);
      } else {
         scalarIn(row, reader, own);
      }
      return true;
   } else if constexpr (detail::isKeyedRow<Row>) {
      if (removal) {
         removalIn(row, reader, own);
      } else if constexpr (detail::isCollectionRow<Row>) {
         elementIn(row, reader, own, elementLength, consumedBefore);
      } else {
         referenceIn(row, reader, own);
      }
      return true;
   } else {
      return false;
   }
}

}  // namespace Vyr
