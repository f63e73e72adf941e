// The stream adapter of a model type T, declared once for every type: the
// class, its companion reactor, the scope guards its writers share, how it
// is made and attached to its entity, and how a change it hears reaches the
// writer of its row. The writers, the flow-out and the inbound side are
// defined in the headers that <Vyr/pattern/StreamAdapter.h> gathers.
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
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/Reactor.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/pattern/StreamPeerState.h>
#include <Vyr/pattern/StreamRows.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace Vyr {

// What an adapter still owes, in <Vyr/pattern/StreamFlowOut.h>.
template <class T>
class EntityFlowOut;
template <class T>
class EntityStreamAdapter;

namespace detail {

// Whether T extends another model type, whose companions serve its rows.
template <class T>
inline constexpr bool extendsModel = requires {
   typename T::VyrModelBase;
};
// How many model types T extends, one through another.
template <class T>
inline constexpr unsigned modelDepth = 0;
template <class T>
requires extendsModel<T>
inline constexpr unsigned modelDepth<T> = 1 + modelDepth<typename T::VyrModelBase>;

// What T's adapter derives from: the adapter of the model type that T
// extends, which replicates that type's rows on the same log, or the
// framework's.
template <class T>
class AdapterBaseOf : public Entity::VyrNboAttrLogSa {
 protected:
   AdapterBaseOf(PtrInterface::NotifieeConst::Vyr_BitSet bits, Ptr<T> const&, unsigned flags,
                 Ptr<NboAttrLog::Out> const& out, PtrInterface* context)
       : Entity::VyrNboAttrLogSa(bits, flags, out, context) {}
};
template <class T>
requires extendsModel<T>
class AdapterBaseOf<T> : public T::VyrModelBase::VyrNboAttrLogSa {
   using Base = typename T::VyrModelBase::VyrNboAttrLogSa;

 protected:
   using Base::Base;
};

// The part of the adapter that serves the rows of the model type that T
// extends; none for a type that extends none.
template <class T>
struct BaseLayerOf {
   using type = void;
};
template <class T>
requires extendsModel<T>
struct BaseLayerOf<T> {
   using type = EntityStreamAdapter<typename T::VyrModelBase>;
};

// A field that a type without rows of its kind has no use for: it takes no
// room there.
struct NoField {};
template <bool Kept, class V>
using FieldIf = std::conditional_t<Kept, V, NoField>;

}  // namespace detail

// ------------------------------------------------------------ the adapter

// T::VyrNboAttrLogSa, which VYR_STREAM_ADAPTER completes, derives from it:
// the code here reaches each row's hook, writers and element adapters
// through that class's named members (see the overloads by RowTag below).
//
// A type that extends another model type gets its adapter on top of that
// type's: the rows it inherits are written, owed and resumed by the part of
// the base type, and its own rows by its own part. One companion hears the
// entity, this type's, and hands the base's rows to the base's part.
template <class T>
class VYR_EXPORT EntityStreamAdapter : public detail::AdapterBaseOf<T> {
   using Layer = detail::AdapterBaseOf<T>;
   using BaseLayer = typename detail::BaseLayerOf<T>::type;

 public:
   using Bits = PtrInterface::NotifieeConst::Vyr_BitSet;
   using VyrRows = RowsOf<T>;
   // What its reactor hands out as its owner.
   using VyrCompleteOwner = typename T::VyrNboAttrLogSa;
   using SyncMode = StreamAdapter::SyncMode;
   using AttrTransactionType = StreamAdapter::AttrTransactionType;
   using DeserializationOptions = StreamAdapter::DeserializationOptions;
   using IsActiveAnchor = StreamAdapter::IsActiveAnchor;
   using HandlingScheduledFlowOutAnchor = StreamAdapter::HandlingScheduledFlowOutAnchor;
   static constexpr AttrTransactionType transactionBegin = StreamAdapter::transactionBegin;
   static constexpr AttrTransactionType transactionAbort = StreamAdapter::transactionAbort;
   static constexpr AttrTransactionType transactionEnd = StreamAdapter::transactionEnd;
   class VyrNboAttrLogSaAdapter_;
   // The framework's part, named here as it stands behind a base type's part.
   using StreamAdapter::appliesOtherRow;
   using StreamAdapter::applyingElement;
   using StreamAdapter::applyingElementIs;
   using StreamAdapter::continueFlowOut;
   using StreamAdapter::convertedToWritable;
   using StreamAdapter::demuxerCount;
   using StreamAdapter::doBaseVyrNboAttrLogSaMsg;
   using StreamAdapter::doFixChildFlags;
   using StreamAdapter::doThis;
   using StreamAdapter::doThrowReadOnly;
   using StreamAdapter::entityHeld;
   using StreamAdapter::entityId;
   using StreamAdapter::entityIdInitialized;
   using StreamAdapter::flag;
   using StreamAdapter::flagIs;
   using StreamAdapter::flowInFor;
   using StreamAdapter::flowInForIs;
   using StreamAdapter::handingOver;
   using StreamAdapter::handleSyncMode;
   using StreamAdapter::handlingFlowInFor;
   using StreamAdapter::isRegisteredNotifieeIs;
   using StreamAdapter::isWeakReferenceIs;
   using StreamAdapter::msgChannel;
   using StreamAdapter::nboAttrLogIn;
   using StreamAdapter::nboAttrLogOut;
   using StreamAdapter::nboAttrLogOutKept;
   using StreamAdapter::notificationActive;
   using StreamAdapter::prepareImmediateTransmission;
   using StreamAdapter::rawNotifier;
   using StreamAdapter::readOnlyRemoteOk;
   using StreamAdapter::refuseReadOnlyWrite;
   using StreamAdapter::repeatsRecord;
   using StreamAdapter::sendTransactionMarker;
   using StreamAdapter::streamDemuxer;
   using StreamAdapter::syncMode;
   using StreamAdapter::SyncModeInstance;
   using StreamAdapter::vyr_bitSet;
   using StreamAdapter::vyrMarkedForDeletion;
   using StreamAdapter::vyrMarkedForDeletionIs;

   EntityStreamAdapter(Bits bits, Ptr<T> const& entity, unsigned flags, Ptr<NboAttrLog::Out> const& out,
                       PtrInterface* context);
   ~EntityStreamAdapter() override;

   Ptr<T> notifier() const noexcept { return Ptr<T>(typedEntity()); }
   Entity* vyrNotifierEntity() override { return typedEntity(); }
   Entity const* vyrNotifierEntity() const override { return typedEntity(); }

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
   void doNotification(AttributeId id, void* key) override;
   void syncModeIs(SyncMode mode) override;
   void doRemountSelf(Ptr<NboAttrLog::Out> const& out) override;
   void peerSendsWholeState() override {
      Layer::peerSendsWholeState();
      auto state = std::make_unique<PeerState<T>>(PeerState<T>::wholeState);
      if (PeerState<T> const* const old = peerState()) state->transfersOf(*old);
      this->heldStateIs(layerIndex, std::move(state));
      peerStateTidy();
   }

   // A change of attribute `id` (and, for a collection, of the member under
   // `key`), told again.
   void heard(AttributeId id, void const* key);
   // One of T's hooks, heard through the companion, reaches the named hook of
   // its row, which a subclass may override. A collection's hook without a
   // key has nothing to write.
   template <AttributeId Id, class... Key>
   void hookHeard(RowTag<Id> tag, Key const&... key) {
      // Heard while the adapter is made, a hook is the echo of its own
      // collection step's removals, which write nothing; nor is the
      // complete class made yet.
      if (!made()) return;
      if constexpr (inheritedRow(Id)) {
         BaseLayer::hookHeard(tag, key...);
      } else if constexpr (detail::isScalarRow<RowAt<T, Id>> || sizeof...(Key) != 0) {
         complete().callHook(tag, key...);
      }
   }
   // The bits of an element that this end announces. Where the root is a
   // copy held counted, a new adapter still holds the element weakly: only
   // this end can say it was destroyed, and its collection decides when.
   template <class E>
   Bits announcedChildBits(Bits bits, E const& element, Ptr<NboAttrLog::Out> const& out) const {
      if (!bits.has(StreamFlag::weak) && !element.vyrNboAttrLogSa(out)) bits.bitsIs(StreamFlag::weak, true);
      return bits;
   }
   void reactorException(AttributeId id) { StreamAdapter::onNotificationException(id); }
   void reactorZeroReferences() { StreamAdapter::onZeroReferences(); }

   // A row missing from the type's list of rows in its Companions.h.
   template <AttributeId Id, class... A>
   void callHook(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a replicated row of this type is missing from its list of rows");
   }
   template <AttributeId Id, class... A>
   void writeMember(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
   }
   template <AttributeId Id>
   bool writeCollection(RowTag<Id>) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
      return true;
   }
   template <AttributeId Id>
   bool writeString(RowTag<Id>) {
      static_assert(detail::rowListed<Id>, "a string of this type is missing from its list of rows");
      return true;
   }
   template <AttributeId Id, class... A>
   Ptr<Entity::VyrNboAttrLogSa> memberAdapterIs(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
      return nullptr;
   }
   template <AttributeId Id, class... A>
   Ptr<Entity::VyrNboAttrLogSa> memberAdapterDel(RowTag<Id>, A const&...) {
      static_assert(detail::rowListed<Id>, "a collection of this type is missing from its list of rows");
      return nullptr;
   }

 protected:
   using StreamAdapter::registeredFlagIs;

   // Whether `id` is a row of a model type that T extends, whose part of the
   // adapter serves it.
   static constexpr bool inheritedRow(AttributeId id) noexcept {
      return detail::rowIndexOf<T>(id) < detail::baseRowCount<T>();
   }
   // A record as it arrives: its id, and the length of an element record's
   // element part.
   struct InboundRecord {
      AttributeId id;
      std::uint32_t elementLength;
   };
   InboundRecord unwrapped(AttributeId id, NboAttrLog::In& reader, std::uint32_t consumedBefore);
   template <class Row>
   bool rowApplied(Row const& row, NboAttrLog::In& reader, bool own, bool removal, std::uint32_t elementLength,
                   std::uint32_t consumedBefore);
   // Applies the peer's record of `id` through one of T's rows, or a base's;
   // false when it names none.
   bool applyRecord(AttributeId id, NboAttrLog::In& reader, bool own, std::uint32_t elementLength,
                    std::uint32_t consumedBefore);
   // Only the most derived part's companion hears the entity.
   void companionUnlisted() const {
      if (companion_) companion_->isRegisteredNotifieeIs(false);
   }

   // What the named members of the complete class forward to, for row Id.
   template <AttributeId Id>
   void elementHook(KeyOf<RowAt<T, Id>> const& key);
   template <AttributeId Id, class P>
   void elementWriter(KeyOf<RowAt<T, Id>> const& key, P const& e);
   template <AttributeId Id>
   bool collectionPass();
   template <AttributeId Id>
   void scalarWriter();
   // Whether the string went out whole; false while parts are owed.
   template <AttributeId Id>
   bool stringWriter();
   // Makes or refreshes the element's adapter on this adapter's own log,
   // whatever log is given, and writes the element record that tells the
   // peer its id.
   template <AttributeId Id>
   Ptr<typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa> elementAdapterIs(Bits bits,
                                                                          Ptr<MemberOf<RowAt<T, Id>>> const& e,
                                                                          unsigned flags,
                                                                          Ptr<NboAttrLog::Out> const& out,
                                                                          PtrInterface* context);
   // The adapter keeps no table of its element adapters: whoever needs one
   // asks the element, with its vyrNboAttrLogSa.
   template <AttributeId Id>
   Ptr<typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa> keptElementAdapter(
       Ptr<MemberOf<RowAt<T, Id>> const> const&) const noexcept {
      return nullptr;
   }
   // Detaches the element's adapter on this log from it; the adapter, or null.
   template <AttributeId Id>
   Ptr<typename MemberOf<RowAt<T, Id>>::VyrNboAttrLogSa> elementAdapterDel(Ptr<MemberOf<RowAt<T, Id>>> const& e);
   // This type's flow-out, as the complete class.
   auto ownFlowOut() const noexcept {
      using F = typename T::VyrNboAttrLogSa::FlowOut;
      return Ptr<F>(static_cast<F*>(StreamAdapter::flowOut().get()));
   }

 private:
   using Complete = typename T::VyrNboAttrLogSa;
   Complete& complete() noexcept { return static_cast<Complete&>(*this); }

   template <class Row>
   using Member = typename Row::Member;
   template <class Row>
   using MemberAdapter = typename Row::Member::VyrNboAttrLogSa;

   T* typedEntity() const noexcept { return const_cast<T*>(static_cast<T const*>(rawNotifier())); }
   Bits childBits() const noexcept { return Bits(vyr_bitSet().word() & StreamFlag::elementMask); }
   // Whether a hook heard while a record of the peer's is applied is this
   // end's own change rather than the record's echo. While an element record
   // is applied only its own member's insertion is the echo: a reactor's
   // change of a value or of another member is its own, and so is a removal
   // of that member, after which the member is the reactor's, not the peer's.
   // With no key, the hook is a value's.
   template <class Key = void>
   bool ownChangeWhileApplying(AttributeId id, Key const* key = nullptr, bool removal = false) noexcept {
      if (!flag(StreamFlag::active)) return false;
      // A hook of another row than the record's: a setter that a subclass
      // overrides may set more than the record gave it.
      if (appliesOtherRow(id)) return true;
      auto applying = applyingElement();
      if (!applying.key) return false;
      if constexpr (!std::is_void_v<Key>) {
         // Row ids are the type's own, so the row names the key's type.
         if (applying.row == id && *static_cast<Key const*>(applying.key) == *key) {
            if (!removal && !applying.takenOver) return false;
            applying.takenOver = true;
            applyingElementIs(applying);
         }
      }
      return true;
   }
   void deferTo(AttributeId id);
   // What one row's turn in a flow-out pass leaves for the pass.
   enum class PassTurn {
      goOn,          // the output takes more: on to the next row
      resumeHere,    // the next pass begins at this row
      resumeAtNext,  // the next pass begins at the next row
      finished,      // no pass is owed
   };
   template <class F>
   void passBegun(F& fo);
   template <class F>
   AttributeId ownRowsFlowOut(F& fo, AttributeId from);
   template <std::size_t I, class F>
   PassTurn rowTurn(F& fo);
   template <std::size_t I, class F>
   bool rowWritten(F& fo);
   // Whether the peer sends collection `id` whole now, or has yet to.
   bool peerSendsWhole(AttributeId id) const noexcept {
      PeerState<T> const* const state = peerState();
      return state && (state->owes(id) || state->transferOpen(detail::keyedIndexOf(fullTable<T>, id)));
   }
   // This end changed a value: one whose record from the peer is still to
   // come crosses it (see PeerState).
   void ownValueChanged(AttributeId id) noexcept {
      if (PeerState<T>* const state = peerState(); state && state->owes(id)) state->valueChanged(id);
   }
   // This end changed the member under `key` of collection Row. While this
   // end sends the collection whole it applies the peer's record of the
   // member, which the peer's change crossed: the peer, receiving the
   // transfer, passes this end's over. Noted here too, say under a member
   // the peer tells alone between its markers, each end would pass the
   // other's over, and both keep their own.
   template <class Row>
   void ownKeyChanged(Row const& row, typename Row::Key const& key) {
      if (!peerSendsWhole(row.id) || sendsWhole(row.id)) return;
      peerStateMade().keyChanged(row, key);
   }
   // A record of the peer's for row `id` came, the row's last when `whole`:
   // whether this end changed that value first, so that the record is
   // passed over.
   bool peerValueArrived(AttributeId id, bool whole) noexcept {
      PeerState<T>* const state = peerState();
      if (!state || !state->owes(id)) return false;
      state->reached(id);
      if (!whole) return false;
      state->passed(id);
      bool const changedHere = state->valueChangedDel(id);
      peerStateTidy();
      return changedHere;
   }
   // The peer changed the member under `key`: while this end sends the
   // collection whole, or has yet to, the transfer leaves it out.
   template <class Row>
   void peerKeyChanged(Row const& row, typename Row::Key const& key) {
      if (!sendsWhole(row.id)) return;
      peerStateMade().keyLeftOut(row, key);
   }
   // Whether this end's flow-out owes collection `id` whole.
   bool sendsWhole(AttributeId id) const noexcept {
      auto const fo = ownFlowOut();
      bool owes = false;
      if (!fo) return false;
      detail::eachOwnRow<T>([&](auto const& row, auto index) {
         if constexpr (detail::isKeyedRow<std::remove_cvref_t<decltype(row)>>) {
            if (row.id == id) owes = !fo->template bit<detail::rowIdAt<T, decltype(index)::value>>();
         }
      });
      return owes;
   }
   // Whether a record of the peer's for the member under `key` is one that
   // this end's change crossed; it is passed over. The key stays noted until
   // the transfer ends, which then does not sweep the member away.
   template <class Row>
   bool peerKeyCrossed(Row const& row, typename Row::Key const& key) const noexcept {
      PeerState<T> const* const state = peerState();
      return state && peerSendsWhole(row.id) && state->keyChangedHere(row, key);
   }
   // While the peer sends the entity whole or one of its collections, or
   // this end changed a member while it sent a collection whole; null
   // otherwise. Few adapters have one at once: the demultiplexer keeps it.
   PeerState<T>* peerState() const noexcept {
      if (!this->holdsState()) return nullptr;
      NboAttrLog::Demuxer const* const demuxer = this->streamDemuxer();
      return demuxer ? static_cast<PeerState<T>*>(demuxer->heldState(this, layerIndex)) : nullptr;
   }
   PeerState<T>& peerStateMade() {
      if (PeerState<T>* const state = peerState()) return *state;
      auto fresh = std::make_unique<PeerState<T>>(PeerState<T>::nothingOwed);
      PeerState<T>& state = *fresh;
      this->heldStateIs(layerIndex, std::move(fresh));
      return state;
   }
   void peerStateTidy() noexcept {
      if (PeerState<T> const* const state = peerState(); state && state->empty())
         this->heldStateIs(layerIndex, nullptr);
   }
   // Which part of the adapter this is, for its held state.
   static constexpr unsigned layerIndex = detail::modelDepth<T>;
   static_assert(layerIndex < StreamAdapter::maxModelParts, "the adapter counts its parts made in two bits");
   // Whether this part's constructor has run its collection step.
   bool made() const noexcept { return this->constructedParts() > layerIndex; }
   // Sends the value of `id` again as this end's own change, from inside a
   // record of the peer's whose value it passed over.
   void sendAgain(AttributeId id);
   // Refuses a write of the attribute `name` to a read-only log, with the
   // record that the type's start-up kept for it.
   [[noreturn]] void refuseReadOnly(char const* name) const {
      doThrowReadOnly(Ptr<VyrAttr const>(T::_fwkType()->keptDescriptor(name)));
   }
   // The checks that open every writer of row `id`, in this order. A change
   // is none of a writer's business under the sync guard, or while the
   // peer's own record of the row is read and not yet applied; nor, in a
   // hook, as the echo of a setter that the peer's element record runs. A
   // pass echoes no setter.
   bool passSkips(AttributeId id) const noexcept {
      return flag(StreamFlag::syncGuard) || (!flag(StreamFlag::active) && handlingFlowInFor(id));
   }
   bool hookSkips(AttributeId id) const noexcept { return passSkips(id) || repeatsRecord(id); }
   // What a writer that was not skipped does, checked in this order: a
   // change that is not this end's own while the peer's record is applied
   // is that record's echo, which the peer has; a silent adapter, or one
   // not writing, writes nothing.
   enum class WriterTurn { echo, quiet, writes };
   WriterTurn writerTurn(bool own) const noexcept {
      if (flag(StreamFlag::active) && !own) return WriterTurn::echo;
      if (flag(StreamFlag::silent) || !flag(StreamFlag::writing)) return WriterTurn::quiet;
      return WriterTurn::writes;
   }
   // A read-only adapter refuses this end's change, unless it may become
   // writable.
   void writableOrRefused(char const* name) const {
      if (flag(StreamFlag::readOnly) && !convertedToWritable(false)) refuseReadOnly(name);
   }
   // Writes a record whole. When it names an entity that the peer cannot
   // take yet, what `owe` marks waits, the flow-out stops at `id` until it
   // can be written, and the result is false.
   template <class Write, class Owe>
   bool writeOrWait(AttributeId id, Write&& write, Owe&& owe);
   // The record of a collection's removal: the key alone.
   template <class Row>
   void writeRemoval(Row const& row, typename Row::Key const& key, Ptr<NboAttrLog::Out> const& out);
   void collectionStep();
   template <class F>
   void eachReplicated(AttributeId id, F&& f);

   // The scalar writer past its gates: the value goes now, or is owed.
   template <AttributeId Id>
   [[gnu::noinline]] void scalarWritten();
   template <AttributeId Id>
   void writeScalar(Ptr<NboAttrLog::Out> const& log);
   template <class Row>
   void scalarIn(Row const& row, NboAttrLog::In& in, bool own);
   template <class Row>
   void stringIn(Row const& row, NboAttrLog::In& in, bool own);
   template <AttributeId Id, class P>
   bool stringWaits(P const& fo, String8 const& value);
   template <class P>
   std::uint32_t parkedTaken(P const& fo, AttributeId id, String8 const& value);
   bool roomForFirstPart(NboAttrLog::Out const& out) const noexcept;
   std::uint32_t stringPartSent(NboAttrLog::Out& out, AttributeId id, String8 const& value, std::uint32_t at);
   // Whether a position is into this value: a string's body never changes,
   // and a position holds the body it walks, so another body is an old value.
   static bool positionInto(String8::IteratorConst const& position, String8 const& value) noexcept {
      return position.body() == &value.data();
   }
   // Parks a position in a string being sent; a slot that another string's
   // position holds is left alone, and the string starts again next time.
   void parkAt(NboAttrLog::FlowOut& fo, AttributeId id, String8 const& value, std::uint32_t at);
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

   template <AttributeId Id>
   bool writeElement(KeyOf<RowAt<T, Id>> const& key, Ptr<MemberOf<RowAt<T, Id>>> const& e,
                     Ptr<NboAttrLog::Out> const& out);
   template <AttributeId Id>
   bool writeReference(KeyOf<RowAt<T, Id>> const& key, TargetOf<RowAt<T, Id>> const& target,
                       Ptr<NboAttrLog::Out> const& out);
   template <class Row>
   void attachElement(Row const& row, Ptr<Member<Row>> const& e, Ptr<NboAttrLog::Out> const& out);
   template <class Row>
   Ptr<MemberAdapter<Row>> elementAdapter(Member<Row> const& e) const;
   // Whether the peer has heard of the member: its adapter here was announced.
   template <class Row>
   bool announcedHere(Member<Row> const& e) const {
      Ptr<MemberAdapter<Row>> const adapter = elementAdapter<Row>(e);
      return adapter && adapter->entityIdInitialized();
   }
   // Marks a key of collection Id owed in the flow-out. Once the peer may
   // hold the key, it may until the key's record is sent.
   template <AttributeId Id, class F>
   void owe(F& fo, KeyOf<RowAt<T, Id>> const& key, bool peerMayHold) {
      auto const* const present = fo.template dirtyMap<Id>().find(key);
      fo.dirtyKeyIs(RowTag<Id>(), key, peerMayHold || (present && present->flag()));
   }
   // The peer holds a member under `key` of collection Row by a record of
   // its own, applied here or passed over: whatever this end owes of the key,
   // a removal is among it.
   template <class Row>
   void peerHoldsKey(Row const& row, typename Row::Key const& key) noexcept {
      auto const fo = ownFlowOut();
      if (!fo) return;
      detail::eachOwnRow<T>([&](auto const& r, auto index) {
         if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, Row>) {
            if (r.id == row.id) fo->template heldByPeerIs<detail::rowIdAt<T, decltype(index)::value>>(key);
         }
      });
   }
   template <AttributeId Id, class F>
   bool keyedPass(F const& fo);
   // Whether the flow-out owes anything of the rows before Id.
   template <AttributeId Id, class F>
   bool owesBefore(F const& fo) const noexcept;
   // Closes this end's whole transfer of collection Id.
   template <AttributeId Id, class F>
   void transferEnded(F& fo);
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
   // How many reference entries had been made when the peer last learnt one
   // of this entity's: an entry made later was never sent.
   [[no_unique_address]] detail::FieldIf<detail::referenceRowCount(fullTable<T>) != 0, std::uint64_t>
       referencesToldAt_{};
};

template <class T>
class VYR_EXPORT EntityStreamAdapter<T>::VyrNboAttrLogSaAdapter_ : public ReactorHooks<T, EntityStreamAdapter> {
   using Hooks = ReactorHooks<T, EntityStreamAdapter>;

 public:
   using Hooks::Hooks;
   static Ptr<VyrNboAttrLogSaAdapter_> VyrNboAttrLogSaAdapter_Is(Ptr<T> const& entity, EntityStreamAdapter* owner) {
      auto companion = make<VyrNboAttrLogSaAdapter_>(entity, owner);
      companion->hasNotificationActiveIs(true);
      return companion;
   }
};

// Clears the active flag on every way out of a writer that consumed it.
class ActiveConsumed {
 public:
   // A hook that is no echo of the record being applied consumes nothing.
   explicit ActiveConsumed(StreamAdapter& adapter, bool consumes = true) noexcept
       : adapter_(consumes ? &adapter : nullptr) {}
   ~ActiveConsumed() {
      if (!adapter_) return;
      adapter_->flagIs(StreamFlag::active, false);
      adapter_->flowInForIs(0);
   }
   ActiveConsumed(ActiveConsumed const&) = delete;
   ActiveConsumed& operator=(ActiveConsumed const&) = delete;

 private:
   StreamAdapter* adapter_;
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
    : Layer(bits, entity, flags, out, context) {
   companion_ = VyrNboAttrLogSaAdapter_::VyrNboAttrLogSaAdapter_Is(entity, this);
   if constexpr (detail::extendsModel<T>) BaseLayer::companionUnlisted();
   if (flag(StreamFlag::weak)) isWeakReferenceIs(true);
   registeredFlagIs(false);
   notifierIs(entity);
   collectionStep();
   this->constructedPartsIs(layerIndex + 1);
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
   if (n && !downcast<T const>(n.get())) throwWrongNotifier(T::Attributes::qualifiedName);
   if (companion_) companion_->notifierIs(n);
   Layer::notifierIs(n);
   isRegisteredNotifieeIs(false);
}

template <class T>
void EntityStreamAdapter<T>::hasNotificationActiveIs(bool on) {
   // Told by a teardown on another thread: what its link uses stays as it is.
   if (on == notificationActive() || handingOver()) return;
   Layer::hasNotificationActiveIs(on);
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
   return make<typename T::VyrNboAttrLogSa::FlowOut>(out, Ptr<Entity::VyrNboAttrLogSa>(this), desc, b, start);
}

// ------------------------------------------------------------ dispatch

// Calls f(row, RowTag) for T's own replicated row of id `id`.
template <class T>
template <class F>
void EntityStreamAdapter<T>::eachReplicated(AttributeId id, F&& f) {
   detail::eachOwnRow<T>([&](auto const& row, auto index) {
      if constexpr (detail::travels<T, decltype(index)::value>) {
         if (row.id == id) f(row, RowTag<detail::rowIdAt<T, decltype(index)::value>>());
      }
   });
}

// A change told again reaches the row's hook, which a subclass may override.
template <class T>
void EntityStreamAdapter<T>::heard(AttributeId id, void const* key) {
   if constexpr (detail::extendsModel<T>) {
      if (inheritedRow(id)) return BaseLayer::heard(id, key);
   }
   eachReplicated(id, [&](auto const& row, auto tag) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (detail::isScalarRow<Row>) {
         complete().callHook(tag);
      } else if (key) {
         complete().callHook(tag, *static_cast<typename Row::Key const*>(key));
      }
   });
}

template <class T>
template <AttributeId Id>
void EntityStreamAdapter<T>::elementHook(KeyOf<RowAt<T, Id>> const& key) {
   if (T* const e = typedEntity()) complete().writeMember(RowTag<Id>(), key, currentOf(rowAt<T, Id>, *e, key));
}

template <class T>
void EntityStreamAdapter<T>::doNotification(AttributeId id, void* key) {
   if (inheritedRow(id < 0 ? -id : id)) return Layer::doNotification(id, key);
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

}  // namespace Vyr
