/*
 * Lets callers reach objects and values through attribute ids, text and type objects instead of
 * their C++ types. The GenericIf base refuses or answers null for nearly everything, and derived
 * interfaces such as List_ and GenericIfEntity replace those answers and fall back on the base.
 * Attribute changes either go to the client at once or, while an ActivityConfig defers, wait in
 * its queue until deliver() hands them over. The type objects at the end are made on first use and
 * never destroyed, so their addresses can serve as type identity.
 */
#include <Vyr/reflection/GenericIf.h>

#include <Vyr/objects/Entity.h>
#include <Vyr/objects/Exception.h>
#include <Vyr/objects/Text.h>
#include <Vyr/reflection/Value.h>

#include <algorithm>
#include <string>

namespace Vyr {

// ------------------------------------------------------------ errors

GenericIfException::GenericIfException(String8 message, String8 subject)
    : Exception(std::move(message), IdBitArray().add(ExceptionIds::genericIf)), subject_(std::move(subject)) {}

void GenericIf::throwTypeException(String8 const& text) {
   throw TypeException("wrong or missing type for " + text, text);
}
void GenericIf::throwConstException(String8 const& text) { throw ConstException(text, text); }
void GenericIf::throwOpNotSupportedException(String8 const& attribute, std::int32_t code, bool) {
   throw OpNotSupportedException(format("operation %d not supported on %s", code, attribute.charPtr()), attribute);
}
void GenericIf::throwBadIndexAttrException(String8 const& attribute) {
   throw BadIndexException("no index is taken by " + attribute, attribute);
}
void GenericIf::throwUnknownArgException(String8 const& name) {
   throw UnknownArgException("unrecognised argument for " + name, name);
}
void GenericIf::throwUnknownAttrException(String8 const& name) {
   throw UnknownAttrException("unknown attribute of " + name, name);
}

// ------------------------------------------------------------ GenericIf

GenericIf::GenericIf(bool isConst) noexcept : const_(isConst) { vyr_bitSetIs(Vyr_BitSet(Vyr_BitSet::adapterInitial)); }

GenericIf::~GenericIf() = default;

// The last resort for naming an attribute: the id itself in decimal, so id 5 becomes "5".
String8 GenericIf::attributeString(AttributeId id) const { return valueToStrep(static_cast<long long>(id)); }

AttributeId GenericIf::attributeId(String8 const& name) const { throwUnknownAttrException(name); }

// Knows no attribute, so each call ends in a throw. The const test comes first: a modifying
// operation on a const interface is refused as const even when the id is unknown too. Otherwise
// the error names type and attribute, such as "List.5" for id 5 on a type named List.
Ptr<GenericIf> GenericIf::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const&, Ptr<GenericIf> const&) {
   if (op.modifies() && isConst()) throwConstException(constText);
   throwUnknownAttrException(type()->name() + "." + attributeString(op.attributeId));
}

void GenericIf::vyrDoZombieReactors(bool zombie) {
   if (zombie == vyrMarkedForDeletion()) return;
   vyrMarkedForDeletionIs(zombie);
}

GenericIf::AttributeIteratorConst GenericIf::attributeIteratorConst(AttributeId id) const {
   throwOpNotSupportedException(attributeString(id), AttributeOp::get, false);
}
GenericIf::AttributeIteratorConst GenericIf::attributeIteratorKeyConst(AttributeId id,
                                                                       Ptr<GenericIf const> const&) const {
   throwOpNotSupportedException(attributeString(id), AttributeOp::get, false);
}
// Refuses a const interface, then takes the iterator from the const form, so both forms walk the
// attribute in the same way.
GenericIf::AttributeIteratorConst GenericIf::attributeIterator(AttributeId id) {
   if (isConst()) throwConstException(constText);
   return attributeIteratorConst(id);
}
GenericIf::AttributeIteratorConst GenericIf::attributeIteratorKey(AttributeId id, Ptr<GenericIf const> const& key) {
   if (isConst()) throwConstException(constText);
   return attributeIteratorKeyConst(id, key);
}
// These defaults describe an iterator that has nothing to visit: no object, no key, no state to
// clone, and nonNull false, which also keeps advance() from calling iterInc.
Ptr<GenericIf> GenericIf::attributeIterator_iterObj(AttributeIteratorConst const&) { return nullptr; }
// Casts constness away to reuse the non-const overload; the result is const again for the caller.
// clone() and obj() below follow the same pattern, so a non-const overload must not call its const
// twin, or the two would recurse without end.
Ptr<GenericIf const> GenericIf::attributeIterator_iterObj(AttributeIteratorConst const& it) const {
   return const_cast<GenericIf*>(this)->attributeIterator_iterObj(it);
}
void GenericIf::attributeIterator_iterInc(AttributeIteratorConst&) const {}
Ptr<GenericIf const> GenericIf::attributeIterator_iterKey(AttributeIteratorConst const&) const { return nullptr; }
void* GenericIf::attributeIterator_iterClone(AttributeIteratorConst const&) const { return nullptr; }
bool GenericIf::attributeIterator_nonNull(AttributeIteratorConst const&) const { return false; }
void GenericIf::attributeIterator_iterDel(AttributeIteratorConst& it) const { it.stateIs(nullptr); }

Ptr<GenericIf const> GenericIf::clone() const { return const_cast<GenericIf*>(this)->clone(); }
PtrInterface* GenericIf::obj() { return nullptr; }
PtrInterface const* GenericIf::obj() const { return const_cast<GenericIf*>(this)->obj(); }

void GenericIf::onAttribute(AttributeId id) { onAttribute(id, nullptr); }

// The local counted pointer keeps the client alive through the callback, even if the callback
// replaces client_.
void GenericIf::onAttribute(AttributeId id, Ptr<GenericIf const> const& key) {
   if (Ptr<Client> const client = client_) client->onAttribute(*this, id, key);
}

// Returns false when nothing defers, and then nothing has been recorded. Otherwise it notes the
// change and returns true. A nonzero pending id means this interface is already queued, so it
// enters the queue once: with ids 5, 5, 7 the first call stores 5 and queues, the second changes
// nothing, and the third only widens the pending id to allAttributes.
bool GenericIf::vyrOnAttribute(AttributeId id, std::uint8_t* pending) {
   if (!activity_ || !activity_->defers()) return false;
   // The counter stops at 255 instead of wrapping to 0, which would look like nothing pending.
   if (pending && *pending < 255) ++*pending;
   AttributeId const waiting = pendingAttributeId();
   if (waiting == 0) {
      pendingAttributeIdIs(id);
      activity_->waitingIs(this);
   } else if (waiting != id && waiting > 0) {
      pendingAttributeIdIs(allAttributes);
   }
   return true;
}

// Clears the pending id before calling the client, so a change reported from inside the callback
// finds 0 and queues the interface again. Clearing it afterwards would lose that change.
bool GenericIf::handleNotification(ActivityConfig*) {
   AttributeId const id = pendingAttributeId();
   pendingAttributeIdIs(0);
   if (id > 0) onAttribute(id);
   return true;
}

// ------------------------------------------------------------ iterators

GenericIf::AttributeIteratorConst::AttributeIteratorConst(Ptr<GenericIf const> owner, AttributeId id,
                                                          void* state) noexcept
    : owner_(std::move(owner)), id_(id), state_(state) {}

// The owner is shared but the state is cloned by it, so each copy advances and is destroyed on its
// own.
GenericIf::AttributeIteratorConst::AttributeIteratorConst(AttributeIteratorConst const& other)
    : owner_(other.owner_), id_(other.id_), state_(other.iterClone()) {}

// Copies first and swaps afterwards: if cloning the state throws, this iterator is unchanged. The
// swap moves owner and state together, so the old state is deleted through the owner that made it
// when `copy` goes out of scope.
GenericIf::AttributeIteratorConst& GenericIf::AttributeIteratorConst::operator=(AttributeIteratorConst const& other) {
   if (this == &other) return *this;
   AttributeIteratorConst copy(other);
   std::swap(owner_, copy.owner_);
   std::swap(id_, copy.id_);
   std::swap(state_, copy.state_);
   return *this;
}

// Runs before the members are destroyed, while owner_ still holds the interface that must free the
// state.
GenericIf::AttributeIteratorConst::~AttributeIteratorConst() { iterDel(); }

void* GenericIf::AttributeIteratorConst::iterClone() const {
   return owner_ && state_ ? owner_->attributeIterator_iterClone(*this) : nullptr;
}
// Sets state_ to null whatever the owner's iterDel did, so a second call does nothing.
void GenericIf::AttributeIteratorConst::iterDel() {
   if (owner_ && state_) owner_->attributeIterator_iterDel(*this);
   state_ = nullptr;
}

bool GenericIf::AttributeIteratorConst::nonNull() const { return owner_ && owner_->attributeIterator_nonNull(*this); }
// Does nothing at the end or without an owner, so an owner's iterInc is called only while there is
// a current element.
void GenericIf::AttributeIteratorConst::advance() {
   if (nonNull()) owner_->attributeIterator_iterInc(*this);
}
Ptr<GenericIf const> GenericIf::AttributeIteratorConst::key() const {
   return owner_ ? owner_->attributeIterator_iterKey(*this) : nullptr;
}
Ptr<GenericIf const> GenericIf::AttributeIteratorConst::obj() const {
   return owner_ ? owner_->attributeIterator_iterObj(*this) : nullptr;
}

// ------------------------------------------------------------ lists

std::vector<Ptr<GenericIf>> GenericIf::List::elements() const {
   std::vector<Ptr<GenericIf>> out;
   out.reserve(queue_.count());
   Queue const copy(queue_);  // the elements stay alive while they are read
   for (Queue::IteratorConst it(copy); it; ++it) out.push_back(*it);
   return out;
}

namespace {
class ListType : public VyrType {
 public:
   ListType() : VyrType("List", nullptr, nullptr, {}) {}
};
}  // namespace

// The initialiser runs once, even with several threads calling. The leaked reference keeps the
// type alive for the rest of the process, so the raw pointer stays valid, and it takes the object
// out of the live tracking that tests look at.
VyrType const* GenericIf::List::_fwkType() {
   static VyrType const* const type = [] {
      auto* t = new ListType;
      t->referencesLeak();
      return t;
   }();
   return type;
}

// Passes false for isConst, so a list interface is modifiable.
GenericIf::List_::List_(List list) noexcept : GenericIf(false), list_(std::move(list)) {}

// The place to create a List_: it also sets the notification bit, which the constructor leaves
// alone. clone() comes through here so that copies have the bit as well.
Ptr<GenericIf::List_> GenericIf::List_::make(List list) {
   auto gi = Vyr::make<List_>(std::move(list));
   gi->hasNotificationActiveIs(true);
   return gi;
}

VyrType const* GenericIf::List_::type() const { return List::_fwkType(); }

// Compares addresses, which works because List has a single type object; a null type is refused
// too. The result points into this interface, so it is valid only while the interface lives.
void const* GenericIf::List_::voidPtrIs(Ptr<VyrType const> const& type) const {
   if (type.get() != List::_fwkType()) throwTypeException("Vyr::GenericIf::List_");
   return &list_;
}

// An empty list gives "()". A null element prints as null, so an element printing as a followed by
// a null one gives "(a, null)".
String8 GenericIf::List_::strRep() const {
   String8 out = "(";
   bool first = true;
   for (auto const& e : list_.elements()) {
      out += String8(first ? "" : ", ") + (e ? e->strRep() : String8("null"));
      first = false;
   }
   return out + ")";
}

Ptr<GenericIf> GenericIf::List_::clone() { return make(list_); }

// ------------------------------------------------------------ entities

String8 GenericIfEntity::attributeString(AttributeId id) const {
   // The framework's own ids are named first, then the entity is asked. With no object, or one
   // that is not an entity, the base's number is used.
   if (id == vyrHasAttrLogInterfaceId) return "vyrHasAttrLogInterface";
   if (id == fwkKeyId) return "fwkKey";
   PtrInterface const* const object = obj();
   Entity const* const entity = object ? object->vyrEntity() : nullptr;
   return entity ? entity->attributeString(id) : GenericIf::attributeString(id);
}

AttributeId GenericIfEntity::attributeId(String8 const& name) const {
   if (name == "vyrHasAttrLogInterface") return vyrHasAttrLogInterfaceId;
   return GenericIf::attributeId(name);
}

// Answers the one attribute handled here and leaves other ids to the base, which throws; a derived
// interface must therefore deal with its own ids before calling this. The attribute takes no index
// and can only be read, and the value returned has this interface's constness.
Ptr<GenericIf> GenericIfEntity::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                                            Ptr<GenericIf> const& value) {
   if (op.modifies() && isConst()) throwConstException(constText);
   if (op.attributeId == vyrHasAttrLogInterfaceId) {
      if (index) throwBadIndexAttrException("vyrHasAttrLogInterface");
      if (op.operationCode != AttributeOp::get)
         throwOpNotSupportedException("vyrHasAttrLogInterface", op.operationCode, false);
      bool const has = true;
      return Builtin<bool>::_fwkType()->genericIf(&has, isConst());
   }
   return GenericIf::attributeOp(op, index, value);
}

// Goes one step up the type hierarchy for the same object and keeps its constness. Null marks the
// top: a type without a base, or one directly below Entity.
Ptr<GenericIf> GenericIfPtrInterface::baseGenericIf() const {
   VyrType const* const base = type()->base();
   if (!base || base == Entity::_fwkType()) return nullptr;
   return base->genericIf_(const_cast<PtrInterface*>(obj()), isConst());
}

String8 GenericIfEntity::strRep() const {
   PtrInterface const* const object = obj();
   Entity const* const entity = object ? object->vyrEntity() : nullptr;
   return valueToStrepOfRawPtr(entity, "Vyr::Entity");
}

// ------------------------------------------------------------ activity

void ActivityConfig::waitingIs(GenericIf* gi) { waiting_.emplace_back(gi); }

// A client that throws stops no other interface's delivery: each one taken
// from the queue has its pending id cleared, and would never queue again if
// it were dropped undelivered.
void ActivityConfig::deliver() {
   FirstError first;
   // Repeats until a pass queues nothing new, since clients may cause further changes while they
   // are being told.
   while (!waiting_.empty()) {
      std::vector<Ptr<GenericIf>> now;
      // Takes the whole batch out first: a callback may append to waiting_, which would invalidate
      // iterators of a loop over it. The counted pointers in `now` keep each interface alive until
      // its turn.
      now.swap(waiting_);
      for (auto const& gi : now) first.run([&] { gi->handleNotification(this); });
   }
   // Raised only once the queue is empty, so a caller that sees the error has no delivery left to
   // repeat.
   first.rethrow();
}

// ------------------------------------------------------------ built-in types

namespace {

// Makes the type object of a plain value, with the value that stands for null. Each call makes a
// new object, so callers keep the result in a function-local static; calling it twice for one type
// would break comparison by address.
template <class T>
VyrType const* builtin(char const* name, T nullValue) {
   auto* t = new ValueType<T>(name, nullValue);
   t->isValueIs(true);
   t->hasGenericIfSupportIs(true);
   t->referencesLeak();
   return t;
}

// Type object for the roots PtrInterface and Entity, which have no base of their own.
class BaseType : public VyrType {
 public:
   BaseType(char const* name, VyrType const* base) : VyrType(name, nullptr, base, {}) {}
   // An object of a derived type gets its interface from its own type object;
   // one whose type is this base has none.
   Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const override {
      // A null object also takes the path below, before its type could be asked for.
      if (object && object->fwkType() != this) return genericIf(object, isConst);
      return VyrType::genericIf_(object, isConst);
   }
};

}  // namespace

// Each specialisation holds its own static, made at first use, so type objects can be asked for
// during static initialisation regardless of the order of source files.
template <>
VyrType const* Builtin<bool>::_fwkType() {
   static VyrType const* const t = builtin<bool>("bool", false);
   return t;
}
template <>
VyrType const* Builtin<unsigned char>::_fwkType() {
   static VyrType const* const t = builtin<unsigned char>("U8", 0);
   return t;
}
template <>
VyrType const* Builtin<unsigned int>::_fwkType() {
   static VyrType const* const t = builtin<unsigned int>("U32", 0);
   return t;
}
template <>
VyrType const* Builtin<unsigned long long>::_fwkType() {
   static VyrType const* const t = builtin<unsigned long long>("U64", 0);
   return t;
}
template <>
VyrType const* Builtin<double>::_fwkType() {
   static VyrType const* const t = builtin<double>("double", 0.0);
   return t;
}
// The registered name is "Vyr::String", not the C++ class name String8, so a lookup or message by
// name has to use that spelling.
template <>
VyrType const* Builtin<String8>::_fwkType() {
   static VyrType const* const t = builtin<String8>("Vyr::String", String8());
   return t;
}

// Name shares its representation with String8 but has a separate type object, so the two remain
// distinct types here although their values convert freely.
VyrType const* Name::_fwkType() {
   static VyrType const* const t = builtin<Name>("Vyr::Name", Name());
   return t;
}

// Defined here rather than beside the class's other members because it needs BaseType, which is
// local to this file.
VyrType const* PtrInterface::_fwkType() {
   static VyrType const* const t = [] {
      auto* type = new BaseType("PtrInterface", nullptr);
      type->referencesLeak();
      return type;
   }();
   return t;
}

// The base is null, not PtrInterface's type, so a climb through base() from an entity type ends
// here. baseGenericIf() compares with this very object to stop.
VyrType const* Entity::_fwkType() {
   static VyrType const* const t = [] {
      auto* type = new BaseType("Entity", nullptr);
      type->isEntityIs(true);
      type->referencesLeak();
      return type;
   }();
   return t;
}

// A derived entity that does not override this reports the plain Entity type, and
// BaseType::genericIf_ then treats it as having no type of its own.
VyrType const* Entity::fwkType() const { return _fwkType(); }

}  // namespace Vyr
