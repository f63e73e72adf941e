// Type objects and attribute records: what the framework knows of a type.
//
//    Vyr::VyrType const* t = Vyr::VyrType::typeNode("Hardware::PowerSupply::Fan");
//    auto maxRpm = t->typeAttr()->attr("maxRpm");     // its record, once described
//    maxRpm->attributeId();                            // 261
//
// Every model type has one type object, made on first request and never
// freed. A type object knows its short name, its base, its flags, its size,
// its constructor parameters and, once the type has been described to the
// introspection registry, its attribute records; it also makes reflective
// interfaces (GenericIf) for the type's values and entities.
#pragma once

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/String.h>
#include <Vyr/support/Export.h>
#include <Vyr/support/LinkQueue.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vyr {

class GenericIf;
class VyrAttr;
namespace NboAttrLog {
class In;
class Out;
}  // namespace NboAttrLog
class VyrTypeAttr;
class Dir;

class VYR_EXPORT VyrType : public Entity {
 public:
   // Two words of kind flags; the bits the model sets have names.
   struct VyrTypeFlags {
      static constexpr std::uint32_t isValue = 0x1;                  // first word
      static constexpr std::uint32_t isEnumeration = 0x10;           // first word
      static constexpr std::uint32_t isEntity = 0x08000000;          // second word
      static constexpr std::uint32_t genericIfSupport = 0x20000000;  // second word
      std::uint32_t word0 = 0;
      std::uint32_t word1 = 0;
   };

   VyrType(Name shortName, VyrType const* unused, VyrType const* base, VyrTypeFlags flags);
   ~VyrType() override;

   VyrType const* base() const noexcept { return sharedAccessed(base_); }
   VyrTypeFlags flags() const noexcept { return flags_; }
   bool isValue() const noexcept { return (flags_.word0 & VyrTypeFlags::isValue) != 0; }
   bool isEnumeration() const noexcept { return (flags_.word0 & VyrTypeFlags::isEnumeration) != 0; }
   bool isEntity() const noexcept { return (flags_.word1 & VyrTypeFlags::isEntity) != 0; }
   bool hasGenericIfSupport() const noexcept { return (flags_.word1 & VyrTypeFlags::genericIfSupport) != 0; }
   // Each setter that changes its bit then lets the type recheck its constraints.
   void isValueIs(bool on);
   void isEnumerationIs(bool on);
   void isEntityIs(bool on);
   void hasGenericIfSupportIs(bool on);
   virtual void typeFlagsDoEmbeddedWriteConstraints();
   std::uint32_t flagChecks() const noexcept { return flagChecks_; }

   std::uint32_t size() const noexcept { return size_; }
   virtual void sizeIs(unsigned size);

   std::vector<Name> const& constructorArgNames() const noexcept { return argNames_; }
   std::vector<Name> const& constructorArgTypes() const noexcept { return argTypes_; }
   virtual void constructorArgNameQEnq(Name name);
   virtual void constructorArgTypeQEnq(Name typeName);

   // An entry of the attribute queue: a record under a sequence number that
   // rises with every record enqueued, so a walk keeps its place while
   // records are added.
   struct VyrAttributeQ : PtrInterface {
      VyrAttributeQ(std::uint32_t key, Ptr<VyrAttr> attr) noexcept;
      ~VyrAttributeQ() override;
      std::uint32_t fwkQkey() const noexcept { return key; }
      std::uint32_t key;
      Ptr<VyrAttr> value;
      Ptr<VyrAttributeQ> next;
   };
   using AttributeQ = LinkQueue<VyrAttributeQ, std::uint32_t, VyrAttr>;

   // The attribute records in the order they were described:
   //    for (auto it = t->attributeQ().iterator(); it; it.advance()) it.ptr();
   AttributeQ const& attributeQ() const noexcept { return attributes_; }
   virtual void attributeQEnq(Ptr<VyrAttr> const& attr);
   // The type's own record, whose children are its attributes by name.
   VyrTypeAttr* typeAttr() const noexcept { return sharedAccessed(typeAttr_.get()); }
   // The record a value type wraps its value under.
   VyrAttr const* valAttr() const noexcept { return valAttr_; }
   virtual void valAttrIs(VyrAttr* attr) const;
   // Records of the type's attributes that its file keeps at start-up, by
   // name, for its stream adapter to hand on when a write to a read-only log
   // is refused; null for a name not kept, or not found when it was kept.
   VyrAttr const* keptDescriptor(char const* name) const noexcept;
   void keptDescriptorIs(char const* name, VyrAttr const* attr) const;

   std::vector<Ptr<VyrType>> const& derivedTypeQ() const noexcept { return derived_; }
   virtual void derivedTypeQEnq(Ptr<VyrType> const& derived);
   // Whether this type is `other` or derives from it.
   bool isA(VyrType const* other) const noexcept;

   // The type tree: qualified names bound to type objects.
   static void typeNodeIs(VyrType const* type, Name const& qualifiedName);
   static VyrType const* typeNode(Name const& qualifiedName) noexcept;
   Name qualifiedName() const;

   // Reflective interfaces of values and entities of this type.
   virtual Ptr<GenericIf> genericIf(void const* value, bool isConst) const;
   virtual Ptr<GenericIf> genericIf(GenericIf const* arguments, bool isConst) const;
   virtual Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const;
   virtual Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const;
   // The interface of an entity, through its own type object; null for null.
   static Ptr<GenericIf> genericIf(PtrInterface* object, bool isConst);

   // A new root entity of this type with that name.
   virtual Ptr<Entity> newEntity(Name const& name, Dir* directory) const;
   // A new stream adapter of this type's class for `entity` on `out`, and
   // whether an adapter is of that class.
   virtual Ptr<Entity::VyrNboAttrLogSa> newStreamAdapter(Entity& entity, PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                                         unsigned flags, Ptr<NboAttrLog::Out> const& out,
                                                         PtrInterface* context) const;
   virtual bool isStreamAdapterOf(Entity::VyrNboAttrLogSa const* adapter) const;
   // An entity rebuilt from the constructor values of a whole-entity record.
   virtual Ptr<Entity> newEntity(Ptr<NboAttrLog::In> const& in, PtrInterface::NotifieeConst::Vyr_BitSet bits,
                                 unsigned flags, PtrInterface* context) const;
   // Gives `child`, a member of the collection that `attr` describes, its
   // stream adapter on `out` through its owner's, which announces it to the
   // peer. The framework's types have no collection: this one refuses.
   virtual void childAttrLogIs(Ptr<VyrAttr const> attr, Ptr<PtrInterface> child, Ptr<NboAttrLog::Out> out) const;

 private:
   VyrType const* base_;
   VyrTypeFlags flags_;
   std::uint32_t flagChecks_ = 0;
   std::uint32_t size_ = 0;
   std::vector<Name> argNames_;
   std::vector<Name> argTypes_;
   AttributeQ attributes_;
   std::uint32_t attributeSeq_ = 0;
   std::vector<Ptr<VyrType>> derived_;
   Ptr<VyrTypeAttr> typeAttr_;
   mutable VyrAttr const* valAttr_ = nullptr;
   // Names are the file's own literals.
   mutable std::vector<std::pair<char const*, VyrAttr const*>> kept_;
   mutable Name qualifiedName_;
};

// An entry among an attribute record's children, found by its name.
// Attribute records are one kind; a look-up of a record passes over others.
class VYR_EXPORT VyrConstraint : public Entity {
 public:
   explicit VyrConstraint(Name name);
   ~VyrConstraint() override;
};

// An attribute record. Its children are further records by name: the
// attributes of a type, or the parameters of a collection.
class VYR_EXPORT VyrAttr : public VyrConstraint {
 public:
   struct AttrFlags {
      std::uint32_t word0 = 0;
      std::uint32_t word1 = 0;
      friend bool operator==(AttrFlags, AttrFlags) = default;
   };
   using VyrAttrIntrospectionFlags = std::uint32_t;

   VyrAttr(Name name, VyrType const* owner, VyrType const* type, AttrFlags flags,
           VyrAttrIntrospectionFlags introspection, AttributeId id);
   ~VyrAttr() override;

   AttributeId attributeId() const noexcept { return sharedAccessed(id_); }
   VyrType const* owner() const noexcept { return owner_; }
   VyrType const* type() const noexcept { return type_; }
   AttrFlags flags() const noexcept { return flags_; }
   VyrAttrIntrospectionFlags introspectionFlags() const noexcept { return introspection_; }

   // The child record of that name, or null, also when the child of that
   // name is no attribute record; counts two accesses.
   Ptr<VyrAttr const> attr(Name const& name) const;
   Ptr<VyrAttr> attr(Name const& name);
   // Makes the child record of a collection: its element type, key record
   // and flags.
   Ptr<VyrAttr> attrIs(Name name, Ptr<VyrType> const& elementType, VyrAttr* keyAttr, VyrAttr* other,
                       AttrFlags const& flags, AttributeId id);
   // Takes out the child record of that name; a child of another kind stays.
   Ptr<VyrAttr> attrDel(Name const& name);
   void childIs(Ptr<VyrConstraint> const& child);
   std::size_t children() const noexcept { return children_.size(); }

   // The record of the same attribute for a type derived from the owner.
   virtual Ptr<VyrAttr> counterpart(Ptr<VyrType> const& derived) const;

   // What a collection record carries.
   VyrAttr const* keyAttr() const noexcept { return keyAttr_; }
   VyrType const* keyType() const noexcept { return keyType_; }
   virtual void keyTypeIs(VyrType const* type);
   std::vector<Name> const& memberParams() const noexcept { return memberParams_; }
   // Called twice per parameter: its name, then its type name.
   virtual void memberParamQEnq(Name nameOrType);
   Name keyName() const { return keyName_; }
   virtual void keyNameIs(Name name);
   std::vector<std::uint32_t> const& settings() const noexcept { return settings_; }
   virtual void settingIs(std::uint32_t value);

 private:
   AttributeId id_;
   VyrType const* owner_;
   VyrType const* type_;
   AttrFlags flags_;
   VyrAttrIntrospectionFlags introspection_;
   std::map<std::string, Ptr<VyrConstraint>, std::less<>> children_;
   VyrAttr const* keyAttr_ = nullptr;
   VyrType const* keyType_ = nullptr;
   std::vector<Name> memberParams_;
   Name keyName_;
   std::vector<std::uint32_t> settings_;
};

// The record a type object keeps for itself.
class VYR_EXPORT VyrTypeAttr : public VyrAttr {
 public:
   explicit VyrTypeAttr(VyrType const* type);
};

// Type objects of the built-in value types, with their registration names.
template <class T>
struct VYR_EXPORT Builtin {
   static VyrType const* _fwkType();
};
template <>
VyrType const* Builtin<bool>::_fwkType();
template <>
VyrType const* Builtin<unsigned char>::_fwkType();
template <>
VyrType const* Builtin<unsigned int>::_fwkType();
template <>
VyrType const* Builtin<unsigned long long>::_fwkType();
template <>
VyrType const* Builtin<double>::_fwkType();
template <>
VyrType const* Builtin<String8>::_fwkType();

}  // namespace Vyr
