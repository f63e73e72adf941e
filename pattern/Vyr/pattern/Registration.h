// Describing a model file's types to the introspection registry, from their
// attribute tables. A model file's start-up code names its types twice, in
// the orders the registry expects, and calls registerFile:
//
//    Vyr::ModelFile ostrel;
//    void vyrInitOstrel() {
//       Vyr::registerFile(ostrel, {"Hardware", "PowerSupply"},
//                         Vyr::typesInNameOrder<CellConfig, CliConfig, ...>(),
//                         [](Vyr::IntrospectionReactor& r) { Vyr::describe<FanId>(r); ... });
//    }
//
// Every flag word has one name here; the flags of an attribute follow from
// its row's kind and options.
#pragma once

#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <functional>
#include <initializer_list>
#include <type_traits>

namespace Vyr {

namespace Flags {
using F = VyrAttr::AttrFlags;
inline constexpr F constructorValue{0x00220109, 0x40000400};
inline constexpr F constant{0x00220001, 0x40000410};
inline constexpr F hash{0x00220001, 0x40000400};
inline constexpr F enumerator{0x00020001, 0x40200400};
inline constexpr F attrLogInterface{0x00022001, 0x00000400};
inline constexpr F derived{0x00020001, 0x00000400};
inline constexpr F key{0x00200001, 0x00000400};
inline constexpr F mutableValue{0x00220143, 0x01000400};
inline constexpr F referenceCollection{0x09a20143, 0x01000400};
inline constexpr F instantiatingCollection{0x09a20143, 0x11000400};
// Bits of the first word added by an attribute's options.
inline constexpr std::uint32_t entityReference = 0x08000000;
inline constexpr std::uint32_t virtualMutator = 0x2000;
inline constexpr std::uint32_t alsoConstructorParam = 0x8;
// Introspection flags.
inline constexpr std::uint32_t introspectedValue = 2;
inline constexpr std::uint32_t introspectedDerived = 8;
// The settings a collection record receives last.
inline constexpr std::uint32_t instantiatingSetting = 0;
inline constexpr std::uint32_t collectionSetting = 0x22;
}  // namespace Flags

inline constexpr AttributeId vyrHasAttrLogInterfaceId = 154;

// The name the registry knows a value or entity type by.
template <class V>
constexpr char const* typeNameOf() {
   using T = std::remove_cvref_t<V>;
   if constexpr (IsPtr<T>::value) {
      return qualifiedNameOf<typename T::element_type>();
   } else if constexpr (std::is_same_v<T, bool>) {
      return "bool";
   } else if constexpr (std::is_same_v<T, unsigned char>) {
      return "U8";
   } else if constexpr (std::is_same_v<T, unsigned int>) {
      return "U32";
   } else if constexpr (std::is_same_v<T, unsigned long long>) {
      return "U64";
   } else if constexpr (std::is_same_v<T, double>) {
      return "double";
   } else if constexpr (std::is_same_v<T, String8>) {
      return "Vyr::String";
   } else if constexpr (std::is_same_v<T, Name>) {
      return "Vyr::Name";
   } else if constexpr (std::is_enum_v<T>) {
      return enumDesc<T>().qualifiedName;
   } else {
      return T::qualifiedName;
   }
}

// Process-wide state of one model file's registration.
struct ModelFile {
   bool registered = false;
};

// The type objects of a file's types, to be made before any is described.
using TypeMakers = std::initializer_list<VyrType const* (*)()>;

// The maker of an entity type's object among a file's TypeMakers: right
// after the object, it hands the pointer accessors of Ptr<T> to the
// framework, so that they exist out of line in the library.
template <class T>
VyrType const* entityTypeOf() {
   static_assert(std::is_base_of_v<Entity, T>, "entityTypeOf makes the type objects of entities");
   VyrType const* const type = T::_fwkType();
   static constexpr T& (Ptr<T>::*deref)() const noexcept = &Ptr<T>::operator*;
   static constexpr T* (Ptr<T>::*arrow)() const noexcept = &Ptr<T>::operator->;
   forcePointerAccessH(&deref);
   forcePointerAccessH(&arrow);
   return type;
}

// Goes ahead once, and only while the registry is ready: marks the file
// done, makes every type object (in the order given), then describes the
// file's namespaces and types.
VYR_EXPORT void registerFile(ModelFile& file, std::initializer_list<char const*> namespaces, TypeMakers makers,
                             std::function<void(IntrospectionReactor&)> const& describeTypes);

namespace detail {

template <class E>
VyrType* mutableType() {
   return const_cast<VyrType*>(E::_fwkType());
}

inline void announce(IntrospectionReactor& r, Ptr<VyrAttr> const& attr) {
   r.handleAttr(attr);
   r.handleAttrContextExit();
}

template <class T, class Row>
void describeRow(IntrospectionReactor& r, Ptr<VyrType> const& type, Row const& row) {
   using V = typename Row::Value;
   std::uint32_t const ref = IsPtr<V>::value ? Flags::entityReference : 0;
   std::uint32_t const virt = (row.options & virtualMutator) ? Flags::virtualMutator : 0;
   auto const attrType = Ptr<VyrType>(const_cast<VyrType*>(typeObjectOf<V>()));
   VyrAttr::AttrFlags flags;
   std::uint32_t introspection = Flags::introspectedValue;
   if constexpr (Row::kind == RowKind::key || Row::kind == RowKind::constructorValue) {
      flags = {Flags::constructorValue.word0 | ref, Flags::constructorValue.word1};
   } else if constexpr (Row::kind == RowKind::mutableValue) {
      std::uint32_t const param = Row::constructorParam ? Flags::alsoConstructorParam : 0;
      flags = {Flags::mutableValue.word0 | ref | virt | param, Flags::mutableValue.word1};
   } else if constexpr (Row::kind == RowKind::constant) {
      flags = Flags::constant;
      introspection = 0;
   } else {
      static_assert(Row::kind == RowKind::derived);
      flags = Flags::derived;
      introspection = Flags::introspectedDerived;
   }
   r.defNoninstantiatingAttr(type, row.name, attrType, nullptr, flags, introspection, row.id);
}

// The collection sequence: a record on the owner's own record with the
// element type, key and the members' constructor parameters.
template <class Row>
void describeCollection(IntrospectionReactor& r, Ptr<VyrType> const& owner, Row const& row, VyrAttr::AttrFlags flags,
                        bool instantiating) {
   using M = typename Row::Member;
   VyrTypeAttr* holder = owner->typeAttr();
   holder->attrDel(row.name);
   char const* const keyName = keyParamName<Row>();
   Ptr<VyrAttr> const keyAttr = holder->attr(keyName);
   VyrType const* elementType;
   if constexpr (Row::kind == RowKind::collection) {
      elementType = M::_fwkType();
   } else {
      elementType = std::remove_const_t<typename TargetPtr<Row>::element_type>::_fwkType();
   }
   auto d =
       holder->attrIs(row.name, Ptr<VyrType>(const_cast<VyrType*>(elementType)), keyAttr.get(), nullptr, flags, row.id);
   d->keyTypeIs(typeObjectOf<typename Row::Key>());
   if constexpr (Row::kind == RowKind::collection) {
      // A collection keyed otherwise names its elements itself.
      if constexpr (takesNameFirst<M> && std::is_same_v<typename Row::Key, Name>) {
         d->memberParamQEnq("name");
         d->memberParamQEnq("Vyr::Name");
      }
      M::Attributes::all.each([&](auto const& param) {
         using P = std::remove_cvref_t<decltype(param)>;
         if constexpr (ConstructorParamRow<P>) {
            d->memberParamQEnq(param.name);
            d->memberParamQEnq(typeNameOf<typename P::Value>());
         }
      });
   }
   d->keyNameIs(keyName);
   if (instantiating) d->settingIs(Flags::instantiatingSetting);
   d->settingIs(Flags::collectionSetting);
   owner->attributeQEnq(d);
   announce(r, d);
}

}  // namespace detail

// Describes an entity type: its base, size, constructor parameters, the
// attributes it inherits, its own attributes and, as a collection member,
// its key.
template <class T>
void describeEntity(IntrospectionReactor& r, std::function<void(IntrospectionReactor&)> const& nested = {}) {
   auto const type = Ptr<VyrType>(detail::mutableType<T>());
   VyrType const* base = type->base();
   r.handleType(type, Ptr<VyrType const>(base));
   type->sizeIs(sizeof(T));
   type->isEntityIs(true);
   type->hasGenericIfSupportIs(true);
   if constexpr (takesNameFirst<T>) {
      type->constructorArgNameQEnq("name");
      type->constructorArgTypeQEnq("Vyr::Name");
   }
   T::Attributes::all.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (ConstructorParamRow<Row>) {
         type->constructorArgNameQEnq(row.name);
         type->constructorArgTypeQEnq(typeNameOf<typename Row::Value>());
      }
   });
   if (base) {
      for (auto it = base->attributeQ().iterator(); it; it.advance()) {
         auto counterpart = it.ptr()->counterpart(type);
         type->attributeQEnq(counterpart);
         detail::announce(r, counterpart);
      }
   }
   if (nested) nested(r);
   r.defNoninstantiatingAttr(type, "vyrHasAttrLogInterface",
                             Ptr<VyrType>(const_cast<VyrType*>(Builtin<bool>::_fwkType())), nullptr,
                             Flags::attrLogInterface, Flags::introspectedDerived, vyrHasAttrLogInterfaceId);
   T::Attributes::all.each([&](auto const& row) {
      using Row = std::remove_cvref_t<decltype(row)>;
      if constexpr (Row::kind == RowKind::collection) {
         VyrAttr::AttrFlags flags = Flags::instantiatingCollection;
         if (row.options & virtualMutator) flags.word0 |= Flags::virtualMutator;
         detail::describeCollection(r, type, row, flags, true);
      } else if constexpr (Row::kind == RowKind::referenceCollection) {
         if constexpr (std::is_same_v<typename Row::Key, Name> &&
                       !std::is_constructible_v<typename Row::Member, Name, TargetPtr<Row>>) {
            detail::describeCollection(r, type, row, Flags::referenceCollection, false);
         } else {
            using Target = std::remove_const_t<typename TargetPtr<Row>::element_type>;
            r.defNoninstantiatingAttr(type, row.name, Ptr<VyrType>(detail::mutableType<Target>()),
                                      Ptr<VyrType>(const_cast<VyrType*>(typeObjectOf<typename Row::Key>())),
                                      Flags::referenceCollection, Flags::introspectedValue, row.id);
         }
      } else {
         detail::describeRow<T>(r, type, row);
      }
   });
   if constexpr (std::is_base_of_v<CollectionElementBase, T>) {
      using K = typename T::Key;
      r.defNoninstantiatingAttr(type, "fwkKey", Ptr<VyrType>(const_cast<VyrType*>(typeObjectOf<K>())), nullptr,
                                Flags::key, 0, fwkKeyId);
   }
   r.handleScopeExit();
}

// Describes an identifier: one value, its limits and its hash.
template <class X>
void describeIdentifier(IntrospectionReactor& r) {
   using Rep = typename X::ValueType;
   auto const type = Ptr<VyrType>(detail::mutableType<X>());
   auto const rep = Ptr<VyrType>(const_cast<VyrType*>(typeObjectOf<Rep>()));
   r.handleType(type, nullptr);
   type->sizeIs(sizeof(Rep));
   type->isValueIs(true);
   type->hasGenericIfSupportIs(true);
   type->constructorArgNameQEnq("value");
   type->constructorArgTypeQEnq(typeNameOf<Rep>());
   r.defNoninstantiatingAttr(type, "value", rep, nullptr, Flags::constructorValue, Flags::introspectedValue, 2);
   r.defNoninstantiatingAttr(type, "min", rep, nullptr, Flags::constant, 0, 3);
   r.defNoninstantiatingAttr(type, "max", rep, nullptr, Flags::constant, 0, 4);
   r.defNoninstantiatingAttr(type, "hash", rep, nullptr, Flags::hash, 0, 5);
   type->valAttrIs(type->typeAttr()->attr("value").get());
   r.handleScopeExit();
}

// Describes an enumeration: each value as an attribute whose id is the value.
template <class E>
void describeEnum(IntrospectionReactor& r) {
   auto const type = Ptr<VyrType>(const_cast<VyrType*>(typeObjectOf<E>()));
   r.handleType(type, nullptr);
   type->sizeIs(sizeof(E));
   type->isValueIs(true);
   type->isEnumerationIs(true);
   type->hasGenericIfSupportIs(true);
   constexpr EnumDesc desc = enumDesc<E>();
   for (std::size_t v = 0; v < desc.count; ++v) {
      r.defNoninstantiatingAttr(type, desc.names[v], type, nullptr, Flags::enumerator, 0, static_cast<AttributeId>(v));
   }
   type->valAttrIs(type->typeAttr()->attr("value").get());
   r.handleScopeExit();
}

// Binds each type's object to the qualified name that its own table gives,
// in the order given; the first one asked for may run its file's
// registration.
template <class... T>
void bindTypes() {
   auto const bind = []<class U>(std::type_identity<U>) {
      if constexpr (std::is_enum_v<U>) {
         VyrType::typeNodeIs(vyrTypeObject(static_cast<U*>(nullptr)), typeNameOf<U>());
      } else if constexpr (std::is_base_of_v<Entity, U>) {
         VyrType::typeNodeIs(U::_fwkType(), qualifiedNameOf<U>());
      } else {
         VyrType::typeNodeIs(U::_fwkType(), typeNameOf<U>());
      }
   };
   (bind(std::type_identity<T>{}), ...);
}

// Looks up the records of the named attributes of the type that `type`
// gives, each as the type object is asked again, and keeps them (null where
// there is none yet) in the type object: what the type's stream adapter
// hands on when a write to a read-only log is refused. Called once per type
// by its file's start-up; the names are literals.
VYR_EXPORT void keepDescriptors(VyrType const* (*type)(), std::initializer_list<char const*> names);

}  // namespace Vyr
