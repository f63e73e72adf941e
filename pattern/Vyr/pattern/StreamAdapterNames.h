// The named members of a model type's stream adapter and flow-out, pasted
// from the type's list of replicated rows: each is a one-line forwarder to
// the shared code, and the shared code reaches each row through them, by an
// overload on the row's RowTag.
//
//    #define OSTREL_FAN_ROWS(COLLECTION, REFERENCES, VALUE, STRING) VALUE(maxRpm, MaxRpm)
//    VYR_STREAM_ADAPTER(Fan, OSTREL_FAN_ROWS)   // Fan::VyrNboAttrLogSa::onMaxRpm() and the rest
//
// A list names each replicated row once, by its kind: an instantiating
// collection, a reference collection, a mutable value, a string. It pastes
// names only: the row's types and id come from the row itself. A type that
// extends another model type gives its base's list and its own: its adapter
// and flow-out derive from the base's, which serve the base's rows and keep
// their bits in VyrDirtyBitSet0, and add its own, whose bits are in
// VyrDirtyBitSet1. A replicated row missing from the lists fails to compile.
//
// The names each line pastes, shown for rows of the model:
// - COLLECTION(fan, Fan), Device's: on the adapter onFan(key),
//   vyrHandleFanSerializeSing(key, member), vyrHandleFanSerializeColl(),
//   fanNboAttrLogAdapterIs(bits, member, flags, out, context),
//   fanNboAttrLogAdapter(member) (const and not),
//   fanNboAttrLogAdapterDel(member); on the flow-out the entry class
//   VyrVyrIsFanDirty, newVyrIsFanDirty(key, flag), vyrIsFanDirtyIs(key,
//   flag), vyrIsFanDirtyDel(key) and vyrIsFanDirtyDel(iterator); on its
//   bit set vyrFanHasSyncedIs(bool).
// - REFERENCES(psuPresentGpo, PsuPresentGpo), CellConfig's: on the adapter
//   onPsuPresentGpo(key), vyrHandlePsuPresentGpoSerializeSing(key, target),
//   vyrHandlePsuPresentGpoSerializeColl(); on the flow-out and its bit set
//   the names of a collection (VyrVyrIsPsuPresentGpoDirty...,
//   vyrPsuPresentGpoHasSyncedIs).
// - VALUE(maxRpm, MaxRpm), Fan's: on the adapter onMaxRpm(); on its bit set
//   vyrIsMaxRpmDirtyIs(bool).
// - STRING(serialNum, SerialNum), SlotStatus's: a value's, and on the
//   adapter vyrHandleSerialNumSerialize().
// With each, the overloads on the row's RowTag through which the shared code
// reaches them: callHook, writeMember, writeCollection, writeString,
// memberAdapterIs and memberAdapterDel on the adapter; rowBitIs, newDirtyKey,
// dirtyKeyIs and dirtyKeyDel on the flow-out.
#pragma once

#include <Vyr/pattern/EntityStreamAdapter.h>
#include <Vyr/pattern/StreamFlowOut.h>
#include <Vyr/pattern/StreamRows.h>

// The list of a type that replicates nothing after it is made.
#define VYR_NO_ROWS(COLLECTION, REFERENCES, VALUE, STRING)

// T's stream adapter and flow-out, complete: VYR_STREAM_ADAPTER(T, ROWS), or
// VYR_STREAM_ADAPTER(T, BASE_ROWS, ROWS) for a type that extends another.
#define VYR_STREAM_ADAPTER(T, ...) \
   VYR_STREAM_ADAPTER_PICK_(__VA_ARGS__, VYR_STREAM_ADAPTER_EXTENDING_, VYR_STREAM_ADAPTER_OWN_, )(T, __VA_ARGS__)
#define VYR_STREAM_ADAPTER_PICK_(A, B, NAME, ...) NAME
#define VYR_STREAM_ADAPTER_OWN_(T, ROWS) VYR_STREAM_ADAPTER_OVER(T, ROWS, VYR_NO_ROWS, VYR_FO_SET0_)
#define VYR_STREAM_ADAPTER_EXTENDING_(T, BASE_ROWS, ROWS) \
   VYR_STREAM_ADAPTER_OVER(T, VYR_NO_ROWS, ROWS, VYR_FO_SET0_INHERITED_)

// The flow-out's first dirty bit set: its own, or its base's.
#define VYR_FO_SET0_(T, SET0)                                                           \
   class VyrDirtyBitSet0 : public ::Vyr::DirtyBitSet<T, 0> {                            \
    public:                                                                             \
      SET0(VYR_BITS_KEYED_, VYR_BITS_KEYED_, VYR_BITS_VALUE_, VYR_BITS_VALUE_)          \
   };                                                                                   \
   VyrDirtyBitSet0& vyrDirtyBitSet0() noexcept { return vyrDirtyBitSet0_; }             \
   VyrDirtyBitSet0 const& vyrDirtyBitSet0() const noexcept { return vyrDirtyBitSet0_; } \
                                                                                        \
 private:                                                                               \
   VyrDirtyBitSet0 vyrDirtyBitSet0_;                                                    \
                                                                                        \
 public:
#define VYR_FO_SET0_INHERITED_(T, SET0)

#define VYR_STREAM_ADAPTER_OVER(T, SET0, SET1, BITS0)                                                            \
   class VYR_EXPORT T::VyrNboAttrLogSa : public ::Vyr::EntityStreamAdapter<T> {                                  \
    public:                                                                                                      \
      class FlowOut;                                                                                             \
      using EntityStreamAdapter::EntityStreamAdapter;                                                            \
      ::Vyr::Ptr<FlowOut> flowOut() const noexcept;                                                              \
      using EntityStreamAdapter::callHook;                                                                       \
      using EntityStreamAdapter::writeMember;                                                                    \
      using EntityStreamAdapter::writeCollection;                                                                \
      using EntityStreamAdapter::writeString;                                                                    \
      using EntityStreamAdapter::memberAdapterIs;                                                                \
      using EntityStreamAdapter::memberAdapterDel;                                                               \
      SET0(VYR_SA_COLLECTION_, VYR_SA_REFERENCES_, VYR_SA_VALUE_, VYR_SA_STRING_)                                \
      SET1(VYR_SA_COLLECTION_, VYR_SA_REFERENCES_, VYR_SA_VALUE_, VYR_SA_STRING_)                                \
   };                                                                                                            \
   class VYR_EXPORT T::VyrNboAttrLogSa::FlowOut : public ::Vyr::EntityFlowOut<T> {                               \
    public:                                                                                                      \
      BITS0(T, SET0)                                                                                             \
      class VyrDirtyBitSet1 : public ::Vyr::DirtyBitSet<T, 1> {                                                  \
       public:                                                                                                   \
         SET1(VYR_BITS_KEYED_, VYR_BITS_KEYED_, VYR_BITS_VALUE_, VYR_BITS_VALUE_)                                \
      };                                                                                                         \
      FlowOut(::Vyr::Ptr<::Vyr::NboAttrLog::Out> const& out,                                                     \
              ::Vyr::Ptr<::Vyr::Entity::VyrNboAttrLogSa> const& adapter, ::Vyr::ConnectDesc const& desc, bool b, \
              ::Vyr::AttributeId start)                                                                          \
          : EntityFlowOut(out, adapter, desc, b, start) {                                                        \
         startAt(start);                                                                                         \
      }                                                                                                          \
      VyrDirtyBitSet1& vyrDirtyBitSet1() noexcept { return vyrDirtyBitSet1_; }                                   \
      VyrDirtyBitSet1 const& vyrDirtyBitSet1() const noexcept { return vyrDirtyBitSet1_; }                       \
      using EntityFlowOut::rowBitIs;                                                                             \
      using EntityFlowOut::newDirtyKey;                                                                          \
      using EntityFlowOut::dirtyKeyIs;                                                                           \
      using EntityFlowOut::dirtyKeyDel;                                                                          \
      SET0(VYR_FO_KEYED_, VYR_FO_KEYED_, VYR_FO_VALUE_, VYR_FO_VALUE_)                                           \
      SET1(VYR_FO_KEYED_, VYR_FO_KEYED_, VYR_FO_VALUE_, VYR_FO_VALUE_)                                           \
                                                                                                                 \
    private:                                                                                                     \
      VyrDirtyBitSet1 vyrDirtyBitSet1_;                                                                          \
   };                                                                                                            \
   inline ::Vyr::Ptr<T::VyrNboAttrLogSa::FlowOut> T::VyrNboAttrLogSa::flowOut() const noexcept { return ownFlowOut(); }

// ------------------------------------------------------------ per row, on the adapter

#define VYR_ROW_KEY_(name) ::Vyr::KeyOf<decltype(VyrRows::name)>
#define VYR_ROW_MEMBER_(name) ::Vyr::Ptr<::Vyr::MemberOf<decltype(VyrRows::name)>>
#define VYR_ROW_ADAPTER_(name) ::Vyr::Ptr<::Vyr::MemberOf<decltype(VyrRows::name)>::VyrNboAttrLogSa>
#define VYR_ROW_TAG_(name) ::Vyr::RowTag<VyrRows::name.id>

// An instantiating collection: its hook, element writer, collection pass,
// and the look-up, attach and detach of its members' adapters.
#define VYR_SA_COLLECTION_(name, Name)                                                                      \
   virtual void on##Name(VYR_ROW_KEY_(name) key) { elementHook<VyrRows::name.id>(key); }                    \
   void vyrHandle##Name##SerializeSing(VYR_ROW_KEY_(name) key, VYR_ROW_MEMBER_(name) const& e) {            \
      elementWriter<VyrRows::name.id>(key, e);                                                              \
   }                                                                                                        \
   bool vyrHandle##Name##SerializeColl() { return collectionPass<VyrRows::name.id>(); }                     \
   VYR_ROW_ADAPTER_(name)                                                                                   \
   name##NboAttrLogAdapterIs(Bits bits, VYR_ROW_MEMBER_(name) const& e, unsigned flags,                     \
                             ::Vyr::Ptr<::Vyr::NboAttrLog::Out> const& out, ::Vyr::PtrInterface* context) { \
      return elementAdapterIs<VyrRows::name.id>(bits, e, flags, out, context);                              \
   }                                                                                                        \
   VYR_ROW_ADAPTER_(name)                                                                                   \
   name##NboAttrLogAdapter(::Vyr::Ptr<::Vyr::MemberOf<decltype(VyrRows::name)> const> const& e) {           \
      return keptElementAdapter<VyrRows::name.id>(e);                                                       \
   }                                                                                                        \
   VYR_ROW_ADAPTER_(name)                                                                                   \
   name##NboAttrLogAdapter(::Vyr::Ptr<::Vyr::MemberOf<decltype(VyrRows::name)> const> const& e) const {     \
      return keptElementAdapter<VyrRows::name.id>(e);                                                       \
   }                                                                                                        \
   VYR_ROW_ADAPTER_(name) name##NboAttrLogAdapterDel(VYR_ROW_MEMBER_(name) const& e) {                      \
      return elementAdapterDel<VyrRows::name.id>(e);                                                        \
   }                                                                                                        \
   void callHook(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key) { on##Name(key); }                      \
   void writeMember(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key, VYR_ROW_MEMBER_(name) const& e) {    \
      vyrHandle##Name##SerializeSing(key, e);                                                               \
   }                                                                                                        \
   bool writeCollection(VYR_ROW_TAG_(name)) { return vyrHandle##Name##SerializeColl(); }                    \
   VYR_ROW_ADAPTER_(name)                                                                                   \
   memberAdapterIs(VYR_ROW_TAG_(name), Bits bits, VYR_ROW_MEMBER_(name) const& e, unsigned flags,           \
                   ::Vyr::Ptr<::Vyr::NboAttrLog::Out> const& out, ::Vyr::PtrInterface* context) {           \
      return name##NboAttrLogAdapterIs(bits, e, flags, out, context);                                       \
   }                                                                                                        \
   VYR_ROW_ADAPTER_(name) memberAdapterDel(VYR_ROW_TAG_(name), VYR_ROW_MEMBER_(name) const& e) {            \
      return name##NboAttrLogAdapterDel(e);                                                                 \
   }

// A reference collection: its hook, element writer and collection pass.
#define VYR_SA_REFERENCES_(name, Name)                                                           \
   virtual void on##Name(VYR_ROW_KEY_(name) key) { elementHook<VyrRows::name.id>(key); }         \
   void vyrHandle##Name##SerializeSing(VYR_ROW_KEY_(name) key,                                   \
                                       ::Vyr::TargetOf<decltype(VyrRows::name)> const& target) { \
      elementWriter<VyrRows::name.id>(key, target);                                              \
   }                                                                                             \
   bool vyrHandle##Name##SerializeColl() { return collectionPass<VyrRows::name.id>(); }          \
   void callHook(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key) { on##Name(key); }           \
   void writeMember(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key,                           \
                    ::Vyr::TargetOf<decltype(VyrRows::name)> const& target) {                    \
      vyrHandle##Name##SerializeSing(key, target);                                               \
   }                                                                                             \
   bool writeCollection(VYR_ROW_TAG_(name)) { return vyrHandle##Name##SerializeColl(); }

// A mutable value: its hook, which writes it.
#define VYR_SA_VALUE_(name, Name)                                \
   virtual void on##Name() { scalarWriter<VyrRows::name.id>(); } \
   void callHook(VYR_ROW_TAG_(name)) { on##Name(); }

// A string: its hook and its writer, which says whether it went out whole.
#define VYR_SA_STRING_(name, Name)                                                \
   virtual void on##Name() { (void)vyrHandle##Name##Serialize(); }                \
   bool vyrHandle##Name##Serialize() { return stringWriter<VyrRows::name.id>(); } \
   void callHook(VYR_ROW_TAG_(name)) { on##Name(); }                              \
   bool writeString(VYR_ROW_TAG_(name)) { return vyrHandle##Name##Serialize(); }

// ------------------------------------------------------------ per row, on the flow-out

// A collection's owed keys and its has-synced bit.
#define VYR_FO_KEYED_(name, Name)                                                                                     \
   using VyrVyrIs##Name##Dirty = ::Vyr::DirtyEntry<VYR_ROW_KEY_(name)>;                                               \
   ::Vyr::Ptr<VyrVyrIs##Name##Dirty> newVyrIs##Name##Dirty(VYR_ROW_KEY_(name) key, bool flag) {                       \
      return newDirty<VyrRows::name.id>(key, flag);                                                                   \
   }                                                                                                                  \
   void vyrIs##Name##DirtyIs(VYR_ROW_KEY_(name) key, bool flag) { dirtyIs<VyrRows::name.id>(key, flag); }             \
   bool vyrIs##Name##DirtyDel(VYR_ROW_KEY_(name) key) { return dirtyDel<VyrRows::name.id>(key); }                     \
   bool vyrIs##Name##DirtyDel(::Vyr::HashMap<VyrVyrIs##Name##Dirty, VYR_ROW_KEY_(name), bool>::Iterator& it) {        \
      return dirtyDelAt<VyrRows::name.id>(it);                                                                        \
   }                                                                                                                  \
   void rowBitIs(VYR_ROW_TAG_(name), bool on) { dirtyBitSetOf<VyrRows::name.id>().vyr##Name##HasSyncedIs(on); }       \
   ::Vyr::Ptr<VyrVyrIs##Name##Dirty> newDirtyKey(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key, bool flag) {      \
      return newVyrIs##Name##Dirty(key, flag);                                                                        \
   }                                                                                                                  \
   void dirtyKeyIs(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key, bool flag) { vyrIs##Name##DirtyIs(key, flag); } \
   bool dirtyKeyDel(VYR_ROW_TAG_(name), VYR_ROW_KEY_(name) const& key) { return vyrIs##Name##DirtyDel(key); }         \
   bool dirtyKeyDel(VYR_ROW_TAG_(name),                                                                               \
                    ::Vyr::HashMap<VyrVyrIs##Name##Dirty, VYR_ROW_KEY_(name), bool>::Iterator& it) {                  \
      return vyrIs##Name##DirtyDel(it);                                                                               \
   }

// A value's dirty bit.
#define VYR_FO_VALUE_(name, Name) \
   void rowBitIs(VYR_ROW_TAG_(name), bool on) { dirtyBitSetOf<VyrRows::name.id>().vyrIs##Name##DirtyIs(on); }

// ------------------------------------------------------------ per row, on a dirty bit set

#define VYR_BITS_KEYED_(name, Name) \
   void vyr##Name##HasSyncedIs(bool on) noexcept { rowIs<VyrRows::name.id>(on); }
#define VYR_BITS_VALUE_(name, Name) \
   void vyrIs##Name##DirtyIs(bool on) noexcept { rowIs<VyrRows::name.id>(on); }
