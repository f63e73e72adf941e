/*
 * Keeps the run-time description of model types: flags, a chain of base types, a numbered queue of
 * attributes and a tree that finds the same records by name. A process-wide index maps qualified
 * names to types, and its mutex guards that index rather than the attribute queues or flags. The
 * operations that make interfaces, entities and stream adapters throw here, standing in for types
 * that supply none of their own. The static genericIf starts from an object and goes through that
 * object's type.
 */
#include <Vyr/reflection/Type.h>

#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/reflection/GenericIf.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vyr {

namespace {

struct TypeTree {
   std::mutex mutex;
   std::unordered_map<std::string, VyrType const*> byName;
};
TypeTree& typeTree() {
   static auto* tree = new TypeTree;  // type objects are never freed, nor is their index
   return *tree;
}

// The word must be one of the type's own flag words. Setting a flag to the value it has returns
// early, so the constraint hook runs only on a real change, and after the write, when it sees the
// new word. With word 0x5 and bit 0x4, turning the bit off leaves 0x1.
void flagIs(VyrType& type, std::uint32_t& word, std::uint32_t bit, bool on) {
   bool const was = (word & bit) != 0;
   if (was == on) return;
   word = on ? word | bit : word & ~bit;
   type.typeFlagsDoEmbeddedWriteConstraints();
}

}  // namespace

// ------------------------------------------------------------ VyrType

VyrType::VyrType(Name shortName, VyrType const*, VyrType const* base, VyrTypeFlags flags)
    : Entity(std::move(shortName)), base_(base), flags_(flags), typeAttr_(make<VyrTypeAttr>(this)) {}

VyrType::~VyrType() = default;

// Each bit belongs to one particular word: isValue and isEnumeration to word0, isEntity and
// genericIfSupport to word1. A new setter must keep that pairing or it changes a different flag.
void VyrType::isValueIs(bool on) { flagIs(*this, flags_.word0, VyrTypeFlags::isValue, on); }
void VyrType::isEnumerationIs(bool on) { flagIs(*this, flags_.word0, VyrTypeFlags::isEnumeration, on); }
void VyrType::isEntityIs(bool on) { flagIs(*this, flags_.word1, VyrTypeFlags::isEntity, on); }
void VyrType::hasGenericIfSupportIs(bool on) { flagIs(*this, flags_.word1, VyrTypeFlags::genericIfSupport, on); }
void VyrType::typeFlagsDoEmbeddedWriteConstraints() { ++flagChecks_; }

void VyrType::sizeIs(unsigned size) { size_ = size; }
void VyrType::constructorArgNameQEnq(Name name) { argNames_.push_back(std::move(name)); }
void VyrType::constructorArgTypeQEnq(Name typeName) { argTypes_.push_back(std::move(typeName)); }
void VyrType::attributeQEnq(Ptr<VyrAttr> const& attr) {
   if (++attributeSeq_ == 0) ++attributeSeq_;  // key 0 would carry no bookmark
   // The record is entered twice, here in order and below by name. A second attribute of the same
   // name stays in this queue beside the first but takes its place in the name tree.
   attributes_.append(make<VyrAttributeQ>(attributeSeq_, attr));
   typeAttr_->childIs(attr);
}
void VyrType::valAttrIs(VyrAttr* attr) const { valAttr_ = attr; }

// Compares the text of the names, not their addresses, and the first match wins: keeping a name
// again does not change what is found.
VyrAttr const* VyrType::keptDescriptor(char const* name) const noexcept {
   for (auto const& [kept, attr] : kept_) {
      if (std::strcmp(kept, name) == 0) return attr;
   }
   return nullptr;
}

void VyrType::keptDescriptorIs(char const* name, VyrAttr const* attr) const { kept_.emplace_back(name, attr); }

void VyrType::derivedTypeQEnq(Ptr<VyrType> const& derived) { derived_.push_back(derived); }

// A type counts as its own base: with Fan derived from Device, Fan is a Fan at the first step and
// a Device at the second. A null argument gives false, because the loop ends before comparing
// null.
bool VyrType::isA(VyrType const* other) const noexcept {
   for (VyrType const* t = this; t; t = t->base_) {
      if (t == other) return true;
   }
   return false;
}

void VyrType::typeNodeIs(VyrType const* type, Name const& qualifiedName) {
   auto& tree = typeTree();
   std::lock_guard lock(tree.mutex);
   // A later type of the same name replaces the earlier one. Passing null keeps the name but makes
   // lookup answer null, just as for a name never entered.
   tree.byName[std::string(qualifiedName.view())] = type;
   if (type) type->qualifiedName_ = qualifiedName;
}

VyrType const* VyrType::typeNode(Name const& qualifiedName) noexcept {
   auto& tree = typeTree();
   std::lock_guard lock(tree.mutex);
   auto const found = tree.byName.find(std::string(qualifiedName.view()));
   return found == tree.byName.end() ? nullptr : found->second;
}

// A type that has not been given a qualified name answers with its short one, so messages can name
// it either way.
Name VyrType::qualifiedName() const { return qualifiedName_.empty() ? name() : qualifiedName_; }

// The fallbacks from here on put the type's name where the error expects an attribute's, as no
// attribute is involved.
Ptr<GenericIf> VyrType::genericIf(void const*, bool) const {
   GenericIf::throwOpNotSupportedException(name(), 0, false);
}
Ptr<GenericIf> VyrType::genericIf(GenericIf const*, bool) const {
   GenericIf::throwOpNotSupportedException(name(), GenericIf::AttributeOp::set, false);
}
Ptr<GenericIf> VyrType::genericIf(String8 const&, bool) const {
   GenericIf::throwOpNotSupportedException(name(), 0, false);
}
Ptr<GenericIf> VyrType::genericIf_(PtrInterface*, bool) const {
   GenericIf::throwOpNotSupportedException(name(), 0, false);
}

// A null object yields a null interface, whereas an object without a type is a type error.
// Otherwise the object's own type makes the interface, which throws if that type has only the
// fallback genericIf_.
Ptr<GenericIf> VyrType::genericIf(PtrInterface* object, bool isConst) {
   if (!object) return nullptr;
   VyrType const* type = object->fwkType();
   if (!type) GenericIf::throwTypeException("Vyr::PtrInterface");
   return type->genericIf_(object, isConst);
}

Ptr<Entity> VyrType::newEntity(Name const&, Dir*) const {
   GenericIf::throwOpNotSupportedException(name(), GenericIf::AttributeOp::set, false);
}

Ptr<Entity> VyrType::newEntity(Ptr<NboAttrLog::In> const&, PtrInterface::NotifieeConst::Vyr_BitSet, unsigned,
                               PtrInterface*) const {
   // The attribute log operations report a range error, unlike the newEntity above, which reports
   // an unsupported operation.
   throwRangeException(String8("attribute log: ") + qualifiedName() + " cannot be made from a record");
}

Ptr<Entity::VyrNboAttrLogSa> VyrType::newStreamAdapter(Entity& entity, PtrInterface::NotifieeConst::Vyr_BitSet,
                                                       unsigned, Ptr<NboAttrLog::Out> const&, PtrInterface*) const {
   throwRangeException(String8("attribute log: ") + entity.fullName() + " has no stream adapter");
}

// Agrees with newStreamAdapter above: a type that makes no adapter claims none.
bool VyrType::isStreamAdapterOf(Entity::VyrNboAttrLogSa const*) const { return false; }

// NOLINTBEGIN(performance-unnecessary-value-param): the counted pointers are the slot's own.
void VyrType::childAttrLogIs(Ptr<VyrAttr const> attr, Ptr<PtrInterface>, Ptr<NboAttrLog::Out>) const {
   // The attribute may be null, and the message then ends in "has no collection of that member"
   // instead of a name.
   throwRangeException(String8("attribute log: ") + qualifiedName() + " has no collection " +
                       (attr ? String8(attr->name()) : String8("of that member")));
}
// NOLINTEND(performance-unnecessary-value-param)

VyrType::VyrAttributeQ::VyrAttributeQ(std::uint32_t k, Ptr<VyrAttr> attr) noexcept : key(k), value(std::move(attr)) {}
VyrType::VyrAttributeQ::~VyrAttributeQ() = default;

// ------------------------------------------------------------ VyrAttr

VyrConstraint::VyrConstraint(Name name) : Entity(std::move(name)) {}

VyrConstraint::~VyrConstraint() = default;

VyrAttr::VyrAttr(Name name, VyrType const* owner, VyrType const* type, AttrFlags flags,
                 VyrAttrIntrospectionFlags introspection, AttributeId id)
    : VyrConstraint(std::move(name)),
      id_(id),
      owner_(owner),
      type_(type),
      flags_(flags),
      introspection_(introspection) {}

VyrAttr::~VyrAttr() = default;

Ptr<VyrAttr const> VyrAttr::attr(Name const& name) const {
   sharedAccessCountInc();
   sharedAccessCountInc();
   auto const found = children_.find(name.view());
   // Children are held as constraints, so the cast yields null for a child that is not an
   // attribute. Callers cannot tell that from a missing name.
   return found == children_.end() ? nullptr : Ptr<VyrAttr const>(dynamic_cast<VyrAttr const*>(found->second.get()));
}

Ptr<VyrAttr> VyrAttr::attr(Name const& name) {
   sharedAccessCountInc();
   sharedAccessCountInc();
   auto const found = children_.find(name.view());
   return found == children_.end() ? nullptr : Ptr<VyrAttr>(dynamic_cast<VyrAttr*>(found->second.get()));
}

// Replaces a child that already has this name.
void VyrAttr::childIs(Ptr<VyrConstraint> const& child) { children_[std::string(child->name().view())] = child; }

// The child takes this attribute's owner and enters only this attribute's children, not the type's
// attribute queue. The unnamed attribute argument is ignored.
Ptr<VyrAttr> VyrAttr::attrIs(Name name, Ptr<VyrType> const& elementType, VyrAttr* keyAttr, VyrAttr*,
                             AttrFlags const& flags, AttributeId id) {
   auto child = make<VyrAttr>(std::move(name), owner_ ? owner_ : static_cast<VyrType const*>(nullptr),
                              elementType.get(), flags, 0, id);
   child->keyAttr_ = keyAttr;
   childIs(child);
   return child;
}

Ptr<VyrAttr> VyrAttr::attrDel(Name const& name) {
   auto const found = children_.find(name.view());
   if (found == children_.end()) return nullptr;
   // Holds a reference before the erase, so the record outlives its removal and can be returned. A
   // child that is not an attribute stays in place and null is returned. The type's attribute
   // queue is not touched.
   Ptr<VyrAttr> removed(dynamic_cast<VyrAttr*>(found->second.get()));
   if (removed) children_.erase(found);
   return removed;
}

// Makes the record a derived type needs for an inherited attribute: the owner changes while the id
// stays, so attribute 261 of the base is 261 there too. Children are not copied, and the caller
// must enter the result in the derived type.
Ptr<VyrAttr> VyrAttr::counterpart(Ptr<VyrType> const& derived) const {
   auto copy = make<VyrAttr>(name(), derived.get(), type_, flags_, introspection_, id_);
   copy->keyAttr_ = keyAttr_;
   copy->keyType_ = keyType_;
   copy->memberParams_ = memberParams_;
   copy->keyName_ = keyName_;
   copy->settings_ = settings_;
   return copy;
}

void VyrAttr::keyTypeIs(VyrType const* type) { keyType_ = type; }
void VyrAttr::memberParamQEnq(Name nameOrType) { memberParams_.push_back(std::move(nameOrType)); }
void VyrAttr::keyNameIs(Name name) { keyName_ = std::move(name); }
// Appends, as memberParamQEnq does, so call order is kept and a repeated call adds an entry;
// keyTypeIs and keyNameIs replace instead.
void VyrAttr::settingIs(std::uint32_t value) { settings_.push_back(value); }

// Runs inside the type's own constructor, where only the Entity base and the members initialized
// earlier are ready. Reading the name is fine for that reason; reading later members here would
// not be.
VyrTypeAttr::VyrTypeAttr(VyrType const* type) : VyrAttr(type->name(), type, type, {}, 0, 0) {}

}  // namespace Vyr
