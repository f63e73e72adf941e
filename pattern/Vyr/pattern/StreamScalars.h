// The scalar writer of a model type's stream adapter: a mutable value goes
// as one update record, at once when the output takes it, else marked dirty
// in the flow-out; a string goes in parts, and a position in one being sent
// waits in the flow-out for the next pass.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/NboAttrLogFlow.h>
#include <Vyr/objects/String.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/Registration.h>
#include <Vyr/pattern/StreamFlowOut.h>
#include <Vyr/pattern/StreamRows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Vyr {

// ------------------------------------------------------------ scalars

template <class T>
template <AttributeId Id>
void EntityStreamAdapter<T>::scalarWriter() {
   static constexpr auto const& row = rowAt<T, Id>;
   static_assert(detail::isScalarRow<RowAt<T, Id>> && !detail::isStringRow<RowAt<T, Id>>,
                 "the row listed as a value is none: list it by its kind");
   if (hookSkips(row.id)) return;
   bool const own = ownChangeWhileApplying(row.id);
   ActiveConsumed const consumed(*this, !own);
   // Mostly the change is the peer's own value being applied: decided here,
   // in the hook, before any of the writer's work.
   if (writerTurn(own) != WriterTurn::writes) return;
   scalarWritten<Id>();
}

template <class T>
template <AttributeId Id>
void EntityStreamAdapter<T>::scalarWritten() {
   static constexpr auto const& row = rowAt<T, Id>;
   // Held by writeScalar where writing may reach further than the log.
   Ptr<NboAttrLog::Out> const& out = nboAttrLogOutKept();
   if (!out || !typedEntity()) return;
   writableOrRefused(row.name);
   ownValueChanged(row.id);
   bool const sufficient = out->hasSufficientBuffer() && entityIdInitialized();
   if (flag(StreamFlag::noFlowOut)) {
      if (flag(StreamFlag::scheduledFlowOut) || (sufficient && !flag(StreamFlag::alwaysDefer))) {
         writeScalar<Id>(out);
      } else {
         deferTo(row.id);
         if (auto const fo = ownFlowOut()) fo->template bitIs<Id>(true);
      }
   } else if (auto const fo = ownFlowOut()) {
      if (prepareImmediateTransmission(row.id, !sufficient)) {
         fo->template bitIs<Id>(false);
         writeScalar<Id>(out);
      } else {
         fo->template bitIs<Id>(true);
         streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
      }
   }
}

template <class T>
template <AttributeId Id>
void EntityStreamAdapter<T>::writeScalar(Ptr<NboAttrLog::Out> const& log) {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   using V = typename Row::Value;
   T const& e = *typedEntity();
   using NboAttrLog::TransactToken;
   if constexpr (isReference<V>) {
      // Naming the target may announce it, and make adapters on the way.
      Ptr<NboAttrLog::Out> const out = log;
      (void)writeOrWait(
          row.id,
          [&] {
             V const target = readAccessed(row, e);
             EntityId const id = target ? target->entityId(out, EntityIdFor::valueRecord) : 0;
             out->nextHeaderIs({entityId(), row.id, 1, 0, 0, 0});
             *out << TransactToken::begin << id << TransactToken::end;
          },
          [&](auto& fo) { fo.template bitIs<Id>(true); });
   } else {
      NboAttrLog::MsgHeader const header = (row.options & flaggedHeader)
                                               ? NboAttrLog::MsgHeader{entityId(), row.id, 1, 0, 0, 0}
                                               : NboAttrLog::MsgHeader{entityId(), row.id, 0, logWidth<V>(), 0, 0};
      if constexpr (logWidth<V>() != 0) {
         log->valueRecordIs<logWidth<V>()>(header, logBits(readAccessed(row, e)));
      } else {
         log->nextHeaderIs(header);
         *log << TransactToken::begin;
         logWrite(*log, readAccessed(row, e), log);
         *log << TransactToken::end;
      }
   }
}

// ------------------------------------------------------------ strings

// A string goes in parts: each carries the whole length, its offset and its
// bytes. Outside a flow-out pass the first part goes at once when the output
// has room for it and half as much again, and the rest waits; with a
// flow-out pending the string waits for the next pass. Inside a pass parts
// go while the output takes more, and a stop parks the position for the next
// pass, as a string that found no room waits at its start. A change while a
// position past the start of the old value is parked aborts that transfer
// at the peer.
template <class T>
template <AttributeId Id>
bool EntityStreamAdapter<T>::stringWriter() {
   static constexpr auto const& row = rowAt<T, Id>;
   using Row = RowAt<T, Id>;
   static_assert(detail::isStringRow<Row>, "the row listed as a string is none: list it by its kind");
   if (hookSkips(row.id)) return false;
   bool const own = ownChangeWhileApplying(row.id);
   ActiveConsumed const consumed(*this, !own);
   if (writerTurn(own) != WriterTurn::writes) return true;
   Ptr<NboAttrLog::Out> const out = nboAttrLogOut();
   if (!out || !typedEntity()) return true;
   writableOrRefused(row.name);
   ownValueChanged(row.id);
   // Looked at without counting: a transfer reads it when its first part goes.
   typename Row::Entity const& e = *typedEntity();
   String8 const value = e.*row.field;
   if (value.size() > NboAttrLog::maxStringBytes) detail::throwStringTooLong(&e, row.name, value.size());
   auto fo = flag(StreamFlag::noFlowOut) ? decltype(ownFlowOut())() : ownFlowOut();
   if (fo && !flag(StreamFlag::scheduledFlowOut)) return stringWaits<Id>(fo, value);
   std::uint32_t at = fo ? parkedTaken(fo, row.id, value) : 0;
   // The string is read when its first part goes, once: a transfer resumed
   // read it then.
   bool read = at > 0;
   while (fo ? continueFlowOut() : roomForFirstPart(*out)) {
      if (!std::exchange(read, true)) (void)readAccessed(row, e);
      at = stringPartSent(*out, row.id, value, at);
      if (at >= value.size()) return true;
      if (!fo) break;
   }
   if (!fo) {
      deferTo(row.id);
      fo = ownFlowOut();
      if (!fo) return false;
      fo->template bitIs<Id>(true);
      fo->outstandingKeysIs(1);
   }
   parkAt(*fo, row.id, value, at);
   return false;
}

// Outside a pass, a string with a flow-out waits for the pass that the
// flow-out owes, which sends it from its start.
template <class T>
template <AttributeId Id, class P>
bool EntityStreamAdapter<T>::stringWaits(P const& fo, String8 const& value) {
   constexpr AttributeId id = rowAt<T, Id>.id;
   String8::IteratorConst const* const parked = fo->valueIterAttr() == id ? fo->valueIter() : nullptr;
   if (parked && !positionInto(*parked, value)) {
      // A part of the old value went: the peer drops what it has of it.
      if (parked->index() > 0) fo->pendingAbortIs(id);
      (void)NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
   }
   (void)prepareImmediateTransmission(id, true);
   fo->template bitIs<Id>(true);
   streamDemuxer()->scheduledIs(Ptr<StreamAdapter>(this));
   return false;
}

// Takes the position parked for string `id` out of the flow-out: where the
// value resumes, or 0 when there is none or it was into an old value, whose
// transfer the peer aborts when a part of it went.
template <class T>
template <class P>
std::uint32_t EntityStreamAdapter<T>::parkedTaken(P const& fo, AttributeId id, String8 const& value) {
   if (fo->valueIterAttr() != id) return 0;
   auto const parked = NboAttrLog::vyrFlowOutValueDeq<String8::IteratorConst>(fo);
   if (positionInto(parked, value)) return static_cast<std::uint32_t>(parked.index());
   if (parked.index() > 0) sendTransactionMarker(id, transactionAbort, 0);
   return 0;
}

// Outside a pass the first part goes at once only when the output has room
// for it and half as much again.
template <class T>
bool EntityStreamAdapter<T>::roomForFirstPart(NboAttrLog::Out const& out) const noexcept {
   return out.available() >= NboAttrLog::immediateStringRoom && entityIdInitialized() && !flag(StreamFlag::alwaysDefer);
}

// One part of the string from `at`: the whole length, the offset and the
// bytes. Where the next part begins.
template <class T>
std::uint32_t EntityStreamAdapter<T>::stringPartSent(NboAttrLog::Out& out, AttributeId id, String8 const& value,
                                                     std::uint32_t at) {
   using NboAttrLog::TransactToken;
   std::uint32_t const n = std::min(NboAttrLog::stringPartBytes, value.size() - at);
   out.nextHeaderIs({entityId(), id, 1, 0, 0, 0});
   out << TransactToken::begin << value.size() << at;
   out << String8(std::string_view(value.charPtr() + at, n)) << TransactToken::end;
   return at + n;
}

template <class T>
void EntityStreamAdapter<T>::parkAt(NboAttrLog::FlowOut& fo, AttributeId id, String8 const& value, std::uint32_t at) {
   if (fo.valueIter()) return;
   NboAttrLog::vyrFlowOutValueEnq(StreamAdapter::flowOut(),
                                  String8::IteratorConst(value, static_cast<std::int32_t>(at)));
   fo.valueIterAttrIs(id);
}

}  // namespace Vyr
