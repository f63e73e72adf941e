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
// This header gathers the parts: the class (EntityStreamAdapter.h), the row
// traits (StreamRows.h), the scalar writer (StreamScalars.h), the element
// writer (StreamElements.h), the collection pass (StreamCollections.h), the
// flow-out (StreamFlowOut.h) and the inbound side (StreamInbound.h); and it
// completes what the entity and the type object need the adapter for.
#pragma once

#include <Vyr/log/Demuxer.h>
#include <Vyr/log/NboAttrLog.h>
#include <Vyr/log/StreamAdapter.h>
#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/StreamCollections.h>
#include <Vyr/pattern/StreamElements.h>
#include <Vyr/pattern/StreamFlowOut.h>
#include <Vyr/pattern/StreamInbound.h>
#include <Vyr/pattern/StreamRows.h>
#include <Vyr/pattern/StreamScalars.h>
#include <Vyr/support/Export.h>

namespace Vyr {

// ------------------------------------------------------------ entity side

// The adapter whose log is `out`, wherever it stands in the list; else the
// one that `out`'s demultiplexer keeps under the id of one of the entity's
// adapters. With no log, the adapter that has none.
template <class T, class Base>
Ptr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) {
   auto const first = [&](auto&& match) -> Ptr<Entity::VyrNboAttrLogSa> {
      for (typename ReactorList::LrIterator it(vyrReactors_); it; ++it) {
         auto* const adapter = const_cast<StreamAdapter*>(it.get()->servedStreamAdapter());
         if (!adapter) continue;
         if (StreamAdapter* const found = match(*adapter)) {
            return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(found));
         }
      }
      return nullptr;
   };
   if (auto own = first([&](StreamAdapter& a) { return a.nboAttrLogOut().get() == out.get() ? &a : nullptr; })) {
      return own;
   }
   NboAttrLog::Demuxer* const demuxer =
       out ? NboAttrLog::demuxFor(const_cast<NboAttrLog::Out*>(out.get())->reverseLog().get()) : nullptr;
   if (!demuxer) return nullptr;
   return first([&](StreamAdapter& a) -> StreamAdapter* {
      if (!NboAttrLog::Demuxer::isOwnId(a.entityId())) return nullptr;
      Ptr<StreamAdapter> const found = demuxer->reactor(a.entityId());
      // The demultiplexer holds it too: the pointer outlives this call.
      return found && found->entityHeld().get() == this ? found.get() : nullptr;
   });
}

template <class T, class Base>
ValidPtr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSaIs(PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                                          unsigned flags,
                                                                          Ptr<NboAttrLog::Out> const& out,
                                                                          PtrInterface* context) {
   return vyrNboAttrLogSaIsUnder(bits, flags, out, context, 0);
}

template <class T, class Base>
ValidPtr<Entity::VyrNboAttrLogSa> ModelEntity<T, Base>::vyrNboAttrLogSaIsUnder(
    PtrInterface::NotifieeConst::Vyr_BitSet bits, unsigned flags, Ptr<NboAttrLog::Out> const& out,
    PtrInterface* context, EntityId peerId) {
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
      if (peerId != 0) {
         adapter->doAssignEntityId(peerId, demuxer, true);
      } else {
         adapter->doAssignEntityId(demuxer->newEntityId(), demuxer, false);
      }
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
      auto* const adapter = const_cast<StreamAdapter*>(it.get()->servedStreamAdapter());
      if (!adapter || !NboAttrLog::Demuxer::isOwnId(adapter->entityId()) || !adapter->nboAttrLogOut()) continue;
      if (adapter == given.get()) continue;
      if (channel ? adapter->msgChannel() == channel : adapter->hasUnifiedEntityId() || !adapter->msgChannel()) {
         return Ptr<Entity::VyrNboAttrLogSa>(static_cast<Entity::VyrNboAttrLogSa*>(adapter));
      }
   }
   return nullptr;
}

// Here rather than with the type objects: only here is the stream adapter
// complete. A plain entity replicates nothing after it is made, so its
// adapter and flow-out have no member of a row.
template <class T>
class VYR_EXPORT PlainEntity<T>::VyrNboAttrLogSa : public EntityStreamAdapter<T> {
 public:
   class FlowOut;
   using EntityStreamAdapter<T>::EntityStreamAdapter;
   Ptr<FlowOut> flowOut() const noexcept;
};

template <class T>
class VYR_EXPORT PlainEntity<T>::VyrNboAttrLogSa::FlowOut : public EntityFlowOut<T> {
 public:
   class VyrDirtyBitSet0 : public DirtyBitSet<T, 0> {};
   class VyrDirtyBitSet1 : public DirtyBitSet<T, 1> {};
   FlowOut(Ptr<NboAttrLog::Out> const& out, Ptr<Entity::VyrNboAttrLogSa> const& adapter, ConnectDesc const& desc,
           bool b, AttributeId start)
       : EntityFlowOut<T>(out, adapter, desc, b, start) {
      this->startAt(start);
   }
   VyrDirtyBitSet0& vyrDirtyBitSet0() noexcept { return vyrDirtyBitSet0_; }
   VyrDirtyBitSet0 const& vyrDirtyBitSet0() const noexcept { return vyrDirtyBitSet0_; }
   VyrDirtyBitSet1& vyrDirtyBitSet1() noexcept { return vyrDirtyBitSet1_; }
   VyrDirtyBitSet1 const& vyrDirtyBitSet1() const noexcept { return vyrDirtyBitSet1_; }

 private:
   VyrDirtyBitSet0 vyrDirtyBitSet0_;
   VyrDirtyBitSet1 vyrDirtyBitSet1_;
};

template <class T>
Ptr<typename PlainEntity<T>::VyrNboAttrLogSa::FlowOut> PlainEntity<T>::VyrNboAttrLogSa::flowOut() const noexcept {
   return this->ownFlowOut();
}

template <class T>
Ptr<Entity::VyrNboAttrLogSa> EntityTypeObject<T>::newStreamAdapter(Entity& entity,
                                                                   PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                                   unsigned flags, Ptr<NboAttrLog::Out> const& out,
                                                                   PtrInterface* context) const {
   T* const typed = downcast<T>(&entity);
   if (!typed) throw std::bad_cast();
   return make<typename T::VyrNboAttrLogSa>(bits, Ptr<T>(typed), flags, out, context);
}

template <class T>
bool EntityTypeObject<T>::isStreamAdapterOf(Entity::VyrNboAttrLogSa const* adapter) const {
   return downcast<typename T::VyrNboAttrLogSa const>(adapter) != nullptr;
}

// By the name of the collection: the member's owner, a T, gives it its
// adapter through its own adapter on `out`, on that one's log, with its flags
// but the one it keeps; a collection of a type that T extends is that
// type's, and so is any other name.
// NOLINTBEGIN(performance-unnecessary-value-param): the counted pointers are the slot's own.
template <class T>
void EntityTypeObject<T>::childAttrLogIs(Ptr<VyrAttr const> attr, Ptr<PtrInterface> child,
                                         Ptr<NboAttrLog::Out> out) const {
   using Bits = PtrInterface::NotifieeConst::Vyr_BitSet;
   auto* const element = dynamic_cast<Entity*>(child.get());
   Ptr<Entity> const owner = element ? element->parent() : nullptr;
   // A type the registry never described has no records: the member's place
   // in its owner names the collection then.
   String8 const name = attr ? String8(attr->name()) : owner ? owner->attributeString(element->parentAttrId()) : "";
   bool found = false;
   detail::eachOwnRow<T>([&](auto const& row, auto index) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isCollectionRow<Row>) {
         if (found || name != row.name) return;
         found = true;
         Ptr<typename Row::Member> const member(dynamic_cast<typename Row::Member*>(element));
         if (!member) throwNullNotAllowed("element", T::Attributes::qualifiedName, row.name);
         auto* const root = dynamic_cast<T*>(owner.get());
         auto const adapter = dynamicPtrCast<typename T::VyrNboAttrLogSa>(root ? root->vyrNboAttrLogSa(out) : nullptr);
         if (!adapter) {
            throwRangeException(format("attribute log: a member of %s::%s without its owner on the link to %s",
                                       T::Attributes::qualifiedName, row.name, out ? out->peerName().charPtr() : ""));
         }
         Ptr<NboAttrLog::Out> const own = adapter->nboAttrLogOut();
         Bits const bits = adapter->announcedChildBits(
             Bits(adapter->vyr_bitSet().word() & Bits::notificationBitMask() & ~StreamFlag::attachKept), *member, own);
         (void)adapter->memberAdapterIs(RowTag<detail::rowIdAt<T, decltype(index)::value>>(), bits, member, 1u, own,
                                        adapter->msgChannel());
      }
   });
   if (found) return;
   // Read through the accessor, which counts it.
   VyrType const* const base = this->base();
   if (!base) return VyrType::childAttrLogIs(std::move(attr), std::move(child), std::move(out));
   base->childAttrLogIs(std::move(attr), std::move(child), std::move(out));
}
// NOLINTEND(performance-unnecessary-value-param)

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

#include <Vyr/pattern/StreamAdapterNames.h>
