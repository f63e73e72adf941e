// The named hooks of a model type's reflective interface and of its
// companions' reactor, pasted from the type's list of rows (the list that
// VYR_STREAM_ADAPTER takes): each is a one-line forwarder to the shared code.
//
//    #define OSTREL_FAN_ROWS(COLLECTION, REFERENCES, VALUE, STRING) VALUE(maxRpm, MaxRpm)
//    VYR_REACTOR_HOOKS(Fan, OSTREL_FAN_ROWS)      // ReactorHooks<Fan, Owner>::onMaxRpm() override
//    class Fan::GenericIf_ : public Vyr::EntityGenericIf<Fan> {
//       VYR_GENERIC_IF_HOOKS(OSTREL_FAN_ROWS)    // Fan::GenericIf_::onMaxRpm()
//    };
//
// VYR_ENTITY_COMPANIONS pastes both; a type that writes its own GenericIf_
// pastes the interface's hooks in it. A collection has a hook with its key
// and one without (the collection as a whole), a value or string one.
//
// The names each line pastes, shown for rows of the model:
// - COLLECTION(fan, Fan) or REFERENCES(...), Device's: on the interface
//   GenericIf_::onFan(key) and GenericIf_::onFan(), and on the reactor the
//   overrides Device_VyrReactorHooks<Owner>::onFan(key) and onFan();
// - VALUE(maxRpm, MaxRpm) or STRING(...), Fan's: GenericIf_::onMaxRpm(), and
//   the override Fan_VyrReactorHooks<Owner>::onMaxRpm().
// With each, on the interface, the overloads callHook(RowTag) through which the
// shared code reaches its hooks.
#pragma once

#include <Vyr/pattern/Reactor.h>
#include <Vyr/pattern/StreamRows.h>

#include <type_traits>

#define VYR_HOOK_ID_(name) VyrRows::name.id
#define VYR_HOOK_KEY_(name) ::Vyr::KeyOf<decltype(VyrRows::name)>
#define VYR_HOOK_TAG_(name) ::Vyr::RowTag<VYR_HOOK_ID_(name)>

// ------------------------------------------------------------ the reactor

// The reactor of T's companions, ReactorHooks<T, Owner>: each of T's hooks
// goes to the owner's hook of its row. VYR_REACTOR_HOOKS(T, ROWS), or
// VYR_REACTOR_HOOKS(T, BASE_ROWS, ROWS) for a type that extends another.
#define VYR_REACTOR_HOOKS(T, ...) VYR_REACTOR_HOOKS_PICK_(T, __VA_ARGS__, VYR_NO_ROWS, )
#define VYR_REACTOR_HOOKS_PICK_(T, SET0, SET1, ...)                              \
   template <class Owner>                                                        \
   class VYR_EXPORT T##_VyrReactorHooks : public ::Vyr::OwnerReactor<T, Owner> { \
      using VyrRows = ::Vyr::RowsOf<T>;                                          \
                                                                                 \
    public:                                                                      \
      using ::Vyr::OwnerReactor<T, Owner>::OwnerReactor;                         \
      SET0(VYR_RH_KEYED_, VYR_RH_KEYED_, VYR_RH_VALUE_, VYR_RH_VALUE_)           \
      SET1(VYR_RH_KEYED_, VYR_RH_KEYED_, VYR_RH_VALUE_, VYR_RH_VALUE_)           \
   };                                                                            \
   template <class Owner>                                                        \
   std::type_identity<T##_VyrReactorHooks<Owner>> reactorHooksOf(T const*, Owner*);

#define VYR_RH_KEYED_(name, Name)                                                                \
   void on##Name(VYR_HOOK_KEY_(name) key) override { this->passOn(VYR_HOOK_TAG_(name)(), key); } \
   void on##Name() override { this->passOn(VYR_HOOK_TAG_(name)()); }
#define VYR_RH_VALUE_(name, Name) \
   void on##Name() override { this->passOn(VYR_HOOK_TAG_(name)()); }

// ------------------------------------------------------------ the interface

// Inside T::GenericIf_: VYR_GENERIC_IF_HOOKS(ROWS), or
// VYR_GENERIC_IF_HOOKS(BASE_ROWS, ROWS). The shared code reaches each hook
// by an overload on its row's RowTag.
#define VYR_GENERIC_IF_HOOKS(...) VYR_GENERIC_IF_HOOKS_PICK_(__VA_ARGS__, VYR_NO_ROWS, )
#define VYR_GENERIC_IF_HOOKS_PICK_(SET0, SET1, ...)                 \
   using EntityGenericIf::callHook;                                 \
   SET0(VYR_GI_KEYED_, VYR_GI_KEYED_, VYR_GI_VALUE_, VYR_GI_VALUE_) \
   SET1(VYR_GI_KEYED_, VYR_GI_KEYED_, VYR_GI_VALUE_, VYR_GI_VALUE_)

// A member of the collection changed, under `key`; the collection changed as a whole.
#define VYR_GI_KEYED_(name, Name)                                                        \
   void on##Name(VYR_HOOK_KEY_(name) key) { memberChanged<VYR_HOOK_ID_(name)>(key); }    \
   void on##Name() { collectionChanged<VYR_HOOK_ID_(name)>(); }                          \
   void callHook(VYR_HOOK_TAG_(name), VYR_HOOK_KEY_(name) const& key) { on##Name(key); } \
   void callHook(VYR_HOOK_TAG_(name)) { on##Name(); }
#define VYR_GI_VALUE_(name, Name)                          \
   void on##Name() { valueChanged<VYR_HOOK_ID_(name)>(); } \
   void callHook(VYR_HOOK_TAG_(name)) { on##Name(); }
