// A model file's start-up and registration, made from the file's one list
// of types (Vyr/pattern/FileTypes.h) and from each type's attribute table:
//
//    Vyr::ModelFile ostrel;
//    void vyrInitOstrel() { Vyr::registerFile<OstrelTypes>(ostrel, {"Hardware", "PowerSupply"}); }
//    __attribute__((init_priority(1002)))
//    Vyr::FileStartUp<OstrelTypes> startUp(Vyr::KeptDescriptors::written, &vyrInitOstrel);
//    VYR_TYPE_SECTION(ostrelTypeNames, Vyr::sectionNamesOf<OstrelTypes>());
//
// The list is in declaration order; the registry asks for the type objects
// in the order of their qualified names, and `.vyr.type` for the reverse.
// Every flag word has one name here; the flags of an attribute follow from
// its row's kind and options.
#pragma once

#include <Vyr/pattern/FileTypes.h>
#include <Vyr/pattern/LogValues.h>
#include <Vyr/pattern/Reflection.h>
#include <Vyr/pattern/Rows.h>
#include <Vyr/pattern/StreamRows.h>
#include <Vyr/pattern/TypeSection.h>
#include <Vyr/reflection/Introspection.h>
#include <Vyr/reflection/Type.h>
#include <Vyr/support/Export.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ios>
#include <span>
#include <string_view>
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
using TypeMaker = VyrType const* (*)();
using TypeMakers = std::span<TypeMaker const>;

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
inline void registerFile(ModelFile& file, std::initializer_list<char const*> namespaces,
                         std::initializer_list<TypeMaker> makers,
                         std::function<void(IntrospectionReactor&)> const& describeTypes) {
   registerFile(file, namespaces, TypeMakers(makers.begin(), makers.size()), describeTypes);
}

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

// ------------------------------------------------------------ a model file

// What a file's start-up keeps of each entity type's attribute records.
enum class KeptDescriptors {
   // The rows that the type's stream adapter writes after the entity is
   // made: what it hands on when a write of one to a read-only log is refused.
   written,
   // The framework's message-channel and attribute-log records, every row
   // of the table, and a collection member's key.
   everyAttribute,
};

// Looks up the records of the named attributes of the type that `type`
// gives, each as the type object is asked again, and keeps them (null where
// there is none yet) in the type object. The names live as long as the
// library: they are the rows' own.
VYR_EXPORT void keepDescriptors(VyrType const* (*type)(), std::span<char const* const> names);

// Keeps T's records as `kept` says, in table order.
template <class T>
void keepDescriptorsOf(KeptDescriptors kept) {
   std::array<char const*, T::Attributes::all.size + 3> names{};
   std::size_t n = 0;
   bool const every = kept == KeptDescriptors::everyAttribute;
   if (every) {
      names[n++] = "vyrNboAttrLogSaForMsgChannel";
      names[n++] = "vyrHasAttrLogInterface";
   }
   T::Attributes::all.each([&](auto const& row) {
      if (every || detail::replicates(row)) names[n++] = row.name;
   });
   if (every && std::is_base_of_v<CollectionElementBase, T>) names[n++] = "fwkKey";
   keepDescriptors(&T::_fwkType, std::span<char const* const>(names.data(), n));
}

namespace detail {

// The qualified name of a model type of any kind.
template <class U>
constexpr char const* modelTypeName() {
   if constexpr (std::is_base_of_v<Entity, U>) {
      return qualifiedNameOf<U>();
   } else {
      return typeNameOf<U>();
   }
}

template <class U>
void bindType() {
   if constexpr (std::is_enum_v<U>) {
      VyrType::typeNodeIs(vyrTypeObject(static_cast<U*>(nullptr)), modelTypeName<U>());
   } else {
      VyrType::typeNodeIs(U::_fwkType(), modelTypeName<U>());
   }
}

struct NamedMaker {
   std::string_view name;
   TypeMaker make;
};

template <class U>
constexpr NamedMaker namedMaker() {
   if constexpr (std::is_base_of_v<Entity, U>) {
      return {modelTypeName<U>(), &entityTypeOf<U>};
   } else {
      return {modelTypeName<U>(), &typeObjectOf<U>};
   }
}

// A type that extends a model type, of its file or another.
template <class U>
concept ExtendsModelType = requires {
   typename U::VyrModelBase;
};

template <std::size_t most>
struct FileMakers {
   std::array<NamedMaker, most> makers{};
   std::size_t count = 0;
};

// The type objects a file's registration makes: its own types', those of
// the model types of other files that they extend, and Vyr::Entity's, in
// the order of their qualified names.
template <class... Listed>
constexpr auto fileMakers(ModelFileTypes<Listed...>) {
   FileMakers<sizeof...(Listed) + (std::size_t{ExtendsModelType<ListedType<Listed>>} + ... + 0) + 1> out;
   auto const add = [&out](NamedMaker m) { out.makers[out.count++] = m; };
   (
       [&] {
          using U = ListedType<Listed>;
          add(namedMaker<U>());
          if constexpr (ExtendsModelType<U>) add(namedMaker<typename U::VyrModelBase>());
       }(),
       ...);
   add(namedMaker<Entity>());
   auto const first = out.makers.begin();
   auto const last = first + static_cast<std::ptrdiff_t>(out.count);
   std::sort(first, last, [](NamedMaker const& a, NamedMaker const& b) { return a.name < b.name; });
   // Two of a file's types may extend one base.
   auto const end = std::unique(first, last, [](NamedMaker const& a, NamedMaker const& b) { return a.name == b.name; });
   out.count = static_cast<std::size_t>(end - first);
   return out;
}

template <class U, class... Listed>
void describeListed(IntrospectionReactor& r);

// Describes what the list says is described inside Outer's scope.
template <class Outer, class... Listed>
void describeInside(IntrospectionReactor& r) {
   (
       [&] {
          if constexpr (std::is_same_v<DescribedInsideOf<Listed>, Outer>) {
             describeListed<ListedType<Listed>, Listed...>(r);
          }
       }(),
       ...);
}

// Describes U, one type of the file whose list is Listed.
template <class U, class... Listed>
void describeListed(IntrospectionReactor& r) {
   if constexpr (std::is_enum_v<U>) {
      describeEnum<U>(r);
   } else if constexpr (!std::is_base_of_v<Entity, U>) {
      describeIdentifier<U>(r);
   } else if constexpr ((std::is_same_v<DescribedInsideOf<Listed>, U> || ...)) {
      describeEntity<U>(r, [](IntrospectionReactor& inner) { describeInside<U, Listed...>(inner); });
   } else {
      describeEntity<U>(r);
   }
}

}  // namespace detail

// Describes each type of a file, in declaration order.
template <class... Listed>
void describeFile(IntrospectionReactor& r, ModelFileTypes<Listed...>) {
   (
       [&] {
          if constexpr (std::is_void_v<DescribedInsideOf<Listed>>) {
             detail::describeListed<ListedType<Listed>, Listed...>(r);
          }
       }(),
       ...);
}

// The registration of the file whose list is Types: once, while the
// registry is ready, it makes the file's type objects and describes the
// file's namespaces and types.
template <class Types>
void registerFile(ModelFile& file, std::initializer_list<char const*> namespaces) {
   static constexpr auto named = detail::fileMakers(Types{});
   std::array<TypeMaker, named.makers.size()> makers{};
   for (std::size_t i = 0; i < named.count; ++i) makers[i] = named.makers[i].make;
   registerFile(file, namespaces, TypeMakers(makers.data(), named.count),
                [](IntrospectionReactor& r) { describeFile(r, Types{}); });
}

// Binds each type's object to the qualified name that its own table gives,
// in the order given; the first one asked for may run its file's
// registration.
template <class... T>
void bindTypes() {
   (detail::bindType<T>(), ...);
}

// Binds each type of a file to its qualified name, in declaration order,
// and keeps each entity type's records right after it is bound; the first
// type asked for may run the file's registration.
template <class... Listed>
void startFile(ModelFileTypes<Listed...>, KeptDescriptors kept) {
   (
       [&] {
          using U = ListedType<Listed>;
          detail::bindType<U>();
          if constexpr (std::is_base_of_v<Entity, U>) keepDescriptorsOf<U>(kept);
       }(),
       ...);
}

// A model file's static start-up: it sets up the standard streams for the
// file, starts the file's types, and makes the registration's last attempt
// while the library loads.
template <class Types>
struct FileStartUp {
   FileStartUp(KeptDescriptors kept, void (*registration)()) {
      startFile(Types{}, kept);
      registration();
   }

   std::ios_base::Init streams;
};

// The names of a file's types for its group of `.vyr.type`: last declared
// first.
template <class Types>
constexpr auto sectionNamesOf() {
   return []<class... Listed>(ModelFileTypes<Listed...>) {
      std::array<SectionName, sizeof...(Listed)> names{
          SectionName{detail::modelTypeName<ListedType<Listed>>(), std::is_enum_v<ListedType<Listed>>}...};
      std::reverse(names.begin(), names.end());
      return names;
   }(Types{});
}

}  // namespace Vyr
